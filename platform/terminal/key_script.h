// Key scripts: the keys a headless run (or a scripted terminal run) reads,
// written as text. Plain characters stand for themselves; names in braces
// stand for other keys: {Enter} {Esc} {Tab} {F1} {Up} {Ctrl-J} {Alt-X}
// {Shift-F3} {PgDn} ..., {Down*5} repeats a key, {#315} gives a key code
// by number, {{ is a literal brace. Line breaks are ignored so that a long
// script can be wrapped. docs/keys.md lists every name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Parses text into key codes (1-255, or 256 + scan code). On a mistake it
// returns false and sets error to a message naming the offset and the
// name in braces.
bool ParseKeyScript(std::string_view text, std::vector<uint16_t>* keys, std::string* error);

// A key in the notation ("a", "{Enter}", "{Ctrl-Home}", "{#400}"), for
// messages.
std::string KeyScriptName(uint16_t key);

}  // namespace pc
