// Database texts as JSON strings: one character per byte. 20h-7Eh stand
// for themselves, 80h-FFh for their code-page-437 characters, and every
// other byte is written \u00XX. Reading reverses exactly this and refuses
// any character that stands for no byte (or for a NUL, which ends a text).
#pragma once

#include <string>
#include <string_view>

namespace appdb {

// The JSON string literal, quotes included, for bytes.
std::string JsonString(std::string_view bytes);
// The same, appended to out.
void AppendJsonString(std::string& out, std::string_view bytes);

// Lowercase hexadecimal digits of bytes, and back; false for text that is
// not an even number of hexadecimal digits.
std::string HexOf(std::string_view bytes);
bool BytesOfHex(std::string_view hex, std::string& bytes);

// The byte the character c stands for; -1, with the reason, for a
// character that stands for no byte.
int ByteOfCharacter(char32_t c, std::string& why);

// The bytes a decoded JSON string (UTF-8) stands for. False, with the
// reason, for a character that stands for no byte.
bool BytesOfJsonText(std::string_view utf8, std::string& bytes, std::string& why);

}  // namespace appdb
