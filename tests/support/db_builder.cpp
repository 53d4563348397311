/*
 * Appends records to bytes_ in the order of the calls, each as a type word, a length word and the
 * data. The named methods put their data together with word, text and cat and pass it to record,
 * which writes through raw. Nothing is checked against the records before it, so a test can also
 * build a file that does not add up.
 */
#include "tests/support/db_builder.h"

namespace testing_db {

// Low byte first: 1234h becomes 34h 12h.
std::vector<uint8_t> DbBuilder::word(uint16_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

std::vector<uint8_t> DbBuilder::text(const std::string& s) {
  std::vector<uint8_t> out(s.begin(), s.end());
  out.push_back(0);
  return out;
}

std::vector<uint8_t> DbBuilder::cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

DbBuilder& DbBuilder::record(uint16_t type, const std::vector<uint8_t>& data) {
  // The length counts the data alone, without these four bytes: app("AB", 1) gives 02 00, 05 00,
  // 41 42 00, 01 00. It has 16 bits, so data must stay below 64 KB.
  raw(cat({word(type), word(static_cast<uint16_t>(data.size())), data}));
  return *this;
}

DbBuilder& DbBuilder::version(const std::string& t) { return record(1, text(t)); }

DbBuilder& DbBuilder::app(const std::string& name, uint16_t entry_count) {
  // entry_count is written as given; the test adds the matching volume or pair records itself.
  return record(2, cat({text(name), word(entry_count)}));
}

DbBuilder& DbBuilder::map_type(uint16_t type) { return record(9, word(type)); }

DbBuilder& DbBuilder::volume_by_name(const std::string& name, uint16_t flags, uint16_t reserved) {
  return record(3, cat({word(reserved), word(flags), text(name)}));
}

DbBuilder& DbBuilder::volume_by_id(uint32_t id, uint16_t flags, uint16_t reserved) {
  // Low word first makes the ID four little-endian bytes: 00E94Ah is stored as 4A E9 00 00.
  return record(3, cat({word(reserved), word(flags), word(static_cast<uint16_t>(id)),
                        word(static_cast<uint16_t>(id >> 16))}));
}

DbBuilder& DbBuilder::volume_by_position(const std::string& server, uint16_t position,
                                         uint16_t flags, uint16_t reserved) {
  // The position follows the NUL of the server name, so its offset depends on the name's length.
  return record(3, cat({word(reserved), word(flags), text(server), word(position)}));
}

DbBuilder& DbBuilder::volume_no_form(uint16_t flags, uint16_t reserved) {
  return record(3, cat({word(reserved), word(flags)}));
}

DbBuilder& DbBuilder::pair(const std::string& volume, const std::string& server) {
  record(7, text(volume));
  return record(8, text(server));
}

DbBuilder& DbBuilder::dos_script(const std::string& t) { return record(4, text(t)); }
DbBuilder& DbBuilder::win_command(const std::string& t) { return record(6, text(t)); }
DbBuilder& DbBuilder::note(const std::string& t) { return record(5, text(t)); }

DbBuilder& DbBuilder::raw(const std::vector<uint8_t>& b) {
  bytes_.insert(bytes_.end(), b.begin(), b.end());
  return *this;
}

// Unlike text, this adds no NUL.
DbBuilder& DbBuilder::raw(const std::string& b) {
  bytes_.insert(bytes_.end(), b.begin(), b.end());
  return *this;
}

}  // namespace testing_db
