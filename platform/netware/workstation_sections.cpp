/*
 * Connects the network to the machine's description and saved state under the key "netware". A
 * description is parsed into a NetworkDescription held in a std::any, checked against the DOS
 * drives and then installed as a Network. LoadState puts attachments, drive mappings and search
 * drives back into that Network, and SaveState writes them out again. A static object registers
 * these functions; two further functions give a text summary and a copy of the state without its
 * network part.
 */
#include "platform/netware/workstation_sections.h"

#include <algorithm>
#include <any>
#include <filesystem>

#include "platform/netware/network.h"

namespace pc::netware {

namespace {

// Gives the line in the TOML source, for problem messages.
int LineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }

// kept is assigned only on success. The later steps cast it back to NetworkDescription, and a
// different type in it would make std::any_cast throw.
std::optional<SectionProblem> ParseSection(const toml::table& table, const std::string& base_dir,
                                           std::any& kept) {
  NetworkDescription d;
  if (auto p = ParseNetworkDescription(table, d)) return p;
  // Host directories that are not absolute start where the description's
  // do: beside the description file.
  for (ServerDescription& s : d.servers) {
    for (VolumeDescription& v : s.volumes) {
      // A volume may go without a host directory; it then has a name and number but shows no
      // files.
      if (v.host_directory.empty()) continue;
      std::error_code ec;
      // The / operator keeps an absolute right-hand path and drops the base: with base "/pc",
      // "sys" becomes "/pc/sys" but "/srv/sys" stays. An empty base stands for the working
      // directory.
      const std::filesystem::path p = std::filesystem::absolute(
          std::filesystem::path(base_dir.empty() ? "." : base_dir) / v.host_directory, ec);
      // If the path cannot be made absolute it stays as written, and the directory test that
      // follows decides. That test returns false on an error too, so an unreadable path is
      // reported as well.
      if (!ec) v.host_directory = p.string();
      if (!std::filesystem::is_directory(v.host_directory, ec)) {
        return SectionProblem{v.line, "the host directory \"" + v.host_directory + "\" of volume " +
                                          v.name + " is not a directory"};
      }
    }
  }
  kept = std::move(d);
  return std::nullopt;
}

// The local drives are DOS's: the hard drives and MSCDEX's letters. A
// local_drives that leaves one of them out is refused.
std::optional<SectionProblem> CheckSection(std::any& kept, Description& description) {
  // A reference, because the default for local_drives is stored back into the kept description.
  auto& d = std::any_cast<NetworkDescription&>(kept);
  int needed = 0;
  std::string what;
  for (const DriveDescription& drive : description.drives) {
    // Drives count from 0, so drive 2 (C:) needs 3 local drives. With C: as hard drive and D: as
    // CD-ROM, needed ends at 4. The strict comparison keeps the first cause in what when two are
    // equal.
    if (drive.drive + 1 > needed) {
      needed = drive.drive + 1;
      what = "a hard drive";
    }
  }
  for (uint8_t letter : description.cdrom_drives) {
    if (letter + 1 > needed) {
      needed = letter + 1;
      what = "a CD-ROM drive of [mscdex]";
    }
  }
  if (d.local_drives_line == 0) {
    d.local_drives = static_cast<uint8_t>(std::max(needed, 5));
  } else if (d.local_drives < needed) {
    // In the example above, local_drives = 3 is refused: it leaves out drive D:, and at least 4 is
    // needed.
    return SectionProblem{d.local_drives_line,
                          "local_drives = " + std::to_string(d.local_drives) +
                              " leaves out drive " +
                              std::string(1, static_cast<char>('A' + needed - 1)) + ":, " + what +
                              "; it must be at least " + std::to_string(needed)};
  }
  return std::nullopt;
}

// The description becomes a running Network here; it must have passed CheckSection, which settles
// local_drives.
void InstallSection(Machine& machine, Dos& dos, const std::any& kept) {
  Network::Install(machine, dos, std::any_cast<const NetworkDescription&>(kept));
}

// Turns a failed condition into a problem at the node's line. Callers return the result at once if
// it holds a value, so loading stops at the first bad entry.
std::optional<SectionProblem> Expect(bool ok, const toml::node& n, const std::string& text) {
  if (ok) return std::nullopt;
  return SectionProblem{LineOf(n), text};
}

// Entries that name a server the description no longer has are left out:
// the description was changed since the state was written.
std::optional<SectionProblem> LoadState(const toml::table* table, Machine& machine, Dos&) {
  Network* n = Network::Of(machine);
  // Without a network there is nothing to restore. Without a "connections" key the whole section
  // is passed over, and the attachments stay as the description set them up.
  if (n == nullptr || table == nullptr || !table->contains("connections")) return std::nullopt;
  const toml::node& cn = *table->get("connections");
  const toml::array* connections = cn.as_array();
  if (auto p = Expect(connections != nullptr, cn, "connections must be a list of tables")) return p;
  std::vector<Network::Attachment> attachments;
  for (const toml::node& e : *connections) {
    const toml::table* t = e.as_table();
    // An entry that is not a table, or lacks a value, gets -1 or an empty string and so fails the
    // same test as a wrong value.
    const int64_t c = t == nullptr ? -1 : (*t)["connection"].value_or<int64_t>(-1);
    const std::string server =
        t == nullptr ? std::string() : (*t)["server"].value_or<std::string>("");
    if (auto p = Expect(!server.empty() && c >= 1 && c <= kConnections, e,
                        "a connection needs connection (1 to 8) and server")) {
      return p;
    }
    bool known = false;
    for (const ServerDescription& s : n->description().servers)
      known = known || SameBinderyName(s.name, server);
    // Of two entries for one connection the first is kept and the later one is passed over without
    // a problem.
    bool taken = false;
    for (const Network::Attachment& a : attachments) taken = taken || a.connection == c;
    if (known && !taken) attachments.push_back({static_cast<uint8_t>(c), server});
  }
  std::string problem;
  // problem is passed by reference, so Expect sees the text SetAttachments has put there by the
  // time it runs. The attachments must be in place before the drives, because MapDrive refuses a
  // connection that is not attached.
  if (auto p = Expect(n->SetAttachments(attachments, problem), cn, problem)) return p;
  if (const toml::node* pn = table->get("preferred")) {
    const std::optional<int64_t> v = pn->value<int64_t>();
    if (auto p = Expect(v && *v >= 0 && *v <= kConnections, *pn,
                        "preferred must be a connection from 0 to 8"))
      return p;
    n->set_preferred_connection(static_cast<uint8_t>(*v));
  }
  if (const toml::node* dn = table->get("drives")) {
    const toml::array* drives = dn->as_array();
    if (auto p = Expect(drives != nullptr, *dn, "drives must be a list of tables")) return p;
    for (const toml::node& e : *drives) {
      const toml::table* t = e.as_table();
      const std::string letter =
          t == nullptr ? std::string() : (*t)["drive"].value_or<std::string>("");
      const int64_t c = t == nullptr ? -1 : (*t)["connection"].value_or<int64_t>(-1);
      const std::string path =
          t == nullptr ? std::string() : (*t)["path"].value_or<std::string>("");
      // The letter is a single character from 'A' to 'A' + 31, as SaveState writes it: "[" is
      // drive 26. Lower case is refused here, although DriveOfLetter would take it.
      const bool ok = letter.size() == 1 && letter[0] >= 'A' && letter[0] < 'A' + kShellDrives &&
                      c >= 1 && c <= kConnections && !path.empty();
      if (auto p = Expect(ok, e, "a drive needs drive (a letter), connection (1 to 8) and path"))
        return p;
      Network::DriveMapping mapping;
      mapping.drive = static_cast<uint8_t>(letter[0] - 'A');
      mapping.connection = static_cast<uint8_t>(c);
      mapping.path = path;
      // The handle number may differ from the one the last program had, since AllocateHandle takes
      // the lowest free one; the state stores paths for that reason.
      n->MapDrive(mapping);  // a mapping whose volume or directory went away is dropped
    }
  }
  if (const toml::node* sn = table->get("search")) {
    const toml::array* search = sn->as_array();
    if (auto p = Expect(search != nullptr && search->size() <= 17, *sn,
                        "search must be a list of at most 17 drive numbers"))
      return p;
    std::vector<uint8_t> vector;
    for (const toml::node& e : *search) {
      const std::optional<int64_t> d = e.value<int64_t>();
      // 0xFF, which ends the list in memory, is outside the range and cannot be given in the file.
      if (auto p = Expect(d && *d >= 0 && *d < kShellDrives, e,
                          "a search drive is a drive number from 0 to 31"))
        return p;
      vector.push_back(static_cast<uint8_t>(*d));
    }
    n->SetSearchVector(vector);
  }
  return std::nullopt;
}

// Writes what LoadState reads. toml's insert leaves an existing key as it is, so the table has to
// come without these keys for the new values to be stored.
void SaveState(toml::table& table, Machine& machine, Dos&) {
  Network* n = Network::Of(machine);
  if (n == nullptr) return;
  toml::array connections;
  for (const Network::Attachment& a : n->Attachments()) {
    connections.push_back(toml::table{{"connection", a.connection}, {"server", a.server}});
  }
  // Written even when empty: the presence of this key tells LoadState and DescribeNetware that the
  // state, not the description, decides the attachments.
  table.insert("connections", std::move(connections));
  table.insert("preferred", n->preferred_connection());
  toml::array drives;
  // The paths include directory changes made through DOS, so a drive comes back in the directory
  // where the program left it.
  for (const Network::DriveMapping& d : n->DriveMappings()) {
    if (!d.permanent) continue;  // temporary handles end with the program
    drives.push_back(toml::table{{"drive", std::string(1, static_cast<char>('A' + d.drive))},
                                 {"connection", d.connection},
                                 {"path", d.path}});
  }
  table.insert("drives", std::move(drives));
  toml::array search;
  for (uint8_t d : n->search_vector()) {
    // 0xFF marks the end of the search list; what follows it is not part of the list.
    if (d == 0xFF) break;
    search.push_back(d);
  }
  table.insert("search", std::move(search));
}

struct Registrar {
  Registrar() { RegisterSections(); }
};
// Its constructor registers the sections during static initialisation, without a call from
// elsewhere. In a static library this needs the object file to be linked in.
const Registrar registrar;

}  // namespace

