// A workstation for the drive mapping tests: drive C: (current, its
// current directory \DOS) and three servers whose volumes have host
// directories of their own, all in one temporary tree:
//
//   c/DOS/UTIL                      drive C:
//   sys/PUBLIC, sys/LOGIN           FS1 volume 0 SYS
//   apps/APPS/WORD, apps/APPS/TOOLS, apps/TOOLS
//                                   FS1 volume 1 APPS
//   data/REPORTS                    FS2 volume 0 DATA
//
// FS1 (connection 1) and FS2 (connection 2) are attached at start; FS3 is
// known but not attached. The command interpreter's environment, the
// number of local drives and the DOS and server versions are the test's.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "netware/nwconnect.h"
#include "netware/nwshell.h"
#include "platform/crt.h"
#include "platform/dos/dos.h"
#include "platform/netware/network.h"
#include "platform/workstation.h"
#include "tests/netware/netware_fixture.h"

namespace map_test {

namespace fs = std::filesystem;

struct Options {
  int local_drives = 5;
  std::vector<std::string> environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\"};
  int environment_size = 1024;
  std::string dos_version = "6.22";
  std::string fs1_version = "3.11";
  bool keep_state = false;  // a state file in the tree, kept across Reboot
};

class MapStation {
 public:
  explicit MapStation(Options options = {}) : options_(std::move(options)) {
    std::string pattern = (fs::temp_directory_path() / "nwmap-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    for (const char* dir : {"c/DOS/UTIL", "sys/PUBLIC", "sys/LOGIN", "apps/APPS/WORD",
                            "apps/APPS/TOOLS", "apps/TOOLS", "data/REPORTS"}) {
      fs::create_directories(fs::path(root_) / dir);
    }
    Boot();
  }
  ~MapStation() {
    ws_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  MapStation(const MapStation&) = delete;
  MapStation& operator=(const MapStation&) = delete;

  // Ends the run (saving the state when it is kept) and boots again.
  void Reboot() {
    ws_->Shutdown();
    ws_.reset();
    Boot();
  }

  pc::Dos& dos() { return ws_->dos(); }
  pc::netware::Network& net() { return *pc::netware::Network::Of(ws_->machine()); }

  // The host path of a name in the tree ("apps/TOOLS/README.TXT").
  std::string Host(const std::string& name) const { return (fs::path(root_) / name).string(); }
  void WriteHost(const std::string& name, const std::string& text) const {
    std::ofstream(Host(name), std::ios::binary) << text;
  }
  std::string ReadHost(const std::string& name) const {
    std::ifstream in(Host(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : "<missing>";
  }

  // The command interpreter's variables, and one value ("<absent>").
  std::vector<std::string> Environment() const { return ws_->dos().InterpreterEnvironment(); }
  std::string Variable(const std::string& name) const {
    for (const std::string& v : Environment()) {
      if (v.size() > name.size() && v[name.size()] == '=' && v.compare(0, name.size(), name) == 0) {
        return v.substr(name.size() + 1);
      }
    }
    return "<absent>";
  }
  // Adds a variable to the interpreter's environment behind the mapping
  // layer's back, as another part of the program would.
  void PutVariable(const std::string& entry) {
    std::vector<std::string> vars = Environment();
    vars.push_back(entry);
    pc::Memory& m = ws_->machine().memory();
    const uint16_t seg = ws_->dos().layout().interpreter_environment;
    if (!pc::dos::WriteEnvironment(m, seg, pc::dos::BlockBytes(m, seg), vars)) {
      throw std::runtime_error("no room for " + entry);
    }
  }

  // The shell's search drive vector up to its first FFh.
  std::vector<int> Vector() {
    std::vector<int> drives;
    for (uint8_t d : net().search_vector()) {
      if (d == 0xFF) break;
      drives.push_back(d);
    }
    return drives;
  }

  // Maps a drive straight through the shell (E2h 12h or 13h) on a
  // connection; the shell's code.
  int16_t ShellMap(uint16_t connection, char letter, const char* path, bool permanent = true) {
    const int16_t preferred = NwPreferredGet();
    NwPreferredSet(connection);
    const int16_t code = permanent ? NwDirHandlePerm(0, path, letter, nullptr, nullptr)
                                   : NwDirHandleTemp(0, path, letter, nullptr, nullptr);
    NwPreferredSet(static_cast<uint16_t>(preferred));
    return code;
  }

  // A whole file read through DOS ("<unreadable>" when it cannot be
  // opened), and a file written through DOS.
  static std::string ReadDos(const char* path) {
    crt::File* f = crt::fopen(path, "rb");
    if (f == nullptr) return "<unreadable>";
    std::string text;
    char buffer[256];
    size_t n = 0;
    while ((n = crt::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    crt::fclose(f);
    return text;
  }
  static bool WriteDos(const char* path, const std::string& text) {
    crt::File* f = crt::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool ok = crt::fwrite(text.data(), 1, text.size(), f) == text.size();
    return crt::fclose(f) == 0 && ok;
  }

 private:
  void Boot() {
    auto volume = [this](int number, const char* name, const char* dir) {
      return nw_test::Volume{number, name, "host = \"" + Host(dir) + "\"\n"};
    };
    const std::vector<nw_test::Server> servers = {
        {"FS1",
         nw_test::AddressOf(0),
         true,
         {volume(0, "SYS", "sys"), volume(1, "APPS", "apps")},
         "version = \"" + options_.fs1_version + "\"\n"},
        {"FS2", nw_test::AddressOf(1), true, {volume(0, "DATA", "data")}, ""},
        {"FS3", nw_test::AddressOf(2), false, {{0, "SYS", ""}}, ""},
    };
    std::string environment;
    for (const std::string& v : options_.environment) environment += "  '" + v + "',\n";
    pc::BootConfig config;
    config.description_text =
        "[dos]\nversion = \"" + options_.dos_version +
        "\"\ncurrent_drive = \"C\"\n\n[drives]\nC = { path = \"" + Host("c") +
        "\", directory = '\\DOS' }\n\n[interpreter]\nenvironment_size = " +
        std::to_string(options_.environment_size) + "\nenvironment = [\n" + environment + "]\n\n" +
        nw_test::NetwareToml(servers,
                             "local_drives = " + std::to_string(options_.local_drives) + "\n");
    config.base_dir = root_;
    config.use_state = options_.keep_state;
    if (options_.keep_state) config.state_path = Host("ws.state.toml");
    config.console.headless = true;
    std::string error;
    ws_ = pc::Workstation::TryBoot(config, error);
    if (!ws_) throw std::runtime_error(error);
  }

  Options options_;
  std::string root_;
  std::unique_ptr<pc::Workstation> ws_;
};

}  // namespace map_test
