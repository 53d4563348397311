// DIR, MD and RD.
#include <cstdio>

#include "platform/command/commands.h"
#include "platform/command/dos_calls.h"
#include "platform/dos/errors.h"

namespace pc::command {

namespace {

// 1234567 as "1,234,567".
std::string Grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits is still to come: with the seven digits
    // of 1234567 that is before i = 1 (six left) and i = 4 (three left). The i > 0 test keeps
    // 123456 from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Unpacks a DOS date as month-day-year: 0x1A6F holds year 13, month 3 and day 15 and gives
// "03-15-93". Years count from 1980, so the remainder by 100 turns year 20 into "00".
std::string DateText(uint16_t date) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%02u", (date >> 5) & 15u, date & 31u,
                ((date >> 9) + 80u) % 100u);
  return buf;
}

// Shows a DOS time without its seconds: 0x6DA0 is hour 13, minute 45 and gives " 1:45p". The a or
// p must be chosen before the hour is reduced to its 12-hour form; hours 0 and 12 both show as 12.
std::string TimeText(uint16_t time) {
  unsigned hour = time >> 11;
  const unsigned minute = (time >> 5) & 63u;
  const char half = hour >= 12 ? 'p' : 'a';
  hour %= 12;
  if (hour == 0) hour = 12;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2u:%02u%c", hour, minute, half);
  return buf;
}

// The drive letter a path is on.
char DriveOf(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return Upper(path.substr(0, 1))[0];
  return static_cast<char>('A' + DosCurrentDrive());
}

