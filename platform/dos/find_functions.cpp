// DOS directory searches and disc space: the disk transfer area (1Ah,
// 2Fh), find first and find next (4Eh, 4Fh) and free space (36h).
//
// A search matches names in DOS's 11-character form, "?" matching any
// character; the search attributes say which entries besides ordinary
// files are wanted (hidden, system, directories), and 08h alone asks for
// the volume label only. Read-only and archive files are always found.
#include <algorithm>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/structures.h"

namespace pc::dos {

namespace {

constexpr size_t kMaxPath = 128;
constexpr uint16_t kSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;
// The attribute DOS gives a device that a search finds.
constexpr uint8_t kDeviceAttribute = 0x40;

// The entries of a directory as a search walks them: the volume label
// first in the root, then "." and ".." in any other directory, then the
// drive's own entries.
Error Entries(Drive& drive, const DosName& dir, std::vector<DirEntry>& out) {
  out.clear();
  std::vector<DirEntry> listed;
  if (Error e = drive.List(dir, listed); e != kOk) return e;
  if (dir.IsRoot()) {
    const std::string label = drive.VolumeLabel();
    if (!label.empty()) {
      DirEntry v;
      // DOS gives a label of more than 8 characters with a dot after the
      // eighth, as if it were a name and an extension.
      v.name = label.size() > 8 ? label.substr(0, 8) + "." + label.substr(8, 3) : label;
      v.attributes = kAttrVolume;
      out.push_back(std::move(v));
    }
  } else {
    // Both carry the time and date of the directory itself, as its entry
    // in the parent shows them.
    DirEntry dot;
    std::vector<DirEntry> siblings;
    if (drive.List(dir.Parent(), siblings) == kOk) {
      const std::string leaf = dir.Leaf();
      const auto self = std::find_if(siblings.begin(), siblings.end(),
                                     [&leaf](const DirEntry& e) { return e.name == leaf; });
      if (self != siblings.end()) {
        dot.time = self->time;
        dot.date = self->date;
      }
    }
    dot.attributes = kAttrDirectory;
    dot.name = ".";
    out.push_back(dot);
    dot.name = "..";
    out.push_back(dot);
  }
  out.insert(out.end(), listed.begin(), listed.end());
  return kOk;
}

bool Wanted(const DirEntry& e, uint8_t search) {
  if (search == kAttrVolume) return (e.attributes & kAttrVolume) != 0;
  if (e.attributes & kAttrVolume) return (search & kAttrVolume) != 0;
  return (e.attributes & kSpecial & ~search) == 0;
}

// Goes on with the search the DTA holds; fills the DTA with the next
// entry, or fails with no_match.
Error Continue(Dos& d, Error no_match) {
  FindView v(d.memory(), d.dta());
  const DosName* dir = d.SearchDirectory(v.Get<FindLayout::Directory>());
  Drive* drive = dir == nullptr ? nullptr : d.drive(dir->drive);
  if (drive == nullptr || v.Get<FindLayout::Drive>() != dir->drive) return kNoMoreFiles;
  std::vector<DirEntry> entries;
  if (Error e = Entries(*drive, *dir, entries); e != kOk) return e == kNotReady ? e : no_match;
  FcbName pattern;
  const std::string stored = v.GetBytes<FindLayout::Pattern>();
  std::copy(stored.begin(), stored.end(), pattern.begin());
  const uint8_t search = v.Get<FindLayout::SearchAttributes>();
  for (size_t i = v.Get<FindLayout::NextEntry>(); i < entries.size(); ++i) {
    const DirEntry& e = entries[i];
    if (!Wanted(e, search)) continue;
    // A label is matched as the 11 characters it is stored in.
    FcbName name;
    if (e.attributes & kAttrVolume) {
      name.fill(' ');
      std::string plain = e.name;
      plain.erase(std::remove(plain.begin(), plain.end(), '.'), plain.end());
      std::copy_n(plain.begin(), std::min<size_t>(plain.size(), 11), name.begin());
    } else {
      name = ToFcbName(e.name);
    }
    if (!FcbMatches(pattern, name)) continue;
    v.Set<FindLayout::NextEntry>(static_cast<uint16_t>(i + 1));
    v.Set<FindLayout::Attributes>(static_cast<uint8_t>(e.attributes));
    v.Set<FindLayout::Time>(e.time);
    v.Set<FindLayout::Date>(e.date);
    v.Set<FindLayout::Size>(e.size);
    v.SetBytes<FindLayout::Name>(e.name, '\0');
    return kOk;
  }
  v.Set<FindLayout::NextEntry>(static_cast<uint16_t>(std::min<size_t>(entries.size(), 0xFFFF)));
  return no_match;
}

// Starts a search for path (a directory and a pattern) with the search
// attributes.
Error FindFirst(Dos& d, std::string_view path, uint8_t search) {
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos && path.size() >= 2 && path[1] == ':') cut = 1;
  const std::string_view leaf = cut == std::string_view::npos ? path : path.substr(cut + 1);
  std::string dir_path(cut == std::string_view::npos ? std::string_view()
                                                     : path.substr(0, cut + 1));
  // "X:" alone is that drive's current directory; "" the current one's.
  if (dir_path.empty()) dir_path = ".";
  if (dir_path.size() == 2 && dir_path[1] == ':') dir_path += ".";
  DosName dir;
  if (Error e = d.Canonicalize(dir_path, dir); e != kOk) {
    return e == kInvalidDrive ? kPathNotFound : e;
  }
  Drive* drive = d.drive(dir.drive);
  if (drive == nullptr) return kPathNotFound;
  FcbName pattern;
  if (leaf.empty() || !ToFcbPattern(leaf, pattern)) return kFileNotFound;
  if (!drive->IsDirectory(dir)) {
    std::vector<DirEntry> ignored;
    const Error e = drive->List(dir, ignored);
    return e == kNotReady ? kNotReady : kPathNotFound;
  }
  FindView v(d.memory(), d.dta());
  // A device name is found in any directory that exists, as DOS finds it
  // ("IF EXIST C:\DIR\NUL" asks whether C:\DIR is there): one entry with
  // the device attribute, and nothing after it.
  if (leaf.find_first_of("*?") == std::string_view::npos) {
    const std::string base(leaf.substr(0, leaf.find('.')));
    if (const CharDevice* device = d.FindDevice(base)) {
      v.Set<FindLayout::Drive>(dir.drive);
      v.SetBytes<FindLayout::Pattern>(std::string_view(pattern.data(), pattern.size()), ' ');
      v.Set<FindLayout::SearchAttributes>(search);
      v.Set<FindLayout::NextEntry>(0xFFFF);
      v.Set<FindLayout::Directory>(d.SearchNumber(dir));
      v.SetBytes<FindLayout::Reserved>("", '\0');
      v.Set<FindLayout::Attributes>(kDeviceAttribute);
      v.Set<FindLayout::Time>(0);
      v.Set<FindLayout::Date>((1 << 5) | 1);
      v.Set<FindLayout::Size>(0);
      v.SetBytes<FindLayout::Name>(device->name, '\0');
      return kOk;
    }
  }
  v.Set<FindLayout::Drive>(dir.drive);
  v.SetBytes<FindLayout::Pattern>(std::string_view(pattern.data(), pattern.size()), ' ');
  v.Set<FindLayout::SearchAttributes>(search);
  v.Set<FindLayout::NextEntry>(0);
  v.Set<FindLayout::Directory>(d.SearchNumber(dir));
  v.SetBytes<FindLayout::Reserved>("", '\0');
  return Continue(d, kFileNotFound);
}

// The geometry 36h reports for a drive of this size: 512-byte sectors,
// clusters of as few sectors as keep the cluster count within 16 bits (at
// most 64 sectors, so that DOS's limit of about 2 GiB shows).
void Geometry(const DiskSpace& space, Regs& r) {
  constexpr uint64_t kSector = 512;
  constexpr uint64_t kMaxClusters = 0xFFFE;
  uint64_t sectors = 1;
  while (sectors < 64 && space.total / (kSector * sectors) > kMaxClusters) sectors *= 2;
  const uint64_t cluster = kSector * sectors;
  const uint64_t total = std::min(space.total / cluster, kMaxClusters);
  const uint64_t free = std::min(std::min(space.free, space.total) / cluster, total);
  r.ax = static_cast<uint16_t>(sectors);
  r.bx = static_cast<uint16_t>(free);
  r.cx = static_cast<uint16_t>(kSector);
  r.dx = static_cast<uint16_t>(total);
}

}  // namespace

