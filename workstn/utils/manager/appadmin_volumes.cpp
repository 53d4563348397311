// The volume dialogs of ADD and EDIT: the CD volumes of an application
// (by name, by ID or by server and drive position) and the NetWare
// volumes it maps.
#include <cstdio>
#include <cstdlib>

#include "database/app_list.h"
#include "winkit/keys.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

namespace {

constexpr int kNameWidth = 32;
constexpr int kServerWidth = 16;
constexpr int kPairVolumeWidth = 15;
constexpr int kPairServerWidth = 47;

// Screen rows of the windows' first contents rows (below their frames).
constexpr int kVolNamesFirstRow = 8;
constexpr int kPosFirstRow = 13;

constexpr const char* kCommandWin4Failure = "Unable to open commandWin4.  Aborting";
constexpr const char* kPosWinFailure = "Unable to open posWin window.  Aborting";

char kind_letter(uint16_t kind) {
  switch (kind) {
    case VOL_BY_ID:
      return 'I';
    case VOL_BY_POSITION:
      return 'P';
    default:
      return 'N';
  }
}

uint16_t kind_of_answer(char letter) {
  switch (letter) {
    case 'I':
      return VOL_BY_ID;
    case 'P':
      return VOL_BY_POSITION;
    default:
      return VOL_BY_NAME;
  }
}

// The entry takes a value of the kind given; a text it held before goes.
void set_entry_text(vol_entry& e, uint16_t kind, const char* text, size_t size) {
  if (vol_holds_text(e.ref_flags)) std::free(e.ref_value.text);
  e.ref_flags = kind;
  e.ref_value.text = new_text(text, size);
}

void set_entry_id(vol_entry& e, uint32_t id) {
  if (vol_holds_text(e.ref_flags)) std::free(e.ref_value.text);
  e.ref_flags = VOL_BY_ID;
  e.ref_value.id = id;
}

// A position as typed: leading blanks skipped, digits up to the first
// other character.
uint16_t read_position(const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;
  unsigned value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<unsigned>(*p++ - '0');
  return static_cast<uint16_t>(value);
}

// Volume k of a CD application by name or by ID, on row k + 4 of the
// Volume Names window. old_kind is what the entry held before the dialog.
int16_t name_or_id_step(app_record* r, int k, uint16_t kind, uint16_t old_kind) {
  vol_entry& e = r->volumes[k - 1];
  const int row = k + 4;
  const bool by_name = kind == VOL_BY_NAME;
  char label[32];
  std::snprintf(label, sizeof label, by_name ? "VOLUME %d NAME:   " : "VOLUME %d ID:     ", k);
  WinPutsAtAttr(vol_names_win, row, 2, label, kLabelAttr);
  const char* help = by_name ? " Enter the Volume Name(s)  (ESC to abort)"
                             : " Enter the Volume ID(s)  (ESC to abort)";
  pick_placed = 0;
  pick_target = PICK_VOLUME;

  char field[kNameWidth + 1];
  bool placed = false;
  if (entry_mode != ENTRY_EDIT) {
    int16_t command = 0;
    const int16_t key = wait_first_key(vol_names_win, kVolNamesFirstRow + row, 20, 51, 0, help,
                                       kCommandWin4Failure, &command);
    WinClose(command);
    if (key == KEY_ESC) return 1;
    if (pick_placed == 1 && entry_mode == ENTRY_ADD) {
      // A placed text stands one column right of where the field starts.
      fill_field(field, kNameWidth, pick_text);
      WinPutsAtAttr(vol_names_win, row, 20, field, kPlacedAttr);
      placed = true;
      if (k == r->entry_count && !hit_any_key()) return 1;
    } else {
      fill_field(field, kNameWidth, nullptr);
    }
  } else if (old_kind != kind) {
    // An entry of another kind than its application's first one: its
    // value cannot be shown as this kind.
    fill_field(field, kNameWidth, nullptr);
  } else if (by_name) {
    fill_field(field, kNameWidth, e.ref_value.text);
  } else {
    char id[16];
    std::snprintf(id, sizeof id, "%6.6lx", static_cast<unsigned long>(e.ref_value.id));
    fill_field(field, kNameWidth, id);
  }

  if (!placed && read_field(vol_names_win, row, 19, field, kPicture32, FieldNotBlank, help,
                            AttrDefault) == KEY_ESC) {
    return 1;
  }
  if (by_name) {
    set_entry_text(e, VOL_BY_NAME, field, kNameWidth + 1);
  } else {
    set_entry_id(e, read_hex(field));
  }
  return 0;
}

// Volume k of a CD application by Tavix server and drive position, in a
// window of its own.
int16_t by_position_step(app_record* r, int k, uint16_t old_kind) {
  vol_entry& e = r->volumes[k - 1];
  pick_target = PICK_POSITION_SERVER;
  const int16_t pos =
      open_or_die(12, 0, 22, 53, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_EXPLODE, 0, 0,
                  0, kPosWinFailure);
  char label[16];
  std::snprintf(label, sizeof label, "VOLUME %d", k);
  WinPutsAtAttr(pos, 2, 3, label, kLabelAttr);
  WinPutsAtAttr(pos, 6, 6, "POSITION:", kLabelAttr);
  // Written last, so that the cursor waits beside the server field.
  WinPutsAtAttr(pos, 4, 6, "SERVER NAME:", kLabelAttr);
  pick_placed = 0;
  const char* help = " Enter Server name and position  (ESC to abort)";

  char server[kServerWidth + 1];
  char position[3];
  uint16_t value = 0;
  bool placed = false;
  if (entry_mode != ENTRY_EDIT) {
    int16_t command = 0;
    const int16_t key =
        wait_first_key(pos, kPosFirstRow + 4, 22, 37, 3, help, kCommandWin4Failure, &command);
    WinClose(command);
    if (key == KEY_ESC) {
      WinClose(pos);
      return 1;
    }
    if (pick_placed == 1 && entry_mode == ENTRY_ADD) {
      fill_field(server, kServerWidth, pick_server);
      WinPutsAtAttr(pos, 4, 21, server, kPlacedAttr);
      value = static_cast<uint16_t>(pick_drive);
      char shown[8];
      std::snprintf(shown, sizeof shown, "%d", pick_drive);
      WinPutsAtAttr(pos, 6, 17, shown, kPlacedAttr);
      placed = true;
      if (!hit_any_key()) {
        WinClose(pos);
        return 1;
      }
    } else {
      fill_field(server, kServerWidth, nullptr);
      fill_field(position, 2, nullptr);
    }
  } else if (old_kind == VOL_BY_POSITION) {
    fill_field(server, kServerWidth, e.ref_value.text);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%2.2d", e.position);
    fill_field(position, 2, digits);
  } else {
    fill_field(server, kServerWidth, nullptr);
    fill_field(position, 2, nullptr);
  }

  if (!placed) {
    // One form, so that the administrator can move between the two.
    FieldAdd(nullptr, pos, 4, 21, server, kPicture16, FieldNotBlank, help, nullptr, kEditedAttr,
             AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr);
    FieldAdd(nullptr, pos, 6, 17, position, "99", FieldNotBlank, help, nullptr, kEditedAttr,
             AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr);
    if (FormRead() == KEY_ESC) {
      WinClose(pos);
      return 1;
    }
    value = read_position(position);
  }
  set_entry_text(e, VOL_BY_POSITION, server, kServerWidth + 1);
  e.position = value;
  WinClose(pos);
  return 0;
}

int16_t close_volume_names(int16_t result) {
  WinClose(vol_names_win);
  vol_names_win = 0;
  return result;
}

}  // namespace

