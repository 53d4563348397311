// The network's parts of the workstation files: the [netware] section of
// the description and the [netware] section of the state (attachments,
// the preferred connection, permanent drive mappings and the search drive
// vector, which a resident shell keeps from one program to the next).
#pragma once

#include <string>
#include <vector>

#include "platform/workstation/description.h"
#include "platform/workstation/state.h"

namespace pc::netware {

// Registers both sections (the workstation's boot does it); calling it
// again changes nothing.
void RegisterSections();

// Lines for people about the network of a description and what the state
// holds for it (the workstation tool's show).
std::vector<std::string> DescribeNetware(const Description& description, const State& state);

// The state's sections without the network's: what is left when the
// attachments and drive mappings are forgotten.
toml::table WithoutNetware(const State& state);

}  // namespace pc::netware

// Referenced by the link options of the NetWare client layer so that every
// program that uses the network also carries these sections.
extern "C" void appmgr_netware_sections_linked();