// Both registrations use the key that DescribeNetware and WithoutNetware look up by name, so a
// change has to be made in all of them.
void RegisterSections() {
  RegisterDescriptionSection({"netware", ParseSection, InstallSection, CheckSection});
  RegisterStateSection({"netware", LoadState, SaveState});
}

// Works from the description and the state alone, without a machine. The state is not checked as
// in LoadState: missing values show as "?", 0 or nothing, and no problem is reported.
std::vector<std::string> DescribeNetware(const Description& description, const State& state) {
  std::vector<std::string> lines;
  auto it = description.sections.find("netware");
  if (it == description.sections.end()) {
    lines.push_back("NetWare:     not on a network");
    return lines;
  }
  const auto& d = std::any_cast<const NetworkDescription&>(it->second);
  lines.push_back(std::string("NetWare:     shell ") + (d.shell ? "loaded" : "not loaded") +
                  ", IPX " + (d.ipx ? "loaded" : "not loaded") + ", " +
                  std::to_string(d.local_drives) + " local drives, workstation " +
                  AddressText(d.network, d.node));
  for (const ServerDescription& s : d.servers) {
    std::string line = "  server " + s.name + " at " + AddressText(s.network, s.node) +
                       ", NetWare " + std::to_string(s.major_version) + "." +
                       std::to_string(s.minor_version) + ", volumes";
    if (s.volumes.empty()) line += " (none)";
    for (const VolumeDescription& v : s.volumes)
      line += " " + std::to_string(v.number) + ":" + v.name;
    lines.push_back(line);
  }
  const toml::table* t = state.root["netware"].as_table();
  // The same key decides as in LoadState, so an empty list counts as state and gives "(none)" even
  // if the description attaches servers.
  const bool from_state = t != nullptr && t->contains("connections");
  lines.push_back(std::string("attachments (") +
                  (from_state ? "as the last program left them" : "from the description") + "):");
  // Counts connections; drive lines do not set it.
  bool any = false;
  if (from_state) {
    if (const toml::array* a = (*t)["connections"].as_array()) {
      for (const toml::node& e : *a) {
        const toml::table* c = e.as_table();
        if (c == nullptr) continue;
        lines.push_back("  connection " + std::to_string((*c)["connection"].value_or<int64_t>(0)) +
                        ": " + (*c)["server"].value_or<std::string>("?"));
        any = true;
      }
    }
    if (const toml::array* a = (*t)["drives"].as_array()) {
      for (const toml::node& e : *a) {
        const toml::table* c = e.as_table();
        if (c == nullptr) continue;
        lines.push_back("  drive " + (*c)["drive"].value_or<std::string>("?") + ": connection " +
                        std::to_string((*c)["connection"].value_or<int64_t>(0)) + " " +
                        (*c)["path"].value_or<std::string>(""));
      }
    }
  } else {
    // Attached servers are numbered in order and the others skipped: if the first and third of
    // three are attached, they show as connections 1 and 2.
    int c = 1;
    for (const ServerDescription& s : d.servers) {
      if (!s.attached) continue;
      lines.push_back("  connection " + std::to_string(c++) + ": " + s.name);
      any = true;
    }
  }
  if (!any) lines.push_back("  (none)");
  return lines;
}

// Works on a copy, so the state itself is unchanged. The "environment" section is left out along
// with "netware"; erasing a key that is absent does nothing.
toml::table WithoutNetware(const State& state) {
  toml::table sections = state.root;
  sections.erase("netware");
  sections.erase("environment");
  return sections;
}

}  // namespace pc::netware
