// MSCDEX: drive letters for the CD-ROM drivers' units, through int 2Fh.
#include "platform/mscdex/mscdex.h"

#include <algorithm>
#include <any>
#include <map>
#include <memory>

#include "platform/cdrom/disc_keys.h"
#include "platform/dos/dos.h"
#include "platform/tavix/tavix.h"
#include "platform/workstation/description.h"

namespace pc::mscdex {

namespace {

constexpr const char* kSectionName = "mscdex";

int LineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }
int LineOf(const toml::key& k) { return static_cast<int>(k.source().begin.line); }

// A list of drive letters ("F", "G" ...), none of them taken twice.
std::optional<SectionProblem> Letters(const toml::node& n, const std::string& what,
                                      std::map<uint8_t, int>& taken, std::vector<uint8_t>& out) {
  const toml::array* a = n.as_array();
  if (a == nullptr) return SectionProblem{LineOf(n), what + " must be a list of drive letters"};
  for (const toml::node& e : *a) {
    const std::optional<std::string> s = e.value<std::string>();
    // Anything but a one-character string becomes NUL, which fails the A to Z test below and so
    // gets the same message as a wrong character. A lower-case letter is folded first: "f" (102)
    // becomes "F" (70), drive 5.
    char c = s && s->size() == 1 ? (*s)[0] : '\0';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c < 'A' || c > 'Z') {
      return SectionProblem{LineOf(e), what + " must hold single drive letters like \"F\""};
    }
    const auto drive = static_cast<uint8_t>(c - 'A');
    // The caller passes the same map for all lists of the section, so emplace also refuses a
    // letter that another list already holds. The line stored with an accepted letter is the one
    // Check reports later.
    if (!taken.emplace(drive, LineOf(e)).second) {
      return SectionProblem{LineOf(e), std::string("drive ") + c + ": is given twice"};
    }
    out.push_back(drive);
  }
  return std::nullopt;
}

// One of the per-letter lists of another driver (files, image, volume):
// one string per letter, "" for none.
std::optional<SectionProblem> PerLetter(const toml::node& n, const std::string& what,
                                        std::vector<const toml::node*>& out) {
  const toml::array* a = n.as_array();
  if (a == nullptr) {
    return SectionProblem{LineOf(n), what + " must be a list with one entry per drive letter"};
  }
  out.clear();
  for (const toml::node& e : *a) {
    if (!e.is_string()) return SectionProblem{LineOf(e), what + " entries must be strings"};
    // The nodes are kept rather than their text so that later problems can name the line. They
    // point into the parsed table and are valid only while it lives.
    out.push_back(&e);
  }
  return std::nullopt;
}

// The discs of another driver's drives from its per-letter lists.
std::optional<SectionProblem> Discs(
    const toml::node& entry, const std::string& base_dir,
    const std::map<std::string, std::vector<const toml::node*>>& lists, OtherDriver& d) {
  d.discs.assign(d.drives.size(), cdrom::DiscContent{});
  for (const auto& [key, nodes] : lists) {
    // Each list must match drives in length before the loop below indexes it by drive position.
    // Three drives with two volume entries is refused here, at the first entry's line; an empty
    // list has no entry to point at, so the driver's own table gives the line.
    if (nodes.size() != d.drives.size()) {
      return SectionProblem{
          nodes.empty() ? LineOf(entry) : LineOf(*nodes.front()),
          key + " must have one entry per drive letter (" + std::to_string(d.drives.size()) + ")"};
    }
  }
  for (size_t i = 0; i < d.drives.size(); ++i) {
    cdrom::DiscContent& disc = d.discs[i];
    bool have_volume = false;
    const toml::node* image = nullptr;
    for (const auto& [key, nodes] : lists) {
      const toml::node& n = *nodes[i];
      // PerLetter let only strings into the lists, so the value is there to dereference.
      const std::string text = *n.value<std::string>();
      if (key == "volume") {
        if (!Utf8ToBytes(text, disc.volume) || disc.volume.size() > 32) {
          return SectionProblem{
              LineOf(n), "volume \"" + text + "\" is not a volume name of up to 32 characters"};
        }
        // An empty volume entry counts as none given, which leaves the name to be taken from the
        // image below.
        have_volume = !text.empty();
      } else if (!text.empty()) {
        std::string& path = key == "files" ? disc.files : disc.image;
        if (auto p = cdrom::DiscPath(n, key, base_dir, path)) return p;
        if (key == "image") image = &n;
      }
    }
    // The check waits until all the lists have been read for this drive, since files and image
    // arrive as separate keys. A non-empty disc.image means image was set too, so the dereference
    // holds.
    if (!disc.files.empty() && !disc.image.empty()) {
      return SectionProblem{LineOf(*image), "a disc has files or an image, not both"};
    }
    // A volume name given in the description wins over the image's own. A disc with neither image
    // nor volume entry keeps an empty name here.
    if (!have_volume && image != nullptr) {
      if (auto p = cdrom::ImageVolumeName(*image, disc.image, disc.volume)) return p;
    }
  }
  return std::nullopt;
}

