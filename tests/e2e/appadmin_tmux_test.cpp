// appadmin on a real terminal: tmux runs it in a detached pane on a copy
// of the demo workstation, keys are typed into the pane, and the database
// it saves is then read by appmenu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/appadmin_run.h"
#include "tests/support/db_builder.h"

namespace {

namespace fs = std::filesystem;
using admin_run::pad;
using testing_db::DbBuilder;

std::string shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A tmux server of its own, on its own socket, killed at the end.
class Tmux {
 public:
  // The socket's name is unique to this run, so that parallel runs and a
  // server left over by an earlier run do not meet.
  Tmux()
      : socket_("appadmin_" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())) {}
  ~Tmux() { run("kill-server"); }
  static bool available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }
  std::string run(const std::string& args) {
    return shell("tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  void start(const std::string& command) {
    run("-u new-session -d -s admin -x 80 -y 25 " + quote("exec sh -c " + quote(command)));
  }
  std::string capture() { return run("capture-pane -p -t admin"); }
  void keys(const std::string& keys) { run("send-keys -t admin " + keys); }
  void type(const std::string& text) { run("send-keys -t admin -l " + quote(text)); }
  // Waits up to ten seconds for the pane to show text.
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 1000; ++i) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  std::string socket_;
};

const std::string kBuild = APPMGR_BUILD_DIR;
const std::string kSource = APPMGR_SOURCE_DIR;

TEST(AppadminTmux, AddOnTheDemoWorkstationThenAppmenuReadsIt) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux missing";
  const fs::path dir =
      fs::temp_directory_path() /
      ("appadmin-tmux-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::remove_all(dir);
  fs::copy(kSource + "/examples/demo", dir, fs::copy_options::recursive);
  const fs::path database = dir / "c" / "APPLFILE.DAT";
  const std::string before = slurp(database);
  ASSERT_FALSE(before.empty());

  {
    Tmux tmux;
    const fs::path exit_file = dir / "exit";
    tmux.start("cd " + quote(dir.string()) +
               " && WORKSTATION_FILE=" + quote((dir / "workstation.toml").string()) +
               " TERM=xterm-256color " + quote(kBuild + "/workstn/utils/manager/appadmin") +
               "; echo $? > " + quote(exit_file.string()) + "; sleep 30");
    ASSERT_TRUE(tmux.wait_for("Application Manager")) << tmux.capture();
    tmux.keys("a Enter");
    ASSERT_TRUE(tmux.wait_for("Add an Application")) << tmux.capture();
    tmux.type("Encyclopedia");
    tmux.keys("Enter 1 Enter c Enter");
    ASSERT_TRUE(tmux.wait_for("Mount the disk by POSITION")) << tmux.capture();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("VOLUME 1 NAME:")) << tmux.capture();
    tmux.type("ENCYC_94");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("APPLICATION NOTE:")) << tmux.capture();
    tmux.type("The 1994 encyclopedia");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("DOS or Windows")) << tmux.capture();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("F4 to end edit session")) << tmux.capture();
    tmux.type("cd \\encyc");
    tmux.keys("Enter");
    tmux.type("encyc.exe");
    ASSERT_TRUE(tmux.wait_for("encyc.exe")) << tmux.capture();
    const std::string editing = tmux.capture();
    tmux.keys("F4");
    ASSERT_TRUE(tmux.wait_for("will be added   - OK?")) << tmux.capture();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("FILE  ADD  EDIT")) << tmux.capture();
    tmux.keys("q Enter");
    for (int i = 0; i < 1000 && !fs::exists(exit_file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(exit_file)) << tmux.capture();
    EXPECT_EQ(slurp(exit_file), "0\n");
    // The two script lines were on the editor's first rows.
    EXPECT_NE(editing.find("│cd \\encyc"), std::string::npos) << editing;
  }

  // The new application's records stand in the saved file, which is the
  // old one with them added.
  const std::vector<uint8_t> added = DbBuilder()
                                         .app(pad("Encyclopedia", 32), 1)
                                         .map_type(0)
                                         .volume_by_name(pad("ENCYC_94", 32))
                                         .dos_script("cd \\encyc\nencyc.exe")
                                         .note(pad("The 1994 encyclopedia", 50))
                                         .bytes();
  const std::string after = slurp(database);
  EXPECT_EQ(after.size(), before.size() + added.size());
  EXPECT_NE(after.find(std::string(added.begin(), added.end())), std::string::npos);

  // appmenu loads it and lists the application (the demo's TAVIX1 holds
  // ENCYC_94): its pick list, where it waits for the first key, shows it.
  const fs::path dump = dir / "appmenu-screen.txt";
  const std::string out =
      shell("cd " + quote(dir.string()) +
            " && WORKSTATION_FILE=" + quote((dir / "workstation.toml").string()) +
            " WORKSTATION_HEADLESS=1 WORKSTATION_KEYS= "
            " WORKSTATION_SCREEN_DUMP=" +
            quote(dump.string()) + " " + quote(kBuild + "/workstn/utils/manager/appmenu") +
            " /S </dev/null 2>/dev/null; echo status $?");
  EXPECT_NE(out.find("status 99"), std::string::npos) << out;
  EXPECT_NE(slurp(dump).find("Encyclopedia"), std::string::npos) << slurp(dump);
  fs::remove_all(dir);
}

}  // namespace
