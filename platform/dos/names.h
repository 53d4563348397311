// DOS path names made canonical in one place: the drive letter, upper
// case, both "/" and "\" as separators, "." and ".." resolved against the
// drive's current directory, never above the root.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"

namespace pc::dos {

// A canonical name: a drive (0 = A) and the components from its root, each
// upper case and free of separators, wildcards and dots-only names.
struct DosName {
  uint8_t drive = 0;
  std::vector<std::string> components;

  bool IsRoot() const { return components.empty(); }
  // "C:\DIR\FILE.EXT"; the root is "C:\".
  std::string ToString() const;
  // "DIR\FILE.EXT": the form function 47h reports (no drive, no leading
  // backslash).
  std::string PathWithoutDrive() const;
  // The name of the last component (empty for the root).
  std::string Leaf() const { return components.empty() ? std::string() : components.back(); }
  DosName Parent() const;
};

// The longest path DOS takes: 127 characters, 128 bytes with the NUL that
// ends it.
constexpr size_t kMaxPathLength = 127;

// The current directory of a drive, as components; null when the drive does
// not exist.
using CurrentDirectoryOf = std::function<const std::vector<std::string>*(uint8_t drive)>;

// Makes path canonical. A relative path starts at the drive's current
// directory; "X:" names another drive. Errors: kInvalidDrive for a drive
// with no directory, kPathNotFound for an empty path, a path longer than
// kMaxPathLength or a component with characters DOS does not allow in
// names.
Error Canonicalize(std::string_view path, uint8_t current_drive,
                   const CurrentDirectoryOf& current_directory, DosName& out);

// True for characters DOS allows in a file name component.
bool IsNameCharacter(unsigned char c);

// True for a name DOS can give a file or directory: 1 to 8 name
// characters, then optionally a dot and 1 to 3 more ("README.TXT", "DOCS").
bool IsShortName(std::string_view name);

// The form DOS compares names in: the name blank-padded to 8 characters,
// then the extension padded to 3, upper case, without the dot.
using FcbName = std::array<char, 11>;
FcbName ToFcbName(std::string_view short_name);
// A search pattern in that form: "*" fills the rest of its part with "?",
// characters after it in that part are ignored, and a name part longer
// than 8 (an extension longer than 3) is cut, as DOS parses names. "." and
// ".." stand for themselves. False when the pattern has a character DOS
// does not allow in names.
bool ToFcbPattern(std::string_view pattern, FcbName& out);
// "?" in the pattern matches any character, a blank included.
bool FcbMatches(const FcbName& pattern, const FcbName& name);

// ASCII upper case, as DOS compares names.
std::string UpperName(std::string_view s);
bool SameName(std::string_view a, std::string_view b);

}  // namespace pc::dos
