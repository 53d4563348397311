// appdb's commands. Each takes its operands and options as the command
// line gave them and returns the exit status: 0 done, 1 as the command
// says (check found differences, a name was not found), 2 bad input or
// usage, 3 out of memory. Results go to standard output, messages to
// standard error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/command_line.h"

namespace appdb {

constexpr int kDone = 0;
constexpr int kAsSaid = 1;
constexpr int kBadInput = 2;
constexpr int kOutOfMemory = 3;

// Prints "appdb: message" on standard error; returns status.
int Fail(int status, const std::string& message);

class Station;

// load's work between reading the JSON text and writing the file: the list
// built on station from the text (named name in messages) and the bytes
// write_database writes from it. kDone, or the status to end with (its
// message printed).
int DatabaseFromJson(Station& station, std::string_view text, const std::string& name,
                     std::vector<uint8_t>& bytes);

int Check(const tools::ParsedCommandLine& cl);
int List(const tools::ParsedCommandLine& cl);
int Dump(const tools::ParsedCommandLine& cl);
int Load(const tools::ParsedCommandLine& cl);
int Export(const tools::ParsedCommandLine& cl);
int Convert(const tools::ParsedCommandLine& cl);
int Offered(const tools::ParsedCommandLine& cl);
int Preview(const tools::ParsedCommandLine& cl);

}  // namespace appdb
