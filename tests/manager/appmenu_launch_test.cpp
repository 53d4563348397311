// The batch file and the variables left in the command interpreter's
// environment.

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bios/video.h"
#include "platform/crt.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/program_state.h"
#include "tests/support/app_maker.h"
#include "tests/support/child_run.h"
#include "tests/support/test_workstation.h"
#include "winkit/kit.h"
#include "workstn/utils/manager/appmenu_launch.h"
#include "workstn/utils/manager/appmenu_options.h"

namespace {

// Turns the end of the program into an exception, so that a test can catch it, read the status and
// then look at the screen and the environment the program left behind.
struct ProgramEnded {
  int status;
};
[[noreturn]] void throw_end(int status) { throw ProgramEnded{status}; }

// The interpreter's environment block, byte for byte, and its strings.
uint16_t parent_environment() {
  // Function 62h gives the running program's PSP segment in BX. The word at 16h there names the
  // parent's PSP, whose word at 2Ch is the segment of its environment.
  pc::Regs r;
  r.ax = 0x6200;
  pc::Int86(0x21, r);
  return pc::Mem().RealRead16(pc::Mem().RealRead16(r.bx, 0x16), 0x2C);
}

std::vector<uint8_t> block_bytes() {
  const uint16_t env = parent_environment();
  // The memory control block lies one paragraph below the environment, and its word at offset 3 is
  // the size in paragraphs. Sixteen paragraphs make a block of 256 bytes. Reading all of it lets
  // tests check the unused bytes too.
  const uint32_t size = 16u * pc::Mem().RealRead16(static_cast<uint16_t>(env - 1), 3);
  std::vector<uint8_t> bytes(size);
  pc::Mem().ReadBlock(pc::PhysicalMake(env, 0), bytes.data(), size);
  return bytes;
}

// The strings up to the empty one; then, after the word 1, the path.
std::vector<std::string> strings_of(const std::vector<uint8_t>& b) {
  // "A=1", NUL, "Z=2", NUL, NUL gives two strings. A program path, if there is one, is added with
  // "path:" in front, so a change that damaged it would show in the comparison.
  std::vector<std::string> out;
  size_t at = 0;
  while (at < b.size() && b[at] != 0) {
    std::string s;
    while (at < b.size() && b[at] != 0) s += static_cast<char>(b[at++]);
    out.push_back(s);
    ++at;
  }
  // Steps over the empty string's NUL to where the word 1 may stand. In a cleared block a zero is
  // found there and no path is added.
  ++at;
  if (at + 1 < b.size() && b[at] == 1 && b[at + 1] == 0) {
    std::string path;
    for (at += 2; at < b.size() && b[at] != 0; ++at) path += static_cast<char>(b[at]);
    out.push_back("path:" + path);
  }
  return out;
}

// The values go into single quotes, where TOML takes backslashes as they are. A value must
// therefore contain no single quote itself. The comma after the last one is allowed in a TOML
// array.
std::string environment_toml(int size, const std::vector<std::string>& vars) {
  std::string t = "[interpreter]\nenvironment_size = " + std::to_string(size) + "\nenvironment = [";
  for (const auto& v : vars) t += "'" + v + "', ";
  return t + "]\n";
}

TEST(SetParentVariable, NewExistingAndMovedStrings) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    const char* name;
    const char* value;
    std::vector<std::string> after;
  } cases[] = {
      {"a new variable is stored in upper case",
       {"PATH=C:\\"},
       "menufile",
       "\\fna12345",
       {"PATH=C:\\", "MENUFILE=\\fna12345"}},
      {"an existing one keeps its name's case",
       {"menuFile=old", "PATH=C:\\"},
       "menufile",
       "new",
       {"menuFile=new", "PATH=C:\\"}},
      {"a longer value moves what follows",
       {"A=1", "drvletter=X", "Z=last"},
       "drvLetter",
       "LONGER",
       {"A=1", "drvletter=LONGER", "Z=last"}},
      {"a shorter value moves it back",
       {"DRVLETTER=LONG", "Z=last"},
       "drvLetter",
       "E",
       {"DRVLETTER=E", "Z=last"}},
      {"a name that only starts like the wanted one is another variable",
       {"MENUFILES=x"},
       "menufile",
       "y",
       {"MENUFILES=x", "MENUFILE=y"}},
  };
  for (const auto& c : cases) {
    // A new workstation for each case, so no case sees the strings of the one before.
    testing_ws::TestWorkstation ws(environment_toml(256, c.before));
    appmenu::set_parent_variable(c.name, c.value);
    // The whole list is compared, not just the variable. That also catches a second copy of the
    // name or a neighbour damaged in the move: from X to LONGER, "Z=last" has to move up by 5
    // bytes.
    EXPECT_EQ(strings_of(block_bytes()), c.after) << c.what;
  }
}

