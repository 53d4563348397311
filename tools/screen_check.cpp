// Drives the screen side of the workstation on the real terminal, for
// checks that read the terminal back through an emulator we did not write.
//
//   screen_check random SEED STEPS EXPECT_FILE [DISPLAY]
//       makes STEPS seeded random changes to video memory and the cursor
//       (direct cell writes, BIOS scrolls, cursor moves and shapes,
//       teletype text), bringing the terminal up to date after each, then
//       writes the screen it expects the terminal to show (the screen dump
//       format) to EXPECT_FILE and waits for a key.
//   screen_check exit HOW READY_FILE
//       draws a screen with the cursor parked, writes its process id to
//       READY_FILE and ends: HOW is "normal" (the program end path),
//       "error" (a fatal message and status 1 through the same path),
//       "exit" (exit() from the middle of things), "crash" (a real memory
//       fault), "bell" (a BEL written to the screen, then the normal end)
//       or "wait" (blocks on the keyboard until a signal comes). The
//       second line of READY_FILE says whether standard output goes to the
//       screen ("screen 1") or elsewhere ("screen 0").
//   screen_check keys COUNT OUT_FILE READY_FILE
//       reads COUNT keys and writes their codes, one per line, to OUT_FILE.
//
// DISPLAY is colour (the default), monochrome, ega-colour or ega-monochrome.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/bios/video.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/terminal/screen_dump.h"

namespace {

pc::Console* g_console = nullptr;

void RestoreConsole() {
  if (g_console != nullptr) g_console->Restore();
}

pc::Regs Bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc::Int86(0x10, r);
  return r;
}

void Put(int row, int col, uint8_t ch, uint8_t attr) {
  const uint16_t seg = pc::VideoSegment(pc::Mem());
  const auto off = static_cast<uint16_t>((row * 80 + col) * 2);
  pc::Mem().RealWrite8(seg, off, ch);
  pc::Mem().RealWrite8(seg, static_cast<uint16_t>(off + 1), attr);
}

void PutText(int row, int col, const std::string& s, uint8_t attr) {
  for (size_t i = 0; i < s.size() && col + static_cast<int>(i) < 80; ++i) {
    Put(row, col + static_cast<int>(i), static_cast<uint8_t>(s[i]), attr);
  }
}

void WriteFileAtomically(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::filesystem::rename(tmp, path);
}

std::string OwnProcessId() { return std::filesystem::read_symlink("/proc/self").string(); }

void RandomStep(std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto byte = [&](int n) { return static_cast<uint8_t>(pick(n)); };
  switch (pick(8)) {
    case 0:
    case 1:  // single cells, any character and attribute
      for (int k = pick(20); k >= 0; --k) Put(pick(25), pick(80), byte(256), byte(256));
      break;
    case 2: {  // a line of text in one attribute, as a window writes it
      const int len = 1 + pick(40);
      std::string s;
      for (int k = 0; k < len; ++k) s += static_cast<char>(0x20 + pick(0xE0));
      PutText(pick(25), pick(80), s, byte(256));
      break;
    }
    case 3: {  // a framed box
      const int top = pick(20), left = pick(60);
      const int bottom = top + 2 + pick(24 - top - 1), right = left + 2 + pick(79 - left - 1);
      const uint8_t attr = byte(128);
      for (int r = top; r <= bottom && r < 25; ++r) {
        for (int c = left; c <= right && c < 80; ++c) {
          uint8_t ch = ' ';
          if (r == top || r == bottom) ch = 0xCD;
          if (c == left || c == right) ch = 0xBA;
          if (r == top && c == left) ch = 0xC9;
          if (r == top && c == right) ch = 0xBB;
          if (r == bottom && c == left) ch = 0xC8;
          if (r == bottom && c == right) ch = 0xBC;
          Put(r, c, ch, attr);
        }
      }
      break;
    }
    case 4: {  // BIOS scroll of a window, up or down
      const auto top = byte(25), left = byte(80);
      const auto bottom = static_cast<uint8_t>(top + pick(25 - top));
      const auto right = static_cast<uint8_t>(left + pick(80 - left));
      Bios(static_cast<uint16_t>((pick(2) == 0 ? 0x0600 : 0x0700) | pick(4)),
           static_cast<uint16_t>(byte(256) << 8), pc::Regs::Join(top, left),
           pc::Regs::Join(bottom, right));
      break;
    }
    case 5:  // cursor moves, sometimes parked off the screen
      if (pick(4) == 0) {
        Bios(0x0200, 0, 0, pc::Regs::Join(25, 81));
      } else {
        Bios(0x0200, 0, 0, pc::Regs::Join(byte(25), byte(80)));
      }
      break;
    case 6:  // cursor shape: off now and then
      Bios(0x0100, 0, pick(3) == 0 ? 0x2000 : 0x0607);
      break;
    default: {  // teletype text
      const int len = 1 + pick(30);
      for (int k = 0; k < len; ++k) {
        const int r = pick(20);
        const uint8_t c = r == 0 ? '\n' : r == 1 ? '\r' : static_cast<uint8_t>(0x20 + pick(0x5F));
        Bios(static_cast<uint16_t>(0x0E00 | c));
      }
      break;
    }
  }
}

