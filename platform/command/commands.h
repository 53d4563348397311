// The interpreter's commands and the helpers they share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command/interpreter.h"

namespace pc::command {

// A built-in command: the text after its name, the interpreter.
using Builtin = void (*)(Interpreter& in, const std::string& rest);
// The built-in command of an upper-case name; null when none.
Builtin FindBuiltin(std::string_view name);

// Splits a command into its name and the rest. The name ends at a blank or
// at one of "/=,;+<>|"; a built-in name also ends at "." "\" or ":" (ECHO.
// CD\ CD..). rest keeps its leading separator.
void SplitCommand(const std::string& command, std::string& name, std::string& rest);

// Words separated by blanks, tabs, commas, semicolons or "=" (DOS's
// delimiters for arguments).
std::vector<std::string> Words(std::string_view text);
std::string Trim(std::string_view text);
std::string Upper(std::string_view text);

// The interpreter's environment (the command interpreter's block).
std::string Variable(std::string_view name);
std::vector<std::string> Variables();
// Sets (an empty value removes) a variable; false when the block is full.
bool SetVariable(const std::string& name, const std::string& value);

// What DOS says for an error of a command on a drive.
std::string ErrorText(uint16_t error);

// The prompt as PROMPT's $ codes make it.
std::string PromptText();

// The lines DIR, TYPE, COPY ... print end with CR LF.
void PrintLine(const std::string& text);

// Files matching a pattern (wildcards allowed), found through DOS: the
// full DOS path of each, in the order DOS finds them. Only files, never
// directories or the volume label.
std::vector<std::string> MatchingFiles(const std::string& pattern);
// The directory part of a path, with its drive and trailing separator
// ("C:\DIR\" for "C:\DIR\*.TXT", "" for "*.TXT").
std::string DirectoryPart(const std::string& path);
bool HasWildcards(std::string_view text);

// The commands, one file per group.
void RegisterFlowCommands();
void RegisterEnvironmentCommands();
void RegisterFileCommands();
void RegisterDirectoryCommands();
void AddBuiltin(const char* name, Builtin command);

// External commands (external.cpp): installed programs, described
// programs, batch files and DOS programs along PATH. call is true under
// CALL. Sets ERRORLEVEL for a program that ran.
void StartExternal(Interpreter& in, const std::string& name, const std::string& rest, bool call);

}  // namespace pc::command
