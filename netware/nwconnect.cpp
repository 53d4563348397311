/*
 * Finds servers, drives and connections in the shell's own tables, and asks the shell for
 * directory handles and attachments. The tables are in simulated memory; NwShellTable gives their
 * addresses and EntryAt the place of a connection's entry. Connections are numbered from 1.
 * Finding and attaching both start by reading the server's network address from the bindery and
 * compare it with the slots in use.
 */
#include "netware/nwconnect.h"

#include <cstring>

#include "netware/nwbytes.h"
#include "netware/nwshell.h"
#include "platform/machine.h"

namespace {

// Connection 1 is the first entry: with entries of 10 bytes, connection 3 is at offset 20.
// Connection 0 would wrap, so callers check the range first.
uint32_t EntryAt(pc::RealPtr table, uint16_t connection, uint16_t size) {
  return pc::RealToPhysical(table) + static_cast<uint32_t>(connection - 1) * size;
}

// Request length: subfunction, base handle, drive letter, path length and
// the path.
int16_t DirHandle(uint8_t subfunction, uint8_t base, const char* path, char drive_letter,
                  uint8_t* handle, uint8_t* rights) {
  // The length travels in one byte and the buffer has room for 255, so a longer path is cut.
  const size_t length = std::min<size_t>(std::strlen(path), 255);
  uint8_t request[2 + 4 + 255];
  // The length word does not count itself: a path of 4 characters gives 8.
  nwbytes::PutLittle16(request, static_cast<uint16_t>(length + 4));
  request[2] = subfunction;
  request[3] = base;
  request[4] = static_cast<uint8_t>(drive_letter);
  request[5] = static_cast<uint8_t>(length);
  std::memcpy(request + 6, path, length);
  uint8_t reply[4] = {};
  // Room for the two bytes wanted back, the handle and the rights.
  nwbytes::PutLittle16(reply, 2);
  const int16_t code = NwShellCall(0xE2, request, reply);
  if (handle != nullptr) *handle = reply[2];
  if (rights != nullptr) *rights = reply[3];
  return code;
}

// The server's network address (its bindery property) and the shell's
// connection table; a completion code other than 0 when either cannot be
// had.
int16_t AddressAndTable(const char* server, uint8_t (&address)[128], pc::RealPtr& table) {
  const int16_t code =
      NwPropertyRead(NW_OBJECT_FILE_SERVER, server, 1, NW_NET_ADDRESS, address, nullptr, nullptr);
  if (code != 0) return code;
  return NwShellTable(NW_CONNECTION_TABLE, &table);
}

}  // namespace

void NwServerName(uint16_t connection, char* name) {
  // Must come before the range check, which would refuse 0.
  if (connection == 0) connection = static_cast<uint16_t>(NwDefaultGet());
  name[0] = '\0';
  pc::RealPtr table = 0;
  if (connection < 1 || connection > NW_CONNECTIONS ||
      NwShellTable(NW_SERVER_NAME_TABLE, &table) != 0) {
    return;
  }
  pc::Mem().ReadBlock(EntryAt(table, connection, NW_SERVER_NAME_SIZE), name, NW_SERVER_NAME_SIZE);
  // The entry is copied whole, so the last byte is forced to NUL in case the name fills it.
  name[NW_SERVER_NAME_SIZE - 1] = '\0';
}

uint8_t NwDriveInfo(uint8_t drive, uint16_t* connection, uint8_t* handle) {
  if (connection != nullptr) {
    pc::RealPtr table = 0;
    *connection = 0;
    // This table has one byte per drive, counted from 0, unlike those indexed by connection.
    // Without it the connection stays 0.
    if (NwShellTable(NW_DRIVE_CONNECTION_TABLE, &table) == 0) {
      *connection = pc::Mem().Read8(pc::RealToPhysical(table) + drive);
    }
  }
  pc::Regs r;
  r.ax = 0xE900;
  r.set_dl(drive);
  pc::Int86(0x21, r);
  // A failed call yields handle 0 and no flags instead of whatever AX holds.
  if (r.carry) r.ax = 0;
  if (handle != nullptr) *handle = r.al();
  return r.ah();
}

