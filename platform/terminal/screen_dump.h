// The screen as text, for tests and for the dump a run leaves behind.
//
// Dump format (UTF-8 text):
//   25 lines of 80 characters, the screen's rows, CP437 drawn as Unicode;
//   an empty line;
//   25 lines of 160 hexadecimal digits (upper case), the attribute of each
//   cell of the row;
//   an empty line;
//   "cursor ROW COL shown" or "cursor ROW COL hidden" (the BIOS cursor of
//   page 0, rows and columns from 0; a parked cursor is hidden);
//   "display colour" or "display monochrome".
#pragma once

#include <string>
#include <string_view>

#include "platform/bios/video.h"

namespace pc {

// The 25 rows of characters, each line ending in "\n".
std::string ScreenText(const TextScreen& screen);
// One row of characters, without a line end.
std::string ScreenRowText(const TextScreen& screen, int row);
// The 25 rows of attributes in hex, each line ending in "\n".
std::string ScreenAttributes(const TextScreen& screen);

std::string FormatScreenDump(const TextScreen& screen);
// Writes the dump to path; false (with a message on stderr) when it fails.
bool WriteScreenDump(const std::string& path, const TextScreen& screen);
// Reads a dump back. Blanks come back as 20h (a 00h cell looks the same).
bool ParseScreenDump(std::string_view text, TextScreen* screen, std::string* error);

}  // namespace pc
