// MAP, the NetWare drive-mapping command, in the forms the generated batch
// files use: MAP X:=SERVER/VOLUME:DIR (or any path NwDriveMap takes),
// MAP DEL X:, and MAP alone to list the network drives.
#pragma once

#include <string>
#include <vector>

namespace workstation_tool {

// Carries out MAP with the words after its name; returns the exit code
// (0 done, 1 not done).
int MapCommand(const std::string& tail);

}  // namespace workstation_tool
