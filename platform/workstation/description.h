// The workstation description: one human-edited TOML file that says what
// the simulated PC is (DOS version, display, drives, the command
// interpreter's environment). See docs/workstation.md for the format.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

#include "platform/console.h"

namespace pc {

class Dos;

struct DriveDescription {
  uint8_t drive = 2;  // 0 = A
  std::string host_directory;
  std::vector<std::string> current_directory;  // components, upper case
  uint64_t capacity = 0;                       // bytes the drive holds; 0 for no limit
  int line = 0;
};

struct Description {
  std::string source;    // the file, for messages
  std::string base_dir;  // host directories are relative to this
  bool built_in = false;
  uint8_t dos_major = 6;
  uint8_t dos_minor = 22;
  DisplayType display = DisplayType::kColour;
  std::vector<DriveDescription> drives;
  uint8_t current_drive = 2;
  uint16_t environment_size = 1024;
  std::vector<std::string> environment;
  int environment_line = 0;
  // The CD-ROM drive letters MSCDEX gives (0 = A), in letter order; like
  // the hard drives they are local drives. Set by the [mscdex] section.
  std::vector<uint8_t> cdrom_drives;
  // Sections that other modules registered, as their parsers kept them.
  std::map<std::string, std::any> sections;
};

// A problem found in a description or state file.
struct FileProblem {
  std::string file;
  int line = 0;
  std::string problem;
  // "<file>:<line>: <problem>"
  std::string ToString() const;
};

// A problem inside one section, before the file is known.
struct SectionProblem {
  int line = 0;
  std::string problem;
};

// A section other modules add to the description ([tavix], [mscdex],
// [netware] ...). parse checks and keeps the section's table (every key it
// does not know is a problem); install puts it into the booted machine.
struct DescriptionSection {
  // base_dir is where the description's relative host directories start.
  using Parse = std::function<std::optional<SectionProblem>(
      const toml::table& table, const std::string& base_dir, std::any& kept)>;
  using Install = std::function<void(Machine& machine, Dos& dos, const std::any& kept)>;
  // Runs once the whole description is read, for each section it has, in
  // the order of the sections' names ([mscdex] before [netware]); checks
  // what depends on other sections and fills in defaults that do.
  using Check =
      std::function<std::optional<SectionProblem>(std::any& kept, Description& description)>;

  DescriptionSection(std::string name_, Parse parse_, Install install_, Check check_ = {})
      : name(std::move(name_)),
        parse(std::move(parse_)),
        install(std::move(install_)),
        check(std::move(check_)) {}

  std::string name;
  Parse parse;
  Install install;
  Check check;  // optional
};
// Registers a section for every later parse; done before Boot.
void RegisterDescriptionSection(DescriptionSection section);
const DescriptionSection* FindDescriptionSection(std::string_view name);

// Parses a description. source names the file in problems; base_dir is
// where relative host directories start.
std::optional<FileProblem> ParseDescription(std::string_view text, const std::string& source,
                                            const std::string& base_dir, Description& out);

// Reads and parses a description file; relative host directories start at
// the file's directory.
std::optional<FileProblem> LoadDescription(const std::string& path, Description& out);

// The description a program uses: the file path given, else the file named
// by WORKSTATION_FILE, else the built-in one for the current host
// directory. path_used is the file read (empty for the built-in one).
std::optional<FileProblem> LoadWorkstationDescription(const std::string& path, Description& out,
                                                      std::string& path_used);

// The built-in description: a colour PC with DOS 6.22 whose drive C: is
// host_directory, current directory the root.
Description DefaultDescription(const std::string& host_directory);

// Text in the workstation's files is UTF-8; DOS memory holds bytes. The
// characters U+0000 to U+00FF stand for the bytes 00h to FFh.
bool Utf8ToBytes(std::string_view utf8, std::string& bytes);
std::string BytesToUtf8(std::string_view bytes);

}  // namespace pc