// Turns the section's table into a Setup held in kept, stopping at the first problem and leaving
// kept untouched then. Letters are gathered across tavix_drives and all the other drivers, while
// each other driver's per-letter lists are collected first and matched to its drives afterwards.
std::optional<SectionProblem> Parse(const toml::table& t, const std::string& base_dir,
                                    std::any& kept) {
  Setup setup;
  bool present = true;
  // An alias, not a copy: filling taken fills setup.lines, so it must not be used once setup has
  // been moved from.
  std::map<uint8_t, int>& taken = setup.lines;
  for (auto&& [key, node] : t) {
    if (key == "present") {
      const std::optional<bool> v = node.value_exact<bool>();
      if (!v) return SectionProblem{LineOf(node), "present must be true or false"};
      present = *v;
    } else if (key == "tavix_drives") {
      if (auto p = Letters(node, "tavix_drives", taken, setup.tavix_drives)) return p;
    } else if (key == "other") {
      const toml::array* list = node.as_array();
      if (list == nullptr) return SectionProblem{LineOf(node), "other must be a list of tables"};
      for (const toml::node& e : *list) {
        const toml::table* ot = e.as_table();
        if (ot == nullptr) return SectionProblem{LineOf(e), "other must be a list of tables"};
        OtherDriver d;
        std::map<std::string, std::vector<const toml::node*>> lists;
        for (auto&& [k, v] : *ot) {
          if (k == "device") {
            const std::optional<std::string> s = v.value<std::string>();
            if (!s || s->empty() || s->size() > 8) {
              return SectionProblem{LineOf(v), "device must be a name of 1 to 8 characters"};
            }
            d.device = *s;
          } else if (k == "drives") {
            if (auto p = Letters(v, "drives", taken, d.drives)) return p;
          } else if (k == "files" || k == "image" || k == "volume") {
            const std::string which(k.str());
            if (auto p = PerLetter(v, which, lists[which])) return p;
          } else {
            return SectionProblem{LineOf(k),
                                  "unknown key \"" + std::string(k.str()) + "\" in [mscdex] other"};
          }
        }
        if (d.device.empty())
          return SectionProblem{LineOf(e), "another CD-ROM driver needs a device"};
        // Discs runs only after the whole table is read, because the keys may come in any order
        // and the lists can be measured only against the complete drives.
        if (auto p = Discs(e, base_dir, lists, d)) return p;
        setup.others.push_back(std::move(d));
      }
    } else {
      return SectionProblem{LineOf(key),
                            "unknown key \"" + std::string(key.str()) + "\" in [mscdex]"};
    }
  }
  // With present = false the section is still parsed and its mistakes reported, but kept ends up
  // empty, and both Check and Install take that as nothing to do. A present section without
  // letters still keeps a Setup, so MSCDEX then answers with no drives.
  kept = present ? std::any(std::move(setup)) : std::any();
  return std::nullopt;
}

// MSCDEX's letters are local drives beside the hard drives, never one of
// them.
std::optional<SectionProblem> Check(std::any& kept, Description& description) {
  // The pointer form of any_cast gives null for an empty any instead of throwing.
  const Setup* setup = std::any_cast<Setup>(&kept);
  if (setup == nullptr) return std::nullopt;
  for (const auto& [letter, line] : setup->lines) {
    for (const DriveDescription& d : description.drives) {
      if (d.drive == letter) {
        return SectionProblem{line, std::string("drive ") + static_cast<char>('A' + letter) +
                                        ": is a hard drive of [drives] and a CD-ROM drive of "
                                        "[mscdex]"};
      }
    }
    // Letters come from the map in ascending order and are added as they pass, so those before a
    // clash are already in the description when the problem is returned.
    description.cdrom_drives.push_back(letter);
  }
  return std::nullopt;
}

// The disc a Tavix unit reaches now, as its drive shows it.
std::optional<cdrom::DiscContent> UnitContent(const Machine& machine, uint16_t unit) {
  const tavix::Driver* driver = tavix::DriverOf(machine);
  if (driver == nullptr) return std::nullopt;
  const std::optional<tavix::MountedDisc> disc = driver->UnitDisc(unit);
  if (!disc) return std::nullopt;
  return cdrom::DiscContent{disc->volume, disc->files, disc->image};
}

