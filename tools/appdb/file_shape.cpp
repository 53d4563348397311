/*
 * Splits a database file into its version and tagged records without building a list, and puts
 * into words how two such files differ. ShapeOf tells the layouts apart by the first word and
 * hands the tagged part to ReadRecords; both note in bad_at where a file breaks off instead of
 * failing. Differences does this for both files, cuts each into applications with GroupsOf,
 * matches these by name and lets CompareGroup line up their records. Groups hold pointers into a
 * FileShape's records, so the shape must stay alive and unchanged while they are used.
 */
#include "tools/appdb/file_shape.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "database/app_record.h"

namespace appdb {

namespace {

// A little-endian word: the bytes 34h 12h give 1234h. Both bytes are read unchecked, so the
// callers first make sure that they are there.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string Hex(size_t offset) {
  char text[32];
  std::snprintf(text, sizeof text, "%zu (%zXh)", offset, offset);
  return text;
}

// Reads tagged records from at: REC_EMPTY carries no data (the loader reads
// none, whatever its length says).
void ReadRecords(const std::vector<uint8_t>& b, size_t at, FileShape& shape) {
  while (at < b.size()) {
    // A record starts with two words, its type and its length. One at offset 34 with length 10 has
    // its data at 38 to 47, and the next record starts at 48.
    if (at + 4 > b.size()) {
      shape.bad_at = at;
      return;
    }
    FileRecord r;
    r.type = Word(b, at);
    r.offset = at;
    const uint16_t length = Word(b, at + 2);
    at += 4;
    if (r.type != REC_EMPTY) {
      if (at + length > b.size()) {
        // Where the record starts is reported, not where its data does. The records read before it
        // stay in the shape.
        shape.bad_at = r.offset;
        return;
      }
      r.data.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + length));
      at += length;
    }
    shape.records.push_back(std::move(r));
  }
}

const char* KnownName(uint16_t type) {
  switch (type) {
    case REC_EMPTY:
      return "REC_EMPTY";
    case REC_VERSION:
      return "REC_VERSION";
    case REC_APP:
      return "REC_APP";
    case REC_VOLUME:
      return "REC_VOLUME";
    case REC_DOS_SCRIPT:
      return "REC_DOS_SCRIPT";
    case REC_NOTE:
      return "REC_NOTE";
    case REC_WIN_COMMAND:
      return "REC_WIN_COMMAND";
    case REC_PAIR_VOLUME:
      return "REC_PAIR_VOLUME";
    case REC_PAIR_SERVER:
      return "REC_PAIR_SERVER";
    case REC_MAP_TYPE:
      return "REC_MAP_TYPE";
    default:
      return nullptr;
  }
}

// An application's records: its REC_APP and everything up to the next.
struct Group {
  std::string name;
  std::vector<const FileRecord*> records;
};

// A REC_APP opens a group and is also its first record, so no group is empty; Differences relies
// on that when it takes records.front().
std::vector<Group> GroupsOf(const std::vector<FileRecord>& records,
                            std::vector<const FileRecord*>& before) {
  std::vector<Group> groups;
  for (const FileRecord& r : records) {
    if (r.type == REC_APP) {
      Group g;
      // The name ends at the first NUL; without one, the whole data is the name.
      g.name = r.data.substr(0, r.data.find('\0'));
      groups.push_back(g);
    }
    (groups.empty() ? before : groups.back().records).push_back(&r);
  }
  return groups;
}

std::string Described(const FileRecord& r) {
  return TypeName(r.type) + " at offset " + Hex(r.offset) + " (" + std::to_string(r.data.size()) +
         " bytes)";
}

