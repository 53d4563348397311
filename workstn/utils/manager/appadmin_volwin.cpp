// The Volumes window: F1 opens it with what the Tavix servers and the
// NetWare file servers offer right now, and closes it again.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/app_list.h"
#include "database/tavix_query.h"
#include "netware/servers.h"
#include "platform/machine.h"
#include "winkit/keys.h"
#include "winkit/window.h"
#include "workstn/cdlib/clnk_lib.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_state.h"
#include "workstn/utils/manager/appadmin_volwin.h"

namespace appadmin {

namespace {

constexpr const char* kPanelFailure = "Unable to open Volumes window.  Aborting";
constexpr const char* kTabFailure = "Can not define TAB";

// The Tavix servers of the driver's server table that answered when the
// driver was started. A server marked absent has no drives in the volume
// table (the table is built without it), so it gets no heading either.
bool tavix_server_present(uint16_t s) {
  return ClinkServerView(pc::Mem(), ClinkServerEntry(s)).Get<ClinkServerLayout::Index>() !=
         ClinkServerLayout::kAbsent;
}

std::string tavix_server_name(uint16_t s) {
  return ClinkServerView(pc::Mem(), ClinkServerEntry(s)).GetString<ClinkServerLayout::Name>();
}

uint16_t tavix_server_drives(uint16_t s) {
  return ClinkServerView(pc::Mem(), ClinkServerEntry(s)).Get<ClinkServerLayout::Drives>();
}

void release_tables() {
  std::free(panel_entries);
  std::free(panel_headings);
  panel_entries = nullptr;
  panel_headings = nullptr;
  panel_entry_count = 0;
  panel_heading_count = 0;
  tavix_entries = 0;
}

// Each opening works with the volume table of its own query; the table of
// the previous opening is released first.
void release_volume_table() {
  ClinkVolume* old = VolumeTable;
  if (old == nullptr) return;
  std::free(old);
  VolumeTable = nullptr;
}

// The lines the panel will hold: volume lines and server headings.
struct PanelSize {
  int volumes = 0;
  int headings = 0;
};

PanelSize panel_size(bool tavix) {
  PanelSize size;
  if (tavix && ServerTable != 0) {
    for (uint16_t s = 0; s < ServerCount; ++s) {
      if (!tavix_server_present(s)) continue;
      size.volumes += tavix_server_drives(s);
      ++size.headings;
    }
  }
  if (netware_scanned == 1 && FileServerTable != nullptr) {
    for (uint16_t s = 0; s < netware_server_count; ++s) {
      const uint16_t volumes = FileServerTable[s].volume_count;
      size.volumes += volumes < NW_MAX_VOLUMES ? volumes : NW_MAX_VOLUMES;
      ++size.headings;
    }
  }
  return size;
}

// A text at row, col of the panel, cut so that it ends within the
// panel's virtual width (a longer one would run on into the next row).
void put_text(int16_t row, int col, std::string text) {
  const auto room = static_cast<size_t>(kPanelVirtualCols - col);
  if (text.size() > room) text.resize(room);
  WinPutsAt(volumes_win, row, col, text.c_str());
}

// kind is "Tavix: " or "NetWare: ".
void add_heading(int16_t row, const char* kind, const char* name) {
  PanelHeading& h = panel_headings[panel_heading_count++];
  h.row = row;
  std::snprintf(h.name, sizeof h.name, "%s", name);
  put_text(row, 1, std::string(kind) + name);
}

void add_entry(int16_t row, int16_t drive, const char* name, uint32_t id) {
  PanelEntry& e = panel_entries[panel_entry_count++];
  e.drive = drive;
  e.row = row;
  std::snprintf(e.name, sizeof e.name, "%s", name);
  e.id = id;
}

// Writes the headings and volume lines into the (hidden) panel and builds
// its tables. One running position walks the volume table across the
// servers, each server taking as many entries as it has drives.
void fill_panel(bool tavix, const PanelSize& size) {
  panel_entries = static_cast<PanelEntry*>(
      alloc_or_die(static_cast<uint16_t>(size.volumes + 1), sizeof(PanelEntry)));
  panel_headings = static_cast<PanelHeading*>(
      alloc_or_die(static_cast<uint16_t>(size.headings + 1), sizeof(PanelHeading)));
  int16_t row = 0;
  if (tavix && ServerTable != 0 && VolumeTable != nullptr) {
    const ClinkVolume* table = VolumeTable;
    uint16_t position = 0;
    for (uint16_t s = 0; s < ServerCount; ++s) {
      if (!tavix_server_present(s)) continue;
      add_heading(row++, "Tavix: ", tavix_server_name(s).c_str());
      const uint16_t drives = tavix_server_drives(s);
      for (uint16_t d = 0; d < drives && position < VolumeCount; ++d, ++position) {
        const ClinkVolume& v = table[position];
        if (v.server != static_cast<int16_t>(s)) continue;
        char line[80];
        std::snprintf(line, sizeof line, "%2d (%6.6lx) %s", v.drive,
                      static_cast<unsigned long>(v.id), v.name);
        put_text(row, 3, line);
        add_entry(row++, v.drive, v.name, v.id);
      }
    }
  }
  tavix_entries = panel_entry_count;
  if (netware_scanned == 1 && FileServerTable != nullptr) {
    for (uint16_t s = 0; s < netware_server_count; ++s) {
      const NwFileServerEntry& server = FileServerTable[s];
      add_heading(row++, "NetWare: ", server.server_name);
      for (uint16_t v = 0; v < server.volume_count && v < NW_MAX_VOLUMES; ++v) {
        char line[24];
        std::snprintf(line, sizeof line, " %s", server.volume_names[v]);
        put_text(row, 3, line);
        add_entry(row++, -1, server.volume_names[v], 0);
      }
    }
  }
}

void open_volumes_panel(bool tavix) {
  WinPutsAtAttr(volume_status_win, 0, 0, kStatusVolumes, kStatusAttr);
  const PanelSize size = panel_size(tavix);
  volumes_win = open_or_die(kPanelTop, kPanelLeft, kPanelBottom, kPanelRight, " Volumes ",
                            WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_MARKERS,
                            size.volumes + size.headings + 4, kPanelVirtualCols, 3, kPanelFailure);
  volumes_win_open = 1;
  WinHide(volumes_win);
  fill_panel(tavix, size);
  WinShow(volumes_win);
  WinSetCursor(volumes_win, 0, kPanelMarkerCol);
  const int16_t first_row = panel_entry_count > 0 ? panel_entries[0].row : 0;
  WinSetCursor(volumes_win, first_row, kPanelMarkerCol);
  make_current(dialog_win, dialog_row, dialog_col);
  panel_entered = 0;
  panel_sel = 0;
  panel_col = kPanelMarkerCol;
  focus_in_dialog = 1;
  tab_bound = 1;
  if (KeyDefine(KEY_TAB, switch_focus, 0) != 0) TerminalError(kTabFailure);
}

// No server answered. TAB is bound to no function, so that it reaches the
// reader unchanged and closing the panel has a binding to remove.
void open_empty_panel() {
  WinPutsAtAttr(volume_status_win, 0, 0, kStatusNoNetwork, kStatusAttr);
  volumes_win = open_or_die(kPanelTop, kPanelLeft, 8, kPanelRight, " Volumes ",
                            WIN_BORDER | WIN_CURSOR, 0, 0, 3, kPanelFailure);
  WinPutsAt(volumes_win, 1, 7, "NO NETWORK");
  WinPutsAt(volumes_win, 2, 7, "CONNECTION");
  make_current(dialog_win, dialog_row, dialog_col);
  WinShow(volumes_win);
  volumes_win_open = 1;
  focus_in_dialog = 1;
  tab_bound = 0;
  if (KeyDefine(KEY_TAB, nullptr, 0) != 0) TerminalError(kTabFailure);
}

void open_panel() {
  // The window the keyboard is in, before the searches' own windows come
  // and go; a first-key wait has remembered its dialog already.
  if (awaiting_first_key == 0) {
    dialog_win = WinCurrent;
    WinGetCursor(dialog_win, &dialog_row, &dialog_col);
  }
  if (netware_scanned == 0) {
    uint16_t total = 0;
    uint16_t servers = 0;
    if (FindFileServers(&total, &servers) == 1) {
      netware_scanned = 1;
      netware_volume_total = total;
      netware_server_count = servers;
    }
  }
  release_volume_table();
  const bool tavix = query_tavix_servers() == 1;
  if (tavix || netware_scanned == 1) {
    open_volumes_panel(tavix);
  } else {
    open_empty_panel();
  }
}

void close_panel() {
  if (focus_in_dialog == 0) make_current(dialog_win, dialog_row, dialog_col);
  WinPutsAtAttr(volume_status_win, 0, 0, kStatusClosed, kStatusAttr);
  WinClose(volumes_win);
  release_tables();
  volumes_win_open = 0;
  volumes_win = 0;
  tab_bound = 0;
  focus_in_dialog = 1;
  if (KeyUndefine(KEY_TAB) != 0) TerminalError(kTabFailure);
}

}  // namespace

void make_current(int16_t win, int16_t row, int16_t col) {
  if (WinGetCursor(win, nullptr, nullptr) != 0) return;  // not open (any more)
  WinCurrent = win;
  WinSetCursor(win, row, col);
}

int16_t toggle_volumes_window(int16_t key, KeyBinding* /*binding*/) {
  if (volumes_win_open == 1) {
    close_panel();
  } else {
    open_panel();
  }
  return key;
}

}  // namespace appadmin
