/*
 * Moves whole files between appdb and the outside, with "-" for the standard streams, and makes
 * code page 437 bytes readable on a terminal. ReadInput and WriteOutput return false with a reason
 * in error and print no message themselves; the commands hand that reason to Fail, which prints it
 * and gives back the exit status to end with. Utf8Of does the work behind both Readable and
 * Printable.
 */
#include "tools/appdb/io.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "platform/host_file.h"
#include "platform/terminal/cp437.h"
#include "tools/appdb/commands.h"

namespace appdb {

namespace fs = std::filesystem;

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "appdb: %s\n", message.c_str());
  return status;
}

bool ReadInput(const std::string& name, std::vector<uint8_t>& bytes, std::string& error) {
  if (name == "-") {
    std::ostringstream all;
    all << std::cin.rdbuf();
    const std::string text = all.str();
    bytes.assign(text.begin(), text.end());
    if (std::cin.bad()) {
      error = "standard input: cannot be read";
      return false;
    }
    return true;
  }
  std::error_code ec;
  // Tested first, because opening a directory as a stream succeeds on some systems. With ec, a
  // missing file throws nothing here and is left for the open below to report.
  if (fs::is_directory(name, ec)) {
    error = name + ": is a directory";
    return false;
  }
  std::ifstream f(name, std::ios::binary);
  if (!f) {
    error = name + ": cannot be opened";
    return false;
  }
  // Read straight into bytes: in one piece when the file's size is known
  // (a plain file), then whatever more there is (a pipe, a growing file).
  f.seekg(0, std::ios::end);
  // This is -1 where the input cannot seek, such as a pipe; bytes then starts empty and the loop
  // below reads everything.
  const std::streamoff size = f.tellg();
  f.seekg(0, std::ios::beg);
  // (Storage bytes held already is read over, not cleared first.)
  bytes.resize(size > 0 && f ? static_cast<size_t>(size) : 0);
  if (size > 0 && f) {
    f.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<size_t>(f.gcount()));
  }
  // A failed seek or a short read leaves failbit or eofbit set, and the loop would not run at all.
  // Only badbit, a real read error, is kept.
  f.clear(f.rdstate() & std::ios::badbit);
  char more[65536];
  while (f.good()) {
    f.read(more, sizeof more);
    bytes.insert(bytes.end(), more, more + f.gcount());
  }
  if (f.bad()) {
    error = name + ": cannot be read";
    return false;
  }
  return true;
}

bool WriteOutput(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) {
  return WriteOutput(
      name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool WriteOutput(const std::string& name, std::string_view bytes, std::string& error) {
  if (name == "-") {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    if (std::fflush(stdout) != 0) {
      error = "standard output: cannot be written";
      return false;
    }
    return true;
  }
  return pc::ReplaceHostFile(name, bytes, error);
}

namespace {

// lines: a text of lines, whose tabs, carriage returns and line feeds are
// kept; every other byte below 20h, and 7Fh, is written \xNN.
std::string Utf8Of(const std::string& bytes, bool lines) {
  std::string out;
  for (const char ch : bytes) {
    // Unsigned, since a char from 80h up may be negative and would index outside the table.
    const auto b = static_cast<uint8_t>(ch);
    const bool kept = lines && (b == '\t' || b == '\r' || b == '\n');
    if ((b < 0x20 || b == 0x7F) && !kept) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
      out += escaped;
      continue;
    }
    if (b < 0x80) {
      out.push_back(ch);
      continue;
    }
    const char16_t c = pc::kCp437ToUnicode[b];
    // 81h stands for U+00FC and becomes C3 BC; C4h stands for U+2500 and becomes E2 94 80. A
    // char16_t value needs no fourth byte.
    if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

std::string Readable(const std::string& bytes) { return Utf8Of(bytes, true); }

std::string Printable(const std::string& bytes) { return Utf8Of(bytes, false); }

}  // namespace appdb
