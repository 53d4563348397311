// `workstation batch FILE [ARGS]`: the workstation's command interpreter
// carries out a DOS batch file, with APPMENU, APPADMIN and MAP installed
// and the description's [programs] as host commands.
#pragma once

#include <string>
#include <vector>

namespace workstation_tool {

// Runs the batch file at dos_path with args as %1 ... on the workstation
// of description_path (empty: the one WORKSTATION_FILE names, or the
// built-in one), whose state lives at state_path. The state lock is held
// from start to end; the programs started meanwhile run under it.
int RunBatch(const std::string& description_path, const std::string& state_path,
             const std::string& dos_path, const std::vector<std::string>& args);

}  // namespace workstation_tool
