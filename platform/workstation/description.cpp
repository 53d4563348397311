/*
 * Turns the text of a workstation description into a checked Description, or into the first
 * problem found with its file and line. LoadWorkstationDescription picks a file or the built-in
 * description, LoadDescription reads the file and works out its base directory, and
 * ParseDescription runs the Parser on the text. The parser handles four sections itself and passes
 * other names to the sections registered in one process-wide list, so a section must be registered
 * before a text that uses it is parsed. Checks that span sections run only once the whole text is
 * read. Strings stay UTF-8 in messages, while environment entries and DOS directories are
 * converted to single bytes.
 */
#include "platform/workstation/description.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/dos/conventional.h"
#include "platform/dos/drive.h"
#include "platform/dos/names.h"
#include "platform/workstation/toml_text.h"

namespace pc {

namespace {

// The list is built on first use, so a static initialiser in another source file can register a
// section whatever order the initialisers run in.
std::vector<DescriptionSection>& Sections() {
  static std::vector<DescriptionSection> sections;
  return sections;
}

int LineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }
int LineOf(const toml::key& k) { return static_cast<int>(k.source().begin.line); }

// An absolute path ignores the base. Otherwise exactly one slash joins the two: "/srv" and "c"
// give "/srv/c", while "/" and "c" give "/c".
std::string JoinPath(const std::string& base, const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  if (base.empty()) return path;
  return base.back() == '/' ? base + path : base + "/" + path;
}

// Fills the Description as it reads, so after a problem the object is only partly set;
// ParseDescription therefore hands it a local one. The three members are references, and what they
// refer to must outlive the parser.
class Parser {
 public:
  Parser(const std::string& source, const std::string& base_dir, Description& out)
      : source_(source), base_dir_(base_dir), out_(out) {}

  // Reads the sections in the table's key order, which is sorted by name and not the order of the
  // file, and stops at the first problem. No section may therefore rely on another having been
  // read; what depends on several waits until after the loop.
  std::optional<FileProblem> Run(std::string_view text) {
    toml::table root;
    // A result of 0 means there is nothing to report. This runs before the TOML parser, so its
    // message wins over the syntax error the same character might cause.
    if (const int line = NonAsciiOutsideStrings(text); line != 0) {
      return FileProblem{source_, line, kNonAsciiOutsideStrings};
    }
    try {
      root = toml::parse(text, source_);
    } catch (const toml::parse_error& e) {
      return FileProblem{source_, static_cast<int>(e.source().begin.line),
                         std::string(e.description())};
    }
    out_.source = source_;
    out_.base_dir = base_dir_;
    bool have_drives = false;
    int current_drive_line = 0;
    for (auto&& [key, node] : root) {
      const std::string name(key.str());
      const toml::table* t = node.as_table();
      if (t == nullptr)
        return Problem(LineOf(key), "\"" + name + "\" must be a section ([" + name + "])");
      std::optional<FileProblem> p;
      if (name == "dos") {
        p = Dos(*t, current_drive_line);
      } else if (name == "display") {
        p = Display(*t);
      } else if (name == "drives") {
        have_drives = true;
        p = Drives(*t);
      } else if (name == "interpreter") {
        p = Interpreter(*t);
      } else if (const DescriptionSection* s = FindDescriptionSection(name)) {
        std::any kept;
        // A registered parser reports only a line and a text; the source name is added here. What
        // it kept is stored under the section's name only when it succeeds, and ParseDescription
        // later hands it to the section's check.
        if (auto sp = s->parse(*t, base_dir_, kept)) return Problem(sp->line, sp->problem);
        out_.sections[name] = std::move(kept);
      } else {
        p = Problem(LineOf(key), "unknown section [" + name + "]");
      }
      if (p) return p;
    }
    // Only a missing [drives] section gives the default C:. A section that is present but empty
    // leaves no drives at all, and the current drive test below then fails.
    if (!have_drives) {
      DriveDescription c;
      c.drive = 2;
      c.host_directory = base_dir_.empty() ? "." : base_dir_;
      out_.drives.push_back(c);
    }
    bool found = false;
    // Tested after the loop because [dos] can be read before [drives]. The default current drive,
    // C:, has to pass too: a file that describes only A: must also set current_drive.
    for (const DriveDescription& d : out_.drives) found = found || d.drive == out_.current_drive;
    if (!found) {
      return Problem(current_drive_line == 0 ? 1 : current_drive_line,
                     std::string("the current drive ") +
                         static_cast<char>('A' + out_.current_drive) +
                         ": is not one of the drives");
    }
    return std::nullopt;
  }

 private:
  std::optional<FileProblem> Problem(int line, std::string text) const {
    return FileProblem{source_, line, std::move(text)};
  }

