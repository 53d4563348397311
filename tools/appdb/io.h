// appdb's files: a host path, or "-" for standard input or output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace appdb {

// The bytes of a file (or of standard input for "-"). False, with the
// reason, when it cannot be read.
bool ReadInput(const std::string& name, std::vector<uint8_t>& bytes, std::string& error);

// Writes the bytes to a file (or standard output for "-"). A file is
// written beside its place under a new name and renamed over it only when
// whole, so that the old file stays whole on any failure.
bool WriteOutput(const std::string& name, std::string_view bytes, std::string& error);
bool WriteOutput(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error);

// Bytes of code page 437 as UTF-8, for people to read on a terminal: the
// bytes below 20h and 7Fh, which a terminal would act on, are written \xNN
// instead. Printable is for a piece of one line (a name, a message);
// Readable for a text of lines (a batch file), whose tabs, carriage
// returns and line feeds stay as they are.
std::string Readable(const std::string& bytes);
std::string Printable(const std::string& bytes);

}  // namespace appdb
