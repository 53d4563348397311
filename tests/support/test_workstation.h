// A workstation booted in-process for a test: headless, no state kept,
// drive C: a fresh host directory of its own (the current drive, at its
// root), removed again at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/workstation.h"

namespace testing_ws {

class TestWorkstation {
 public:
  // extra_toml is added to the description (sections of its own);
  // key_script gives the keys the program will read; a capacity (bytes)
  // makes drive C: fill up.
  explicit TestWorkstation(const std::string& extra_toml = "", const std::string& key_script = "",
                           uint64_t capacity = 0);
  ~TestWorkstation();
  TestWorkstation(const TestWorkstation&) = delete;
  TestWorkstation& operator=(const TestWorkstation&) = delete;

  pc::Workstation& workstation() { return *ws_; }
  // The host directory behind drive C:.
  const std::string& drive_dir() const { return dir_; }

  // Host-side access to files of drive C: (names relative to its root).
  std::vector<uint8_t> ReadFile(const std::string& name) const;
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
  void WriteFile(const std::string& name, const std::string& bytes) const;
  bool Exists(const std::string& name) const;
  void SetReadOnly(const std::string& name, bool read_only) const;
  // The names in the root directory, sorted.
  std::vector<std::string> ListFiles() const;

 private:
  std::string dir_;
  std::unique_ptr<pc::Workstation> ws_;
};

}  // namespace testing_ws