pc::DisplayType DisplayFrom(const char* name) {
  const std::string s = name == nullptr ? "colour" : name;
  if (s == "monochrome") return pc::DisplayType::kMonochrome;
  if (s == "ega-colour") return pc::DisplayType::kEgaColour;
  if (s == "ega-monochrome") return pc::DisplayType::kEgaMonochrome;
  return pc::DisplayType::kColour;
}

int Usage() {
  std::fprintf(stderr,
               "usage: screen_check random SEED STEPS EXPECT_FILE [DISPLAY]\n"
               "       screen_check exit normal|error|exit|crash|bell|wait READY_FILE\n"
               "       screen_check keys COUNT OUT_FILE READY_FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  if ((mode == "random" && argc < 5) || (mode == "exit" && argc < 4) ||
      (mode == "keys" && argc < 5)) {
    return Usage();
  }
  pc::Machine machine;
  pc::MachineScope scope(machine);
  pc::InstallBios(machine, DisplayFrom(mode == "random" && argc > 5 ? argv[5] : nullptr));
  pc::ConsoleOptions options;
  std::string refused;
  std::unique_ptr<pc::Console> console = pc::OpenConsole(machine, options, &refused);
  if (!console) {
    std::fprintf(stderr, "%s\n", refused.c_str());
    return 69;
  }
  g_console = console.get();
  pc::SetCurrentConsole(console.get());
  pc::AtProgramEnd(&RestoreConsole);

  if (mode == "random") {
    std::mt19937 rng(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    const long steps = std::strtol(argv[3], nullptr, 10);
    for (long i = 0; i < steps; ++i) {
      RandomStep(rng);
      console->Flush();
    }
    WriteFileAtomically(argv[4], pc::FormatScreenDump(pc::ReadScreen(machine)));
    console->ReadKeyByte();
    pc::EndProgram(0);
  }

  if (mode == "exit") {
    const std::string how = argv[2];
    Bios(0x0600, 0x1E00, 0x0000, 0x184F);
    PutText(0, 0, "SCREEN CHECK " + how, 0x1F);
    Bios(0x0200, 0, 0, pc::Regs::Join(25, 81));  // parked: the terminal's cursor is hidden
    console->Flush();
    WriteFileAtomically(
        argv[3], OwnProcessId() + "\nscreen " + (console->StdoutToScreen() ? "1" : "0") + "\n");
    if (how == "normal") pc::EndProgram(0);
    if (how == "bell") {
      pc::TeletypeOut(0x07);
      pc::EndProgram(0);
    }
    if (how == "error") {
      for (const char* p = "\nTERMINAL ERROR: screen check\n"; *p != 0; ++p) {
        pc::TeletypeOut(static_cast<uint8_t>(*p));
      }
      pc::EndProgram(1);
    }
    if (how == "exit") std::exit(3);
    if (how == "crash") {
      volatile std::uintptr_t address = 0;
      *reinterpret_cast<volatile int*>(address) = 1;
    }
    for (;;) console->ReadKeyByte();
  }

  if (mode == "keys") {
    const long count = std::strtol(argv[2], nullptr, 10);
    PutText(0, 0, "SCREEN CHECK keys", 0x07);
    console->Flush();
    WriteFileAtomically(argv[4], OwnProcessId());
    std::string codes;
    for (long i = 0; i < count; ++i) {
      unsigned code = console->ReadKeyByte();
      if (code == 0) code = 0x100 | console->ReadKeyByte();
      codes += std::to_string(code) + "\n";
    }
    WriteFileAtomically(argv[3], codes);
    pc::EndProgram(0);
  }
  return Usage();
}
