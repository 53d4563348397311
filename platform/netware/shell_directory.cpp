// The shell's directory services (int 21h AH=E2h), volume information (DAh)
// and the drive tables they keep in step: every directory handle that is
// given a drive letter shows in the drive handle, flag and connection
// tables, and the DOS drive of that letter is pointed at the volume's host
// directory.
#include <algorithm>

#include "platform/dos/dos.h"
#include "platform/dos/drive.h"
#include "platform/netware/network.h"

namespace pc::netware {

namespace {

// Codes the methods below return in place of 0, which means success. kBadPath also covers a
// relative path given without a base handle, and kFailure also covers a connection that is 0 or
// not attached.
constexpr uint8_t kVolumeMissing = 0x98;
constexpr uint8_t kBadHandle = 0x9B;
constexpr uint8_t kBadPath = 0x9C;
constexpr uint8_t kNoHandles = 0x9D;
constexpr uint8_t kFailure = 0xFF;

// 'A' to 'Z' and the six characters after them are drives 0 to 31; any
// other value names no drive.
int DriveOfLetter(uint8_t letter) {
  // Lower case is folded first, so one range test is enough: 'c' gives 2, '[' gives 26 and the
  // character 0x60 gives 31. A zero byte gives -1, for which AllocateHandle makes a handle without
  // a drive.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<uint8_t>(letter - 'a' + 'A');
  if (letter >= 'A' && letter <= 'A' + 31) return letter - 'A';
  return -1;
}

// High byte first: 0x4001 is appended as 40 01. Shifts split the value, so the host's own byte
// order plays no part.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

// Fills a 28-byte record: five 16-bit words, a 16-byte name and a last word (10 + 16 + 2). The
// volume is matched by its own number, not by its place in the list. The record is built in b and
// copied at the end, so an error leaves out28 as it was.
uint8_t Network::VolumeInfo(uint8_t connection, uint8_t volume, uint8_t* out28) {
  if (connection == 0 || !connections_[connection].attached) return kFailure;
  const ServerDescription& s = description_.servers[connections_[connection].server];
  for (const VolumeDescription& v : s.volumes) {
    if (v.number != volume) continue;
    if (v.unreadable) return kFailure;
    std::vector<uint8_t> b;
    Put16(b, 8);                                         // sectors per block
    // The volume number is added in, so volumes report different sizes: volume 2 has 0x4002
    // blocks, 0x1002 of them free.
    Put16(b, static_cast<uint16_t>(0x4000 + v.number));  // total blocks
    Put16(b, static_cast<uint16_t>(0x1000 + v.number));  // free blocks
    Put16(b, 0x2000);                                    // directory entries
    Put16(b, 0x0800);                                    // free directory entries
    // The name field has a fixed width: a shorter name is padded with zeros, a longer one is cut
    // at 16 characters.
    for (size_t i = 0; i < 16; ++i)
      b.push_back(i < v.name.size() ? static_cast<uint8_t>(v.name[i]) : 0);
    Put16(b, 0);  // not removable
    std::copy(b.begin(), b.end(), out28);
    return 0;
  }
  return kVolumeMissing;
}

// A handle's directory moves when the program changes directory on a drive mapped to it. DOS holds
// that newer directory, so the drives are searched first, lowest letter first, for one with this
// connection and handle. The components stored in the handle are the fallback, for a handle
// without a drive or a drive without DOS files.
std::vector<std::string> Network::HandleComponents(uint8_t connection, uint8_t handle) const {
  const Memory& m = machine_->memory();
  for (uint8_t d = 0; d < kShellDrives; ++d) {
    const uint8_t flags = m.Read8(RealToPhysical(drive_flag_table_) + d);
    if ((flags & (kDrivePermanent | kDriveTemporary)) == 0) continue;
    if (m.Read8(RealToPhysical(drive_connection_table_) + d) != connection) continue;
    if (m.Read8(RealToPhysical(drive_handle_table_) + d) != handle) continue;
    // DOS's current directory counts only while the letter still holds the drive PointDosDrive put
    // there. An expired pointer or a different drive means the letter now shows something else.
    const std::shared_ptr<dos::Drive> ours = dos_drives_[d].lock();
    if (!ours || ours.get() != dos_->drive(d)) continue;
    if (const std::vector<std::string>* cwd = dos_->CurrentDirectory(d)) return *cwd;
  }
  // at() throws for an unknown handle, so callers look the handle up first.
  return connections_[connection].handles.at(handle).components;
}

// Gives the volume name, a colon and the components joined by slashes: PUBLIC and BIN on SYS
// become "SYS:PUBLIC/BIN", and the volume's root is "SYS:". AllocateHandle can parse this form
// again, which is what makes a saved mapping loadable.
std::string Network::HandlePath(uint8_t connection, uint8_t handle) const {
  const Connection& c = connections_[connection];
  const DirHandle& h = c.handles.at(handle);
  std::string path = description_.servers[c.server].volumes[h.volume].name + ":";
  const std::vector<std::string> components = HandleComponents(connection, handle);
  for (size_t i = 0; i < components.size(); ++i) {
    if (i != 0) path += "/";
    path += components[i];
  }
  return path;
}

// The tables lie in the machine's memory with one byte per drive. The three bytes are read as one
// entry elsewhere, so they are written together here.
void Network::SetDriveEntry(uint8_t drive, uint8_t flags, uint8_t connection, uint8_t handle) {
  Memory& m = machine_->memory();
  m.Write8(RealToPhysical(drive_flag_table_) + drive, flags);
  m.Write8(RealToPhysical(drive_connection_table_) + drive, connection);
  m.Write8(RealToPhysical(drive_handle_table_) + drive, handle);
}

// Drives of a connection (of one handle of it, or all with handle -1)
// become what they were before they were mapped: local or free.
void Network::ClearDrivesOf(uint8_t connection, int handle) {
  Memory& m = machine_->memory();
  for (uint8_t d = 0; d < kShellDrives; ++d) {
    const uint8_t flags = m.Read8(RealToPhysical(drive_flag_table_) + d);
    // Local and free drives have neither bit set; their connection and handle bytes mean nothing
    // and are not compared.
    if ((flags & (kDrivePermanent | kDriveTemporary)) == 0) continue;
    if (m.Read8(RealToPhysical(drive_connection_table_) + d) != connection) continue;
    if (handle >= 0 && m.Read8(RealToPhysical(drive_handle_table_) + d) != handle) continue;
    // With local_drives = 5, drive 4 (E:) goes back to local and keeps its DOS drive, while drive
    // 5 (F:) becomes free and loses it.
    const bool local = d < description_.local_drives;
    SetDriveEntry(d, local ? kDriveLocal : kDriveFree, 0, 0);
    const std::shared_ptr<dos::Drive> ours = dos_drives_[d].lock();
    // The DOS drive is removed only if it is still the one set up for this mapping; one put on the
    // letter since then stays.
    if (!local && ours && ours.get() == dos_->drive(d)) dos_->RemoveDrive(d);
    dos_drives_[d].reset();
  }
}

// A network drive above the local ones shows its volume's files through
// DOS, with the handle's directory as its current directory; a volume
// without a host directory has no files to show, so the drive has no DOS
// drive. A local drive letter keeps its DOS drive.
void Network::PointDosDrive(uint8_t drive, uint8_t connection, uint8_t handle) {
  // Drives 26 to 31 exist in the shell's tables but have no DOS letter, so they get a table entry
  // and nothing more.
  if (drive < description_.local_drives || drive >= 26) return;
  const Connection& c = connections_[connection];
  const DirHandle& h = c.handles.at(handle);
  const VolumeDescription& v = description_.servers[c.server].volumes[h.volume];
  std::shared_ptr<dos::Drive> host =
      v.host_directory.empty() ? nullptr : dos::MakeHostDrive(v.host_directory);
  // The reference is kept before host is moved into DOS below. HandleComponents and ClearDrivesOf
  // compare it with DOS's drive to tell whether the letter is still theirs. Without a host
  // directory it is empty, and a DOS drive left from an earlier mapping is removed.
  dos_drives_[drive] = host;
  if (!host) {
    dos_->RemoveDrive(drive);
    return;
  }
  dos_->SetDrive(drive, std::move(host), h.components);
}

// Resolves the path to a volume and components, checks them, takes a handle number and then maps
// the drive letter, if it names one. A path with a colon is absolute and base is ignored;
// otherwise it continues from the base handle. Every error return comes before the handle is
// stored, so a failed call changes neither handles nor drives.
uint8_t Network::AllocateHandle(uint8_t connection, uint8_t base, uint8_t drive_letter,
                                std::string_view path, bool permanent, uint8_t& handle) {
  if (connection == 0 || !connections_[connection].attached) return kFailure;
  Connection& c = connections_[connection];
  const ServerDescription& s = description_.servers[c.server];
  DirHandle h;
  h.permanent = permanent;
  std::string_view rest = path;
  const size_t colon = path.find(':');
  if (colon != std::string_view::npos) {
    // The part before the colon may begin with a server name, as in "SERVER/SYS:PUBLIC". That name
    // must be the server of this connection; the call does not look for another one.
    std::string_view volume = path.substr(0, colon);
    const size_t slash = volume.find_first_of("/\\");
    if (slash != std::string_view::npos) {
      if (!SameBinderyName(volume.substr(0, slash), s.name)) return kBadPath;
      volume = volume.substr(slash + 1);
    }
    auto it = std::find_if(s.volumes.begin(), s.volumes.end(), [&](const VolumeDescription& v) {
      return SameBinderyName(v.name, volume);
    });
    if (it == s.volumes.end()) return kVolumeMissing;
    if (it->unreadable) return kFailure;
    // This is an index into s.volumes, unlike the volume number that VolumeInfo and the requests
    // use.
    h.volume = static_cast<size_t>(it - s.volumes.begin());
    rest = path.substr(colon + 1);
  } else {
    auto b = c.handles.find(base);
    if (base == 0 || b == c.handles.end()) return base == 0 ? kBadPath : kBadHandle;
    h.volume = b->second.volume;
    // A copy of where the base is now, including directory changes made through DOS. Being a copy,
    // it outlives the base handle, which may be the one given up at the end of this method.
    h.components = HandleComponents(connection, base);
  }
  size_t start = 0;
  // The bound is <= because the last part may be empty and end is then rest.size(); start becomes
  // size + 1 and the loop ends. "PUBLIC/../LOGIN" pushes PUBLIC, pops it and leaves LOGIN.
  while (start <= rest.size()) {
    size_t end = rest.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string part = dos::UpperName(rest.substr(start, end - start));
    if (part == "..") {
      // ".." at the volume's root stays at the root, so a path cannot climb above its volume.
      if (!h.components.empty()) h.components.pop_back();
    } else if (!part.empty() && part != ".") {
      for (char ch : part) {
        if (!dos::IsNameCharacter(static_cast<unsigned char>(ch)) && ch != '.') return kBadPath;
      }
      h.components.push_back(part);
    }
    start = end + 1;
  }
  const VolumeDescription& v = s.volumes[h.volume];
  // A volume without a host directory has nothing to check against, so any well-formed path on it
  // is accepted.
  if (!v.host_directory.empty()) {
    std::shared_ptr<dos::Drive> host = dos::MakeHostDrive(v.host_directory);
    dos::DosName name;
    name.components = h.components;
    if (!host || !host->IsDirectory(name)) return kBadPath;
  }
  // The lowest free number from 1 is taken. 0 is left out since it stands for "no base handle",
  // and the test for 0xFF comes before the increment so that number cannot wrap to 0.
  uint8_t number = 1;
  while (c.handles.count(number) != 0) {
    if (number == 0xFF) return kNoHandles;
    ++number;
  }
  // The handle must be stored before PointDosDrive runs, which looks it up by number.
  c.handles[number] = std::move(h);
  handle = number;
  const int drive = DriveOfLetter(drive_letter);
  if (drive >= 0) {
    const auto d = static_cast<uint8_t>(drive);
    Memory& m = machine_->memory();
    // The old entry is read before SetDriveEntry overwrites it; the decision about the old handle
    // below depends on it.
    const uint8_t old_flags = m.Read8(RealToPhysical(drive_flag_table_) + d);
    const uint8_t old_connection = m.Read8(RealToPhysical(drive_connection_table_) + d);
    const uint8_t old_handle = m.Read8(RealToPhysical(drive_handle_table_) + d);
    SetDriveEntry(d, permanent ? kDrivePermanent : kDriveTemporary, connection, number);
    PointDosDrive(d, connection, number);
    // A permanent handle that the drive held on this connection is given
    // up by the shell itself; a temporary one, or one on another
    // connection, is the program's to free.
    if (old_flags == kDrivePermanent && old_connection == connection && old_handle != number) {
      c.handles.erase(old_handle);
    }
  }
  return 0;
}

// The handle is erased first, and its drives are cleared only if it existed. ClearDrivesOf works
// from the drive tables alone, so it does not need the handle any more.
uint8_t Network::FreeHandle(uint8_t connection, uint8_t handle) {
  if (connection == 0 || !connections_[connection].attached) return kFailure;
  Connection& c = connections_[connection];
  if (c.handles.erase(handle) == 0) return kBadHandle;
  ClearDrivesOf(connection, handle);
  return 0;
}

// request[0] selects the function and request[1] is its first argument, a handle or a volume
// number. The return value is the completion code; reply is meaningful when that is 0.
uint8_t Network::DirectoryRequest(const std::vector<uint8_t>& request,
                                  std::vector<uint8_t>& reply) {
  if (request.size() < 2) return kFailure;
  const uint8_t connection = CurrentConnection();
  if (connection == 0) return kFailure;
  Connection& c = connections_[connection];
  switch (request[0]) {
    case 0x01: {
      if (c.handles.count(request[1]) == 0) return kBadHandle;
      const std::string path = HandlePath(connection, request[1]);
      // The path is sent with its length in front and no terminator.
      reply.push_back(static_cast<uint8_t>(path.size()));
      reply.insert(reply.end(), path.begin(), path.end());
      return 0;
    }
    case 0x06: {
      const ServerDescription& s = description_.servers[c.server];
      // The reply is 17 bytes, a length and a name field. A number that no volume has still
      // succeeds, with length 0 and an empty name.
      reply.assign(17, 0);
      for (const VolumeDescription& v : s.volumes) {
        if (v.number != request[1]) continue;
        if (v.unreadable) return kFailure;
        reply[0] = static_cast<uint8_t>(v.name.size());
        std::copy(v.name.begin(), v.name.end(), reply.begin() + 1);
      }
      return 0;
    }
    case 0x12:
    case 0x13: {
      // Bytes 1 to 3 are the base handle, the drive letter and the path's length. The first test
      // guards the read of request[3] in the second: a path of 10 characters needs 14 bytes.
      if (request.size() < 4 || request.size() < 4u + request[3]) return kFailure;
      const std::string path(request.begin() + 4, request.begin() + 4 + request[3]);
      uint8_t handle = 0;
      const uint8_t code =
          AllocateHandle(connection, request[1], request[2], path, request[0] == 0x12, handle);
      if (code != 0) return code;
      reply = {handle, 0xFF};
      return 0;
    }
    case 0x14:
      return FreeHandle(connection, request[1]);
    case 0x15: {
      auto h = c.handles.find(request[1]);
      if (h == c.handles.end()) return kBadHandle;
      // VolumeInfo writes through a plain pointer, so the reply must have its 28 bytes beforehand.
      reply.assign(28, 0);
      return VolumeInfo(connection, description_.servers[c.server].volumes[h->second.volume].number,
                        reply.data());
    }
    default:
      return kFailure;
  }
}

// Rebuilds the list from the drive tables, so it follows changes made to them in memory, and gives
// paths with the directory DOS is in now.
std::vector<Network::DriveMapping> Network::DriveMappings() const {
  std::vector<DriveMapping> out;
  const Memory& m = machine_->memory();
  for (uint8_t d = 0; d < kShellDrives; ++d) {
    const uint8_t flags = m.Read8(RealToPhysical(drive_flag_table_) + d);
    if ((flags & (kDrivePermanent | kDriveTemporary)) == 0) continue;
    const uint8_t c = m.Read8(RealToPhysical(drive_connection_table_) + d);
    const uint8_t h = m.Read8(RealToPhysical(drive_handle_table_) + d);
    // The bytes come from the machine's memory and may hold anything. The range is tested before
    // connections_ is indexed, and the handle before HandlePath looks it up.
    if (c < 1 || c > kConnections || connections_[c].handles.count(h) == 0) continue;
    out.push_back({d, c, HandlePath(c, h), (flags & kDrivePermanent) != 0});
  }
  return out;
}

// The base is 0, so the path has to name its volume. Drive 31 becomes 'A' + 31, which
// DriveOfLetter turns back into 31. The new handle's number is found in the drive table
// afterwards.
uint8_t Network::MapDrive(const DriveMapping& mapping) {
  uint8_t handle = 0;
  return AllocateHandle(mapping.connection, 0, static_cast<uint8_t>('A' + mapping.drive),
                        mapping.path, mapping.permanent, handle);
}

}  // namespace pc::netware
