// Exit statuses of the workstation's own failures, apart from the statuses
// of the DOS programs it runs (appmenu's 0, 1, 2 and 4, appadmin's 0 and
// 1): the sysexits values, so that a script can tell them apart.
#pragma once

namespace pc::exit_status {

inline constexpr int kUsage = 64;          // a bad host command line
inline constexpr int kKeyScript = 65;      // a key script unreadable or run out
inline constexpr int kNoInput = 66;        // a batch file that cannot be read
inline constexpr int kTerminal = 69;       // a terminal that cannot be used
inline constexpr int kLocked = 75;         // the workstation lock not obtained
inline constexpr int kConfiguration = 78;  // a bad description or state

}  // namespace pc::exit_status
