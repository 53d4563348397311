// Running a program: its command line, the end actions, the state it
// leaves for the next run, and the workstation tool that reads that state
// from a shell.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/crt.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "tests/platform_dos/dos_fixture.h"

namespace {

using dostest::ReadHost;
using dostest::ScratchDir;
using dostest::WriteHost;
namespace fs = std::filesystem;

// Runs whole programs to their end and looks at what they leave: the order of end actions, the
// exit code, the files on the host and the saved state. Each program under RunningPrograms runs in
// the child process of a death test, so the next run can learn of it only through the state file
// beside the description. The WorkstationTool tests run the built tool from generated shell
// scripts instead and read its output and exit code back from files.
std::vector<int> g_order;
struct Ended {
  int status;
};

TEST(ProgramEnd, ActionsRunNewestFirstAndOnce) {
  g_order.clear();
  pc::AtProgramEnd([] { g_order.push_back(1); });
  pc::AtProgramEnd([] { g_order.push_back(2); });
  pc::SetProgramExit([](int status) { throw Ended{status}; });
  // The exit handler throws, which brings control back here instead of ending the test process.
  // The second round finds no actions left: had they stayed registered, the order would be 2, 1,
  // 2, 1.
  for (int round = 0; round < 2; ++round) {
    try {
      pc::EndProgram(5);
    } catch (const Ended& e) {
      EXPECT_EQ(e.status, 5);
    }
  }
  pc::SetProgramExit(nullptr);
  EXPECT_EQ(g_order, (std::vector<int>{2, 1}));
}

// A program that records its command line, sets a variable in the
// interpreter's environment in place (as the menu program does) and
// ends through crt::exit.
int RecordingMain(int argc, char** argv) {
  crt::File* f = crt::fopen("C:\\ARGS.TXT", "w");
  for (int i = 0; i < argc; ++i) crt::fprintf(f, "%s|", argv[i]);
  crt::fclose(f);
  pc::Regs r;
  r.ax = 0x6200;
  pc::Int86(0x21, r);
  pc::Memory& m = pc::Mem();
  const uint16_t parent = m.RealRead16(r.bx, 0x16);
  const uint16_t env = m.RealRead16(parent, 0x2C);
  uint16_t at = 0;
  while (m.RealRead8(env, at) != 0)
    at = static_cast<uint16_t>(at + m.ReadString(pc::PhysicalMake(env, at), 1024).size() + 1);
  const std::string var = "MENUFILE=C:\\FNA00001";
  m.WriteString(pc::PhysicalMake(env, at), var);
  // The block must again end in an empty string, one byte past the variable's own zero: 9 + 20 + 1
  // = 30 in that example.
  m.Write8(pc::PhysicalMake(env, static_cast<uint16_t>(at + var.size() + 1)), 0);
  crt::exit(7);
}

// The next run: the variable is in its own environment.
int CheckingMain(int, char**) {
  // Asked for in lower case although it was stored in upper case, so the lookup must ignore case.
  // The 9 tells a missing variable apart from the 7 of RecordingMain.
  const char* v = crt::getenv("menufile");
  return v != nullptr && std::string(v) == "C:\\FNA00001" ? 0 : 9;
}

// Reads keys until they run out.
int KeyReadingMain(int, char**) {
  // The loop has no way out of its own; the run ends inside the interrupt call when no key is
  // left.
  for (;;) {
    pc::Regs r;
    r.ax = 0x0700;
    pc::Int86(0x21, r);
  }
}

class RunningPrograms : public ::testing::Test {
 protected:
  // The child processes inherit these variables. Clearing the key variables keeps scripted keys of
  // the calling shell out of the runs.
  void SetUp() override {
    fs::create_directories(dir_.path() / "c");
    WriteHost(desc_, "[drives]\nC = \"c\"\n[interpreter]\nenvironment = ['PATH=C:\\']\n");
    ::setenv("WORKSTATION_FILE", desc_.c_str(), 1);
    ::setenv("WORKSTATION_HEADLESS", "1", 1);
    ::unsetenv("WORKSTATION_KEYS");
    ::unsetenv("WORKSTATION_KEYS_FILE");
    ::unsetenv("MENUFILE");
  }
  void TearDown() override {
    ::unsetenv("WORKSTATION_FILE");
    ::unsetenv("WORKSTATION_HEADLESS");
    ::unsetenv("WORKSTATION_KEYS");
  }
  static void Run(const char* path, std::vector<std::string> args, pc::DosMain main) {
    // The host's path takes the place of argv[0]; the program must see its DOS path there instead.
    // It goes in before the pointers are taken, because an insertion moves the strings. The
    // closing null is not counted in argc.
    args.insert(args.begin(), "/host/path/of/binary");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pc::RunProgram(path, static_cast<int>(args.size()), argv.data(), main);
  }

