/*
 * Builds records in steps: make_app allocates one with just a name, the two map makers start from
 * it and fill an array of entries, and the setters add script, note or kept data afterwards. None
 * of the makers puts the record into app_list, so the caller decides who holds it. free_whole_list
 * and list_names work on that shared list instead.
 */
#include "tests/support/app_maker.h"

#include <cstring>

namespace testing_db {

app_record* make_app(const std::string& name) {
  auto* a = static_cast<app_record*>(alloc_or_die(1, sizeof(app_record)));
  a->name = dup_text(name.c_str());
  return a;
}

app_record* make_cd_app(const std::string& name, const std::vector<VolumeSpec>& volumes) {
  app_record* a = make_app(name);
  // Type 0 goes with the volumes array; make_netware_app sets 1 and fills pairs.
  a->map_type = 0;
  // The count is a signed 16-bit field, so a test must stay within 32,767 volumes.
  a->entry_count = static_cast<int16_t>(volumes.size());
  a->volumes = static_cast<vol_entry*>(
      alloc_or_die(static_cast<uint16_t>(volumes.size()), sizeof(vol_entry)));
  for (size_t i = 0; i < volumes.size(); ++i) {
    vol_entry& v = a->volumes[i];
    v.reserved = volumes[i].reserved;
    v.ref_flags = volumes[i].flags;
    v.position = volumes[i].position;
    // The flags decide which of text and id is stored; the other one in the spec is ignored.
    if (vol_holds_text(v.ref_flags)) {
      v.ref_value.text = dup_text(volumes[i].text.c_str());
    } else {
      v.ref_value.id = volumes[i].id;
    }
  }
  return a;
}

app_record* make_netware_app(const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& pairs) {
  app_record* a = make_app(name);
  a->map_type = 1;
  a->entry_count = static_cast<int16_t>(pairs.size());
  a->pairs =
      static_cast<map_pair*>(alloc_or_die(static_cast<uint16_t>(pairs.size()), sizeof(map_pair)));
  for (size_t i = 0; i < pairs.size(); ++i) {
    a->pairs[i].volume = dup_text(pairs[i].first.c_str());
    a->pairs[i].server = dup_text(pairs[i].second.c_str());
  }
  return a;
}

void set_script(app_record* a, const std::string& script, uint16_t kind) {
  a->script = dup_text(script.c_str());
  a->script_kind = kind;
}

void set_note(app_record* a, const std::string& note) { a->note = dup_text(note.c_str()); }

void add_kept(app_record* a, uint16_t type, const std::vector<uint8_t>& data) {
  auto* k = static_cast<kept_record*>(alloc_or_die(1, sizeof(kept_record)));
  k->rec_type = type;
  k->data_length = static_cast<uint16_t>(data.size());
  k->data = static_cast<uint8_t*>(alloc_or_die(k->data_length, 1));
  // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
  if (!data.empty()) std::memcpy(k->data, data.data(), data.size());
  keep_record(a, k);
}

// The loop relies on remove_app moving app_list on to the next record.
void free_whole_list() {
  while (app_list != nullptr) remove_app(app_list);
  app_count = 0;
}

std::vector<std::string> list_names() {
  std::vector<std::string> names;
  for (const app_record* a = app_list; a != nullptr; a = a->next_app) names.emplace_back(a->name);
  return names;
}

}  // namespace testing_db