// The differences inside one application, by the longest common run of
// equal records.
void CompareGroup(const Group& old_group, const Group& new_group, std::vector<std::string>& out) {
  const auto& a = old_group.records;
  const auto& b = new_group.records;
  // lcs[i][j] is the largest number of equal records that a from i on and b from j on share in the
  // same order, gaps allowed. It is filled from the end; the extra last row and column stand for
  // nothing left and stay 0.
  std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      lcs[i][j] = a[i]->type == b[j]->type && a[i]->data == b[j]->data
                      ? lcs[i + 1][j + 1] + 1
                      : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }
  const std::string who = "application \"" + old_group.name + "\": ";
  std::vector<const FileRecord*> gone;
  std::vector<const FileRecord*> added;
  size_t i = 0;
  size_t j = 0;
  // With APP, NOTE in the file and APP, VOLUME, NOTE written, APP matches first. Passing over
  // VOLUME then keeps one match (lcs[1][2] is 1) and passing over NOTE keeps none, so VOLUME is
  // added and NOTE matches NOTE.
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i]->type == b[j]->type && a[i]->data == b[j]->data) {
      ++i;
      ++j;
    } else if (j < b.size() && (i == a.size() || lcs[i][j + 1] >= lcs[i + 1][j])) {
      added.push_back(b[j++]);
    } else {
      gone.push_back(a[i++]);
    }
  }
  // A record gone and one added of the same type are taken as a single changed record. The partner
  // is erased from added, so it is used once and not reported again below.
  for (const FileRecord* g : gone) {
    const auto match = std::find_if(added.begin(), added.end(),
                                    [&](const FileRecord* n) { return n->type == g->type; });
    if (match == added.end()) {
      out.push_back(who + "dropped: " + Described(*g));
      continue;
    }
    const FileRecord* n = *match;
    added.erase(match);
    // When the written data is a shorter beginning of the old, only trailing bytes went: 10 bytes
    // in the file and 7 written make 3 bytes of padding. Any other change counts as a repair.
    if (n->data.size() < g->data.size() && g->data.compare(0, n->data.size(), n->data) == 0) {
      out.push_back(who + "padded: " + Described(*g) + " has " +
                    std::to_string(g->data.size() - n->data.size()) +
                    " bytes beyond its fields, not written");
    } else {
      out.push_back(who + "repaired: " + Described(*g) + " is written as " +
                    std::to_string(n->data.size()) + " bytes");
    }
  }
  for (const FileRecord* n : added) {
    out.push_back(who + "added: " + TypeName(n->type) + " (" + std::to_string(n->data.size()) +
                  " bytes)");
  }
}

}  // namespace

std::string TypeName(uint16_t type) {
  if (const char* known = KnownName(type)) return known;
  return "kept record type " + std::to_string(type);
}

FileShape ShapeOf(const std::vector<uint8_t>& b) {
  FileShape shape;
  if (b.size() < 2) {
    shape.bad_at = 0;
    return shape;
  }
  size_t at = 0;
  // A file opens either with a version record, whose length word is at 2, or with a 34-byte header
  // that begins with the four version characters.
  if (Word(b, 0) == REC_VERSION) {
    at = 2;
  } else {
    if (b.size() < 34) {
      shape.bad_at = 0;
      shape.version.assign(b.begin(), b.begin() + std::min<long>(4, static_cast<long>(b.size())));
      return shape;
    }
    shape.version.assign(b.begin(), b.begin() + 4);
    // Of the files with a header, only 4.00 goes on with tagged records. Any other text, an
    // unknown version included, is walked as fixed records.
    if (shape.version != "4.00") {
      shape.fixed = true;
      const size_t record = shape.version == "2.00" ? 639 : 512;
      // Where a fixed record is cut short (3.0x records carry a variable part).
      size_t pos = 34;
      while (pos < b.size()) {
        size_t length = record;
        if (record == 512 && pos + 36 <= b.size()) {
          // Three characters at offset 33 of the record give a count of 32-byte pieces, and one
          // more byte follows: "002" makes 512 + 65 = 577 bytes. Text that is no number counts as
          // 0.
          const int n = std::atoi(std::string(b.begin() + static_cast<long>(pos) + 33,
                                              b.begin() + static_cast<long>(pos) + 36)
                                      .c_str());
          length += static_cast<size_t>(n > 0 ? n : 0) * 32 + 1;
        }
        if (pos + length > b.size()) {
          shape.bad_at = pos;
          break;
        }
        pos += length;
      }
      return shape;
    }
    at = 34;
  }
  shape.tagged = true;
  if (at + 2 > b.size()) {
    shape.bad_at = at;
    return shape;
  }
  const uint16_t length = Word(b, at);
  if (at + 2 + length > b.size()) {
    // After a header the version record has no type word, so it starts at its length word, at 34.
    // Otherwise it starts at 0, two bytes before at.
    shape.bad_at = at == 2 ? 0 : at;
    return shape;
  }
  shape.version_record.type = REC_VERSION;
  shape.version_record.offset = at == 2 ? 0 : at;
  shape.version_record.data.assign(b.begin() + static_cast<long>(at) + 2,
                                   b.begin() + static_cast<long>(at + 2 + length));
  if (at == 2) shape.version = shape.version_record.data.substr(0, 4);
  ReadRecords(b, at + 2 + length, shape);
  return shape;
}