int16_t volume_names_dialog(app_record* r) {
  vol_names_win =
      open_or_die(7, 0, 22, 53, " Volume Names ", WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_EXPLODE,
                  0, 0, 0, "Unable to open volNamesWin window.  Aborting");
  WinPutsAtAttr(vol_names_win, 2, 3, "Refer to disk by VOLUME NAME or ID or", kLabelAttr);
  WinPutsAtAttr(vol_names_win, 3, 3, "Mount the disk by POSITION? (N/I/P):", kLabelAttr);
  char answer[2] = {entry_mode == ENTRY_ADD ? 'N' : kind_letter(vol_kind(r->volumes[0].ref_flags)),
                    '\0'};
  const char old_answer = answer[0];
  if (read_field(vol_names_win, 3, 43, answer, "X", check_n_i_or_p,
                 " Enter N, I or P  (ESC to abort)", AttrDefault) == KEY_ESC) {
    return close_volume_names(1);
  }
  const uint16_t kind = kind_of_answer(answer[0]);
  for (int k = 1; k <= r->entry_count; ++k) {
    vol_entry& e = r->volumes[k - 1];
    const uint16_t old_kind = vol_kind(e.ref_flags);
    // A new entry holds nothing yet: its kind is set at once, for the
    // Volumes window to see while the field waits.
    if (entry_mode == ENTRY_ADD) e.ref_flags = kind;
    if (answer[0] != old_answer && entry_mode == ENTRY_EDIT) entry_mode = ENTRY_KIND_CHANGED;
    const int16_t result = kind == VOL_BY_POSITION ? by_position_step(r, k, old_kind)
                                                   : name_or_id_step(r, k, kind, old_kind);
    if (result != 0) return close_volume_names(1);
  }
  return close_volume_names(0);
}

