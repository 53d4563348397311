// The [tavix] section of the workstation description: the driver's device
// name and units, the Tavix servers with the discs in their drives, and the
// faults the workstation shows.
#include <any>
#include <set>

#include "platform/cdrom/disc_keys.h"
#include "platform/tavix/sections.h"
#include "platform/workstation/description.h"

namespace pc::tavix {

namespace {

constexpr int64_t kMaxUnits = 26;
// Both limits are inclusive. A server index runs only to 254, because the server table needs index
// + 1 entries.
constexpr int64_t kMaxServers = 255;

// Problems are reported by line. The node overload points at a value, the key overload at the key
// itself, which is what an unknown key needs.
int LineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }
int LineOf(const toml::key& k) { return static_cast<int>(k.source().begin.line); }

SectionProblem Unknown(const toml::key& key, const std::string& where) {
  return {LineOf(key), "unknown key \"" + std::string(key.str()) + "\" in " + where};
}

// Converts the string to DOS bytes and measures the result, so max counts converted bytes and not
// the UTF-8 text. A NUL is refused because the driver's name fields end at the first one. On a
// problem, bytes may already have been overwritten.
std::optional<SectionProblem> Text(const toml::node& n, const std::string& what, size_t max,
                                   std::string& bytes) {
  std::optional<std::string> s = n.value<std::string>();
  if (!s) return SectionProblem{LineOf(n), what + " must be a string"};
  if (!Utf8ToBytes(*s, bytes) || bytes.find('\0') != std::string::npos) {
    return SectionProblem{LineOf(n), what + " \"" + *s + "\" has a character DOS cannot hold"};
  }
  if (bytes.size() > max) {
    return SectionProblem{
        LineOf(n), what + " \"" + *s + "\" is longer than " + std::to_string(max) + " characters"};
  }
  return std::nullopt;
}

// Both bounds are allowed. value_exact takes only a TOML integer, so 3.0 is refused and not
// converted. Callers narrow the result to 16 or 32 bits, and the range given here is what keeps
// those casts from losing bits.
std::optional<SectionProblem> Number(const toml::node& n, const std::string& what, int64_t low,
                                     int64_t high, int64_t& value) {
  std::optional<int64_t> v = n.value_exact<int64_t>();
  if (!v || *v < low || *v > high) {
    return SectionProblem{LineOf(n), what + " must be a whole number from " + std::to_string(low) +
                                         " to " + std::to_string(high)};
  }
  value = *v;
  return std::nullopt;
}

// value_exact keeps the integer 1 from passing as true.
std::optional<SectionProblem> Flag(const toml::node& n, const std::string& what, bool& value) {
  std::optional<bool> v = n.value_exact<bool>();
  if (!v) return SectionProblem{LineOf(n), what + " must be true or false"};
  value = *v;
  return std::nullopt;
}

// Leaves the name in upper case, so "tavix1" becomes "TAVIX1". Only a to z are changed; bytes
// above 7Fh stay as they are.
std::optional<SectionProblem> DeviceName(const toml::node& n, std::string& name) {
  if (auto p = Text(n, "device", 8, name)) return p;
  if (name.empty()) return SectionProblem{LineOf(n), "device must not be empty"};
  for (char& c : name) {
    // Without the unsigned cast, bytes above 7Fh could be negative and would be refused together
    // with the control characters and the space.
    const auto b = static_cast<unsigned char>(c);
    if (b <= ' ' || std::string_view(".\"/\\[]:|<>+=;,*?").find(c) != std::string_view::npos) {
      return SectionProblem{LineOf(n),
                            "device \"" + BytesToUtf8(name) + "\" is not a DOS device name"};
    }
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return std::nullopt;
}

// Each name sets its flag, so a repeated name changes nothing and the order does not matter.
std::optional<SectionProblem> Faults(const toml::node& n, tavix::Faults& f) {
  const toml::array* a = n.as_array();
  if (a == nullptr) return SectionProblem{LineOf(n), "faults must be a list of fault names"};
  for (const toml::node& e : *a) {
    std::optional<std::string> s = e.value<std::string>();
    // An item that is not a string leaves s empty. It then equals none of the names and ends in
    // the error below.
    if (s == "not-loaded") {
      f.not_loaded = true;
    } else if (s == "refuse-probe") {
      f.refuse_probe = true;
    } else if (s == "fail-start") {
      f.fail_start = true;
    } else if (s == "reject-config") {
      f.reject_config = true;
    } else if (s == "reject-unit-count") {
      f.reject_unit_count = true;
    } else {
      return SectionProblem{LineOf(e),
                            "a fault is one of \"not-loaded\", \"refuse-probe\", "
                            "\"fail-start\", \"reject-config\", \"reject-unit-count\""};
    }
  }
  return std::nullopt;
}

// A drive without a disc comes back as an empty optional, one with a disc as a filled one.
std::optional<SectionProblem> Drive(const toml::node& n, const std::string& base_dir,
                                    std::optional<Disc>& drive) {
  const toml::table* t = n.as_table();
  if (t == nullptr) {
    return SectionProblem{LineOf(n),
                          "a drive is a table: {} when empty, else "
                          "{ volume = \"NAME\", id = 0x1234 }"};
  }
  drive.reset();
  bool have_volume = false;
  for (auto&& [key, node] : *t) {
    // The disc comes into being with the first key, so {} stays an empty drive, while { unreadable
    // = true } is a disc with no volume name.
    if (!drive) drive = Disc{};
    if (key == "volume") {
      if (auto p = Text(node, "volume", 32, drive->volume)) return p;
      have_volume = true;
    } else if (key == "files" || key == "image") {
      std::string& path = key == "files" ? drive->files : drive->image;
      if (auto p = cdrom::DiscPath(node, std::string(key.str()), base_dir, path)) return p;
      // Tested after either path is stored, so the pair is caught whichever key is visited first.
      if (!drive->files.empty() && !drive->image.empty()) {
        return SectionProblem{LineOf(node), "a disc has files or an image, not both"};
      }
    } else if (key == "id") {
      int64_t id = 0;
      if (auto p = Number(node, "id", 0, 0xFFFFFFFF, id)) return p;
      drive->id = static_cast<uint32_t>(id);
    } else if (key == "unreadable") {
      if (auto p = Flag(node, "unreadable", drive->unreadable)) return p;
    } else {
      return Unknown(key, "a drive");
    }
  }
  // An image names its volume unless the description does.
  if (drive && !have_volume && !drive->image.empty()) {
    // This has to wait until the loop is over, because image can be visited before volume. A
    // volume given as "" still counts as given. The lookup finds a node, since drive->image is
    // filled only from that key.
    if (auto p = cdrom::ImageVolumeName(*t->get("image"), drive->image, drive->volume)) return p;
  }
  return std::nullopt;
}

std::optional<SectionProblem> ServerEntry(const toml::node& n, size_t position,
                                          const std::string& base_dir, Server& s,
                                          bool& have_index) {
  const toml::table* t = n.as_table();
  if (t == nullptr) return SectionProblem{LineOf(n), "a server is a table ([[tavix.server]])"};
  bool have_name = false;
  have_index = false;
  // The place in the list is the index until an index key replaces it: the second entry without
  // one becomes server 1.
  s.index = static_cast<uint16_t>(position);
  for (auto&& [key, node] : *t) {
    if (key == "name") {
      if (auto p = Text(node, "name", 16, s.name)) return p;
      // An empty name counts as no name and is refused after the loop.
      have_name = !s.name.empty();
    } else if (key == "index") {
      int64_t index = 0;
      if (auto p = Number(node, "index", 0, kMaxServers - 1, index)) return p;
      s.index = static_cast<uint16_t>(index);
      have_index = true;
    } else if (key == "answers") {
      if (auto p = Flag(node, "answers", s.answers)) return p;
    } else if (key == "drives") {
      const toml::array* a = node.as_array();
      if (a == nullptr) return SectionProblem{LineOf(node), "drives must be a list of drives"};
      for (const toml::node& d : *a) {
        std::optional<Disc> disc;
        if (auto p = Drive(d, base_dir, disc)) return p;
        // Empty drives are stored too, since a drive's number is its place in this list. With { },
        // { volume = "A" } the disc is in drive 1.
        s.drives.push_back(std::move(disc));
      }
    } else {
      return Unknown(key, "a [[tavix.server]]");
    }
  }
  if (!have_name) return SectionProblem{LineOf(n), "a server needs a name"};
  return std::nullopt;
}

// Collects the section into a Setup, then checks the server indexes against each other and against
// configured_servers. kept is written only when all of it is good.
std::optional<SectionProblem> Parse(const toml::table& t, const std::string& base_dir,
                                    std::any& kept) {
  Setup setup;
  int configured_line = 0;
  bool have_configured = false;
  // Runs parallel to setup.servers, so that the checks after the loop can still name the line of
  // an entry.
  std::vector<int> server_lines;
  for (auto&& [key, node] : t) {
    if (key == "device") {
      if (auto p = DeviceName(node, setup.device)) return p;
    } else if (key == "units") {
      int64_t units = 0;
      if (auto p = Number(node, "units", 1, kMaxUnits, units)) return p;
      setup.units = static_cast<uint16_t>(units);
    } else if (key == "configured_servers") {
      int64_t servers = 0;
      if (auto p = Number(node, "configured_servers", 1, kMaxServers, servers)) return p;
      setup.configured_servers = static_cast<uint16_t>(servers);
      have_configured = true;
      configured_line = LineOf(node);
    } else if (key == "faults") {
      if (auto p = Faults(node, setup.faults)) return p;
    } else if (key == "server") {
      const toml::array* a = node.as_array();
      if (a == nullptr)
        return SectionProblem{LineOf(node), "servers are written as [[tavix.server]]"};
      for (const toml::node& e : *a) {
        Server s;
        bool have_index = false;
        // Earlier entries are already in the list, so its size is the position of this one.
        if (auto p = ServerEntry(e, setup.servers.size(), base_dir, s, have_index)) return p;
        setup.servers.push_back(std::move(s));
        server_lines.push_back(LineOf(e));
      }
    } else {
      return Unknown(key, "[tavix]");
    }
  }
  std::set<uint16_t> seen;
  uint16_t highest = 0;
  for (size_t i = 0; i < setup.servers.size(); ++i) {
    const Server& s = setup.servers[i];
    // A given index can also clash with one taken from the position: if the first entry says index
    // = 1 and the second says nothing, both are 1, and the second entry's line is reported.
    if (!seen.insert(s.index).second) {
      return SectionProblem{server_lines[i],
                            "two servers have the index " + std::to_string(s.index)};
    }
    // Holds one more than the highest index, which is the table size needed; 0 means that no
    // server is described.
    highest = std::max<uint16_t>(highest, static_cast<uint16_t>(s.index + 1));
  }
  if (!have_configured) {
    // Servers 0 and 4 give 5 entries, and gaps are allowed. With no servers the count is still 1,
    // so the server table does not get a size of zero.
    setup.configured_servers = std::max<uint16_t>(highest, 1);
  } else if (highest > setup.configured_servers) {
    // For example, configured_servers = 2 with a server of index 2 needs 3 entries and is refused.
    return SectionProblem{configured_line,
                          "configured_servers (" + std::to_string(setup.configured_servers) +
                              ") leaves out a server with index " + std::to_string(highest - 1)};
  }
  // The std::any must hold exactly a Setup, because Install and DescribedSetup cast it back to
  // that type.
  kept = std::move(setup);
  return std::nullopt;
}

// The pointer form of any_cast gives null for an empty or different value, and then nothing is
// installed. InstallDriver's result is dropped, so a driver that is not loaded raises no error
// here.
void Install(Machine& machine, Dos& dos, const std::any& kept) {
  if (const Setup* setup = std::any_cast<Setup>(&kept)) InstallDriver(machine, dos, *setup);
}

}  // namespace

// Null when the description has no such section. The result points into description and must not
// be used after it is gone.
const Setup* DescribedSetup(const Description& description) {
  auto it = description.sections.find(kSectionName);
  return it == description.sections.end() ? nullptr : std::any_cast<Setup>(&it->second);
}

void RegisterSections() {
  // Parse and Install belong together: the second expects the Setup that the first keeps.
  RegisterDescriptionSection(DescriptionSection{kSectionName, Parse, Install});
  RegisterStateSection(UnitStateSection());
}

}  // namespace pc::tavix
