/*
 * Boots a workstation in the test process on a fresh temporary directory that serves as drive C:.
 * The constructor makes the directory, composes the description as text and boots from it. The
 * file methods then work on the host directory directly, not through DOS, and the destructor lets
 * the workstation go before it deletes the directory.
 */
#include "tests/support/test_workstation.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_ws {

namespace fs = std::filesystem;

TestWorkstation::TestWorkstation(const std::string& extra_toml, const std::string& key_script,
                                 uint64_t capacity) {
  std::string pattern = (fs::temp_directory_path() / "appmgr-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  pc::BootConfig config;
  // A capacity of 0 leaves the key out altogether; 1000 adds ", capacity = 1000" after the path.
  config.description_text =
      "[dos]\nversion = \"6.22\"\ncurrent_drive = \"C\"\n\n[drives]\nC = { path = \"" + dir_ +
      "\"" + (capacity != 0 ? ", capacity = " + std::to_string(capacity) : std::string()) +
      " }\n\n" + extra_toml;
  config.base_dir = dir_;
  config.use_state = false;
  config.console.headless = true;
  config.console.key_script = key_script;
  ws_ = pc::Workstation::Boot(config);
}

TestWorkstation::~TestWorkstation() {
  ws_.reset();
  std::error_code ec;
  // Tests can leave entries read-only, and a directory without owner rights would block the
  // removal. The rights are given back to the root and its direct entries, not deeper down.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (const auto& e : fs::directory_iterator(dir_, ec)) {
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(dir_, ec);
}

std::vector<uint8_t> TestWorkstation::ReadFile(const std::string& name) const {
  // A missing file gives an empty vector, just as an empty one does; Exists tells them apart.
  std::ifstream in(fs::path(dir_) / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void TestWorkstation::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
  const fs::path p = fs::path(dir_) / name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void TestWorkstation::WriteFile(const std::string& name, const std::string& bytes) const {
  WriteFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool TestWorkstation::Exists(const std::string& name) const {
  return fs::exists(fs::path(dir_) / name);
}

void TestWorkstation::SetReadOnly(const std::string& name, bool read_only) const {
  // All three write bits change together and the others stay: 0644 becomes 0444, and making it
  // writable again gives 0666.
  const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  fs::permissions(fs::path(dir_) / name, write,
                  read_only ? fs::perm_options::remove : fs::perm_options::add);
}

std::vector<std::string> TestWorkstation::ListFiles() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so sorting makes the list comparable. Subdirectories
  // are listed too.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_ws
