// Runs the built appdb in a scratch folder of the test's own: its words,
// standard input from a file when given, and its exit status and both
// output streams byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/shell.h"

namespace appdb_test {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadAll(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

inline void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

class Scratch {
 public:
  Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("appdb_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~Scratch() { fs::remove_all(dir_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& dir() const { return dir_; }
  fs::path Path(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteAll(Path(name), bytes);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    WriteAll(Path(name), Bytes(bytes));
  }
  std::string Read(const std::string& name) const { return ReadAll(Path(name)); }

  // words are shell words (quote what needs it); input names a file of the
  // scratch folder for standard input.
  Result Run(const std::string& words, const std::string& input = "") const {
    const std::string tool = std::string(APPMGR_BUILD_DIR) + "/tools/appdb";
    const std::string q = testing_ws::ShellQuote(dir_.string());
    const std::string in = input.empty() ? "/dev/null" : testing_ws::ShellQuote(Path(input));
    const std::string status =
        testing_ws::ShellOutput("cd " + q + " && " + testing_ws::ShellQuote(tool) + " " + words +
                                " <" + in + " >" + q + "/.out 2>" + q + "/.err; echo $?");
    Result r;
    r.status = std::atoi(status.c_str());
    r.out = ReadAll(dir_ / ".out");
    r.err = ReadAll(dir_ / ".err");
    return r;
  }

 private:
  fs::path dir_;
};

}  // namespace appdb_test