  // Must stay ahead of desc_ and state_, whose initializers use it: members are initialized in the
  // order of their declaration.
  ScratchDir dir_;
  fs::path desc_ = dir_.path() / "ws.toml";
  fs::path state_ = dir_.path() / "ws.state.toml";
};

TEST_F(RunningPrograms, StateLeftByOneRunIsSeenByTheNext) {
  // The change made to the interpreter's memory dies with this child, so the second run can get
  // the variable only from the state file.
  EXPECT_EXIT(Run("C:\\APPMENU.EXE", {"/B", "/T:C:\\TMP"}, RecordingMain),
              testing::ExitedWithCode(7), "");
  EXPECT_EQ(ReadHost(dir_.path() / "c/ARGS.TXT"), "C:\\APPMENU.EXE|/B|/T:C:\\TMP|");
  const std::string state = ReadHost(state_);
  EXPECT_NE(state.find("'MENUFILE=C:\\FNA00001'"), std::string::npos) << state;
  EXPECT_EXIT(Run("C:\\APPMENU.EXE", {}, CheckingMain), testing::ExitedWithCode(0), "");
}

TEST_F(RunningPrograms, ScriptedKeysRunningOutEndTheProgramAndStillSaveTheState) {
  ::setenv("WORKSTATION_KEYS", "ab", 1);
  // The exact code is left open; what matters is a nonzero end and the state file written on the
  // way out.
  EXPECT_EXIT(
      Run("C:\\APPADMIN.EXE", {}, KeyReadingMain), [](int status) { return status != 0; }, "");
  EXPECT_TRUE(fs::exists(state_));
}

TEST_F(RunningPrograms, ARunWaitsWhileAnotherHoldsTheWorkstation) {
  // flock(1) holds the lock for a second from the moment it says so; the
  // run starts while it is held and goes on only after it.
  const std::string lock = state_.string() + ".lock";
  const fs::path held = dir_.path() / "held";
  // The file is touched by the command that runs under the lock, so its existence proves that the
  // lock is held. The trailing & lets std::system return at once.
  const std::string cmd = "flock '" + lock + "' sh -c 'touch \"" + held.string() + "\"; sleep 1' &";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Waits at most 1000 times 10 ms, about ten seconds.
  for (int i = 0; i < 1000 && !fs::exists(held); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(held)) << "flock did not take the lock";
  // The 9 shows that the program did run after the wait, since no earlier run set the variable in
  // this scratch directory. The message is looked for on standard error.
  EXPECT_EXIT(Run("C:\\APPMENU.EXE", {}, CheckingMain), testing::ExitedWithCode(9),
              "waiting for another program");
}

// The tool, run by a POSIX shell as a user's script would.
class WorkstationTool : public ::testing::Test {
 protected:
  // Runs a shell script; returns its standard output and sets status.
  std::string Shell(const std::string& script, int& status) {
    // The script goes through a file, which spares it another level of shell quoting. Both output
    // streams end up in out.txt, so the tests can search error messages as well, and the exit code
    // travels through rc.txt.
    const fs::path out = dir_.path() / "out.txt";
    const fs::path rc = dir_.path() / "rc.txt";
    const fs::path body = dir_.path() / "script.sh";
    WriteHost(body,
              "cd '" + dir_.path().string() + "' || exit 99\ntool=" + tool_ + "\n" + script + "\n");
    const std::string cmd =
        "sh '" + body.string() + "' >'" + out.string() + "' 2>&1; echo $? >'" + rc.string() + "'";
    std::system(cmd.c_str());
    status = std::atoi(ReadHost(rc).c_str());
    return ReadHost(out);
  }

