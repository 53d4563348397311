// The deep copy of an application record that EDIT works on (and Copy of
// the File menu builds its list from).
#include <cstring>

#include "database/app_list.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"

namespace appadmin {

namespace {

// Sizes of the copies: those of the fields and of the editor, so that a
// dialog can write a full field into the copy. A longer text from a file
// keeps its whole length.
constexpr size_t kNameSize = 33;
constexpr size_t kPairVolumeSize = 16;
constexpr size_t kPairServerSize = 48;
constexpr size_t kPositionServerSize = 17;
constexpr size_t kScriptSize = 1000;
constexpr size_t kNoteSize = 51;

uint16_t entries_of(const app_record* a) {
  return static_cast<uint16_t>(a->entry_count > 0 ? a->entry_count : 0);
}

const char* or_empty(const char* text) { return text != nullptr ? text : ""; }

void copy_volumes(const app_record* a, app_record* r) {
  const uint16_t n = entries_of(a);
  r->volumes = static_cast<vol_entry*>(alloc_or_die(n, sizeof(vol_entry)));
  if (a->volumes == nullptr) return;
  for (uint16_t i = 0; i < n; ++i) {
    const vol_entry& from = a->volumes[i];
    vol_entry& to = r->volumes[i];
    to.reserved = from.reserved;
    to.ref_flags = from.ref_flags;
    switch (vol_kind(from.ref_flags)) {
      case VOL_BY_NAME:
        to.ref_value.text = new_text(or_empty(from.ref_value.text), kNameSize);
        break;
      case VOL_BY_ID:
        to.ref_value.id = from.ref_value.id;
        break;
      case VOL_BY_POSITION:
        to.ref_value.text = new_text(or_empty(from.ref_value.text), kPositionServerSize);
        to.position = from.position;
        break;
      default:
        break;
    }
  }
}

void copy_pairs(const app_record* a, app_record* r) {
  const uint16_t n = entries_of(a);
  r->pairs = static_cast<map_pair*>(alloc_or_die(n, sizeof(map_pair)));
  for (uint16_t i = 0; i < n; ++i) {
    const map_pair* from = a->pairs != nullptr ? &a->pairs[i] : nullptr;
    r->pairs[i].volume = new_text(from != nullptr ? or_empty(from->volume) : "", kPairVolumeSize);
    r->pairs[i].server = new_text(from != nullptr ? or_empty(from->server) : "", kPairServerSize);
  }
}

}  // namespace

app_record* duplicate_app(const app_record* a) {
  auto* r = static_cast<app_record*>(alloc_or_die(1, sizeof(app_record)));
  r->name = new_text(or_empty(a->name), kNameSize);
  r->entry_count = a->entry_count;
  r->map_type = a->map_type;
  r->script_kind = a->script_kind;
  if (a->map_type != 0) {
    copy_pairs(a, r);
  } else {
    copy_volumes(a, r);
  }
  r->script = new_text(or_empty(a->script), kScriptSize);
  r->note = new_text(or_empty(a->note), kNoteSize);
  for (const kept_record* k = a->kept_chain; k != nullptr; k = k->next_kept) {
    auto* copy = static_cast<kept_record*>(alloc_or_die(1, sizeof(kept_record)));
    copy->rec_type = k->rec_type;
    copy->data_length = k->data_length;
    copy->data = static_cast<uint8_t*>(alloc_or_die(k->data_length, 1));
    if (k->data_length != 0) std::memcpy(copy->data, k->data, k->data_length);
    keep_record(r, copy);
  }
  return r;
}

}  // namespace appadmin