  std::optional<FileProblem> Unknown(const toml::key& key, const std::string& section) const {
    return Problem(LineOf(key),
                   "unknown key \"" + std::string(key.str()) + "\" in [" + section + "]");
  }

  // Writes to value only on success, so a caller's default survives a node of the wrong type.
  std::optional<FileProblem> String(const toml::node& n, const std::string& what,
                                    std::string& value) const {
    std::optional<std::string> s = n.value<std::string>();
    if (!s) return Problem(LineOf(n), what + " must be a string");
    value = *s;
    return std::nullopt;
  }

  // Accepts "c", "C", "c:" and "C:". Clearing bit 20h folds lower case to upper: 'c' is 63h,
  // becomes 43h, and less 'A' gives drive 2. On failure drive is left as it was.
  static bool DriveLetter(std::string_view s, uint8_t& drive) {
    if (s.size() == 2 && s[1] == ':') s.remove_suffix(1);
    if (s.size() != 1) return false;
    const char c = static_cast<char>(s[0] & ~0x20);
    if (c < 'A' || c > 'Z') return false;
    drive = static_cast<uint8_t>(c - 'A');
    return true;
  }

  std::optional<FileProblem> Dos(const toml::table& t, int& current_drive_line) {
    for (auto&& [key, node] : t) {
      std::string value;
      if (key == "version") {
        if (auto p = String(node, "version", value)) return p;
        // Exactly one digit, a dot and two digits: no sign, no blank.
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        const bool form = value.size() == 4 && digit(value[0]) && value[1] == '.' &&
                          digit(value[2]) && digit(value[3]);
        // For "6.22" major is 6 and minor is 2 * 10 + 2 = 22. A malformed value such as "6.2"
        // gives -1, so the one test below refuses both bad forms and versions under 2.00.
        const int major = form ? value[0] - '0' : -1;
        const int minor = form ? (value[2] - '0') * 10 + (value[3] - '0') : -1;
        if (major < 2) {
          return Problem(
              LineOf(node),
              "the DOS version must look like \"6.22\" (2.00 to 9.99), not \"" + value + "\"");
        }
        out_.dos_major = static_cast<uint8_t>(major);
        out_.dos_minor = static_cast<uint8_t>(minor);
      } else if (key == "current_drive") {
        if (auto p = String(node, "current_drive", value)) return p;
        if (!DriveLetter(value, out_.current_drive)) {
          return Problem(LineOf(node),
                         "current_drive must be a drive letter, not \"" + value + "\"");
        }
        // Handed back to Run, which needs this line if the letter turns out not to be a described
        // drive.
        current_drive_line = LineOf(node);
      } else {
        return Unknown(key, "dos");
      }
    }
    return std::nullopt;
  }

  // A section without a type leaves the display type at its default, colour.
  std::optional<FileProblem> Display(const toml::table& t) {
    for (auto&& [key, node] : t) {
      if (key != "type") return Unknown(key, "display");
      std::string value;
      if (auto p = String(node, "type", value)) return p;
      if (value == "colour" || value == "color") {
        out_.display = DisplayType::kColour;
      } else if (value == "monochrome") {
        out_.display = DisplayType::kMonochrome;
      } else if (value == "ega-colour" || value == "ega-color") {
        out_.display = DisplayType::kEgaColour;
      } else if (value == "ega-monochrome") {
        out_.display = DisplayType::kEgaMonochrome;
      } else {
        return Problem(LineOf(node),
                       "the display type must be \"colour\", \"monochrome\", "
                       "\"ega-colour\" or \"ega-monochrome\", not \"" +
                           value + "\"");
      }
    }
    return std::nullopt;
  }

