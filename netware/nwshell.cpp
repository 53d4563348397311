/*
 * Turns plain arguments into registers and byte blocks for int 21h and unpacks the answers. The
 * E2h and E3h wrappers build a body and hand it to Request, which adds the length words and goes
 * through NwShellCall; the others load the registers themselves. Requests lie at the start of the
 * shared transfer buffer and replies 8000h above it, so a later call overwrites them, and results
 * are copied to host memory before a wrapper returns.
 */
#include "netware/nwshell.h"

#include <cstring>

#include "netware/nwbytes.h"
#include "platform/dosmem.h"
#include "platform/machine.h"

namespace {

// Where the wrappers put requests and replies in the transfer buffer.
constexpr uint16_t kRequestOffset = 0x0000;
constexpr uint16_t kReplyOffset = 0x8000;

pc::RealPtr At(uint16_t offset) { return pc::TransferBuffer().address + offset; }

void CopyIn(pc::RealPtr to, const void* from, size_t n) {
  pc::Mem().WriteBlock(pc::RealToPhysical(to), from, n);
}
void CopyOut(void* to, pc::RealPtr from, size_t n) {
  pc::Mem().ReadBlock(pc::RealToPhysical(from), to, n);
}

// AX = ax, nothing else; AL, or 0 when the shell is not there.
int16_t ShellGetter(uint16_t ax) {
  pc::Regs r;
  r.ax = ax;
  pc::Int86(0x21, r);
  return r.carry ? 0 : r.al();
}

// A request of AH=E2h or E3h built from its bytes after the length; the
// reply's bytes after its length are copied to reply (room bytes).
int16_t Request(uint8_t function, const uint8_t* body, uint16_t body_length, uint8_t* reply,
                uint16_t room) {
  // The length word takes 2 of the 300 bytes, so body_length and room may each be at most 298. The
  // largest used here are a 68-byte body in NwPropertyRead and a 256-byte reply in NwDirPath.
  uint8_t request[300];
  nwbytes::PutLittle16(request, body_length);
  std::memcpy(request + 2, body, body_length);
  uint8_t answer[300] = {};
  nwbytes::PutLittle16(answer, room);
  const int16_t code = NwShellCall(function, request, answer);
  // The copy is made whatever the completion code. answer starts as zeros, so reply bytes the
  // shell does not write reach the caller as zeros.
  if (reply != nullptr) std::memcpy(reply, answer + 2, room);
  return code;
}

void UnpackVolumeInfo(const uint8_t* b, NwVolumeInfo* info) {
  info->sectors_per_block = nwbytes::Big16(b + 0);
  info->total_blocks = nwbytes::Big16(b + 2);
  info->free_blocks = nwbytes::Big16(b + 4);
  info->total_dir_entries = nwbytes::Big16(b + 6);
  info->free_dir_entries = nwbytes::Big16(b + 8);
  std::memcpy(info->volume_name, b + 10, 16);
  // The 16 name bytes may all be in use with no NUL among them, hence the 17th.
  info->volume_name[16] = '\0';
  info->removable = nwbytes::Big16(b + 26);
}

}  // namespace

int16_t NwShellCall(uint8_t function, const uint8_t* request, uint8_t* reply) {
  pc::Regs r;
  r.set_ah(function);
  const pc::RealPtr request_at = At(kRequestOffset);
  const pc::RealPtr reply_at = At(kReplyOffset);
  if (request != nullptr) {
    CopyIn(request_at, request, 2u + nwbytes::Little16(request));
    r.ds = pc::RealSegment(request_at);
    r.si = pc::RealOffset(request_at);
  }
  uint16_t room = 0;
  if (reply != nullptr) {
    room = nwbytes::Little16(reply);
    // The whole block goes in, not just its length word; otherwise bytes the shell leaves alone
    // would come back as remains of an earlier reply.
    CopyIn(reply_at, reply, 2u + room);
    r.es = pc::RealSegment(reply_at);
    r.di = pc::RealOffset(reply_at);
  }
  pc::Int86(0x21, r);
  // room was read before the call, so a length word changed by the shell cannot make this copy
  // larger than the caller's buffer. The caller's own length word stays as it was.
  if (reply != nullptr) CopyOut(reply + 2, reply_at + 2, room);
  return r.al();
}

int16_t NwShellTable(uint8_t table, pc::RealPtr* address) {
  pc::Regs r;
  r.ax = static_cast<uint16_t>(0xEF00 | table);
  pc::Int86(0x21, r);
  // A refusal with AL = 0 would look like success, so it becomes FFh. On any nonzero result
  // address is left unset.
  if (r.carry) return r.al() != 0 ? r.al() : 0xFF;
  if (r.al() == 0 && address != nullptr) *address = pc::RealMake(r.es, r.si);
  return r.al();
}

void NwPreferredSet(uint16_t connection) {
  pc::Regs r;
  r.ax = 0xF000;
  r.set_dl(static_cast<uint8_t>(connection));
  pc::Int86(0x21, r);
}

int16_t NwPreferredGet() { return ShellGetter(0xF001); }

int16_t NwDefaultGet() { return ShellGetter(0xF002); }

int16_t NwServerAttach(uint16_t connection) {
  pc::Regs r;
  r.ax = 0xF100;
  r.set_dl(static_cast<uint8_t>(connection));
  pc::Int86(0x21, r);
  return r.al();
}

int16_t NwLocalDrives() { return ShellGetter(0xDB00); }

