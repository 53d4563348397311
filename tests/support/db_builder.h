// Builds database files for tests record by record, so that every byte of
// a fixture is visible in the test that uses it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testing_db {

class DbBuilder {
 public:
  // A record of any type with the given data bytes.
  DbBuilder& record(uint16_t type, const std::vector<uint8_t>& data);
  // The version record as the writer makes it ("4.01 APPLICATION ...").
  DbBuilder& version(const std::string& text = "4.01 APPLICATION DATABASE VERSION");
  DbBuilder& app(const std::string& name, uint16_t entry_count);
  DbBuilder& map_type(uint16_t type);
  DbBuilder& volume_by_name(const std::string& name, uint16_t flags = 1, uint16_t reserved = 0);
  DbBuilder& volume_by_id(uint32_t id, uint16_t flags = 2, uint16_t reserved = 0);
  DbBuilder& volume_by_position(const std::string& server, uint16_t position, uint16_t flags = 4,
                                uint16_t reserved = 0);
  DbBuilder& volume_no_form(uint16_t flags = 0, uint16_t reserved = 0);
  DbBuilder& pair(const std::string& volume, const std::string& server);
  DbBuilder& dos_script(const std::string& text);
  DbBuilder& win_command(const std::string& text);
  DbBuilder& note(const std::string& text);
  // Bytes exactly as given, outside any record (headers of old formats,
  // truncated files).
  DbBuilder& raw(const std::vector<uint8_t>& bytes);
  DbBuilder& raw(const std::string& bytes);

  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // Little-endian helpers for building data bytes.
  static std::vector<uint8_t> word(uint16_t v);
  static std::vector<uint8_t> text(const std::string& s);  // with its NUL
  static std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts);

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace testing_db
