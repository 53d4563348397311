// What the fuzz targets share: a scratch directory of each process's own,
// a workstation to run program code on, and program endings that come
// back to the target instead of ending the fuzzer.
//
// Every fuzzing process (libFuzzer's workers and forked jobs included)
// gets its own scratch directory, so that no two of them ever write the
// same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workstation.h"

namespace fuzz {

// $FUZZ_SCRATCH (else the system's temporary directory) / appmgr-fuzz-<pid>,
// made on first use and removed when the process exits normally.
const std::string& ScratchDirectory();

// A headless workstation without state whose drive C: is the scratch
// directory (current drive, at its root); extra_toml adds sections. When
// the description is refused: null with the reason in error, or, without
// error, the process aborts (a target whose workstation does not boot).
std::unique_ptr<pc::Workstation> BootWorkstation(const std::string& extra_toml,
                                                 std::string* error = nullptr);

// Runs program code. A program ending inside it (crt::exit, a fatal
// message) comes back as its status; -1 when body returned. DOS handles
// the ending left open are closed, as a real exit closes them.
int RunProgramCode(const std::function<void()>& body);

// The input as command-line words: cut at every newline or NUL. Words are
// kept in storage of their own (a char* per word, as argv has).
class Words {
 public:
  explicit Words(std::string_view text, size_t max_words = 64);
  int count() const { return static_cast<int>(pointers_.size()) - 1; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
