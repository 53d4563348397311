// TYPE, COPY, DEL/ERASE and REN/RENAME.
#include <cstdio>

#include "platform/command/commands.h"
#include "platform/command/dos_calls.h"
#include "platform/dos/dos.h"

namespace pc::command {

namespace {

// Names and switches of a command's arguments.
std::vector<std::string> Names(const std::string& rest) {
  std::vector<std::string> names;
  for (const std::string& w : Words(rest)) {
    // Words never returns an empty word, so w[0] is there to read. Switches are dropped here and
    // no command sees them.
    if (w[0] != '/') names.push_back(w);
  }
  return names;
}

std::string Canonical(const std::string& path) {
  dos::DosName name;
  Dos* d = CurrentDos();
  // A path DOS cannot canonicalize, or any path when no DOS is running, falls back to its
  // upper-case spelling, so the result can still be compared.
  if (d == nullptr || d->Canonicalize(path, name) != dos::kOk) return Upper(path);
  return name.ToString();
}

bool IsDirectory(const std::string& path) {
  uint16_t attributes = 0;
  // A bare drive such as C: stands for that drive's current directory, so it counts without asking
  // DOS for attributes.
  if (path.size() == 2 && path[1] == ':') return true;
  if (path == "\\" || path == "/" || (path.size() == 3 && path[1] == ':')) return true;
  // 0x10 is the DOS directory attribute. A path whose attributes cannot be read counts as no
  // directory.
  return DosAttributes(path, attributes) == 0 && (attributes & 0x10) != 0;
}

std::string InDirectory(const std::string& dir, const std::string& leaf) {
  if (dir.empty()) return leaf;
  const char last = dir.back();
  return (last == '\\' || last == '/' || last == ':') ? dir + leaf : dir + "\\" + leaf;
}

// Writes everything from one open handle to another; a text copy stops at
// Ctrl-Z.
uint16_t Pump(uint16_t from, uint16_t to, bool text) {
  char buf[4096];
  for (;;) {
    size_t got = 0;
    if (const uint16_t e = DosRead(from, buf, sizeof buf, got); e != 0) return e;
    if (got == 0) return 0;
    size_t n = got;
    bool end = false;
    if (text) {
      for (size_t i = 0; i < got; ++i) {
        // Only the part before the Ctrl-Z is written. The mark itself is left out, so sources
        // joined by COPY do not leave one in the middle of the target.
        if (buf[i] == '\x1A') {
          n = i;
          end = true;
          break;
        }
      }
    }
    if (const uint16_t e = DosWrite(to, buf, n); e != 0) return e;
    // A read that does not fill the buffer is taken as the end of the input, so no further read is
    // made.
    if (end || got < sizeof buf) return 0;
  }
}

void Type(Interpreter&, const std::string& rest) {
  const std::vector<std::string> names = Names(rest);
  if (names.empty()) {
    PrintLine("Required parameter missing");
    return;
  }
  uint16_t handle = 0;
  const uint16_t e = DosOpen(names[0], 0x00, handle);
  if (e != 0) {
    // Only the two "not found" codes name the file; other errors get the shared text from
    // ErrorText.
    PrintLine(e == dos::kFileNotFound || e == dos::kPathNotFound ? "File not found - " + names[0]
                                                                 : ErrorText(e));
    return;
  }
  // Handle 1 is DOS standard output, so TYPE follows a redirection that the interpreter has put in
  // place.
  Pump(handle, 1, true);
  DosClose(handle);
}

// Copies one file to a target path; false (with the message shown) when it
// could not be done.
bool CopyFile(const std::vector<std::string>& sources, const std::string& target) {
  for (const std::string& s : sources) {
    // Both names are made canonical so that two spellings of one file compare equal, such as A.TXT
    // and C:\DIR\A.TXT when C:\DIR is current. This must come before DosCreate, which empties an
    // existing file and would destroy the source.
    if (Canonical(s) == Canonical(target)) {
      PrintLine("File cannot be copied onto itself");
      return false;
    }
  }
  uint16_t out = 0;
  if (const uint16_t e = DosCreate(target, out); e != 0) {
    // Write protect (0x13) and drive not ready (0x15) tell of the disk rather than the name, so
    // they keep their own messages.
    PrintLine(e == 0x13 || e == 0x15 ? ErrorText(e) : "File creation error - " + target);
    return false;
  }
  uint16_t failed = 0;
  for (const std::string& s : sources) {
    uint16_t in = 0;
    if (const uint16_t e = DosOpen(s, 0x00, in); e != 0) {
      failed = e;
      break;
    }
    // Text mode applies only when files are joined. A single source is copied byte for byte,
    // Ctrl-Z included.
    failed = Pump(in, out, sources.size() > 1);
    DosClose(in);
    if (failed != 0) break;
  }
  DosClose(out);
  if (failed != 0) {
    PrintLine(ErrorText(failed));
    // A target that was only partly written is removed, and it is closed first so that no open
    // handle refers to it.
    DosDelete(target);
    return false;
  }
  return true;
}

// COPY source [target]: a file, files matching a wildcard, or several
// joined with + into one target; a target that is a directory (or none:
// the current directory) keeps each file's name.
void Copy(Interpreter&, const std::string& rest) {
  std::string text = rest;
  std::vector<std::string> joined;
  // "A+B" and "A + B" join files.
  std::vector<std::string> names;
  {
    std::string spaced;
    for (char c : text) {
      // Words does not split at +, so blanks are put around it: "A+B C" becomes the names A, +, B
      // and C.
      if (c == '+') {
        spaced += " + ";
      } else {
        spaced += c;
      }
    }
    names = Names(spaced);
  }
  std::vector<std::string> sources;
  std::string target;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "+") continue;
    const bool after_plus = i > 0 && names[i - 1] == "+";
    const bool before_plus = i + 1 < names.size() && names[i + 1] == "+";
    // The first name and each name next to a + are sources; the first name left over is the
    // target. In A, +, B, C the sources are A and B, and C is the target. Further names are
    // ignored.
    if (sources.empty() || after_plus || before_plus) {
      sources.push_back(names[i]);
    } else if (target.empty()) {
      target = names[i];
    }
  }
  if (sources.empty()) {
    PrintLine("Required parameter missing");
    return;
  }
  // With no target given, "." makes the current directory the target, and IsDirectory then lets
  // each file keep its name.
  if (target.empty()) target = ".";
  int copied = 0;
  if (sources.size() > 1) {
    std::vector<std::string> files;
    for (const std::string& s : sources) {
      for (const std::string& f : HasWildcards(s) ? MatchingFiles(s) : std::vector<std::string>{s})
        files.push_back(f);
    }
    if (IsDirectory(target))
      target = InDirectory(target, files[0].substr(DirectoryPart(files[0]).size()));
    for (const std::string& f : files) PrintLine(Upper(f));
    // Joined files make one target, so the count is 1 however many sources went into it.
    if (CopyFile(files, target)) copied = 1;
  } else {
    const std::string& source = sources[0];
    std::vector<std::string> files =
        HasWildcards(source) ? MatchingFiles(source) : std::vector<std::string>{source};
    uint16_t attributes = 0;
    // Names that came from a wildcard were just found by the search; only a name typed in full has
    // to be checked.
    if (!HasWildcards(source) && DosAttributes(source, attributes) != 0) {
      uint16_t handle = 0;
      // A device (CON, NUL) is copied from, not looked up as a file.
      if (DosOpen(source, 0x00, handle) == 0) {
        DosClose(handle);
      } else {
        files.clear();
      }
    }
    if (files.empty()) {
      PrintLine("File not found - " + source);
    }
    const bool into_directory = IsDirectory(target);
    for (const std::string& f : files) {
      // DirectoryPart keeps its trailing separator, so cutting off its length leaves the bare file
      // name: C:\A\B.TXT gives B.TXT.
      const std::string leaf = f.substr(DirectoryPart(f).size());
      const std::string to = into_directory ? InDirectory(target, leaf) : target;
      if (files.size() > 1) PrintLine(Upper(f));
      // The first failure ends the run. CopyFile has already shown the message, and the count
      // below covers the files done before it.
      if (!CopyFile({f}, to)) break;
      ++copied;
    }
  }
  char line[64];
  std::snprintf(line, sizeof line, "%9d file(s) copied", copied);
  PrintLine(line);
}