void RegisterFindFunctions(Dos& d) {
  // 1Ah set the disk transfer area: DS:DX.
  d.SetFunction(0x1A, [&d](Regs& r) -> uint16_t {
    d.set_dta(RealMake(r.ds, r.dx));
    return kOk;
  });
  // 2Fh get the disk transfer area -> ES:BX.
  d.SetFunction(0x2F, [&d](Regs& r) -> uint16_t {
    r.es = RealSegment(d.dta());
    r.bx = RealOffset(d.dta());
    return kOk;
  });
  // 4Eh find first: CX search attributes, DS:DX path with wildcards in its
  // last part -> the DTA filled, or 02h (nothing found), 03h (no such
  // directory), 15h (drive not ready).
  d.SetFunction(0x4E, [&d](Regs& r) -> uint16_t {
    const std::string path = d.memory().ReadString(PhysicalMake(r.ds, r.dx), kMaxPath);
    return FindFirst(d, path, r.cl());
  });
  // 4Fh find next: the search in the DTA -> the DTA filled, or 12h.
  d.SetFunction(0x4F, [&d](Regs&) -> uint16_t { return Continue(d, kNoMoreFiles); });
  // 36h free space: DL drive (0 = current, 1 = A) -> AX sectors per
  // cluster, BX free clusters, CX bytes per sector, DX clusters; AX FFFFh
  // (carry unchanged) for a drive that does not exist or is not ready.
  d.SetFunction(0x36, [&d](Regs& r) -> uint16_t {
    const uint8_t number = r.dl() == 0 ? d.current_drive() : static_cast<uint8_t>(r.dl() - 1);
    Drive* drive = d.drive(number);
    DiskSpace space;
    if (drive == nullptr || drive->Space(space) != kOk) {
      r.ax = 0xFFFF;
      return kOk;
    }
    Geometry(space, r);
    return kOk;
  });
}

}  // namespace pc::dos