TEST(RemoveParentVariable, TheStringGoesAndWhatFollowsMovesUp) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    std::vector<std::string> after;
  } cases[] = {
      {"the first of several", {"MENUFILE=\\fn1", "A=1", "Z=2"}, {"A=1", "Z=2"}},
      {"one in the middle, matched ignoring case", {"A=1", "menuFile=x", "Z=2"}, {"A=1", "Z=2"}},
      {"the only one", {"MENUFILE=x"}, {}},
      {"absent: nothing changes", {"A=1", "MENUFILES=x"}, {"A=1", "MENUFILES=x"}},
  };
  for (const auto& c : cases) {
    testing_ws::TestWorkstation ws(environment_toml(256, c.before));
    appmenu::remove_parent_variable("menufile");
    EXPECT_EQ(strings_of(block_bytes()), c.after) << c.what;
    const std::vector<uint8_t> bytes = block_bytes();
    size_t used = 0;
    // Each string takes its length and a NUL. "A=1" and "Z=2" take 8 bytes, so everything from
    // byte 8 on must be 0, the closing NUL included.
    for (const auto& v : c.after) used += v.size() + 1;
    EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(used), bytes.end(),
                            [](uint8_t b) { return b == 0; }))
        << c.what << ": the freed bytes are cleared";
  }
}

