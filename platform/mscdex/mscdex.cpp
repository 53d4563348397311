// MSCDEX: drive letters for the CD-ROM drivers' units, through int 2Fh.
#include "platform/mscdex/mscdex.h"

#include <algorithm>
#include <any>
#include <map>
#include <memory>
#include <set>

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
                                      std::set<uint8_t>& taken, std::vector<uint8_t>& out) {
  const toml::array* a = n.as_array();
  if (a == nullptr) return SectionProblem{LineOf(n), what + " must be a list of drive letters"};
  for (const toml::node& e : *a) {
    const std::optional<std::string> s = e.value<std::string>();
    char c = s && s->size() == 1 ? (*s)[0] : '\0';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c < 'A' || c > 'Z') {
      return SectionProblem{LineOf(e), what + " must hold single drive letters like \"F\""};
    }
    const auto drive = static_cast<uint8_t>(c - 'A');
    if (!taken.insert(drive).second) {
      return SectionProblem{LineOf(e), std::string("drive ") + c + ": is given twice"};
    }
    out.push_back(drive);
  }
  return std::nullopt;
}

std::optional<SectionProblem> Parse(const toml::table& t, const std::string& /*base_dir*/,
                                    std::any& kept) {
  Setup setup;
  bool present = true;
  std::set<uint8_t> taken;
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
        for (auto&& [k, v] : *ot) {
          if (k == "device") {
            const std::optional<std::string> s = v.value<std::string>();
            if (!s || s->empty() || s->size() > 8) {
              return SectionProblem{LineOf(v), "device must be a name of 1 to 8 characters"};
            }
            d.device = *s;
          } else if (k == "drives") {
            if (auto p = Letters(v, "drives", taken, d.drives)) return p;
          } else {
            return SectionProblem{LineOf(k),
                                  "unknown key \"" + std::string(k.str()) + "\" in [mscdex] other"};
          }
        }
        if (d.device.empty())
          return SectionProblem{LineOf(e), "another CD-ROM driver needs a device"};
        setup.others.push_back(std::move(d));
      }
    } else {
      return SectionProblem{LineOf(key),
                            "unknown key \"" + std::string(key.str()) + "\" in [mscdex]"};
    }
  }
  kept = present ? std::any(std::move(setup)) : std::any();
  return std::nullopt;
}

// One CD-ROM drive as MSCDEX lists it.
struct Drive {
  uint8_t letter;
  uint8_t subunit;
  RealPtr header;  // 0: the Tavix driver's, looked up when asked
};

class Extensions {
 public:
  Extensions(Machine& machine, Dos& dos, const Setup& setup) : machine_(&machine) {
    for (size_t i = 0; i < setup.tavix_drives.size(); ++i) {
      drives_.push_back({setup.tavix_drives[i], static_cast<uint8_t>(i), 0});
    }
    for (const OtherDriver& other : setup.others) {
      CharDevice device;
      device.name = other.device;
      const RealPtr header = dos.AddDevice(device);
      for (size_t i = 0; i < other.drives.size(); ++i) {
        drives_.push_back({other.drives[i], static_cast<uint8_t>(i), header});
      }
    }
    // MSCDEX reports its drives in letter order.
    std::sort(drives_.begin(), drives_.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  }

  bool Call(Regs& r) {
    Memory& mem = machine_->memory();
    switch (r.ax) {
      case 0x1500:
        r.bx = static_cast<uint16_t>(drives_.size());
        r.cx = drives_.empty() ? 0 : drives_.front().letter;
        return true;
      case 0x150D:
        for (size_t i = 0; i < drives_.size(); ++i) {
          mem.RealWrite8(r.es, static_cast<uint16_t>(r.bx + i), drives_[i].letter);
        }
        return true;
      case 0x1501:
        for (size_t i = 0; i < drives_.size(); ++i) {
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
    return driver != nullptr ? driver->device_header() : 0;
  }

  Machine* machine_;
  std::vector<Drive> drives_;
};

void Install(Machine& machine, Dos& dos, const std::any& kept) {
  const Setup* setup = std::any_cast<Setup>(&kept);
  if (setup == nullptr) return;
  auto extensions = std::make_shared<Extensions>(machine, dos, *setup);
  machine.AddMultiplexHandler([extensions](Regs& r) { return extensions->Call(r); });
}

}  // namespace

void RegisterSections() {
  RegisterDescriptionSection(DescriptionSection{kSectionName, Parse, Install});
}

}  // namespace pc::mscdex