// DEL: a file, or every file a wildcard or a directory gives; the whole of
// a directory only after the user says Y.
void Delete(Interpreter&, const std::string& rest) {
  const std::vector<std::string> names = Names(rest);
  if (names.empty()) {
    PrintLine("Required parameter missing");
    return;
  }
  std::string pattern = names[0];
  // A directory becomes a pattern for all its files: C:\TMP turns into C:\TMP\*.*. That also
  // brings it under the question asked below.
  if (!HasWildcards(pattern) && IsDirectory(pattern)) pattern = InDirectory(pattern, "*.*");
  const std::string leaf = pattern.substr(DirectoryPart(pattern).size());
  if (leaf == "*.*" || leaf == "*") {
    PrintLine("All files in directory will be deleted!");
    Print("Are you sure (Y/N)?");
    uint8_t key = ReadKey();
    if (key == 0) key = static_cast<uint8_t>(0x100 | ReadKey());
    Print(key >= 0x20 && key < 0x7F ? std::string(1, static_cast<char>(key)) + "\r\n" : "\r\n");
    // Any key other than Y or y leaves without deleting or printing more.
    if (key != 'Y' && key != 'y') return;
  }
  // A plain name goes straight to DOS without a search, so the error comes from the delete itself.
  if (!HasWildcards(pattern)) {
    const uint16_t e = DosDelete(pattern);
    if (e != 0) PrintLine(e == dos::kPathNotFound ? "File not found" : ErrorText(e));
    return;
  }
  // The full list is gathered before the first delete, so no search is under way while directory
  // entries disappear.
  const std::vector<std::string> files = MatchingFiles(pattern);
  if (files.empty()) {
    PrintLine("File not found");
    return;
  }
  for (const std::string& f : files) {
    // A file that cannot be deleted is reported by name, and the loop goes on with the rest.
    if (const uint16_t e = DosDelete(f); e != 0) PrintLine(ErrorText(e) + " - " + f);
  }
}

