// `workstation init DIR`: a new workstation from nothing.
#pragma once

#include <string>

namespace workstation_tool {

// Writes DIR/workstation.toml, a commented starter description, and DIR/c/,
// its drive C:. DIR is made when missing. Never overwrites: an existing
// description is refused. 0 done, 1 refused or not possible (message on
// stderr).
int InitWorkstation(const std::string& dir);

}  // namespace workstation_tool
