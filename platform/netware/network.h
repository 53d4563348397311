// The NetWare network as the workstation meets it: the shell (int 21h
// functions BAh, DAh, DBh, E2h, E3h, E9h, EFh, F0h, F1h) with its tables in
// conventional memory, IPX and SPX behind the entry point that int 2Fh
// AX=7A00h gives, and the file servers at the other end, each with a
// bindery, volumes and a diagnostic service on socket 0456h.
//
// Everything a program sees lives in the simulated address space and is
// read and written in place: the shell's connection table (8 entries of 32
// bytes), server name table (8 x 48), drive tables (32 bytes each), and the
// event control blocks, headers and buffers a program posts to IPX.
//
// Time: IPX's interval marker counts ticks at 18.2 Hz. Work that a server
// does at once (an answer with no delay) is finished before the call that
// caused it returns; later work waits in a queue and is done at the next
// IPX call, at a relinquish or when the clock is advanced, whichever comes
// first, so a program that polls sees it complete in the background.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/netware/network_description.h"

namespace pc {
class Dos;
namespace dos {
class Drive;
}
}  // namespace pc

namespace pc::netware {

// The shell's connection table entry (32 bytes).
namespace connection_entry {
inline constexpr uint16_t kInUse = 0;  // FFh in use, 00h free
inline constexpr uint16_t kOrder = 1;  // the entry's connection number
inline constexpr uint16_t kNetwork = 2;
inline constexpr uint16_t kNode = 6;
inline constexpr uint16_t kSocket = 12;
inline constexpr uint16_t kReceiveTimeout = 14;
inline constexpr uint16_t kRouter = 16;
inline constexpr uint16_t kSequence = 22;
inline constexpr uint16_t kServerConnection = 23;
inline constexpr uint16_t kStatus = 24;
inline constexpr uint16_t kMaxTimeout = 25;
inline constexpr uint16_t kSize = 32;
}  // namespace connection_entry
inline constexpr int kConnections = 8;
inline constexpr uint16_t kServerNameSize = 48;
inline constexpr int kShellDrives = 32;

// Drive flags of the shell's drive flag table and of E900h.
inline constexpr uint8_t kDriveFree = 0x00;
inline constexpr uint8_t kDrivePermanent = 0x01;
inline constexpr uint8_t kDriveTemporary = 0x02;
inline constexpr uint8_t kDriveLocal = 0x80;

// Event control block, IPX header and SPX header offsets.
namespace ecb {
inline constexpr uint16_t kLink = 0;
inline constexpr uint16_t kEsr = 4;
inline constexpr uint16_t kInUse = 8;
inline constexpr uint16_t kCompletion = 9;
inline constexpr uint16_t kSocket = 10;  // high byte first
inline constexpr uint16_t kIpxWorkspace = 12;
inline constexpr uint16_t kDriverWorkspace = 16;
inline constexpr uint16_t kImmediateAddress = 28;
inline constexpr uint16_t kFragmentCount = 34;
inline constexpr uint16_t kFragments = 36;  // 6 bytes each: far address, size
inline constexpr uint16_t kFragmentSize = 6;
}  // namespace ecb
namespace ipx_header {
inline constexpr uint16_t kChecksum = 0;
inline constexpr uint16_t kLength = 2;
inline constexpr uint16_t kTransportControl = 4;
inline constexpr uint16_t kPacketType = 5;
inline constexpr uint16_t kDestNetwork = 6;
inline constexpr uint16_t kDestNode = 10;
inline constexpr uint16_t kDestSocket = 16;
inline constexpr uint16_t kSourceNetwork = 18;
inline constexpr uint16_t kSourceNode = 22;
inline constexpr uint16_t kSourceSocket = 28;
inline constexpr uint16_t kSize = 30;
}  // namespace ipx_header
namespace spx_header {
inline constexpr uint16_t kConnectionControl = 30;
inline constexpr uint16_t kDatastreamType = 31;
inline constexpr uint16_t kSourceConnection = 32;
inline constexpr uint16_t kDestConnection = 34;
inline constexpr uint16_t kSequence = 36;
inline constexpr uint16_t kAcknowledge = 38;
inline constexpr uint16_t kAllocation = 40;
inline constexpr uint16_t kSize = 42;
}  // namespace spx_header
inline constexpr uint16_t kSpxStatusSize = 44;

// In-use values of a control block while IPX owns it.
inline constexpr uint8_t kInUseSending = 0xFF;
inline constexpr uint8_t kInUseListening = 0xFE;

// Completion codes.
inline constexpr uint8_t kCompletionOk = 0x00;
inline constexpr uint8_t kCompletionCancelled = 0xFC;
inline constexpr uint8_t kCompletionMalformed = 0xFD;
inline constexpr uint8_t kCompletionSocketNotOpen = 0xFF;
inline constexpr uint8_t kCompletionNoAnswer = 0xED;
inline constexpr uint8_t kCompletionNoConnection = 0xEE;

inline constexpr uint16_t kDiagnosticSocket = 0x0456;
inline constexpr uint16_t kServerSocket = 0x0451;
// The SPX diagnostic socket of server i.
inline constexpr uint16_t SpxDiagnosticSocket(size_t server) {
  return static_cast<uint16_t>(0x9000 + server);
}
inline constexpr uint8_t kFileServerComponent = 6;
inline constexpr uint16_t kConfigurationReplySize = 58;

class Network {
 public:
  // Builds the network for a booted machine from its description and
  // installs what the description says is loaded.
  static std::shared_ptr<Network> Install(Machine& machine, Dos& dos,
                                          const NetworkDescription& description);
  // The network of a machine; null when its description has none.
  static Network* Of(Machine& machine);