// The three strings take 23, 19 and 14 bytes, and the closing NUL makes 57. Seven bytes are left,
// while "drvLetter=" alone needs 10.
TEST(SetParentVariable, NoRoomEndsBeforeAnythingChanges) {
  // 64 bytes, of which the strings take 57: room for no new variable.
  testing_ws::TestWorkstation ws(
      environment_toml(64, {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\BIN", "X=12345678901"}));
  pc::ResetProgramState();
  ScreenInit(0);
  // Taken before the call, so that the comparison of every byte shows that the check for room
  // comes ahead of the first write.
  const std::vector<uint8_t> before = block_bytes();
  pc::SetProgramExit(throw_end);
  // Stays -1 if the call returns normally, which tells that case from any exit status the program
  // gives.
  int status = -1;
  try {
    appmenu::set_parent_variable("drvLetter", "E");
  } catch (const ProgramEnded& e) {
    status = e.status;
  }
  pc::SetProgramExit(nullptr);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(block_bytes(), before);
  const pc::TextScreen screen = pc::ReadScreen();
  std::string row8;  // row 1 of the bordered window at row 7
  for (int c = 10; c < 71; ++c) row8 += static_cast<char>(screen.Char(9, c));
  EXPECT_EQ(row8, "QVX9005:ERROR - not enough environment space to add variable.");
  pc::ResetProgramState();
}

TEST(SetParentVariable, ExactRoomRules) {
  // A new variable needs the name, "=", at least 4 more bytes, and room
  // for its value and NUL; an existing one needs only its growth.
  // 32-byte block: "P=" + padding, then the empty string.
  auto run = [](const std::string& pad, const char* name, const char* value) {
    // Gives true if the variable was stored and false if the program ended for lack of room. The
    // workstation is local, so each call starts with a fresh block.
    testing_ws::TestWorkstation ws(environment_toml(32, {"P=" + pad}));
    pc::SetProgramExit(throw_end);
    bool ended = false;
    try {
      appmenu::set_parent_variable(name, value);
    } catch (const ProgramEnded&) {
      ended = true;
    }
    pc::SetProgramExit(nullptr);
    return !ended;
  };
  // Used: "P=" + pad + NUL + final NUL; no program path in the
  // interpreter's own block. Free = 32 - (pad + 4).
  EXPECT_TRUE(run(std::string(18, 'x'), "AB", "C"));       // free 10: 10-3=7 >= 4 and >= 2
  // The value and its NUL need only 2 of the 3 bytes left, so it is the minimum of 4 that refuses
  // this one.
  EXPECT_FALSE(run(std::string(22, 'x'), "AB", "C"));      // free 6: 6-3=3 < 4
  // One byte of padding less than the case before, which just meets the minimum.
  EXPECT_TRUE(run(std::string(21, 'x'), "AB", "C"));       // free 7: 7-3=4, value needs 2
  // The same room as the case before: the minimum is met, and the longer value is what fails.
  EXPECT_FALSE(run(std::string(21, 'x'), "AB", "CDEFG"));  // free 7: value needs 6 > 4
}

// Each test makes its own workstation, since the disc capacity differs, and then calls Prepare.
// The application is not put into the application list, so the fixture releases it.
class BatchFileTest : public ::testing::Test {
 protected:
  // Called once the test's workstation is up (settings read DATAFILE
  // through it).
  void Prepare(const std::string& script = "cd \\app\nrun\n") {
    appmenu::init_settings();
    app_ = testing_db::make_app("App");
    testing_db::set_script(app_, script);
    // write_batch_file takes no argument and finds the script through this pointer, so it must be
    // set before the call.
    appmenu::current_application = app_;
  }
  void TearDown() override { free_app(app_); }
  app_record* app_ = nullptr;
};

TEST_F(BatchFileTest, ReservesTheNameWritesTheScriptInTextModeAndSetsMenufile) {
  testing_ws::TestWorkstation ws;
  Prepare();
  appmenu::BatchFile b = appmenu::write_batch_file();
  // Closed before the files are read back, so that the whole script is on the disc.
  appmenu::batch_close(b);
  const std::vector<std::string> files = ws.ListFiles();
  // Exactly two files: the empty one that reserves the name, and the batch file beside it.
  ASSERT_EQ(files.size(), 2u);
  const std::string base = files[0];  // FNA12345 sorts before FNA12345.BAT
  EXPECT_EQ(base.size(), 8u);
  EXPECT_EQ(base.substr(0, 2), "FN");
  EXPECT_EQ(files[1], base + ".BAT");
  EXPECT_TRUE(ws.ReadFile(base).empty());
  const std::vector<uint8_t> content = ws.ReadFile(files[1]);
  EXPECT_EQ(std::string(content.begin(), content.end()), "cd \\app\r\nrun\r\n");
  const std::vector<std::string> env = strings_of(block_bytes());
  // The listing is in upper case while the variable keeps the path as it was made, so the digits
  // are put behind "\fn" and the comparison ignores case.
  const std::string expected = "MENUFILE=\\fn" + base.substr(2);
  bool found = false;
  for (const auto& e : env)
    found = found || (e.size() == expected.size() && strcasecmp(e.c_str(), expected.c_str()) == 0);
  EXPECT_TRUE(found) << "menufile names the batch file without .bat";
}

TEST_F(BatchFileTest, TakenNamesAreNeverFollowedOrOverwritten) {
  testing_ws::TestWorkstation ws;
  Prepare();
  // The name the first try would make, taken by a .bat of someone else's
  // and by a link to a file outside the drive.
  char probe[] = "\\fnXXXXXX";
  // mktemp only makes up a name that is free and creates no file, so the program's own first try
  // should arrive at the same one. Adding 1 to probe drops the backslash.
  ASSERT_NE(crt::mktemp(probe), nullptr);
  const std::string first(probe + 1);
  ws.WriteFile(first + ".bat", std::string("not ours"));
  const std::string outside = ws.drive_dir() + "/../outside-target";
  // If the first name is fna12345, this link is FNB12345.BAT, the second try. Its target does not
  // exist, so opening through the link would create it, and that is what the test looks for
  // afterwards.
  std::filesystem::create_symlink(outside, ws.drive_dir() + "/" + "FNB" + first.substr(3) + ".BAT");
  appmenu::settings.temp_directory = "";
  appmenu::BatchFile b = appmenu::write_batch_file();
  appmenu::batch_close(b);
  EXPECT_EQ(ws.ReadFile(first + ".bat"),
            std::vector<uint8_t>({'n', 'o', 't', ' ', 'o', 'u', 'r', 's'}));
  EXPECT_FALSE(std::filesystem::exists(outside)) << "the link was not followed";
  // The a name is taken by the file and the b name by the link, so the third letter is reached.
  EXPECT_NE(b.path.find("fnc"), std::string::npos) << b.path;
}

TEST_F(BatchFileTest, AFullDiscEndsWithTheBatchErrorAndNoHalfFile) {
  // The script is 3001 characters long and the disc holds 1024 bytes, so the file can be started
  // but not completed.
  testing_ws::TestWorkstation ws("", "", /*capacity=*/1024);
  Prepare(std::string(3000, 'x') + "\n");
  // Run in a child process because this error ends the program; its status and output are then
  // there to check. Writing and closing are both inside, so the error may come from either.
  const testing_ws::ChildResult r = testing_ws::RunInChild([] {
    appmenu::BatchFile b = appmenu::write_batch_file();
    appmenu::batch_close(b);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.out.find(
          "TERMINAL ERROR: Unable to open the batch file to load your application.  Aborting"),
      std::string::npos)
      << r.out;
  // Only names with .BAT are refused, so the empty file that reserves the name may stay.
  for (const auto& f : ws.ListFiles()) {
    EXPECT_EQ(f.find(".BAT"), std::string::npos) << "the partial batch file is removed: " << f;
  }
}

}  // namespace
