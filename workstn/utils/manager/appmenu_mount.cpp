// Mounting a CD application's volumes on the Tavix driver's units, and
// finding the DOS drive letter through which the units are reached.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/db_state.h"
#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/machine.h"
#include "winkit/keys.h"
#include "winkit/screen.h"
#include "winkit/window.h"
#include "workstn/cdlib/cdr_init.h"
#include "workstn/cdlib/clnk_lib.h"
#include "workstn/utils/manager/appmenu_launch.h"
#include "workstn/utils/manager/appmenu_menu.h"
#include "workstn/utils/manager/appmenu_options.h"

namespace appmenu {

namespace {

constexpr size_t kParameterLength = 36;
constexpr const char* kMessageFailure = "Unable to open message window.  Aborting";

// The mount parameter of entry i in the CLINK language.
std::string mount_parameter(int16_t i, const vol_entry& v) {
  char value[64];
  char parameter[128];
  switch (vol_kind(v.ref_flags)) {
    case VOL_BY_NAME:
      std::snprintf(parameter, sizeof parameter, "/N%d:%s", i,
                    without_trailing_blanks(v.ref_value.text).c_str());
      break;
    case VOL_BY_ID:
      std::snprintf(value, sizeof value, "%lx", static_cast<unsigned long>(v.ref_value.id));
      std::snprintf(parameter, sizeof parameter, "/I%d:%s", i, value);
      break;
    case VOL_BY_POSITION:
      std::snprintf(value, sizeof value, "%d,%d", find_server_index(v.ref_value.text), v.position);
      std::snprintf(parameter, sizeof parameter, "/P%d:%s", i, value);
      break;
    default:
      // Entries of no known form are not offered (see volumes_available).
      parameter[0] = '\0';
      break;
  }
  std::string text = parameter;
  if (text.size() > kParameterLength) text.resize(kParameterLength);
  return text;
}

std::string server_name_of(uint16_t server) {
  if (ServerTable == 0 || server >= ServerCount) return std::string();
  return ClinkServerView(pc::Mem(), ClinkServerEntry(server)).GetString<ClinkServerLayout::Name>();
}

// The message that lists what is now on units 0 to n-1.
void show_mounted(int16_t n) {
  const int16_t w =
      WinOpen(1, 1, 2 * n + 5, 78, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CONTROL, 0, 0, 1, ' ');
  if (w == -1) TerminalError(kMessageFailure);
  PutsAt(0, 4, "The following CD ROM(s) have been mounted:", AttrDefault);
  const bool mscdex = mscdex_present() != 0;
  for (int16_t i = 0; i < n; ++i) {
    const int r = 2 * i + 2;
    const ClinkUnitView unit(pc::Mem(), ClinkUnitEntry(static_cast<uint16_t>(i)));
    const uint32_t id = unit.Get<ClinkUnitLayout::Id>();
    const uint16_t server = unit.Get<ClinkUnitLayout::Server>();
    const uint16_t drive = unit.Get<ClinkUnitLayout::Drive>();
    char line[128];
    if (id == CLINK_NO_DISC) {
      PutsAt(r, 4, "No Disk In Drive", AttrDefault);
    } else {
      // A disc without a name gets one in the driver's unit table.
      if (unit.GetString<ClinkUnitLayout::Name>().empty()) {
        unit.SetString<ClinkUnitLayout::Name>("No disk name.");
      }
      const std::string name = unit.GetString<ClinkUnitLayout::Name>();
      if (mscdex) {
        std::snprintf(line, sizeof line, "DOS Drive: %c   ID: (%6.6lx)   Name: %s",
                      cd_drive_letter(i), static_cast<unsigned long>(id), name.c_str());
      } else {
        // Without MSCDEX there is no DOS drive letter: the unit's number
        // stands in its place.
        std::snprintf(line, sizeof line, "DOS Drive: %d   ID: (%6.6lx)   Name: %s", i,
                      static_cast<unsigned long>(id), name.c_str());
      }
      PutsAt(r, 6, line, AttrDefault);
    }
    std::snprintf(line, sizeof line, "Server: %s   Tavix Drive: %d", server_name_of(server).c_str(),
                  drive);
    PutsAt(r + 1, 12, line, AttrDefault);
  }
  KeyGet();
  WinClose(w);
}

}  // namespace

std::vector<std::string> mount_parameters(const app_record* a, int16_t n) {
  std::vector<std::string> parameters;
  for (int16_t i = 0; i < n; ++i) parameters.push_back(mount_parameter(i, a->volumes[i]));
  return parameters;
}

int16_t mount_cd_volumes(int16_t n) {
  const std::vector<std::string> parameters = mount_parameters(current_application, n);
  std::vector<const char*> argv = {"CLINK"};
  for (const auto& p : parameters) argv.push_back(p.c_str());

  if (ClinkRun(static_cast<int16_t>(n + 1), argv.data(), 1, 1) != 0) {
    const int16_t w =
        WinOpen(4, 10, 9, 78, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CONTROL, 0, 0, 1, ' ');
    if (w == -1) TerminalError(kMessageFailure);
    PutsAt(1, 4, ClinkErrorText, AttrDefault);
    KeyGet();
    if (escape_disabled == 0) return 4;
    // No batch file is written: a menufile left by an earlier run would
    // make the caller's CALL %menufile% start that run's application.
    remove_parent_variable("menufile");
    WinClose(w);
    return 0;
  }
  BatchFile batch = write_batch_file();
  batch_close(batch);
  if (settings.show_mapping_message != 0) show_mounted(n);
  if (settings.dismount_other_cds != 0) {
    const uint16_t units = ClinkUnitCount();
    for (uint16_t u = static_cast<uint16_t>(n); u < units; ++u) {
      ClinkUnitView(pc::Mem(), ClinkUnitEntry(u))
          .Set<ClinkUnitLayout::Server>(ClinkUnitLayout::kUnassigned);
    }
  }
  return 0;
}

int16_t publish_cd_letter() {
  char* const device = appmenu_state.tavix_device;
  std::snprintf(device, sizeof appmenu_state.tavix_device, "%s", tavix_device_name().c_str());
  if (mscdex_present() == 0) return 1;
  DrvSetName(device);
  uint16_t units = 0;
  DrvOpen(&units);
  const int16_t drive = first_tavix_drive(device);
  if (drive < 0) return 1;
  const char letter[2] = {static_cast<char>(drive + 65), '\0'};
  set_parent_variable("drvLetter", letter);
  return 0;
}

}  // namespace appmenu
