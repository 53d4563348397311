// appmenu's application menu: what the workstation can reach, the
// applications it can start, the pick list, and the launch of the chosen
// one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/app_record.h"
#include "workstn/utils/manager/appmenu_state.h"

namespace appmenu {

// The CLINK mount language names units with one digit.
constexpr int16_t kMaxMountedVolumes = 9;

// netware_reachable, tavix_reachable and file_server_count are members of
// appmenu_state (appmenu_state.h).

void application_menu();

// The menu's first two steps: which NetWare volumes and Tavix servers can
// be reached (netware_reachable, tavix_reachable, FileServerTable,
// VolumeTable), with the CD ROM extensions warning of batch mode.
void discover_reachable();

// Prepares current_application: writes its batch file after mounting its
// CD volumes or mapping its NetWare drives, and sets menufile and
// drvLetter. A failed mapping ends the program with status 4.
void launch();

// Removes from the list every application that cannot start here.
void filter_accessible(int16_t tavix, int16_t netware, int16_t keep_general);

// -1 when some volume of a cannot be found; otherwise the last entry's
// lookup result (0 or more).
int16_t volumes_available(const app_record* a);

// The configured index of the Tavix server of that name (up to its first
// blank, case ignored), or -1.
int16_t find_server_index(const char* server_name);

// The CLINK parameters that mount a's first n volumes on units 0 to n-1:
// "/N%d:%s", "/I%d:%lx" or "/P%d:%d,%d", at most 36 characters each.
std::vector<std::string> mount_parameters(const app_record* a, int16_t n);

// Mounts the current application's n CD volumes: 0, or 4 when the mount
// failed (the program then ends with status 4).
int16_t mount_cd_volumes(int16_t n);
// Sets drvLetter to the Tavix CD-ROM drive: 0, or 1 when there is none.
int16_t publish_cd_letter();
// Maps the current application's n NetWare drives: 0, or 4 when a mapping
// failed.
int16_t map_netware_drives(int16_t n);

// BIOS set cursor type: the normal underline cursor.
void restore_normal_cursor();

}  // namespace appmenu
