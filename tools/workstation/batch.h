// Carries out a DOS batch file on the workstation as far as the workstation
// knows how (ECHO, MAP DEL, MAP X:=..., CD, drive changes, SET), listing
// every other line as what would be started.
#pragma once

#include <string>

namespace workstation_tool {

// Boots the workstation of description_path (with its state, which is
// saved at the end), runs the batch file at dos_path and returns the exit
// status: 0, 1 when the file cannot be read, 2 for a workstation problem.
int RunBatch(const std::string& description_path, const std::string& dos_path);

}  // namespace workstation_tool
