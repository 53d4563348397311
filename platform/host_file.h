// Replacing a host file whole, for the host tools: the new bytes go to a
// fresh file beside it, reach the disc, and are renamed over it in one
// step, so that a crash, a kill or a full disc part-way through leaves the
// old file whole (or no file, where there was none).
#pragma once

#include <string>
#include <string_view>

namespace pc {

// False, with the reason, when the file could not be replaced; the old
// file is then as it was.
// The fresh file is created exclusively, never through a link, with the
// permissions of mode.
bool ReplaceHostFile(const std::string& path, std::string_view bytes, std::string& error,
                     unsigned mode = 0644);

}  // namespace pc
