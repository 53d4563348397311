// The Volumes window of appadmin: a panel at the right of the screen
// listing the Tavix volumes and the NetWare volumes that can be reached,
// from which an entry can be placed into the field that waits for it.
// State shared by the files of the panel (and read by tests).
#pragma once

#include <cstdint>

#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

// One volume line of the panel.
struct PanelEntry {
  int16_t drive;  // Tavix drive number; -1 for a NetWare volume
  int16_t row;    // panel row the line stands on
  char name[33];
  uint32_t id;  // Tavix volume ID; 0 for a NetWare volume
};

// One server heading of the panel: Tavix servers first, then NetWare.
struct PanelHeading {
  int16_t row;
  char name[48];
};

// The panel's state (panel_entries, panel_sel, netware_scanned, ...) is
// part of admin_state (appadmin_state.h).

// The panel's columns the cursor steps through with Right.
inline constexpr int16_t kPanelMarkerCol = 1;
inline constexpr int16_t kPanelColStep = 28;
inline constexpr int16_t kPanelLastCol = 42;

// Panel geometry (screen rows and columns, border included).
inline constexpr int kPanelTop = 3;
inline constexpr int kPanelLeft = 55;
inline constexpr int kPanelBottom = 22;
inline constexpr int kPanelRight = 79;
inline constexpr int kPanelVirtualCols = 50;
inline constexpr int kPanelPage = 19;

// The Volume Status window's texts.
inline constexpr const char* kStatusClosed = " F1 to open Volume window";
inline constexpr const char* kStatusVolumes = "   TAB to change windows ";
inline constexpr const char* kStatusNoNetwork = "F1 to close Volume window";
inline constexpr int kStatusAttr = 0x70;

// Makes win the window that takes the keyboard, with its cursor at row,
// col, without bringing it above the windows over it (a field placeholder
// must stay over its dialog).
void make_current(int16_t win, int16_t row, int16_t col);

// The keyboard leaves the panel for the remembered dialog window.
void leave_panel();

// Runs the panel's keys until TAB, F1 or a placed entry ends them.
void navigate_panel();

// The server the entry at index stands under: the last heading whose row
// is not below the entry's row. Null when there is none.
const PanelHeading* heading_of(int16_t index);

// Places entry `index` for the waiting field by pick_target: fills
// pick_text, pick_server and pick_drive and returns true, or shows the
// refusal box with its reason and returns false.
bool place_entry(int16_t index);

// The reason ENTER on entry `index` is refused for the waiting field
// ("no Volume Name", "not Tavix Vol", "not NetWare Vol"), or null when it
// is accepted.
const char* refusal_reason(int16_t index);

// "Invalid Entry" and the reason in a small box, until a key is read.
void refusal_box(const char* reason);

}  // namespace appadmin
