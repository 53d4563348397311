// The meeting point of the two halves of the workstation: the DOS side
// (int 21h, files, boot, state) and the screen side (BIOS video, the
// terminal or the headless screen, the keyboard).
//
// The DOS side boots the machine and calls InstallBios and OpenConsole;
// its console functions (02h, 07h, 0Bh) and writes to the screen through
// handle 1 come here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace pc {

enum class DisplayType {
  kColour,         // CGA/VGA colour: video at B800h, status port 3DAh
  kMonochrome,     // MDA: video at B000h, status port 3BAh
  kEgaColour,      // EGA-class adapter, colour schemes kept (0040:0087 bit 0 set)
  kEgaMonochrome,  // EGA-class adapter, monochrome schemes (0040:0087 bit 0 clear)
};

// Connects BIOS services to the machine: int 10h (01h, 02h, 03h, 06h, 07h),
// int 11h's equipment word, the byte 0040:0087, text video memory and the
// display status ports with a retrace bit that toggles.
void InstallBios(Machine& m, DisplayType display);

// BIOS teletype output at the cursor: wraps after column 79, scrolls when
// a line feed or a wrap leaves row 24, handles CR, LF, BS and BEL. With the
// cursor below the last row (parked off the screen) nothing scrolls: the
// characters land in video memory past the visible page.
void TeletypeOut(uint8_t c);

struct ConsoleOptions {
  // No terminal: keys from key_script (when set) or standard input, the
  // screen kept in memory only.
  bool headless = false;
  // Keys given as text in the key-script notation (see the workstation
  // documentation); empty means read keys from standard input.
  std::string key_script;
  // Where the final screen is written at the end (headless or not), for
  // tests; empty for none.
  std::string screen_dump_path;
};

class Console {
 public:
  virtual ~Console() = default;

  // One byte as DOS function 07h returns it: 1-255 for an ordinary key;
  // for an extended key 0 first and its scan code on the next call. When no
  // key will ever come again (scripted keys ran out) the program is ended
  // with a clear message and a non-zero status; this never returns then.
  virtual uint8_t ReadKeyByte() = 0;

  // DOS function 0Bh: true when a byte is waiting. Reading keys from a
  // terminal or a stream it waits in the kernel (for input, a signal or the
  // wait's end) before saying no, so that polling loops do not spin: 10 ms
  // at first, doubling while the program does nothing but poll, up to half
  // a second. Scripted keys, it answers at once; their end ends the program
  // as ReadKeyByte does.
  virtual bool KeyByteReady() = 0;

  // A byte of a key typed on the keyboard, when one is waiting right now:
  // no wait, and no end of the program when no key will come again. Used
  // while an x86 program computes, to see the end key and keep typed keys.
  // Scripted keys are given only when the program asks for one, so none
  // come from here.
  virtual bool TakeKeyByteNow(uint8_t& byte) {
    (void)byte;
    return false;
  }

  // Brings the terminal up to date with video memory and the cursor. Timed
  // steps (opening effects) call it so that each step is seen.
  virtual void Flush() = 0;

  // Time passes on the workstation without a key being read (see
  // LetTimePass). A terminal brings itself up to date when its last frame
  // is older than a frame interval, and at once after a resize.
  virtual void TimePasses() {}

  virtual void Bell() = 0;

  // A byte the BIOS teletype handled with the cursor below the last row:
  // it lands in video memory past the visible page. A terminal keeps the
  // latest such text and shows it below the screen if the program ends
  // with the cursor still there (a fatal message written while the cursor
  // was parked).
  virtual void BelowScreen(uint8_t /*c*/) {}

  // True while text written to standard output belongs on the simulated
  // screen (a terminal is attached and the host's standard output is that
  // terminal); false when it is redirected, or headless.
  virtual bool StdoutToScreen() const = 0;

  // Restores the terminal's modes (idempotent). Called on every way out.
  virtual void Restore() = 0;

  // How many keys of a key script have been taken so far (0 without one).
  virtual size_t KeysTaken() const { return 0; }
};

// A timed pause between two steps of a visible change (a window's opening
// or closing effect): brings the terminal up to date and, on a terminal,
// waits a short real time that grows with count (count 2000, the kit's
// default effect delay, is a few milliseconds); headless it returns at once.
void PaceStep(unsigned count);

// Called wherever the workstation lets time pass: the timer ticks a
// program reads, the IPX relinquish, delays, retrace waits. Changed rows
// reach the terminal within a frame interval (about 20 ms) and a resize
// redraws at once. Cheap when nothing is due: one read of the steady
// clock (no system call) and of an atomic flag.
void LetTimePass();

// The terminal when there is one (and headless is not asked for), else the
// headless screen. Null when the terminal cannot show the screen (its type
// cannot place the cursor), with the reason in *error.
std::unique_ptr<Console> OpenConsole(Machine& m, const ConsoleOptions& options,
                                     std::string* error = nullptr);

// The console of the running program; null before boot.
Console* CurrentConsole();
void SetCurrentConsole(Console* console);

}  // namespace pc
