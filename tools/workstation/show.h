// `workstation show`: the added lines of what every drive letter reaches,
// and the whole of show as JSON.
#pragma once

#include <string>
#include <vector>

#include "tools/workstation/reach.h"

namespace workstation_tool {

// What show has read before it boots the workstation to look.
struct ShowBasics {
  std::string description;
  std::string state;
  bool state_present = false;
  unsigned dos_major = 0, dos_minor = 0;
  std::string display;
  unsigned environment_size = 0;
  bool environment_from_state = false;
  std::vector<std::string> environment;  // UTF-8
  struct Drive {
    char letter;
    std::string host;
    std::string current_directory;
    bool current;
  };
  std::vector<Drive> drives;  // the described ones
};

// Lines for the letters the description does not list itself: MSCDEX's
// CD-ROM drives and NetWare drives, each with what it reaches.
std::vector<std::string> ReachLines(const Reach& reach);

std::string ShowJson(const ShowBasics& basics, const Reach& reach);

}  // namespace workstation_tool
