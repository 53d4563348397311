// The shell's int 21h functions, its tables and the attachments.
#include <algorithm>

#include "platform/dos/dos.h"
#include "platform/netware/network.h"

namespace pc::netware {

namespace {

// The network installed on a machine. The machine's handlers keep the
// network alive as long as the machine; this only finds it again.
struct InstalledNetwork {
  std::weak_ptr<Network> network;
};

// Install registers a handler for each of these AH values, and ShellFunction switches on the same
// ones. A new function needs both an entry here and a case there: with only the entry it would
// return kInvalidFunction.
constexpr uint8_t kShellFunctions[] = {0xBA, 0xDA, 0xDB, 0xE2, 0xE3, 0xE9, 0xEF, 0xF0, 0xF1};

// Completion codes of the shell.
constexpr uint8_t kAlreadyAttached = 0xF8;
// Attach gives this code for a server whose description sets refuses_attach.
constexpr uint8_t kServerFull = 0xF9;
// Covers several failures of Attach: a connection number out of range, an entry not marked in use,
// an address no server has, and a name that does not match the server at that address. F1h also
// returns it for a detach of a free connection.
constexpr uint8_t kNoAnswer = 0xFF;

// The tables live in the machine's own memory rather than in host objects, since function EFh
// hands their real-mode addresses to programs.
RealPtr Allocate(Dos& dos, size_t bytes) { return dos.static_area().Allocate(bytes); }

}  // namespace

// Lays out the tables in machine memory and then fills in the servers attached at start. The
// allocations must come first, because WriteAttachedEntry computes its addresses from the table
// pointers.
Network::Network(Machine& machine, Dos& dos, const NetworkDescription& description)
    : machine_(&machine),
      dos_(&dos),
      description_(description),
      boot_time_(std::chrono::steady_clock::now()) {
  connection_table_ = Allocate(dos, kConnections * connection_entry::kSize);
  server_name_table_ = Allocate(dos, kConnections * kServerNameSize);
  drive_handle_table_ = Allocate(dos, kShellDrives);
  drive_flag_table_ = Allocate(dos, kShellDrives);
  drive_connection_table_ = Allocate(dos, kShellDrives);
  entry_point_ = Allocate(dos, 16);
  search_vector_.fill(0xFF);
  Memory& m = machine.memory();
  // The count covers drives from A: upward, so 5 marks entries 0 to 4, which are A: to E:.
  for (int d = 0; d < description_.local_drives; ++d) {
    m.Write8(RealToPhysical(drive_flag_table_) + static_cast<uint32_t>(d), kDriveLocal);
  }
  // Connections are numbered from 1, with 0 meaning none. Servers that are not attached use up no
  // number: if the first and third of three servers are attached, they get connections 1 and 2,
  // while their indexes stay 0 and 2.
  uint8_t next = 1;
  for (size_t i = 0; i < description_.servers.size(); ++i) {
    const ServerDescription& s = description_.servers[i];
    if (!s.attached || next > kConnections) continue;
    WriteAttachedEntry(next, i);
    // The first attached server becomes primary, and the default server replaces it when its turn
    // comes.
    if (s.name == description_.default_server || primary_ == 0) primary_ = next;
    ++next;
  }
  if (!description_.default_server.empty()) {
    for (uint8_t c = 1; c <= kConnections; ++c) {
      if (connections_[c].attached &&
          description_.servers[connections_[c].server].name == description_.default_server) {
        primary_ = c;
      }
    }
  }
}

std::shared_ptr<Network> Network::Install(Machine& machine, Dos& dos,
                                          const NetworkDescription& description) {
  auto n = std::make_shared<Network>(machine, dos, description);
  // Stored before the handlers are added. It is a weak pointer, so ownership stays with the
  // handlers below, each of which captures its own shared copy.
  machine.State<InstalledNetwork>().network = n;
  if (description.shell) {
    for (uint8_t ah : kShellFunctions) {
      dos.SetFunction(ah, [n](Regs& r) -> uint16_t { return n->ShellFunction(r); });
    }
  }
  // The int 2Fh handler also keeps the network alive as long as the
  // machine; without IPX it takes no call.
  const bool ipx = description.ipx;
  machine.AddMultiplexHandler([n, ipx](Regs& r) {
    // Only AX=7A00h is claimed, and only with IPX loaded. AL=FFh reports it as present, and ES:DI
    // gives the far address that programs then call, which SetFarEntry below routes to
    // IpxFunction.
    if (!ipx || r.ax != 0x7A00) return false;
    r.set_al(0xFF);
    r.es = RealSegment(n->entry_point());
    r.di = RealOffset(n->entry_point());
    return true;
  });
  if (ipx) machine.SetFarEntry(n->entry_point(), [n](Regs& r) { n->IpxFunction(r); });
  return n;
}

// The shared pointer from lock() is gone when this returns, so the raw pointer is good only while
// the installed handlers hold the network. The result is null if no network was stored or it has
// been destroyed.
Network* Network::Of(Machine& machine) {
  return machine.State<InstalledNetwork>().network.lock().get();
}

// Expects 4 readable bytes at network and 6 at node. Returns an index into the description's
// servers, not a connection number, or -1 if no server has both parts.
int Network::ServerAt(const uint8_t* network, const uint8_t* node) const {
  for (size_t i = 0; i < description_.servers.size(); ++i) {
    const ServerDescription& s = description_.servers[i];
    if (std::equal(s.network.begin(), s.network.end(), network) &&
        std::equal(s.node.begin(), s.node.end(), node)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Ignores case, so a name from outside the description need not be in the upper case that the
// parser stores. Returns an index or -1, as ServerAt does.
int Network::ServerNamed(std::string_view name) const {
  for (size_t i = 0; i < description_.servers.size(); ++i) {
    if (SameBinderyName(description_.servers[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

// Does for an attachment made by the host what a program does before calling F100h, then lets
// FinishAttach add the shell's part. The connection must be 1 to kConnections and the server a
// valid index; neither is checked here.
void Network::WriteAttachedEntry(uint8_t connection, size_t server) {
  Memory& m = machine_->memory();
  const ServerDescription& s = description_.servers[server];
  // Connection numbers start at 1 but the table starts at entry 0, so connection 3 lies two
  // entries past the beginning.
  const uint32_t e = RealToPhysical(connection_table_) +
                     static_cast<uint32_t>(connection - 1) * connection_entry::kSize;
  m.Write8(e + connection_entry::kInUse, 0xFF);
  m.Write8(e + connection_entry::kOrder, connection);
  m.WriteBlock(e + connection_entry::kNetwork, s.network.data(), 4);
  m.WriteBlock(e + connection_entry::kNode, s.node.data(), 6);
  // IPX addresses carry the socket with its high byte first, the reverse of the processor's own
  // order.
  WriteBig16(m, e + connection_entry::kSocket, kServerSocket);
  FinishAttach(connection, server);
  const uint32_t name =
      RealToPhysical(server_name_table_) + static_cast<uint32_t>(connection - 1) * kServerNameSize;
  // Clearing first pads the name with zeros and removes what is left of a longer name that used
  // this slot before.
  m.Fill(name, 0, kServerNameSize);
  m.WriteBlock(name, s.name.data(), s.name.size());
}

// The part of an attachment the shell fills in itself.
void Network::FinishAttach(uint8_t connection, size_t server) {
  Memory& m = machine_->memory();
  const ServerDescription& s = description_.servers[server];
  const uint32_t e = RealToPhysical(connection_table_) +
                     static_cast<uint32_t>(connection - 1) * connection_entry::kSize;
  NodeAddress immediate{};
  uint16_t ticks = 0;
  // Fills in the node that packets for this server are sent to first, and a tick count from which
  // both timeouts are derived. With 1 tick they are 1 * 4 + 8 = 12 and 1 * 16 + 32 = 48; with 0
  // ticks they are 8 and 32.
  ImmediateAddressFor(s.network.data(), s.node.data(), immediate, ticks);
  WriteBig16(m, e + connection_entry::kReceiveTimeout, static_cast<uint16_t>(ticks * 4 + 8));
  m.WriteBlock(e + connection_entry::kRouter, immediate.data(), 6);
  m.Write8(e + connection_entry::kSequence, 0);
  // Depends only on the server's index and the slot, so the same pair gives the same value on
  // every attach. Server index 1 on connection 2 gives 2 + 3 + 2 = 7.
  m.Write8(e + connection_entry::kServerConnection,
           static_cast<uint8_t>(2 + server * 3 + connection));
  m.Write8(e + connection_entry::kStatus, 0);
  WriteBig16(m, e + connection_entry::kMaxTimeout, static_cast<uint16_t>(ticks * 16 + 32));
  // The attachment is recorded twice: in the table that programs can read and write, and here. The
  // shell's own checks of whether a connection is attached use this record, so the two must change
  // together. Handles are cleared so that a reused slot does not inherit those of its former
  // server.
  connections_[connection].attached = true;
  connections_[connection].server = server;
  connections_[connection].handles.clear();
}

// Clears only the tables in machine memory. Detach resets the matching record in connections_
// itself, and Attach calls this before such a record has been made.
void Network::FreeConnectionEntry(uint8_t connection) {
  Memory& m = machine_->memory();
  m.Fill(RealToPhysical(connection_table_) +
             static_cast<uint32_t>(connection - 1) * connection_entry::kSize,
         0, connection_entry::kSize);
  m.Fill(
      RealToPhysical(server_name_table_) + static_cast<uint32_t>(connection - 1) * kServerNameSize,
      0, kServerNameSize);
}

// F100h. The program has filled the connection table entry (in use, its
// number, the server's address) and the server name table entry; the shell
// checks both, asks the server and fills in the rest. A refused or failed
// attachment frees the entry again so that no half-made connection stays.
uint8_t Network::Attach(uint8_t connection) {
  // Must come first, because the number is used both as an index and to compute an address.
  if (connection < 1 || connection > kConnections) return kNoAnswer;
  Memory& m = machine_->memory();
  const uint32_t e = RealToPhysical(connection_table_) +
                     static_cast<uint32_t>(connection - 1) * connection_entry::kSize;
  // These two returns leave the entry alone. An attached connection's entry is in use, and
  // clearing it would destroy a working connection; an entry not marked in use has nothing to
  // undo.
  if (connections_[connection].attached) return kAlreadyAttached;
  if (m.Read8(e + connection_entry::kInUse) == 0) return kNoAnswer;
  const int server =
      ServerAt(m.Raw(e + connection_entry::kNetwork), m.Raw(e + connection_entry::kNode));
  uint8_t code = 0;
  if (server < 0) {
    code = kNoAnswer;
  } else {
    const ServerDescription& s = description_.servers[static_cast<size_t>(server)];
    const std::string name =
        m.ReadString(RealToPhysical(server_name_table_) +
                         static_cast<uint32_t>(connection - 1) * kServerNameSize,
                     kServerNameSize);
    // The address alone does not settle the matter: the name the program wrote must belong to the
    // server found there, though case may differ.
    if (!SameBinderyName(name, s.name)) {
      code = kNoAnswer;
    } else if (s.refuses_attach) {
      code = kServerFull;
    } else {
      // A server may hold only one connection, so a second slot for it is refused and freed while
      // the first stays attached.
      for (uint8_t c = 1; c <= kConnections; ++c) {
        if (connections_[c].attached && connections_[c].server == static_cast<size_t>(server)) {
          code = kAlreadyAttached;
        }
      }
    }
  }
  if (code != 0) {
    FreeConnectionEntry(connection);
    return code;
  }
  FinishAttach(connection, static_cast<size_t>(server));
  // Without a primary connection, the first successful attach supplies one; an existing primary is
  // kept.
  if (primary_ == 0) primary_ = connection;
  return 0;
}

void Network::Detach(uint8_t connection) {
  if (connection < 1 || connection > kConnections) return;
  ClearDrivesOf(connection, -1);
  // Must happen before the search for a new primary below, or this connection could be chosen
  // again. A slot that was not attached is cleared too, including an entry a program had begun to
  // fill.
  connections_[connection] = Connection{};
  FreeConnectionEntry(connection);
  if (preferred_ == connection) preferred_ = 0;
  if (primary_ == connection) {
    primary_ = 0;
    // The lowest attached connection takes over. If connection 1 was primary and 2 and 5 remain, 2
    // becomes primary; if none remain, it stays 0.
    for (uint8_t c = 1; c <= kConnections && primary_ == 0; ++c) {
      if (connections_[c].attached) primary_ = c;
    }
  }
}

// Tries the current drive's connection, then the primary, then the lowest attached one, and
// returns 0 if there is none. The preferred connection plays no part here; CurrentConnection puts
// it in front.
uint8_t Network::DefaultConnection() const {
  const uint8_t drive = dos_->current_drive();
  if (drive < kShellDrives) {
    const uint8_t c = machine_->memory().Read8(RealToPhysical(drive_connection_table_) + drive);
    // The number comes from a table that programs can write to, so its range is checked before it
    // is used as an index, and an unattached connection is passed over.
    if (c >= 1 && c <= kConnections && connections_[c].attached) return c;
  }
  if (primary_ != 0 && connections_[primary_].attached) return primary_;
  for (uint8_t c = 1; c <= kConnections; ++c) {
    if (connections_[c].attached) return c;
  }
  return 0;
}

uint8_t Network::CurrentConnection() const {
  // A preferred connection that is not attached is skipped rather than reported as an error, so
  // requests fall back to the default.
  if (preferred_ != 0 && connections_[preferred_].attached) return preferred_;
  return DefaultConnection();
}

// The result is in ascending order of connection number and uses the names as the description
// stores them.
std::vector<Network::Attachment> Network::Attachments() const {
  std::vector<Attachment> out;
  for (uint8_t c = 1; c <= kConnections; ++c) {
    if (connections_[c].attached) {
      out.push_back({c, description_.servers[connections_[c].server].name});
    }
  }
  return out;
}

bool Network::SetAttachments(const std::vector<Attachment>& attachments, std::string& problem) {
  // Numbers and names are checked before anything is detached, so either of these problems leaves
  // the present attachments untouched. It also means ServerNamed cannot return -1 in the loop that
  // attaches.
  for (const Attachment& a : attachments) {
    if (a.connection < 1 || a.connection > kConnections) {
      problem = "connection " + std::to_string(a.connection) + " is not from 1 to 8";
      return false;
    }
    if (ServerNamed(a.server) < 0) {
      problem = "server " + a.server + " is not in the description";
      return false;
    }
  }
  for (uint8_t c = 1; c <= kConnections; ++c) {
    if (connections_[c].attached) Detach(c);
  }
  primary_ = 0;
  for (const Attachment& a : attachments) {
    if (connections_[a.connection].attached) {
      problem = "connection " + std::to_string(a.connection) + " is given twice";
      return false;
    }
    WriteAttachedEntry(a.connection, static_cast<size_t>(ServerNamed(a.server)));
    // The first entry in the list becomes primary, whatever its number, until an entry for the
    // default server replaces it.
    if (primary_ == 0 || a.server == description_.default_server) primary_ = a.connection;
  }
  return true;
}

void Network::SetSearchVector(const std::vector<uint8_t>& drives) {
  search_vector_.fill(0xFF);
  // The last element is never written, so the vector still ends in FFh when it is full. Drives
  // beyond that room are dropped.
  for (size_t i = 0; i < drives.size() && i + 1 < search_vector_.size(); ++i)
    search_vector_[i] = drives[i];
}

// The return value is the DOS error code, which is 0 for every function handled here. The shell's
// own completion codes go back in AL instead. Unknown subfunctions of E9h and F0h leave the
// registers as they were.
uint16_t Network::ShellFunction(Regs& r) {
  Memory& m = machine_->memory();
  switch (r.ah()) {
    case 0xBA:
      r.dx = dos_->layout().interpreter_environment;
      return 0;
    case 0xDA: {
      uint8_t info[28] = {};
      const uint8_t code = VolumeInfo(CurrentConnection(), r.dl(), info);
      // The 28 bytes are written to ES:DI only on success, so a failed query leaves the program's
      // buffer unchanged.
      if (code == 0) m.WriteBlock(PhysicalMake(r.es, r.di), info, sizeof info);
      r.set_al(code);
      return 0;
    }
    case 0xDB:
      r.set_al(description_.local_drives);
      return 0;
    case 0xE2:
    case 0xE3: {
      // The request begins with a word that gives the number of bytes after it. The offset cast
      // wraps within the segment: SI=FFFEh puts the data at offset 0. Copying the request out
      // first means that a reply buffer overlapping it does no harm.
      const uint16_t length = m.RealRead16(r.ds, r.si);
      std::vector<uint8_t> request(length);
      m.ReadBlock(PhysicalMake(r.ds, static_cast<uint16_t>(r.si + 2)), request.data(), length);
      std::vector<uint8_t> reply;
      const uint8_t code =
          r.ah() == 0xE2 ? DirectoryRequest(request, reply) : BinderyRequest(request, reply);
      // The first word of the reply buffer says how much the program can take. A longer reply is
      // cut: with room for 10 bytes, a reply of 20 delivers the first 10. AL reports the request's
      // own result either way.
      const uint16_t room = m.RealRead16(r.es, r.di);
      const size_t n = std::min<size_t>(room, reply.size());
      if (n != 0)
        m.WriteBlock(PhysicalMake(r.es, static_cast<uint16_t>(r.di + 2)), reply.data(), n);
      r.set_al(code);
      return 0;
    }
    case 0xE9:
      if (r.al() == 0x00) {
        // These values answer for a drive number beyond the tables: handle 0 and a free drive,
        // without reading past the end.
        uint8_t handle = 0;
        uint8_t flags = kDriveFree;
        if (r.dl() < kShellDrives) {
          handle = m.Read8(RealToPhysical(drive_handle_table_) + r.dl());
          flags = m.Read8(RealToPhysical(drive_flag_table_) + r.dl());
        }
        r.ax = Regs::Join(flags, handle);
      } else if (r.al() == 0x02) {
        search_vector_.fill(0xFF);
        const uint32_t from = PhysicalMake(r.ds, r.dx);
        // Copies up to the FFh that ends the program's list, or until one place is left. The fill
        // above supplies the closing FFh in both cases and removes the rest of a longer earlier
        // list.
        for (uint32_t i = 0; i < search_vector_.size() - 1; ++i) {
          const uint8_t d = m.Read8(from + i);
          if (d == 0xFF) break;
          search_vector_[i] = d;
        }
        r.set_al(0);
      }
      return 0;
    case 0xEF: {
      // The order of this array is the subfunction number in AL, and the test below must match its
      // length. Programs receive the address of the live tables, not a copy, so what they write
      // there is what Attach and DefaultConnection later read.
      const RealPtr tables[] = {drive_handle_table_, drive_flag_table_, drive_connection_table_,
                                connection_table_, server_name_table_};
      if (r.al() < 5) {
        r.es = RealSegment(tables[r.al()]);
        r.si = RealOffset(tables[r.al()]);
        r.set_al(0);
      } else {
        r.set_al(0xFF);
      }
      return 0;
    }
    case 0xF0:
      switch (r.al()) {
        case 0x00:
          set_preferred_connection(r.dl());
          break;
        case 0x01:
          r.set_al(preferred_);
          break;
        case 0x02:
          r.set_al(DefaultConnection());
          break;
        case 0x04:
          // A request for a connection that is out of range or not attached is ignored, which
          // keeps the primary on a working connection.
          if (r.dl() >= 1 && r.dl() <= kConnections && connections_[r.dl()].attached)
            primary_ = r.dl();
          break;
        case 0x05:
          r.set_al(primary_);
          break;
        default:
          break;
      }
      return 0;
    case 0xF1:
      if (r.al() == 0x00) {
        r.set_al(Attach(r.dl()));
      } else if (r.al() == 0x01) {
        // Has to be read before Detach, which clears the record and returns nothing.
        const bool was = r.dl() >= 1 && r.dl() <= kConnections && connections_[r.dl()].attached;
        Detach(r.dl());
        r.set_al(was ? 0 : 0xFF);
      } else {
        r.set_al(0xFF);
      }
      return 0;
    default:
      return dos::kInvalidFunction;
  }
}

}  // namespace pc::netware
