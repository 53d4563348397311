/*
 * Boots a headless workstation inside the test process, runs a body of kit code on it and copies
 * the text screen out before shutdown. RunKit owns that life cycle; CaptureScreen and the two DOS
 * hooks act on whichever workstation is current, so they belong inside a body. The Screen methods
 * work on the copied cells alone, through Char and Attr, and stay usable afterwards.
 */
#include "tests/support/kit_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <sstream>

#include "platform/bios/video.h"
#include "platform/dos/dos.h"
#include "platform/program_state.h"
#include "platform/terminal/cp437.h"
#include "platform/workstation.h"
#include "winkit/screen.h"

namespace kit_test {

namespace {

const char* DisplayName(Display display) {
  switch (display) {
    case Display::kMonochrome:
      return "monochrome";
    case Display::kEgaColour:
      return "ega-colour";
    case Display::kEgaMonochrome:
      return "ega-monochrome";
    case Display::kColour:
      break;
  }
  // kColour breaks out of the switch to get here, so a value outside the enum also yields a valid
  // type name.
  return "colour";
}

}  // namespace

// Both ends are inclusive and neither is range-checked; left greater than right gives an empty
// string. A cell can take several UTF-8 bytes, so the length of the result is not the number of
// columns.
std::string Screen::Text(int row, int left, int right) const {
  std::string out;
  for (int col = left; col <= right; ++col) pc::AppendCp437(out, Char(row, col));
  return out;
}

std::string Screen::Attrs(int row, int left, int right) const {
  std::string out;
  char hex[4];
  for (int col = left; col <= right; ++col) {
    std::snprintf(hex, sizeof hex, "%02X", Attr(row, col));
    if (col != left) out += ' ';
    out += hex;
  }
  return out;
}

std::string Screen::Block(int top, int left, int bottom, int right) const {
  std::string out;
  for (int row = top; row <= bottom; ++row) {
    if (row != top) out += '\n';
    out += Text(row, left, right);
  }
  return out;
}

std::string Screen::ToString() const {
  std::ostringstream os;
  os << "\n    0         1         2         3         4         5         6         7\n";
  os << "    01234567890123456789012345678901234567890123456789012345678901234567890123456789\n";
  for (int row = 0; row < 25; ++row) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d |", row);
    os << label << Text(row) << "|\n";
  }
  os << "attributes:\n";
  for (int row = 0; row < 25; ++row) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d ", row);
    std::string line;
    char hex[4];
    for (int col = 0; col < 80; ++col) {
      std::snprintf(hex, sizeof hex, "%02X", Attr(row, col));
      line += hex;
    }
    os << label << line << "\n";
  }
  os << "cursor: row " << cursor_row << ", column " << cursor_col << "\n";
  return os.str();
}

void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.ToString(); }

std::ostream& operator<<(std::ostream& os, const Screen& screen) { return os << screen.ToString(); }

Screen CaptureScreen() {
  const pc::TextScreen text = pc::ReadScreen();
  Screen s;
  s.chars = text.chars;
  s.attrs = text.attrs;
  s.cursor_row = text.cursor.row;
  s.cursor_col = text.cursor.col;
  return s;
}

void RecordDisplayOutput(std::string* out) {
  // The handler keeps the raw pointer, so the string must outlive every later call of function
  // 02h.
  pc::CurrentDos()->SetFunction(0x02, [out](pc::Regs& r) -> uint16_t {
    out->push_back(static_cast<char>(r.dl()));
    r.set_al(r.dl());
    return 0;
  });
}

void KeyboardFromBytes(std::vector<int> bytes) {
  // Both handlers share this queue, and the shared_ptr keeps it alive after the function returns.
  // With {-1, 65} the first poll removes the -1 and answers 0, the second answers FFh, and the
  // read then gives 65.
  auto queue = std::make_shared<std::deque<int>>(bytes.begin(), bytes.end());
  pc::CurrentDos()->SetFunction(0x0B, [queue](pc::Regs& r) -> uint16_t {
    if (!queue->empty() && queue->front() < 0) {
      queue->pop_front();
      r.set_al(0);
    } else {
      // An empty queue also reports a key, so a program that polls first goes on to read and meets
      // the failure in 07h instead of polling forever.
      r.set_al(0xFF);
    }
    return 0;
  });
  // A read first discards any -1 entries at the front, since they only stand for polls.
  pc::CurrentDos()->SetFunction(0x07, [queue](pc::Regs& r) -> uint16_t {
    while (!queue->empty() && queue->front() < 0) queue->pop_front();
    if (queue->empty()) {
      ADD_FAILURE() << "the kit read more keys than the test gave";
      r.set_al(27);
    } else {
      r.set_al(static_cast<uint8_t>(queue->front()));
      queue->pop_front();
    }
    return 0;
  });
}

Screen RunKit(const std::function<void()>& body, const std::string& keys, Display display) {
  pc::BootConfig config;
  config.description_text = std::string("[display]\ntype = \"") + DisplayName(display) + "\"\n";
  config.base_dir = ".";
  config.use_state = false;
  config.console.headless = true;
  config.console.key_script = keys;
  std::unique_ptr<pc::Workstation> station = pc::Workstation::Boot(config);
  // The kit keeps its state in the process, not in the station, so it is reset before the body and
  // again after it.
  pc::ResetModuleState("winkit");
  body();
  // The screen has to be read while the station is still up.
  Screen screen = CaptureScreen();
  pc::ResetModuleState("winkit");
  station->Shutdown();
  return screen;
}

}  // namespace kit_test