  std::optional<FileProblem> Drives(const toml::table& t) {
    for (auto&& [key, node] : t) {
      DriveDescription d;
      d.line = LineOf(key);
      if (!DriveLetter(key.str(), d.drive)) {
        return Problem(LineOf(key), "\"" + std::string(key.str()) + "\" is not a drive letter");
      }
      // TOML itself refuses a repeated key, but "c", "C" and "C:" are three different keys to it
      // and one drive here.
      for (const DriveDescription& other : out_.drives) {
        if (other.drive == d.drive) {
          return Problem(LineOf(key), std::string("drive ") + static_cast<char>('A' + d.drive) +
                                          ": is described twice");
        }
      }
      std::string path;
      // The root, for a drive given as a plain string or as a table without a directory. Problems
      // with the directory then point at the drive's own line.
      std::string directory = "\\";
      int directory_line = d.line;
      if (node.is_string()) {
        path = *node.value<std::string>();
      } else if (const toml::table* dt = node.as_table()) {
        bool have_path = false;
        for (auto&& [k, v] : *dt) {
          if (k == "path") {
            if (auto p = String(v, "path", path)) return p;
            have_path = true;
          } else if (k == "directory") {
            if (auto p = String(v, "directory", directory)) return p;
            directory_line = LineOf(v);
          } else if (k == "capacity") {
            // Only an integer: a float such as 1e42 has no exact byte count.
            const std::optional<int64_t> bytes =
                v.is_integer() ? v.value<int64_t>() : std::optional<int64_t>();
            // Zero is refused because a capacity of 0 in DriveDescription means no limit; leaving
            // the key out is how a file asks for that.
            if (!bytes || *bytes <= 0) {
              return Problem(LineOf(v), "capacity must be a number of bytes above 0");
            }
            d.capacity = static_cast<uint64_t>(*bytes);
          } else {
            return Unknown(k, "drives." + std::string(key.str()));
          }
        }
        if (!have_path) return Problem(d.line, "drive " + std::string(key.str()) + " needs a path");
      } else {
        return Problem(LineOf(node),
                       "a drive is a host directory (a string) or a table with path and directory");
      }
      d.host_directory = JoinPath(base_dir_, path);
      // Made only to test that the host directory exists and to look up the starting directory
      // below. It is released at the end of this pass; the description keeps just the path.
      std::shared_ptr<dos::Drive> host = dos::MakeHostDrive(d.host_directory);
      if (!host) {
        return Problem(LineOf(node), "the host directory \"" + d.host_directory +
                                         "\" does not exist or is not a directory");
      }
      std::string dir_bytes;
      if (!Utf8ToBytes(directory, dir_bytes)) {
        return Problem(directory_line, "the directory has characters beyond U+00FF");
      }
      dos::DosName name;
      const std::vector<std::string> root;
      std::string absolute = dir_bytes;
      // Makes the directory start at the root: "DOS" becomes "\DOS" and an empty string becomes
      // "\".
      if (absolute.empty() || (absolute.front() != '\\' && absolute.front() != '/')) {
        absolute = "\\" + absolute;
      }
      const uint8_t letter = d.drive;
      // The callback supplies an empty component list, the root, as the current directory of
      // whichever drive is asked for. IsDirectory runs only when Canonicalize has succeeded, since
      // it uses the name filled in there.
      if (dos::Canonicalize(
              absolute, letter, [&root](uint8_t) { return &root; }, name) != dos::kOk ||
          !host->IsDirectory(name)) {
        return Problem(directory_line, "the directory \"" + directory + "\" is not on drive " +
                                           std::string(1, static_cast<char>('A' + d.drive)) + ":");
      }
      d.current_directory = name.components;
      out_.drives.push_back(std::move(d));
    }
    // The table's order is that of the key text, where "D" (44h) comes before "c" (63h). Sorting
    // by number puts C: before D: however the keys are spelled.
    std::sort(
        out_.drives.begin(), out_.drives.end(),
        [](const DriveDescription& a, const DriveDescription& b) { return a.drive < b.drive; });
    return std::nullopt;
  }

  std::optional<FileProblem> Interpreter(const toml::table& t) {
    for (auto&& [key, node] : t) {
      if (key == "environment_size") {
        // Only an integer: 1024.0 or 1e42 is not a number of bytes.
        const std::optional<int64_t> v =
            node.is_integer() ? node.value<int64_t>() : std::optional<int64_t>();
        // The upper bound also keeps the cast to uint16_t below from losing bits.
        if (!v || *v < 16 || *v > 32768) {
          return Problem(LineOf(node),
                         "environment_size must be a number of bytes from 16 to 32768");
        }
        out_.environment_size = static_cast<uint16_t>(*v);
      } else if (key == "environment") {
        const toml::array* a = node.as_array();
        if (a == nullptr)
          return Problem(LineOf(node), "environment must be a list of \"NAME=value\" strings");
        // ParseDescription filled in the built-in environment beforehand. A list in the file
        // replaces it whole, so COMSPEC or PATH must be repeated there if they are wanted.
        out_.environment.clear();
        out_.environment_line = LineOf(node);
        for (const toml::node& e : *a) {
          std::optional<std::string> s = e.value<std::string>();
          std::string bytes;
          if (!s) return Problem(LineOf(e), "environment entries must be \"NAME=value\" strings");
          // A zero byte ends a string in a DOS environment block, so one inside an entry would cut
          // it short.
          if (!Utf8ToBytes(*s, bytes) || bytes.find('\0') != std::string::npos) {
            return Problem(LineOf(e), "\"" + *s + "\" has a character DOS cannot hold");
          }
          const size_t eq = bytes.find('=');
          // The first equals sign ends the name. "A=" and "A=b=c" pass; "=b" and "A" do not.
          if (eq == std::string::npos || eq == 0) {
            return Problem(LineOf(e), "\"" + *s + "\" is not of the form NAME=value");
          }
          out_.environment.push_back(bytes);
        }
      } else {
        return Unknown(key, "interpreter");
      }
    }
    return std::nullopt;
  }

