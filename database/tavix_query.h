// Which Tavix servers answer and which volumes their drives hold, asked
// while a small "Looking For" / "Tavix Servers" window is shown.
#pragma once

#include <cstdint>

// 1 when the servers and their volumes are known (VolumeTable filled),
// else 0 (VolumeTable not usable).
int16_t query_tavix_servers();
