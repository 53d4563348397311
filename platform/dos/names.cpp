#include "platform/dos/names.h"

#include <cstring>

namespace pc::dos {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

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

DosName DosName::Parent() const {
  DosName p = *this;
  if (!p.components.empty()) p.components.pop_back();
  return p;
}

Error Canonicalize(std::string_view path, uint8_t current_drive,
                   const CurrentDirectoryOf& current_directory, DosName& out) {
  uint8_t drive = current_drive;
  if (path.size() >= 2 && path[1] == ':') {
    const char letter = Upper(path[0]);
    if (letter < 'A' || letter > 'Z') return kInvalidDrive;
    drive = static_cast<uint8_t>(letter - 'A');
    path.remove_prefix(2);
  } else if (path.empty()) {
    return kPathNotFound;
  }
  const std::vector<std::string>* cwd = current_directory(drive);
  if (cwd == nullptr) return kInvalidDrive;

  DosName name;
  name.drive = drive;
  if (path.empty() || !IsSeparator(path.front())) name.components = *cwd;

  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    const size_t start = i;
    while (i < path.size() && !IsSeparator(path[i])) ++i;
    const std::string_view part = path.substr(start, i - start);
    if (part.empty()) continue;
    if (part == ".") continue;
    if (part == "..") {
      // At the root ".." stays at the root, as DOS does.
      if (!name.components.empty()) name.components.pop_back();
      continue;
    }
    if (part.front() == '.') return kPathNotFound;
    for (char c : part) {
      if (!IsNameCharacter(static_cast<unsigned char>(c))) return kPathNotFound;
    }
    name.components.push_back(UpperName(part));
  }
  out = std::move(name);
  return kOk;
}

}  // namespace pc::dos