std::vector<std::string> Differences(const std::vector<uint8_t>& file,
                                     const std::vector<uint8_t>& written) {
  std::vector<std::string> out;
  if (file == written) return out;
  const FileShape old_shape = ShapeOf(file);
  const FileShape new_shape = ShapeOf(written);
  if (old_shape.version != "4.01") {
    out.push_back("version " + old_shape.version + ": written as version 4.01" +
                  (old_shape.fixed ? " (every fixed record becomes tagged records)" : ""));
  } else if (old_shape.version_record.data != new_shape.version_record.data ||
             old_shape.version_record.offset != 0) {
    out.push_back("the version record differs from the one write_database writes");
  }
  // A fixed file has no tagged records to set against the written ones, so the version line is the
  // whole answer.
  if (old_shape.fixed) return out;
  std::vector<const FileRecord*> before_old;
  std::vector<const FileRecord*> before_new;
  const std::vector<Group> old_groups = GroupsOf(old_shape.records, before_old);
  const std::vector<Group> new_groups = GroupsOf(new_shape.records, before_new);
  for (const FileRecord* r : before_old) {
    out.push_back("dropped: " + Described(*r) + " before the first application");
  }
  // The k-th application of a name in the file is the k-th of that name in
  // the written list: equal names keep their file order.
  std::vector<bool> used(new_groups.size(), false);
  // For a file holding Zoo then Atlas, written as Atlas, Zoo, the first round matches Zoo at index
  // 1 and reports it as application 2, not 1.
  for (size_t i = 0; i < old_groups.size(); ++i) {
    size_t match = new_groups.size();
    for (size_t j = 0; j < new_groups.size(); ++j) {
      if (!used[j] && new_groups[j].name == old_groups[i].name) {
        match = j;
        break;
      }
    }
    if (match == new_groups.size()) continue;
    used[match] = true;
    if (match != i) {
      out.push_back("reordered: application \"" + old_groups[i].name + "\" at offset " +
                    Hex(old_groups[i].records.front()->offset) + " is application " +
                    std::to_string(match + 1) + " in name order, not " + std::to_string(i + 1));
    }
    CompareGroup(old_groups[i], new_groups[match], out);
  }
  if (old_shape.bad_at != std::string::npos) {
    out.push_back("cut short: the record at offset " + Hex(old_shape.bad_at) +
                  " runs past the end of the file; the loader keeps what it could read of it");
  }
  // The bytes are known to differ by now, so the result must not be empty. A REC_EMPTY with
  // another length word can get this far, as ReadRecords does not keep that length.
  if (out.empty()) out.push_back("the bytes differ from what write_database writes");
  return out;
}

}  // namespace appdb