  void SetUp() override {
    fs::create_directories(dir_.path() / "c");
    // A skip in SetUp keeps the test body from running.
    if (!fs::exists(tool_)) GTEST_SKIP() << "the workstation tool is not built: " << tool_;
  }

  ScratchDir dir_;
  std::string tool_ = std::string(APPMGR_BUILD_DIR) + "/tools/workstation";
};

TEST_F(WorkstationTool, EnvPrintsAssignmentsAShellTakesBackExactly) {
  // Blanks, both kinds of quotes, $, backquotes and separators would each change the value if the
  // tool quoted them badly. The description holds the same text with backslashes and double quotes
  // escaped for TOML.
  const std::string tricky = "C:\\FN a'b \"$HOME\" `x` ;|&";
  WriteHost(dir_.path() / "ws.toml",
            "[drives]\nC = \"c\"\n[interpreter]\nenvironment = [\"menufile=" +
                std::string("C:\\\\FN a'b \\\"$HOME\\\" `x` ;|&") +
                "\", 'DRVLETTER=E', 'TAVIXDVR =T']\n");
  int status = -1;
  // The names are asked for in another case than the description has, and the shell variables take
  // the spelling of the request.
  std::string out = Shell(
      "eval \"$($tool --file ws.toml env MENUFILE drvletter)\"\n"
      "printf '%s|%s' \"$MENUFILE\" \"$drvletter\"",
      status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, tricky + "|E");

  // Without names the tool prints the whole environment. A variable that no shell could assign is
  // reported and left out, and the exit code stays 0.
  out =
      Shell("cd '" + dir_.path().string() + "' && $tool --file ws.toml env --prefix DOS_", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("DOS_DRVLETTER='E'\n"), std::string::npos) << out;
  EXPECT_NE(out.find("not a shell name"), std::string::npos)
      << "TAVIXDVR with its blank is left out";
  out = Shell("$tool --file '" + dir_.path().string() + "/ws.toml' env NOSUCH", status);
  EXPECT_EQ(status, 1);
}

TEST_F(WorkstationTool, ShowResetHostpathAndErrors) {
  const std::string ws = dir_.path().string() + "/ws.toml";
  WriteHost(ws, "[drives]\nC = \"c\"\n");
  // The description has no such variable, so KEPT can come only from the state file.
  WriteHost(dir_.path() / "ws.state.toml", "[environment]\nvariables = ['KEPT=1']\n");
  int status = -1;
  std::string out = Shell("$tool --file '" + ws + "' show", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("KEPT=1"), std::string::npos) << out;
  out = Shell("$tool --file '" + ws + "' reset", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(fs::exists(dir_.path() / "ws.state.toml"));
  out = Shell("$tool --file '" + ws + "' env", status);
  EXPECT_EQ(out.find("KEPT"), std::string::npos) << "back to the description: " << out;

  // The lookup ignores case but prints the host's own spelling. The expected folder is made
  // canonical because the scratch directory may be reached through a link.
  WriteHost(dir_.path() / "c/Batch.BAT", "");
  out = Shell("$tool --file '" + ws + "' hostpath 'C:\\batch.bat'", status);
  EXPECT_EQ(out, (fs::canonical(dir_.path() / "c") / "Batch.BAT").string() + "\n");

  WriteHost(ws, "[drives]\nC = \"c\"\nX = 1\n");
  out = Shell("$tool --file '" + ws + "' show", status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find(ws + ":3: "), std::string::npos) << out;
  out = Shell("$tool --help", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("Usage: workstation"), std::string::npos);
}

}  // namespace
