// Running host shell commands from tests: what a command prints, and a
// word quoted for the shell.
#pragma once

#include <string>

namespace testing_ws {

// Runs command through sh and returns its standard output.
std::string ShellOutput(const std::string& command);

// s as one shell word.
std::string ShellQuote(const std::string& s);

}  // namespace testing_ws
