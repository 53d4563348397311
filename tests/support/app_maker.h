// Makes application records for tests the way the programs do: every
// piece through alloc_or_die, so that free_app can release it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/app_list.h"

namespace testing_db {

struct VolumeSpec {
  uint16_t flags;
  std::string text;  // volume name or server name
  uint32_t id = 0;
  uint16_t position = 0;
  uint16_t reserved = 0;
};

app_record* make_app(const std::string& name);
app_record* make_cd_app(const std::string& name, const std::vector<VolumeSpec>& volumes);
app_record* make_netware_app(const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& pairs);
void set_script(app_record* a, const std::string& script, uint16_t kind = 0);
void set_note(app_record* a, const std::string& note);
void add_kept(app_record* a, uint16_t type, const std::vector<uint8_t>& data);

// Releases every record of the list and empties it (app_count 0).
void free_whole_list();

// A record a test holds outside the list: released with free_app when the
// holder goes, also when a failed assertion ends the test early.
struct AppRelease {
  void operator()(app_record* a) const { free_app(a); }
};
using HeldApp = std::unique_ptr<app_record, AppRelease>;

// The names of the list in order.
std::vector<std::string> list_names();

}  // namespace testing_db
