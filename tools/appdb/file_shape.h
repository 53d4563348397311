// The shape of a database file as bytes: its version, and its records
// where it is tagged. Only for describing a file (check's differences,
// where an unreadable file goes wrong): reading a database into the list
// is always the loader's job.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace appdb {

struct FileRecord {
  uint16_t type = 0;
  size_t offset = 0;  // of its type word
  std::string data;
};

struct FileShape {
  std::string version;  // the four characters the version is read from
  bool tagged = false;  // 4.00 or 4.01 tagged records follow
  bool fixed = false;   // 2.00, 3.00 or 3.01 fixed records
  FileRecord version_record;
  std::vector<FileRecord> records;  // after the version record
  // Where the records stop making sense (a record cut short, a record of
  // a fixed format cut short), or npos when the file ends cleanly.
  size_t bad_at = std::string::npos;
};

FileShape ShapeOf(const std::vector<uint8_t>& bytes);

// The name of a record type ("REC_VOLUME", "kept record type 12").
std::string TypeName(uint16_t type);

// Every difference between a file and what write_database writes from it,
// one line each; empty when there is none.
std::vector<std::string> Differences(const std::vector<uint8_t>& file,
                                     const std::vector<uint8_t>& written);

}  // namespace appdb