// A new name from a wildcard pattern: ? keeps the old name's character at
// that place, * the rest of the old name's part (name or extension).
std::string Renamed(const std::string& old_name, const std::string& pattern) {
  auto split = [](const std::string& n, std::string& base, std::string& ext) {
    const size_t dot = n.find('.');
    base = n.substr(0, dot);
    ext = dot == std::string::npos ? "" : n.substr(dot + 1);
  };
  std::string ob, oe, pb, pe;
  split(old_name, ob, oe);
  split(pattern, pb, pe);
  auto apply = [](const std::string& old_part, const std::string& pat) {
    std::string out;
    for (size_t i = 0; i < pat.size(); ++i) {
      if (pat[i] == '*') {
        // The rest is taken from the same position in the old part: AB* on REPORT gives AB and
        // then PORT. Pattern text after the * is not used.
        if (i < old_part.size()) out += old_part.substr(i);
        break;
      }
      if (pat[i] == '?') {
        if (i < old_part.size()) out += old_part[i];
      } else {
        out += pat[i];
      }
    }
    return out;
  };
  const std::string base = apply(ob, pb);
  const std::string ext = apply(oe, pe);
  // The dot is written only when there is an extension, so the pattern NEW gives NEW and not
  // "NEW.".
  return ext.empty() ? base : base + "." + ext;
}

void Rename(Interpreter&, const std::string& rest) {
  const std::vector<std::string> names = Names(rest);
  if (names.size() < 2) {
    PrintLine("Required parameter missing");
    return;
  }
  // A new name with a drive or directory is refused, because a rename here keeps the file where it
  // is.
  if (!DirectoryPart(names[1]).empty()) {
    PrintLine("Invalid parameter");
    return;
  }
  const std::vector<std::string> files =
      HasWildcards(names[0]) ? MatchingFiles(names[0]) : std::vector<std::string>{names[0]};
  // A wildcard that matches nothing counts as a failure from the start. A plain name is left for
  // DosRename to judge.
  bool failed = files.empty();
  for (const std::string& f : files) {
    const std::string dir = DirectoryPart(f);
    // The old file's directory is put before the new name; without it a file from elsewhere would
    // be given a path in the current directory.
    const std::string to = dir + Renamed(Upper(f.substr(dir.size())), Upper(names[1]));
    // One failure does not stop the others, and a single message afterwards covers them all.
    if (DosRename(f, to) != 0) failed = true;
  }
  if (failed) PrintLine("Duplicate file name or file not found");
}

}  // namespace

// FindBuiltin calls this when its table is still empty. Names must be given in upper case, since
// callers look them up that way.
void RegisterFileCommands() {
  AddBuiltin("TYPE", Type);
  AddBuiltin("COPY", Copy);
  AddBuiltin("DEL", Delete);
  AddBuiltin("ERASE", Delete);
  AddBuiltin("REN", Rename);
  AddBuiltin("RENAME", Rename);
}

}  // namespace pc::command
