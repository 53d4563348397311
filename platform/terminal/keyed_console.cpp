/*
 * Turns the key feed into the byte stream a DOS-style program reads, with bytes_ holding what is
 * decoded but not yet read. Both the blocking read and the ready poll flush before they wait, and
 * while the screen is hidden they take no keys and wait for wake events only. When a program wants
 * a key and the feed has ended, RanOut reports it and ends the program.
 */
#include <algorithm>
#include <cstdio>

#include "platform/program.h"
#include "platform/terminal/consoles.h"
#include "platform/terminal/screen_dump.h"

namespace pc {

KeyedConsole::KeyedConsole(Machine& m, KeyFeed feed, std::string dump_path)
    : machine_(m), feed_(std::move(feed)), dump_path_(std::move(dump_path)) {}

bool KeyedConsole::TakeKey(int wait_ms) {
  uint16_t key = 0;
  if (!feed_.Take(wait_ms, &key)) return false;
  // An extended key becomes two bytes: F1, 13Bh, is queued as 0 and 3Bh, and the second waits for
  // the next read.
  if (key >= 0x100) {
    bytes_.push_back(0);
    bytes_.push_back(static_cast<uint8_t>(key & 0xFF));
  } else {
    bytes_.push_back(static_cast<uint8_t>(key));
  }
  return true;
}

uint8_t KeyedConsole::ReadKeyByte() {
  Flush();
  while (bytes_.empty()) {
    if (ScreenHidden()) {
      feed_.WaitForWake(-1);
      Flush();
      continue;
    }
    // Both tests are needed, since a script already counts as ended once its last key is taken.
    if (!TakeKey(-1) && feed_.ended()) RanOut();
  }
  const uint8_t b = bytes_.front();
  bytes_.pop_front();
  return b;
}

bool KeyedConsole::KeyByteReady() {
  Flush();
  if (!bytes_.empty()) return true;
  int wait = ReadyWaitMs();
  // Each empty poll doubles the wait, up to 64 times the base and never above the limit; a base of
  // 2 ms is 16 after three. A key resets it.
  if (wait > 0) wait = std::min(wait << std::min(idle_polls_, 6u), kLongestReadyWaitMs);
  if (ScreenHidden()) {
    feed_.WaitForWake(std::max(wait, 10));
    Flush();
    ++idle_polls_;
    return false;
  }
  if (TakeKey(wait)) {
    idle_polls_ = 0;
    return true;
  }
  if (feed_.ended()) RanOut();
  ++idle_polls_;
  return false;
}

bool KeyedConsole::TakeKeyByteNow(uint8_t& byte) {
  if (feed_.scripted()) return false;
  // Running out is no error here, so RanOut is not called.
  if (bytes_.empty() && (feed_.ended() || !TakeKey(0))) return false;
  byte = bytes_.front();
  bytes_.pop_front();
  return true;
}

void KeyedConsole::WriteDump() {
  if (!dump_path_.empty()) WriteScreenDump(dump_path_, ReadScreen(machine_));
}

void KeyedConsole::RanOut() {
  std::string message;
  const std::string count = std::to_string(feed_.keys_taken());
  if (feed_.scripted()) {
    message = "the key script ran out after " + count + " keys and the program wants another";
  } else {
    message = "keyboard input ended after " + count + " keys and the program wants another";
  }
  if (ran_out_) ran_out_(message);
  Restore();
  std::fprintf(stderr, "workstation: %s\n", message.c_str());
  EndProgram(kKeysRanOutStatus);
}

}  // namespace pc