  Network(Machine& machine, Dos& dos, const NetworkDescription& description);
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  const NetworkDescription& description() const { return description_; }
  Machine& machine() { return *machine_; }

  // --- the shell ---------------------------------------------------------
  RealPtr connection_table() const { return connection_table_; }
  RealPtr server_name_table() const { return server_name_table_; }
  RealPtr drive_handle_table() const { return drive_handle_table_; }
  RealPtr drive_flag_table() const { return drive_flag_table_; }
  RealPtr drive_connection_table() const { return drive_connection_table_; }

  // One shell function; the int 21h handler of AH.
  uint16_t ShellFunction(Regs& r);

  struct Attachment {
    uint8_t connection = 0;  // 1 to 8
    std::string server;
  };
  // Connections the shell has attached (a filled table entry that was never
  // attached does not count).
  std::vector<Attachment> Attachments() const;
  // Forgets every attachment and drive mapping, then attaches these (as at
  // start). False when a server is unknown or a connection is out of range.
  bool SetAttachments(const std::vector<Attachment>& attachments, std::string& problem);
  uint8_t preferred_connection() const { return preferred_; }
  void set_preferred_connection(uint8_t c) { preferred_ = c <= kConnections ? c : 0; }
  // The connection requests go to: the preferred one if attached, else the
  // default one; 0 when there is none.
  uint8_t CurrentConnection() const;
  uint8_t DefaultConnection() const;

  struct DriveMapping {
    uint8_t drive = 0;  // 0 = A
    uint8_t connection = 0;
    std::string path;  // "VOLUME:DIR/SUB"
    bool permanent = true;
  };
  std::vector<DriveMapping> DriveMappings() const;
  // Maps a drive as E2h 12h/13h would; 0 or the shell's completion code.
  uint8_t MapDrive(const DriveMapping& mapping);
  // The search drive vector: drive numbers ending with FFh.
  const std::array<uint8_t, 18>& search_vector() const { return search_vector_; }
  void SetSearchVector(const std::vector<uint8_t>& drives);

  // --- IPX and SPX ---------------------------------------------------------
  RealPtr entry_point() const { return entry_point_; }
  void IpxFunction(Regs& r);

  // The interval marker: ticks since boot (low 16 bits at the entry).
  uint32_t Ticks() const;
  // Lets time pass: the clock moves on and work that falls due is done.
  void AdvanceClock(uint32_t ticks);
  // Relinquish calls so far (each one an idle tick on a stepped clock).
  uint32_t relinquish_count() const { return relinquish_count_; }

  // Control blocks IPX owns now (posted listens), in the order posted.
  std::vector<RealPtr> PostedControlBlocks() const;
  std::vector<uint16_t> OpenSockets() const;
  size_t SpxConnectionCount() const { return spx_.size(); }