void Dir(Interpreter&, const std::string& rest) {
  bool bare = false;
  bool wide = false;
  std::string target;
  for (const std::string& w : Words(rest)) {
    const std::string u = Upper(w);
    if (u[0] == '/') {
      // The letters of a switch word are tested one by one, so /W/B or /WB typed without a blank
      // sets both flags. Unknown letters pass without a message.
      for (size_t i = 1; i < u.size(); ++i) {
        if (u[i] == 'B') bare = true;
        if (u[i] == 'W') wide = true;
      }
    } else if (target.empty()) {
      target = w;
    }
  }
  // A directory stands for everything in it; a drive for its current
  // directory.
  std::string pattern = target;
  uint16_t attributes = 0;
  // No backslash is added here: C: must become C:*.*, since C:\*.* would list the root instead.
  if (pattern.empty() || (pattern.size() == 2 && pattern[1] == ':')) {
    pattern += "*.*";
  } else if (!HasWildcards(pattern) && DosAttributes(pattern, attributes) == 0 &&
             (attributes & 0x10) != 0) {
    if (pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += "*.*";
  } else if (pattern.back() == '\\' || pattern.back() == '/') {
    pattern += "*.*";
  }
  const char letter = DriveOf(pattern);
  const uint8_t drive = static_cast<uint8_t>(letter - 'A' + 1);

  std::vector<FoundFile> entries;
  Search search;
  FoundFile f;
  // Attribute 0x16 lets hidden (2), system (4) and directory (10h) entries match as well as
  // ordinary files.
  uint16_t e = search.First(pattern, 0x16, f);
  // Kept apart because the loop below ends only with a non-zero e, while later steps must know
  // whether the search could start at all.
  const uint16_t first_error = e;
  for (; e == 0; e = search.Next(f)) entries.push_back(f);
  if (!bare) {
    Search label_search;
    FoundFile label;
    const std::string root = std::string(1, letter) + ":\\*.*";
    if (first_error != 0x15 && label_search.First(root, 0x08, label) == 0) {
      std::string name = label.name;
      // A label longer than eight characters comes back split like a file name, so "MY_VOLUM.E1"
      // is joined again to "MY_VOLUME1".
      const size_t dot = name.find('.');
      if (dot != std::string::npos) name.erase(dot, 1);
      PrintLine(std::string(" Volume in drive ") + letter + " is " + name);
    } else if (first_error != 0x15 && first_error != dos::kInvalidDrive) {
      PrintLine(std::string(" Volume in drive ") + letter + " has no label");
    }
  }
  // These errors end the command even with /B. Other first errors, such as no match, go on to the
  // empty-list message further down.
  if (first_error == 0x15 || first_error == dos::kInvalidDrive ||
      first_error == dos::kPathNotFound) {
    PrintLine(first_error == dos::kPathNotFound ? "File not found" : ErrorText(first_error));
    return;
  }
  if (!bare) {
    std::string dir = DirectoryPart(pattern);
    std::string cwd;
    std::string shown = std::string(1, letter) + ":\\";
    if (dir.empty() || (dir.size() == 2 && dir[1] == ':')) {
      if (DosCurrentDirectory(drive, cwd) == 0) shown += cwd;
    } else {
      // The directory as DOS names it: change there and ask, then back.
      std::string before;
      DosCurrentDirectory(drive, before);
      std::string there = dir;
      if (there.size() > 3 && (there.back() == '\\' || there.back() == '/')) there.pop_back();
      if (DosChangeDirectory(there) == 0 && DosCurrentDirectory(drive, cwd) == 0) shown += cwd;
      // Runs whether or not the change worked. DOS reports a directory without its drive and
      // leading backslash, so both are added; naming the drive restores the right one even when it
      // is not current.
      DosChangeDirectory(std::string(1, letter) + ":\\" + before);
    }
    PrintLine(" Directory of " + shown);
    PrintLine("");
  }
  if (entries.empty()) {
    PrintLine("File not found");
    return;
  }
  uint64_t bytes = 0;
  size_t files = 0;
  std::string wide_line;
  for (const FoundFile& entry : entries) {
    const bool directory = (entry.attributes & 0x10) != 0;
    if (!directory) {
      bytes += entry.size;
      ++files;
    }
    if (bare) {
      if (entry.name != "." && entry.name != "..") PrintLine(entry.name);
      continue;
    }
    std::string base = entry.name;
    std::string ext;
    const size_t dot = base.find('.');
    // The dot != 0 test keeps "." and ".." whole in the name column.
    if (dot != std::string::npos && dot != 0) {
      ext = base.substr(dot + 1);
      base.resize(dot);
    }
    char line[80];
    if (wide) {
      std::snprintf(line, sizeof line, "%-16s",
                    directory ? ("[" + entry.name + "]").c_str() : entry.name.c_str());
      wide_line += line;
      // An entry takes 16 columns, so the fifth fills the row to 80 and prints it. A shorter last
      // row waits for the flush after the loop.
      if (wide_line.size() >= 80) {
        PrintLine(Trim(wide_line));
        wide_line.clear();
      }
      continue;
    }
    std::snprintf(line, sizeof line, "%-8s %-3s %14s %s  %s", base.c_str(), ext.c_str(),
                  directory ? "<DIR>       " : Grouped(entry.size).c_str(),
                  DateText(entry.date).c_str(), TimeText(entry.time).c_str());
    PrintLine(line);
  }
  if (bare) return;
  if (!wide_line.empty()) PrintLine(Trim(wide_line));
  char line[80];
  std::snprintf(line, sizeof line, "%9zu file(s) %14s bytes", files, Grouped(bytes).c_str());
  PrintLine(line);
  uint64_t free_bytes = 0;
  if (DosFreeSpace(drive, free_bytes) == 0) {
    std::snprintf(line, sizeof line, "%25s bytes free", Grouped(free_bytes).c_str());
    PrintLine(line);
  }
}

void MakeDirectory(Interpreter&, const std::string& rest) {
  const std::vector<std::string> words = Words(rest);
  if (words.empty()) {
    PrintLine("Required parameter missing");
    return;
  }
  const uint16_t e = DosMakeDirectory(words[0]);
  // These two codes describe the drive rather than the path, so DOS's own text is shown; other
  // failures share one message.
  if (e == 0x15 || e == 0x13) {
    PrintLine(ErrorText(e));
  } else if (e != 0) {
    PrintLine("Unable to create directory");
  }
}

void RemoveDirectory(Interpreter&, const std::string& rest) {
  const std::vector<std::string> words = Words(rest);
  if (words.empty()) {
    PrintLine("Required parameter missing");
    return;
  }
  const uint16_t e = DosRemoveDirectory(words[0]);
  if (e == 0x10) {
    PrintLine("Attempt to remove current directory - " + words[0]);
  } else if (e == 0x15) {
    PrintLine(ErrorText(e));
  } else if (e != 0) {
    PrintLine("Invalid path, not directory,");
    PrintLine("or directory not empty");
  }
}

}  // namespace

void RegisterDirectoryCommands() {
  AddBuiltin("DIR", Dir);
  AddBuiltin("MD", MakeDirectory);
  AddBuiltin("MKDIR", MakeDirectory);
  AddBuiltin("RD", RemoveDirectory);
  AddBuiltin("RMDIR", RemoveDirectory);
}

}  // namespace pc::command
