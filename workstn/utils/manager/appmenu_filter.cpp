// Which applications this workstation can start: every volume an
// application needs must be found on a Tavix server or a NetWare file
// server that answered.

#include <cstring>
#include <string>

#include "database/app_list.h"
#include "netware/servers.h"
#include "platform/machine.h"
#include "workstn/cdlib/clnk_lib.h"
#include "workstn/utils/manager/appmenu_launch.h"
#include "workstn/utils/manager/appmenu_menu.h"

namespace appmenu {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Only the wanted name loses its trailing blanks; the table's name must then match exactly, case
// included. A blank name or a missing table gives -1.
int16_t find_volume_name(const char* name) {
  const std::string wanted = without_trailing_blanks(name);
  if (wanted.empty() || VolumeTable == nullptr) return -1;
  for (uint16_t i = 0; i < VolumeCount; ++i) {
    if (wanted == VolumeTable[i].name) return static_cast<int16_t>(i);
  }
  return -1;
}

// Id 0 never matches, even if a table row holds it.
int16_t find_volume_id(uint32_t id) {
  if (id == 0 || VolumeTable == nullptr) return -1;
  for (uint16_t i = 0; i < VolumeCount; ++i) {
    if (VolumeTable[i].id == id) return static_cast<int16_t>(i);
  }
  return -1;
}

// Both names must match exactly, case included. The first entry with the server's name decides: if
// the volume is not among its names, later entries are not tried.
int16_t find_netware_volume(const map_pair& pair) {
  const std::string volume = without_trailing_blanks(pair.volume);
  const std::string server = without_trailing_blanks(pair.server);
  if (volume.empty() || server.empty() || FileServerTable == nullptr) return -1;
  for (uint16_t s = 0; s < file_server_count; ++s) {
    const NwFileServerEntry& entry = FileServerTable[s];
    if (server != entry.server_name) continue;
    for (uint16_t v = 0; v < entry.volume_count && v < NW_MAX_VOLUMES; ++v) {
      if (volume == entry.volume_names[v]) return static_cast<int16_t>(v);
    }
    return -1;
  }
  return -1;
}

}  // namespace

// Returns the index stored in the matching entry, not its place in the table. The wanted name is
// cut at its first blank, so "SRV1 backup" looks for "SRV1"; the table's name is compared whole.
int16_t find_server_index(const char* server_name) {
  std::string wanted = server_name != nullptr ? server_name : "";
  const size_t blank = wanted.find(' ');
  if (blank != std::string::npos) wanted.resize(blank);
  if (ServerTable == 0) return -1;
  for (uint16_t s = 0; s < ServerCount; ++s) {
    const ClinkServerView entry(pc::Mem(), ClinkServerEntry(s));
    if (same_ignoring_case(entry.GetString<ClinkServerLayout::Name>(), wanted)) {
      return static_cast<int16_t>(entry.Get<ClinkServerLayout::Index>());
    }
  }
  return -1;
}

// Index 0 is a valid hit, so callers must test against -1. Two volumes found at indexes 5 and 2
// give 2; if the second is missing, the result is -1. No entries at all also gives -1, which is
// why filter_accessible handles that case first.
int16_t volumes_available(const app_record* a) {
  // An entry of no known form cannot be mounted: it counts as not found.
  int16_t result = -1;
  for (int16_t i = 0; i < a->entry_count; ++i) {
    if (a->map_type != 0) {
      result = find_netware_volume(a->pairs[i]);
    } else {
      const vol_entry& v = a->volumes[i];
      switch (vol_kind(v.ref_flags)) {
        case VOL_BY_NAME:
          result = find_volume_name(v.ref_value.text);
          break;
        case VOL_BY_ID:
          result = find_volume_id(v.ref_value.id);
          break;
        case VOL_BY_POSITION:
          result = find_server_index(v.ref_value.text);
          break;
        default:
          result = -1;
          break;
      }
    }
    if (result == -1) return -1;
  }
  return result;
}

// Needs the server and volume tables filled beforehand, since the lookups search them. An
// application with entries and a map_type other than 0 or 1 is dropped.
void filter_accessible(int16_t tavix, int16_t netware, int16_t keep_general) {
  app_record* a = app_list;
  while (a != nullptr) {
    // Read before remove_app, so the walk does not depend on a after its removal.
    app_record* next = a->next_app;
    bool keep = false;
    // Without volumes there is nothing to look up, so the setting alone decides.
    if (a->entry_count == 0) {
      keep = keep_general == 1;
    } else if (a->map_type == 0) {
      // The mount language names units with one digit: an application of
      // more than nine volumes can never be mounted.
      keep = tavix == 1 && a->entry_count <= static_cast<int16_t>(ClinkUnitCount()) &&
             a->entry_count <= kMaxMountedVolumes && volumes_available(a) != -1 &&
             a->script_kind != 1;
    } else if (a->map_type == 1) {
      keep = netware == 1 && volumes_available(a) != -1 && a->script_kind != 1;
    }
    if (!keep) remove_app(a);
    a = next;
  }
}

}  // namespace appmenu