 private:
  // Shell pieces (shell.cpp, shell_directory.cpp, bindery.cpp).
  uint8_t Attach(uint8_t connection);
  void Detach(uint8_t connection);
  void FreeConnectionEntry(uint8_t connection);
  void WriteAttachedEntry(uint8_t connection, size_t server);
  void FinishAttach(uint8_t connection, size_t server);
  int ServerAt(const uint8_t* network, const uint8_t* node) const;
  int ServerNamed(std::string_view name) const;
  uint8_t DirectoryRequest(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
  uint8_t BinderyRequest(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
  uint8_t VolumeInfo(uint8_t connection, uint8_t volume, uint8_t* out28);
  uint8_t AllocateHandle(uint8_t connection, uint8_t base, uint8_t drive_letter,
                         std::string_view path, bool permanent, uint8_t& handle);
  uint8_t FreeHandle(uint8_t connection, uint8_t handle);
  void SetDriveEntry(uint8_t drive, uint8_t flags, uint8_t connection, uint8_t handle);
  void ClearDrivesOf(uint8_t connection, int handle);
  void PointDosDrive(uint8_t drive, uint8_t connection, uint8_t handle);
  // The directory of a handle: for a handle that a drive holds, the DOS
  // current directory of that drive, so that a change of directory there
  // shows in the handle.
  std::vector<std::string> HandleComponents(uint8_t connection, uint8_t handle) const;
  std::string HandlePath(uint8_t connection, uint8_t handle) const;

  // IPX pieces (ipx.cpp, spx.cpp, diagnostics.cpp).
  void Pump();
  void Schedule(uint32_t delay, std::function<void()> action);
  void CompleteEcb(RealPtr ecb, uint8_t completion);
  std::vector<uint8_t> Gather(RealPtr ecb, bool& ok) const;
  bool Scatter(RealPtr ecb, const std::vector<uint8_t>& packet) const;
  bool ImmediateAddressFor(const uint8_t* network, const uint8_t* node, NodeAddress& out,
                           uint16_t& ticks) const;
  void SendPacket(RealPtr ecb);
  void Listen(RealPtr ecb, bool spx, Regs& r);
  void DeliverIpx(uint16_t socket, std::vector<uint8_t> packet, const NodeAddress& immediate);
  void CloseSocket(uint16_t socket);
  void SpxConnect(Regs& r);
  void SpxSend(Regs& r);
  void SpxDisconnect(Regs& r);
  uint8_t SpxStatus(uint16_t id, RealPtr out);
  void DeliverSpx(uint16_t id, std::vector<uint8_t> data);
  void DeliverPendingSpx();
  void AbortSpx(uint16_t id);
  void DiagnosticPacket(size_t server, const std::vector<uint8_t>& packet);
  void DiagnosticRequest(size_t server, uint16_t connection, const std::vector<uint8_t>& data);

  Machine* machine_;
  Dos* dos_;
  NetworkDescription description_;

  RealPtr connection_table_ = 0;
  RealPtr server_name_table_ = 0;
  RealPtr drive_handle_table_ = 0;
  RealPtr drive_flag_table_ = 0;
  RealPtr drive_connection_table_ = 0;
  RealPtr entry_point_ = 0;

  struct DirHandle {
    size_t volume = 0;  // index into the server's volumes
    std::vector<std::string> components;
    bool permanent = false;
  };
  struct Connection {
    bool attached = false;
    size_t server = 0;
    std::map<uint8_t, DirHandle> handles;
  };
  std::array<Connection, kConnections + 1> connections_{};  // [0] unused
  // The DOS drives the shell put in for network drives, by drive.
  std::array<std::weak_ptr<dos::Drive>, kShellDrives> dos_drives_{};
  uint8_t preferred_ = 0;
  uint8_t primary_ = 0;
  std::array<uint8_t, 18> search_vector_{};

  // IPX.
  std::chrono::steady_clock::time_point boot_time_;
  uint32_t tick_offset_ = 0;
  uint32_t relinquish_count_ = 0;
  struct Posted {
    RealPtr ecb = 0;
    uint16_t socket = 0;
    bool spx = false;
  };
  std::deque<Posted> posted_;
  std::vector<uint16_t> sockets_;
  uint16_t next_dynamic_socket_ = 0x4000;
  struct Event {
    uint32_t due = 0;
    uint64_t order = 0;
    std::function<void()> action;
  };
  std::vector<Event> events_;
  uint64_t event_order_ = 0;
  bool pumping_ = false;

  struct Spx {
    uint16_t id = 0;
    uint16_t socket = 0;
    size_t server = 0;
    uint16_t remote_id = 0;
    uint16_t remote_socket = 0;
    uint16_t sequence = 0;
    uint16_t acknowledge = 0;
    bool watchdog = false;
    NodeAddress immediate{};
    std::deque<std::vector<uint8_t>> inbound;
  };
  std::map<uint16_t, Spx> spx_;
  uint16_t next_spx_id_ = 0x2001;
  uint16_t next_remote_id_ = 0x0101;
};

// Reads and writes of numbers stored high byte first.
inline uint16_t ReadBig16(const Memory& m, uint32_t addr) {
  return static_cast<uint16_t>((m.Read8(addr) << 8) | m.Read8(addr + 1));
}
inline void WriteBig16(Memory& m, uint32_t addr, uint16_t v) {
  m.Write8(addr, static_cast<uint8_t>(v >> 8));
  m.Write8(addr + 1, static_cast<uint8_t>(v));
}

}  // namespace pc::netware