int16_t NwPropertyRead(uint16_t object_type, const char* object_name, uint8_t segment,
                       const char* property_name, uint8_t* value, uint8_t* more_segments,
                       uint8_t* property_flags) {
  const size_t name_length = std::min<size_t>(std::strlen(object_name), 47);
  const size_t property_length = std::min<size_t>(std::strlen(property_name), 15);
  // The cuts above bound the body at 1 + 2 + 1 + 47 + 1 + 1 + 15 = 68 bytes. Raising either limit
  // means checking this size again.
  uint8_t body[80];
  size_t n = 0;
  body[n++] = 0x3D;
  nwbytes::PutBig16(body + n, object_type);
  n += 2;
  body[n++] = static_cast<uint8_t>(name_length);
  std::memcpy(body + n, object_name, name_length);
  n += name_length;
  body[n++] = segment;
  body[n++] = static_cast<uint8_t>(property_length);
  std::memcpy(body + n, property_name, property_length);
  n += property_length;
  uint8_t reply[130] = {};
  const int16_t code = Request(0xE3, body, static_cast<uint16_t>(n), reply, sizeof reply);
  // The reply is 128 value bytes, the more-segments byte and the flags byte, 130 in all. The
  // outputs are written on failure too, so the returned code decides whether they mean anything.
  if (value != nullptr) std::memcpy(value, reply, 128);
  if (more_segments != nullptr) *more_segments = reply[128];
  if (property_flags != nullptr) *property_flags = reply[129];
  return code;
}

int16_t NwServerInfo(NwServerInformation* info) {
  const uint8_t body[] = {0x11};
  uint8_t reply[128] = {};
  const int16_t code = Request(0xE3, body, sizeof body, reply, sizeof reply);
  std::memcpy(info->server_name, reply, 48);
  info->server_name[47] = '\0';
  info->major_version = reply[48];
  info->minor_version = reply[49];
  info->max_connections = nwbytes::Big16(reply + 50);
  info->connections_in_use = nwbytes::Big16(reply + 52);
  info->max_volumes = nwbytes::Big16(reply + 54);
  info->revision = reply[56];
  info->sft_level = reply[57];
  info->tts_level = reply[58];
  info->peak_connections = nwbytes::Big16(reply + 59);
  return code;
}

int16_t NwVolumeName(uint8_t volume, char* name) {
  const uint8_t body[] = {0x06, volume};
  uint8_t reply[18] = {};
  const int16_t code = Request(0xE2, body, sizeof body, reply, sizeof reply);
  // The reply starts with a length byte; limiting it to 16 leaves the last of the caller's 17
  // bytes for the NUL.
  const size_t length = std::min<size_t>(reply[0], 16);
  std::memcpy(name, reply + 1, length);
  name[length] = '\0';
  return code;
}

int16_t NwDirPath(uint8_t handle, char* path) {
  const uint8_t body[] = {0x01, handle};
  uint8_t reply[256] = {};
  const int16_t code = Request(0xE2, body, sizeof body, reply, sizeof reply);
  const size_t length = std::min<size_t>(reply[0], 255);
  std::memcpy(path, reply + 1, length);
  path[length] = '\0';
  return code;
}

int16_t NwDirHandleFree(uint8_t handle) {
  const uint8_t body[] = {0x14, handle};
  return Request(0xE2, body, sizeof body, nullptr, 0);
}

int16_t NwVolumeByHandle(uint8_t handle, NwVolumeInfo* info) {
  const uint8_t body[] = {0x15, handle};
  uint8_t reply[28] = {};
  const int16_t code = Request(0xE2, body, sizeof body, reply, sizeof reply);
  UnpackVolumeInfo(reply, info);
  return code;
}

int16_t NwVolumeByNumber(uint8_t volume, NwVolumeInfo* info) {
  const pc::RealPtr buffer = At(kReplyOffset);
  // This call offers no length word and does not pass through Request, so the area is cleared here
  // to keep an earlier reply from being read as volume data.
  pc::Mem().Fill(pc::RealToPhysical(buffer), 0, 28);
  pc::Regs r;
  r.set_ah(0xDA);
  r.set_dl(volume);
  r.es = pc::RealSegment(buffer);
  r.di = pc::RealOffset(buffer);
  pc::Int86(0x21, r);
  uint8_t b[28];
  CopyOut(b, buffer, sizeof b);
  UnpackVolumeInfo(b, info);
  return r.al();
}

void NwSearchVectorSet(const uint8_t* drives) {
  uint8_t vector[18];
  size_t n = 0;
  // Stopping after 17 drives keeps a place for the end mark: they fill indexes 0 to 16 and FFh
  // goes to 17. For drives 2, 5, FFh the loop ends with n = 2, and 3 bytes are sent.
  while (n < 17 && drives[n] != 0xFF) {
    vector[n] = drives[n];
    ++n;
  }
  vector[n++] = 0xFF;
  const pc::RealPtr buffer = At(kRequestOffset);
  CopyIn(buffer, vector, n);
  pc::Regs r;
  r.ax = 0xE902;
  r.ds = pc::RealSegment(buffer);
  r.dx = pc::RealOffset(buffer);
  pc::Int86(0x21, r);
}

// Function 19h is plain DOS and needs no buffers; AL is the drive number, 0 = A.
int16_t NwCurrentDrive() { return NwShellCall(0x19, nullptr, nullptr); }

uint16_t NwMasterEnvSegment() {
  pc::Regs r;
  r.set_ah(0xBA);
  pc::Int86(0x21, r);
  return r.carry ? 0 : r.dx;
}
