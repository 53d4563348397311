// kit_demo: a small demonstration of the text window kit on the
// workstation's screen. Overlapping framed windows with titles, one that
// opens with the explode effect, a list with scroll position markers; F2
// moves and sizes the current window (End switches to sizing, Enter ends),
// D writes the kit's composite image to C:\KITDEMO.BIN (80 x 25 cells,
// character then attribute), Esc quits.
//
// Run it in a terminal of at least 80 x 25: build-dir/tools/kit_demo
#include <cstdio>

#include "platform/crt.h"
#include "platform/program.h"
#include "winkit/kit.h"

namespace {

void Fatal(const char* window) {
  char message[80];
  std::snprintf(message, sizeof message, "Unable to open %s.  Aborting", window);
  TerminalError(message);
}

void DumpComposite() {
  crt::File* f = crt::fopen("C:\\KITDEMO.BIN", "wb");
  if (f == nullptr) return;
  for (winkit::Cell cell : winkit::composite) {
    const unsigned char bytes[2] = {winkit::CellChar(cell), winkit::CellAttr(cell)};
    crt::fwrite(bytes, 1, 2, f);
  }
  crt::fclose(f);
}

int DemoMain(int, char**) {
  ScreenInit(0);

  if (WinOpen(0, 0, 24, 79, " Text window kit ", WIN_BORDER | WIN_SHOWN, 0, 0, 7, ' ') < 0) {
    Fatal("background");
  }
  PutsAt(21, 2, "F2: move the note window (End: size it, Enter: done)", AttrDefault);
  PutsAt(22, 2, "D: dump the composite image to C:\\KITDEMO.BIN    Esc: quit", AttrDefault);

  static const char* const kNames[] = {
      "Atlas of the World", "Census 1990",     "Chart Maker", "Dictionary",
      "Encyclopedia",       "Mail Directory",  "Periodicals", "Spreadsheet",
      "Word Processor",     "Zip Code Finder", "Almanac",     "Biographies",
  };
  const int16_t list =
      WinOpen(2, 3, 13, 36, " Applications ",
              WIN_BORDER | WIN_SHOWN | WIN_STYLE_SINGLE | WIN_MARKERS, 36, 0, 2, ' ');
  if (list < 0) Fatal("list");
  for (int i = 0; i < 36; ++i) {
    char row[40];
    std::snprintf(row, sizeof row, "  %2d  %s", i + 1, kNames[i % 12]);
    PutsAt(i, 0, row, AttrDefault);
  }
  WinScroll(list, WIN_SCROLL_UP, 36);
  WinScroll(list, WIN_SCROLL_DOWN, 13);

  const int16_t note =
      WinOpen(7, 28, 16, 70, " Note ", WIN_BORDER | WIN_SHOWN | WIN_EXPLODE | 0x40, 12, 0, 3, ' ');
  if (note < 0) Fatal("note");
  PutsAt(1, 2, "Windows overlap and keep their text.", AttrDefault);
  PutsAt(3, 2, "This one opened from its centre.", AttrDefault);
  PutsAt(5, 2, "The list on the left shows its place", AttrDefault);
  PutsAt(6, 2, "in the border.", AttrDefault);

  const int16_t status =
      WinOpen(18, 40, 20, 76, nullptr, WIN_BORDER | WIN_SHOWN | 0x20, 0, 0, 6, ' ');
  if (status < 0) Fatal("status");
  PutsAt(0, 1, "Keys go through KeyGet.", AttrDefault);

  WinSelect(note);
  for (;;) {
    const int16_t key = KeyGet();
    if (key == KEY_ESC) break;
    if (key == 'd' || key == 'D') DumpComposite();
  }
  WinCloseAll(1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { pc::RunProgram("C:\\KITDEMO.EXE", argc, argv, DemoMain); }