  const std::string& source_;
  const std::string& base_dir_;
  Description& out_;
};

}  // namespace

std::string FileProblem::ToString() const {
  std::ostringstream s;
  s << file;
  if (line > 0) s << ':' << line;
  s << ": " << problem;
  return s.str();
}

// A second registration under the same name replaces the first in place, so names stay unique in
// the list.
void RegisterDescriptionSection(DescriptionSection section) {
  for (DescriptionSection& s : Sections()) {
    if (s.name == section.name) {
      s = std::move(section);
      return;
    }
  }
  Sections().push_back(std::move(section));
}

// The pointer refers into the list. Registering another section may move the elements, so it must
// not be held across a registration.
const DescriptionSection* FindDescriptionSection(std::string_view name) {
  for (const DescriptionSection& s : Sections()) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Works on a local Description and moves it to out only at the end, so out is unchanged whenever a
// problem is returned.
std::optional<FileProblem> ParseDescription(std::string_view text, const std::string& source,
                                            const std::string& base_dir, Description& out) {
  Description d;
  d.environment = DefaultDescription(".").environment;
  Parser p(source, base_dir, d);
  if (auto problem = p.Run(text)) return problem;
  // The map is walked while each check may change the description. A check must not erase its own
  // entry from sections, as the loop still stands on it.
  for (auto& [name, kept] : d.sections) {
    const DescriptionSection* s = FindDescriptionSection(name);
    if (s == nullptr || !s->check) continue;
    if (auto sp = s->check(kept, d)) return FileProblem{source, sp->line, sp->problem};
  }
  // Measured after the checks because they can alter both the environment and its size. An
  // environment that fills the size exactly is accepted.
  if (dos::EnvironmentBytes(d.environment) > d.environment_size) {
    return FileProblem{
        source, d.environment_line == 0 ? 1 : d.environment_line,
        "the environment takes " + std::to_string(dos::EnvironmentBytes(d.environment)) +
            " bytes, more than environment_size (" + std::to_string(d.environment_size) + ")"};
  }
  out = std::move(d);
  return std::nullopt;
}

std::optional<FileProblem> LoadDescription(const std::string& path, Description& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return FileProblem{
        path, 0, std::string("cannot read the workstation description: ") + std::strerror(errno)};
  }
  std::stringstream text;
  text << in.rdbuf();
  // "/etc/pc.toml" gives "/etc", "/pc.toml" gives "/", and a bare "pc.toml" gives ".".
  const size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (dir.front() != '/') {
    char buf[PATH_MAX];
    // With the host's current directory in front, "conf/pc.toml" loaded from "/home" has the base
    // "/home/conf", which stays right if the process later changes directory. If getcwd fails, the
    // relative form is kept.
    if (::getcwd(buf, sizeof buf) != nullptr) dir = dir == "." ? buf : std::string(buf) + "/" + dir;
  }
  return ParseDescription(text.str(), path, dir, out);
}

// An empty WORKSTATION_FILE counts as unset. path_used is set before the file is read, so it names
// the file even when loading fails.
std::optional<FileProblem> LoadWorkstationDescription(const std::string& path, Description& out,
                                                      std::string& path_used) {
  path_used = path;
  if (path_used.empty()) {
    const char* env = std::getenv("WORKSTATION_FILE");
    if (env != nullptr) path_used = env;
  }
  if (path_used.empty()) {
    char buf[PATH_MAX];
    // The built-in description does not pass through ParseDescription, so no registered section is
    // parsed or checked for it.
    out = DefaultDescription(::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : ".");
    return std::nullopt;
  }
  return LoadDescription(path_used, out);
}

// Version, display and current drive come from the defaults in Description. ParseDescription also
// takes its starting environment from here, so a change to that list affects files that give no
// environment.
Description DefaultDescription(const std::string& host_directory) {
  Description d;
  d.source = "(built-in workstation)";
  d.built_in = true;
  DriveDescription c;
  c.drive = 2;
  c.host_directory = host_directory;
  d.drives.push_back(c);
  d.environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\", "PROMPT=$P$G"};
  return d;
}

// Clears bytes first; on failure it holds what was converted up to that point.
bool Utf8ToBytes(std::string_view utf8, std::string& bytes) {
  bytes.clear();
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      // For U+00E9, stored as C3h A9h, this is (3 << 6) | 29h = E9h.
      const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      if (cp > 0xFF) return false;
      bytes.push_back(static_cast<char>(cp));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

// The reverse of Utf8ToBytes. Two bytes are enough for the highest value: FFh becomes C3h BFh.
std::string BytesToUtf8(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace pc
