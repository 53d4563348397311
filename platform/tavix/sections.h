// The driver's parts of the workstation's files: the [tavix] description
// section and the tavix state section.
#pragma once

#include "platform/tavix/tavix.h"
#include "platform/workstation/state.h"

namespace pc::tavix {

inline constexpr const char* kSectionName = "tavix";

// The setup a parsed description holds in its [tavix] section; null when
// it has none.
const Setup* DescribedSetup(const Description& description);

// The state section that keeps the units' assignments.
StateSection UnitStateSection();

}  // namespace pc::tavix