// One CD-ROM drive as MSCDEX lists it.
struct Drive {
  uint8_t letter;
  uint8_t subunit;
  RealPtr header;  // 0: the Tavix driver's, looked up when asked
};

// Answers the int 2Fh calls from one list of drives, built once from the Setup. Only the Tavix
// header is looked up later, at the time of the call.
class Extensions {
 public:
  Extensions(Machine& machine, Dos& dos, const Setup& setup) : machine_(&machine) {
    // The subunit is the letter's position in the description, fixed before the sort below. With
    // tavix_drives "G", "F", drive F is listed first but keeps subunit 1.
    for (size_t i = 0; i < setup.tavix_drives.size(); ++i) {
      drives_.push_back({setup.tavix_drives[i], static_cast<uint8_t>(i), 0});
    }
    for (const OtherDriver& other : setup.others) {
      CharDevice device;
      device.name = other.device;
      // One device is added per driver, and all of that driver's units share its header, told
      // apart by subunit.
      const RealPtr header = dos.AddDevice(device);
      for (size_t i = 0; i < other.drives.size(); ++i) {
        drives_.push_back({other.drives[i], static_cast<uint8_t>(i), header});
      }
    }
    // MSCDEX reports its drives in letter order.
    std::sort(drives_.begin(), drives_.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  }

  // True tells the multiplex chain that the call was taken and ends the walk; for other values of
  // AX false passes it on to older handlers with the registers unchanged.
  bool Call(Regs& r) {
    Memory& mem = machine_->memory();
    switch (r.ax) {
      case 0x1500:
        r.bx = static_cast<uint16_t>(drives_.size());
        // front() is the lowest letter thanks to the sort; with no drives both BX and CX are 0.
        r.cx = drives_.empty() ? 0 : drives_.front().letter;
        return true;
      case 0x150D:
        for (size_t i = 0; i < drives_.size(); ++i) {
          mem.RealWrite8(r.es, static_cast<uint16_t>(r.bx + i), drives_[i].letter);
        }
        return true;
      case 0x1501:
        for (size_t i = 0; i < drives_.size(); ++i) {
          // An entry takes 5 bytes, the subunit and then the 4-byte header address: the third
          // starts at BX + 10 with its header at BX + 11. The casts make offsets wrap inside ES.
          // The caller's buffer must have room for all the drives, as no size is passed.
          const auto at = static_cast<uint16_t>(r.bx + 5 * i);
          mem.RealWrite8(r.es, at, drives_[i].subunit);
          mem.RealWrite32(r.es, static_cast<uint16_t>(at + 1), HeaderOf(drives_[i]));
        }
        return true;
      default:
        return false;
    }
  }

 private:
  // The Tavix driver places its device when it is installed, which may be
  // after MSCDEX; its header is found when a program asks.
  RealPtr HeaderOf(const Drive& d) const {
    if (d.header != 0) return d.header;
    const tavix::Driver* driver = tavix::DriverOf(*machine_);
    // Without a Tavix driver on the machine the entry is still listed, with a header address of 0.
    return driver != nullptr ? driver->device_header() : 0;
  }

  Machine* machine_;
  std::vector<Drive> drives_;
};

void Install(Machine& machine, Dos& dos, const std::any& kept) {
  const Setup* setup = std::any_cast<Setup>(&kept);
  if (setup == nullptr) return;
  for (size_t i = 0; i < setup->tavix_drives.size(); ++i) {
    // The closure keeps a pointer to the machine and asks for the unit's disc at each call, so a
    // change of disc shows without setting the drive again. The machine must outlive the drive.
    const Machine* m = &machine;
    const auto unit = static_cast<uint16_t>(i);
    dos.SetDrive(setup->tavix_drives[i],
                 cdrom::MakeCdDrive([m, unit] { return UnitContent(*m, unit); }));
  }
  for (const OtherDriver& other : setup->others) {
    for (size_t i = 0; i < other.drives.size(); ++i) {
      // Copied into the closure, so the drive does not depend on kept staying alive.
      const cdrom::DiscContent disc = other.discs[i];
      dos.SetDrive(other.drives[i], cdrom::MakeCdDrive([disc] { return disc; }));
    }
  }
  // The handler's shared pointer owns the Extensions object, which lives as long as the handler
  // stays in the machine's chain.
  auto extensions = std::make_shared<Extensions>(machine, dos, *setup);
  machine.AddMultiplexHandler([extensions](Regs& r) { return extensions->Call(r); });
}

}  // namespace

void RegisterSections() {
  // Parse fills the std::any that Check and Install read back as a Setup, so all three must agree
  // on that type; with another one the casts would give null and the section would be ignored
  // silently.
  RegisterDescriptionSection(DescriptionSection{kSectionName, Parse, Install, Check});
}

}  // namespace pc::mscdex
