/*
 * Turns path text into a drive and a list of components, and single names or patterns into a fixed
 * 11-character form that can be compared position by position. No state is kept; Canonicalize asks
 * the caller's function for the current directory. It checks characters but not the lengths of
 * names, which is IsShortName's separate test. FcbMatches compares exactly, so both of its sides
 * should come from ToFcbPattern and ToFcbName, which do the upper-casing and padding.
 */
#include "platform/dos/names.h"

#include <cstring>

namespace pc::dos {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Only a to z change; other bytes, those above 7Fh included, stay as they are whatever the locale.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Dots and blanks pass here, so callers that cannot have them test for them separately.
bool IsNameCharacter(unsigned char c) {
  if (c < 0x20) return false;
  return std::strchr("\"*+,/:;<=>?[\\]|", c) == nullptr;
}

std::string UpperName(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool IsShortName(std::string_view name) {
  // The split is at the first dot, so "A.B.C" has the extension "B.C", which the dot test in the
  // loop refuses.
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (std::string_view part : {base, ext}) {
    for (char c : part) {
      if (!IsNameCharacter(static_cast<unsigned char>(c)) || c == '.' || c == ' ') return false;
    }
  }
  return true;
}

FcbName ToFcbName(std::string_view short_name) {
  FcbName out;
  out.fill(' ');
  // Without this case the split at the dot would leave an empty base and an all-blank result.
  if (short_name == "." || short_name == "..") {
    for (size_t i = 0; i < short_name.size(); ++i) out[i] = '.';
    return out;
  }
  const size_t dot = short_name.find('.');
  const std::string_view base = short_name.substr(0, dot);
  // Extra characters are dropped silently: "longfilename.txt" becomes "LONGFILETXT", the same as
  // "longfile.txt".
  for (size_t i = 0; i < base.size() && i < 8; ++i) out[i] = Upper(base[i]);
  if (dot != std::string_view::npos) {
    const std::string_view ext = short_name.substr(dot + 1);
    for (size_t i = 0; i < ext.size() && i < 3; ++i) out[8 + i] = Upper(ext[i]);
  }
  return out;
}

bool ToFcbPattern(std::string_view pattern, FcbName& out) {
  out.fill(' ');
  if (pattern == "." || pattern == "..") {
    out = ToFcbName(pattern);
    return true;
  }
  const size_t dot = pattern.find('.');
  const std::string_view base = pattern.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  // Writes one part at its place in out. It stops at "*" or at the width, so characters beyond
  // either are not checked. On false, out may be partly filled.
  const auto fill = [&out](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      const char c = part[i];
      if (c == '*') {
        for (size_t j = i; j < width; ++j) out[at + j] = '?';
        return true;
      }
      if (c != '?' && (!IsNameCharacter(static_cast<unsigned char>(c)) || c == '.')) return false;
      out[at + i] = Upper(c);
    }
    return true;
  };
  // "*.*" becomes eleven "?", but "*" alone leaves the extension blank and so matches only names
  // without one.
  return fill(base, 0, 8) && fill(ext, 8, 3);
}

bool FcbMatches(const FcbName& pattern, const FcbName& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

std::string DosName::ToString() const {
  std::string s;
  s.push_back(static_cast<char>('A' + drive));
  s += ":\\";
  s += PathWithoutDrive();
  return s;
}

std::string DosName::PathWithoutDrive() const {
  std::string s;
  for (size_t i = 0; i < components.size(); ++i) {
    if (i != 0) s.push_back('\\');
    s += components[i];
  }
  return s;
}

// The root is its own parent.
DosName DosName::Parent() const {
  DosName p = *this;
  if (!p.components.empty()) p.components.pop_back();
  return p;
}

Error Canonicalize(std::string_view path, uint8_t current_drive,
                   const CurrentDirectoryOf& current_directory, DosName& out) {
  // A name DOS cannot take whole is refused, never shortened into another.
  if (path.size() > kMaxPathLength) return kPathNotFound;
  uint8_t drive = current_drive;
  if (path.size() >= 2 && path[1] == ':') {
    const char letter = Upper(path[0]);
    if (letter < 'A' || letter > 'Z') return kInvalidDrive;
    drive = static_cast<uint8_t>(letter - 'A');
    path.remove_prefix(2);
  } else if (path.empty()) {
    // Only a wholly empty path is refused: "C:" also has nothing left after the prefix, but means
    // the current directory of C.
    return kPathNotFound;
  }
  // Asked even for a path from the root, because the answer also tells whether the drive exists.
  const std::vector<std::string>* cwd = current_directory(drive);
  if (cwd == nullptr) return kInvalidDrive;

  DosName name;
  name.drive = drive;
  // This is a copy, so a later ".." does not change the drive's own list.
  if (path.empty() || !IsSeparator(path.front())) name.components = *cwd;

  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    const size_t start = i;
    while (i < path.size() && !IsSeparator(path[i])) ++i;
    const std::string_view part = path.substr(start, i - start);
    // Happens after trailing separators, which are therefore ignored.
    if (part.empty()) continue;
    if (part == ".") continue;
    if (part == "..") {
      // At the root ".." stays at the root, as DOS does.
      if (!name.components.empty()) name.components.pop_back();
      continue;
    }
    // "." and ".." are already dealt with, so this refuses names such as "..." and ".TXT".
    if (part.front() == '.') return kPathNotFound;
    for (char c : part) {
      if (!IsNameCharacter(static_cast<unsigned char>(c))) return kPathNotFound;
    }
    // From the current directory DIR\SUB, "..\x/./y.txt" first drops SUB, then adds X and Y.TXT,
    // giving DIR\X\Y.TXT.
    name.components.push_back(UpperName(part));
  }
  // Set only on success; after an error the caller's out is unchanged.
  out = std::move(name);
  return kOk;
}

}  // namespace pc::dos
