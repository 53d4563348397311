// The deep copy that EDIT works on: everything the record owns is copied,
// nothing is shared, and texts longer than the dialogs' fields survive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "tests/support/app_maker.h"
#include "workstn/utils/manager/appadmin_dialogs.h"

namespace {

using testing_db::add_kept;
using testing_db::make_cd_app;
using testing_db::make_netware_app;
using testing_db::set_note;
using testing_db::set_script;

// Flattens the chain into type and byte pairs in chain order. Two chains then compare equal by
// content although their nodes and data lie at different addresses, and a record with length 0
// becomes an empty vector.
std::vector<std::pair<uint16_t, std::vector<uint8_t>>> kept_of(const app_record* a) {
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> out;
  for (const kept_record* k = a->kept_chain; k != nullptr; k = k->next_kept) {
    out.emplace_back(k->rec_type, std::vector<uint8_t>(k->data, k->data + k->data_length));
  }
  return out;
}

TEST(AdminDuplicate, CdRecordWithEveryKindOfEntry) {
  const std::string long_name(40, 'N');
  const std::string long_script(1200, 's');
  // The six entries cover a name, an ID together with a name, an ID alone, a position, a position
  // with the extra flag bit 8, and no flag at all. The 7 in the first entry is its reserved word,
  // which has to be copied too.
  testing_db::HeldApp held(make_cd_app(long_name, {
                                                      {VOL_BY_NAME, "VOL1", 0, 0, 7},
                                                      {VOL_BY_ID | VOL_BY_NAME, "BOTH"},
                                                      {VOL_BY_ID, "", 0x1a2b3c4d},
                                                      {VOL_BY_POSITION, "SRV1", 0, 3},
                                                      {VOL_BY_POSITION | 8, "SRV2", 0, 12},
                                                      {0, "", 0},
                                                  }));
  app_record* a = held.get();
  set_script(a, long_script);
  set_note(a, "a note");
  // The data holds zero bytes at the start and in the middle, so a copy that treated it as text
  // would lose part of it. The record added next has no data at all.
  add_kept(a, 12, {0, 1, 0, 2, 0});
  add_kept(a, 300, {});
  a->next_app = a;  // must not be copied

  // The duplicate gets a holder of its own, so the original can be dropped further down while d is
  // still being read.
  const testing_db::HeldApp held_copy(appadmin::duplicate_app(a));
  app_record* d = held_copy.get();
  ASSERT_NE(d, a);
  EXPECT_EQ(d->next_app, nullptr);
  EXPECT_NE(d->name, a->name);
  EXPECT_EQ(std::string(d->name), long_name);
  EXPECT_EQ(d->entry_count, 6);
  EXPECT_EQ(d->map_type, 0);
  EXPECT_EQ(d->pairs, nullptr);
  ASSERT_NE(d->volumes, a->volumes);
  struct Entry {
    uint16_t reserved, flags;
    std::string text;  // for entries that hold text
    uint32_t id;
    uint16_t position;
  } expected[] = {
      {7, VOL_BY_NAME, "VOL1", 0, 0},          {0, VOL_BY_ID | VOL_BY_NAME, "BOTH", 0, 0},
      {0, VOL_BY_ID, "", 0x1a2b3c4d, 0},       {0, VOL_BY_POSITION, "SRV1", 0, 3},
      {0, VOL_BY_POSITION | 8, "SRV2", 0, 12}, {0, 0, "", 0, 0},
  };
  for (int i = 0; i < 6; ++i) {
    const vol_entry& v = d->volumes[i];
    const Entry& e = expected[i];
    EXPECT_EQ(v.reserved, e.reserved) << i;
    EXPECT_EQ(v.ref_flags, e.flags) << i;
    EXPECT_EQ(v.position, e.position) << i;
    // The flags decide which member of ref_value counts. An entry with text needs its own string
    // at a different address, while the others are compared by number, as with 0x1a2b3c4d in entry
    // 2.
    if (vol_holds_text(v.ref_flags)) {
      EXPECT_NE(v.ref_value.text, a->volumes[i].ref_value.text) << i;
      EXPECT_EQ(std::string(v.ref_value.text), e.text) << i;
    } else {
      EXPECT_EQ(v.ref_value.id, e.id) << i;
    }
  }
  EXPECT_NE(d->script, a->script);
  EXPECT_EQ(std::string(d->script), long_script);
  EXPECT_NE(d->note, a->note);
  EXPECT_EQ(std::string(d->note), "a note");
  // This compares contents; the checks after it make sure that the first node and its data are
  // separate allocations.
  EXPECT_EQ(kept_of(d), kept_of(a));
  ASSERT_NE(d->kept_chain, nullptr);
  EXPECT_NE(d->kept_chain, a->kept_chain);
  EXPECT_NE(d->kept_chain->data, a->kept_chain->data);

  // The copy lives on alone.
  a->next_app = nullptr;
  // Entry 3 is read after the original is gone, so a server name that was still shared would show
  // up here.
  held.reset();
  EXPECT_EQ(std::string(d->volumes[3].ref_value.text), "SRV1");
}

TEST(AdminDuplicate, NetWareRecordAndMissingTexts) {
  const testing_db::HeldApp held(
      make_netware_app("Net", {{"SYS", "FS_MAIN"}, {"DATA", "FS_DOCS"}}));
  app_record* a = held.get();
  // The kind is set without any script text, to show that it is copied independently of the
  // script.
  a->script_kind = 1;  // no script, no note
  const testing_db::HeldApp held_copy(appadmin::duplicate_app(a));
  app_record* d = held_copy.get();
  EXPECT_EQ(d->map_type, 1);
  EXPECT_EQ(d->script_kind, 1);
  EXPECT_EQ(d->volumes, nullptr);
  ASSERT_NE(d->pairs, a->pairs);
  // Both strings of a pair must be equal in content and different in address; a copy of the pair
  // array alone would still share them.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(d->pairs[i].volume, a->pairs[i].volume);
    EXPECT_NE(d->pairs[i].server, a->pairs[i].server);
    EXPECT_STREQ(d->pairs[i].volume, a->pairs[i].volume);
    EXPECT_STREQ(d->pairs[i].server, a->pairs[i].server);
  }
  // An absent script or note becomes an empty text of its own.
  ASSERT_NE(d->script, nullptr);
  ASSERT_NE(d->note, nullptr);
  EXPECT_STREQ(d->script, "");
  EXPECT_STREQ(d->note, "");
  EXPECT_EQ(d->kept_chain, nullptr);
}

}  // namespace