int16_t NwSlotInUse(uint16_t connection) {
  pc::RealPtr table = 0;
  if (connection < 1 || connection > NW_CONNECTIONS ||
      NwShellTable(NW_CONNECTION_TABLE, &table) != 0) {
    return 0;
  }
  // A slot is in use when the first byte of its entry is not 0.
  return pc::Mem().Read8(EntryAt(table, connection, NW_CONNECTION_ENTRY_SIZE)) != 0 ? 1 : 0;
}

int16_t NwFindConnection(const char* server, uint16_t* connection) {
  uint8_t address[128];
  pc::RealPtr table = 0;
  const int16_t code = AddressAndTable(server, address, table);
  if (code != 0) return code;
  const pc::Memory& m = pc::Mem();
  for (uint16_t c = 1; c <= NW_CONNECTIONS; ++c) {
    const uint32_t e = EntryAt(table, c, NW_CONNECTION_ENTRY_SIZE);
    if (m.Read8(e) == 0) continue;
    // Ten bytes are the network (4) and node (6); the socket after them is left out of the match.
    if (std::memcmp(m.Raw(e + 2), address, 10) == 0) {
      *connection = c;
      return 0;
    }
  }
  return NW_NOT_ATTACHED;
}

// The shell needs both table entries filled before it is asked to attach.
int16_t NwAttachByName(const char* server, uint16_t* connection) {
  uint8_t address[128];
  pc::RealPtr table = 0;
  int16_t code = AddressAndTable(server, address, table);
  if (code != 0) return code;
  pc::Memory& m = pc::Mem();
  uint16_t free_slot = 0;
  for (uint16_t c = 1; c <= NW_CONNECTIONS; ++c) {
    const uint32_t e = EntryAt(table, c, NW_CONNECTION_ENTRY_SIZE);
    if (m.Read8(e) == 0) {
      // Keeps the lowest free slot but goes on searching, since a later slot may already hold this
      // server.
      if (free_slot == 0) free_slot = c;
      continue;
    }
    if (std::memcmp(m.Raw(e + 2), address, 10) == 0) {
      *connection = c;
      return NW_ALREADY_ATTACHED;
    }
  }
  if (free_slot == 0) return NW_NO_FREE_CONNECTION;
  const uint32_t e = EntryAt(table, free_slot, NW_CONNECTION_ENTRY_SIZE);
  m.Write8(e, 0xFF);
  m.Write8(e + 1, static_cast<uint8_t>(free_slot));
  // Unlike the comparison, the entry takes all 12 bytes, socket included.
  m.WriteBlock(e + 2, address, 12);
  pc::RealPtr names = 0;
  code = NwShellTable(NW_SERVER_NAME_TABLE, &names);
  if (code != 0) return code;
  const uint32_t n = EntryAt(names, free_slot, NW_SERVER_NAME_SIZE);
  // Clearing first leaves a NUL after the name, which is cut to one byte less than the entry.
  m.Fill(n, 0, NW_SERVER_NAME_SIZE);
  m.WriteBlock(n, server, std::min<size_t>(std::strlen(server), NW_SERVER_NAME_SIZE - 1));
  *connection = free_slot;
  return NwServerAttach(free_slot);
}

int16_t NwDirHandleTemp(uint8_t base, const char* path, char drive_letter, uint8_t* handle,
                        uint8_t* rights) {
  // Temporary and permanent handles differ only in the subfunction: 13h here, 12h in
  // NwDirHandlePerm.
  return DirHandle(0x13, base, path, drive_letter, handle, rights);
}

int16_t NwDirHandlePerm(uint8_t base, const char* path, char drive_letter, uint8_t* handle,
                        uint8_t* rights) {
  return DirHandle(0x12, base, path, drive_letter, handle, rights);
}