int16_t server_volume_names_dialog(app_record* r) {
  for (int k = 1; k <= r->entry_count; ++k) {
    map_pair& p = r->pairs[k - 1];
    pick_target = PICK_NETWARE_PAIR;
    const int16_t pos =
        open_or_die(12, 0, 22, 53, " Server & Volume Names ",
                    WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_EXPLODE, 0, 0, 0, kPosWinFailure);
    WinPutsAtAttr(pos, 5, 2, "SERVER NAME:", kLabelAttr);
    char label[32];
    std::snprintf(label, sizeof label, "VOLUME %d NAME:   ", k);
    // Written last, so that the cursor waits at the volume field.
    WinPutsAtAttr(pos, 2, 2, label, kLabelAttr);
    pick_placed = 0;

    char volume[kPairVolumeWidth + 1];
    char server[kPairServerWidth + 1];
    bool placed = false;
    if (entry_mode != ENTRY_EDIT) {
      int16_t command = 0;
      const int16_t key =
          wait_first_key(pos, kPosFirstRow + 2, 20, 34, 0, " Enter the Volume Name  (ESC to abort)",
                         kCommandWin4Failure, &command);
      WinClose(command);
      if (key == KEY_ESC) {
        WinClose(pos);
        return 1;
      }
      if (pick_placed == 1 && entry_mode == ENTRY_ADD) {
        fill_field(volume, kPairVolumeWidth, pick_text);
        fill_field(server, kPairServerWidth, pick_server);
        WinPutsAtAttr(pos, 2, 20, volume, kPlacedAttr);
        WinPutsAtAttr(pos, 6, 2, server, kPlacedAttr);
        placed = true;
        if (!hit_any_key()) {
          WinClose(pos);
          return 1;
        }
      } else {
        fill_field(volume, kPairVolumeWidth, nullptr);
        fill_field(server, kPairServerWidth, nullptr);
      }
    } else {
      fill_field(volume, kPairVolumeWidth, p.volume);
      fill_field(server, kPairServerWidth, p.server);
    }

    if (!placed) {
      if (read_field(pos, 2, 19, volume, kPicture15, FieldNotBlank,
                     " Enter the Volume Name  (ESC to abort)", AttrDefault) == KEY_ESC ||
          read_field(pos, 6, 2, server, kPicture47, FieldNotBlank,
                     " Enter the File Server Name  (ESC to abort)", AttrDefault) == KEY_ESC) {
        WinClose(pos);
        return 1;
      }
    }
    std::free(p.volume);
    std::free(p.server);
    p.volume = new_text(volume, kPairVolumeWidth + 1);
    p.server = new_text(server, kPairServerWidth + 1);
    WinClose(pos);
  }
  return 0;
}

}  // namespace appadmin
