// The report appadmin shows after converting a version 3.0x database: how
// many applications were read and repaired, and every deleted line.

#include "database/conversion_report.h"

#include <cstdio>
#include <string>

#include "database/db_internal.h"
#include "database/db_state.h"
#include "platform/program_state.h"
#include "winkit/keys.h"
#include "winkit/screen.h"
#include "winkit/window.h"

namespace {

// Presents the outcome of a database conversion either as one text handed to a registered sink or
// as a window that waits for a key. read_version_30x fills the report while reading records and
// passes it to show_conversion_report once they are all in the list, unless menu_mode is 1. The
// sink is checked first, and when one is set no window opens and no key is read. Both routes give
// the same lines, built separately, so a change of wording has to be made in each.
struct ReportState {
  ConversionReportSink sink = nullptr;
};
ReportState report_state;
const pc::ProgramState<ReportState> joined{"database", report_state};

}  // namespace

// The pointer is looked at only when a report is shown, at the end of reading, so a sink must be
// set before the database is loaded.
void set_conversion_report_sink(ConversionReportSink sink) { report_state.sink = sink; }

namespace database_detail {

namespace {

constexpr int kScrollStep = 23;

// Moves through the report until a key other than the scroll keys.
void scroll_report(int16_t win, int deleted) {
  // The row of the last deleted line: each deletion takes three rows starting at row 4, so two
  // deletions fill rows 4 to 9 and last is 3 * 2 + 3 = 9.
  const int last = 3 * deleted + 3;
  int row = 0;
  for (;;) {
    WinSetCursor(win, row, 1);
    switch (KeyGet()) {
      case KEY_HOME:
        row = 0;
        break;
      case KEY_UP:
        if (row > 0) --row;
        break;
      case KEY_DOWN:
        if (row < last) ++row;
        break;
      case KEY_END:
        row = last;
        break;
      case KEY_PGUP:
        // The row is held at 0 here and at last for Page Down: from row 30 a Page Up goes to 7,
        // from row 10 to 0.
        row = row - kScrollStep < 0 ? 0 : row - kScrollStep;
        WinScroll(win, WIN_SCROLL_UP, kScrollStep);
        break;
      case KEY_PGDN:
        row = row + kScrollStep > last ? last : row + kScrollStep;
        WinScroll(win, WIN_SCROLL_DOWN, kScrollStep);
        break;
      default:
        return;
    }
  }
}

// The report's texts, as the window shows them, one line each.
std::string report_text(const ConversionReport& report) {
  char line[200];
  std::snprintf(line, sizeof line, "Database %s %4.2f -> %4.2f update\n", database_display_name,
                report.version, 4.01);
  std::string text = line;
  std::snprintf(line, sizeof line, "%d applications were updated.\n", report.applications_read);
  text += line;
  if (report.applications_repaired > 0) {
    std::snprintf(line, sizeof line,
                  report.applications_repaired == 1 ? "Of these, %d application was repaired.\n"
                                                    : "Of these, %d applications were repaired.\n",
                  report.applications_repaired);
    text += line;
  }
  // Names and deleted lines are joined as strings, so the size of the line buffer doesn't limit
  // them.
  for (int j = 0; j < report.deleted_count; ++j) {
    text += std::string("In the application, ") + report.deleted[j].app_name + "\n";
    text += "The following corrupted database line was deleted.\n";
    text += std::string(report.deleted[j].line) + "\n";
  }
  return text;
}

}  // namespace

void show_conversion_report(const ConversionReport& report) {
  if (report_state.sink != nullptr) {
    report_state.sink(report_text(report));
    return;
  }
  const int16_t help = WinOpen(24, 0, 24, 79, nullptr, WIN_SHOWN, 0, 0, 2, ' ');
  if (help == -1) TerminalError("Unable to open commandWin3.  Aborting");
  const bool scrolling = report.applications_repaired > 5;
  WinPutsAtAttr(help, 0, 2,
                scrolling
                    ? "   Up,Down arrow  Page Up,Down  Home  End    (Any Other Key to continue)"
                    : "                         (Hit any Key to continue)",
                ClrBack * ClrBlue + ClrBrown + ClrBright);

  char title[64];
  std::snprintf(title, sizeof title, "Database %s %4.2f -> %4.2f update", database_display_name,
                report.version, 4.01);
  const int d = report.deleted_count;
  constexpr unsigned kFlags = WIN_BORDER | WIN_SHOWN | WIN_EXPLODE;
  constexpr unsigned kScrollingFlags = kFlags | WIN_CURSOR | WIN_MARKERS;
  int16_t win;
  // read_version_30x lists a deletion only along with a repair, so with no repairs d is 0 and a
  // small fixed window is enough.
  if (report.applications_repaired == 0) {
    win = WinOpen(7, 5, 11, 65, title, kFlags, 0, 0, 0, ' ');
  } else {
    // Two deletions give a bottom row of 12; six would give 24 and are held to 22, which keeps
    // clear of the help line on row 24.
    const int bottom = 3 * d + 6 < 22 ? 3 * d + 6 : 22;
    win = WinOpen(0, 0, bottom, 79, title, scrolling ? kScrollingFlags : kFlags, 3 * d + 6, 80, 0,
                  ' ');
  }
  if (win == -1) TerminalError("Unable to open add_application window.  Aborting");

  const int attr = ClrCyan + ClrBright;
  char line[64];
  std::snprintf(line, sizeof line, "%d applications were updated.", report.applications_read);
  PutsAt(1, 3, line, attr);
  if (report.applications_repaired > 0) {
    std::snprintf(line, sizeof line,
                  report.applications_repaired == 1 ? "Of these, %d application was repaired."
                                                    : "Of these, %d applications were repaired.",
                  report.applications_repaired);
    PutsAt(2, 3, line, attr);
  }
  for (int j = 0; j < d; ++j) {
    PutsAt(4 + 3 * j, 3, "In the application, ", attr);
    // Column 23 follows directly on the 20 characters written from column 3.
    PutsAt(4 + 3 * j, 23, report.deleted[j].app_name, attr);
    PutsAt(5 + 3 * j, 3, "The following corrupted database line was deleted.", attr);
    PutsAt(6 + 3 * j, 3, report.deleted[j].line, attr);
  }

  if (scrolling) {
    scroll_report(win, d);
  } else {
    KeyGet();
  }
  WinClose(win);
  WinClose(help);
}

}  // namespace database_detail
