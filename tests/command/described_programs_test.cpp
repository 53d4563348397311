// Programs of the description's [programs] table, and what nothing in a
// batch line can do: the host runs only what the description lists, with
// every word of the line as plain text (no shell ever reads it), while
// >, >>, < and | act on the workstation's files as DOS does.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/command/batch_fixture.h"
#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;
using testing_ws::RunBatchText;
using testing_ws::TestWorkstation;

// ARGS prints each word it gets in <>; HERE prints where it runs; PATHS
// gets host paths for DOS files.
constexpr char kPrograms[] =
    "[programs]\n"
    "ARGS = { run = [\"printf\", \"<%s>\\\\n\"], console = true }\n"
    "HERE = { run = [\"pwd\"], console = true }\n"
    "PATHS = { run = [\"printf\", \"<%s>\\\\n\"], console = true, host_paths = true }\n"
    "\"LIST.COM\" = { run = [\"printf\", \"list %s\\\\n\"], console = true }\n";

TEST(DescribedPrograms, NamesWithExtensionsOrPathsFindTheirEntry) {
  struct Case {
    const char* line;
    const char* out;
  } cases[] = {
      {"ARGS one", "<one>\n"},
      {"args.exe one", "<one>\n"},
      {"C:\\BIN\\ARGS.COM one", "<one>\n"},
      {"LIST x", "list x\n"},
      {"ARGS.BAT one", "Bad command or file name\n"},
  };
  for (const Case& c : cases) {
    TestWorkstation ws(kPrograms);
    EXPECT_EQ(RunBatchText(ws, std::string("@") + c.line + "\n").out, c.out) << c.line;
  }
}

TEST(DescribedPrograms, AnEntryWinsOverABatchFileOfTheSameName) {
  TestWorkstation ws(kPrograms);
  EXPECT_EQ(RunBatchText(ws, "@ARGS x\n", {}, {{"ARGS.BAT", "@ECHO the batch file\n"}}).out,
            "<x>\n");
}

TEST(DescribedPrograms, RunInTheHostDirectoryBehindTheDosCurrentDirectory) {
  TestWorkstation ws(kPrograms);
  const std::string out = RunBatchText(ws, "@CD SUB\n@HERE\n", {}, {{"SUB/X.TXT", "x\n"}}).out;
  EXPECT_EQ(fs::canonical(fs::path(out.substr(0, out.size() - 1))),
            fs::canonical(fs::path(ws.drive_dir()) / "SUB"))
      << out;
}

TEST(DescribedPrograms, HostPathsOnlyForFilesThatExistOnTheWorkstation) {
  TestWorkstation ws(kPrograms);
  const std::string out = RunBatchText(ws, "@PATHS A.TXT NONE.TXT ..\\..\\..\\etc\\passwd SUB\n",
                                       {}, {{"A.TXT", "a\n"}, {"SUB/B.TXT", "b\n"}})
                              .out;
  const std::string a = fs::canonical(fs::path(ws.drive_dir()) / "A.TXT").string();
  // A directory, a missing file and a path that climbs out are text.
  const std::string expected = "<" + a + ">\n<NONE.TXT>\n<..\\..\\..\\etc\\passwd>\n<SUB>\n";
  std::string canonical_out = out;
  // The host path may be spelt through a link of the temporary directory.
  const size_t at = out.find('>');
  if (at != std::string::npos) {
    canonical_out = "<" + fs::canonical(fs::path(out.substr(1, at - 1))).string() + out.substr(at);
  }
  EXPECT_EQ(canonical_out, expected);
}

TEST(ShellText, EveryWordReachesTheProgramAsItWasTyped) {
  TestWorkstation ws(kPrograms);
  const testing_ws::BatchResult r =
      RunBatchText(ws, "@ARGS a;b c&d $(touch PWNED) `touch PWNED2` 'q' \"dq\" * ? $HOME ~ a\\b\n");
  EXPECT_EQ(r.out,
            "<a;b>\n<c&d>\n<$(touch>\n<PWNED)>\n<`touch>\n<PWNED2`>\n<'q'>\n<\"dq\">\n<*>\n<?>\n"
            "<$HOME>\n<~>\n<a\\b>\n");
  EXPECT_FALSE(fs::exists(fs::path(ws.drive_dir()) / "PWNED"));
  EXPECT_FALSE(fs::exists("PWNED"));
  EXPECT_FALSE(fs::exists("PWNED2`"));
}

TEST(ShellText, RedirectionAndPipesActOnWorkstationFilesOnly) {
  TestWorkstation ws(kPrograms);
  const testing_ws::BatchResult r = RunBatchText(
      ws, "@ARGS x > OUT.TXT\n@ARGS y >> OUT.TXT\n@TYPE OUT.TXT | ARGS z\n@TYPE OUT.TXT\n");
  // ARGS never saw >, the file name or |; the pipe's text went to ARGS's
  // input, which it does not read.
  EXPECT_EQ(r.out, "<z>\n<x>\n<y>\n");
  const std::vector<uint8_t> bytes = ws.ReadFile("OUT.TXT");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "<x>\r\n<y>\r\n");
}

TEST(ShellText, NothingUndescribedStartsOnTheHost) {
  // Host commands by name, by path and with shell words are no DOS
  // commands; nor is a line of a database script written to a batch file.
  struct Case {
    const char* line;
  } cases[] = {{"touch PWNED"},
               {"/usr/bin/touch PWNED"},
               {"sh -c \"touch PWNED\""},
               {"ECHO hi; touch PWNED"},
               {"ECHO `touch PWNED` $(touch PWNED)"},
               {"ECHO x && touch PWNED"}};
  for (const Case& c : cases) {
    TestWorkstation ws(kPrograms);
    const std::string out = RunBatchText(ws, std::string("@") + c.line + "\n").out;
    EXPECT_FALSE(fs::exists(fs::path(ws.drive_dir()) / "PWNED")) << c.line;
    EXPECT_FALSE(fs::exists("PWNED")) << c.line;
    EXPECT_TRUE(out == "Bad command or file name\n" || out.rfind(c.line + 5, 0) == 0)
        << c.line << " gave " << out;
  }
}

TEST(DescribedPrograms, RefusedOnADriveWithNoHostDirectory) {
  const fs::path dir = fs::temp_directory_path() / ("appmgr-iso-" + std::to_string(::getpid()));
  fs::create_directories(dir / "disc");
  testing_ws::ShellOutput("echo x > " + testing_ws::ShellQuote((dir / "disc" / "A.TXT").string()));
  const std::string made = testing_ws::ShellOutput(
      "xorriso -as mkisofs -quiet -V IMG -o " + testing_ws::ShellQuote((dir / "d.iso").string()) +
      " " + testing_ws::ShellQuote((dir / "disc").string()) + " 2>&1 && echo made");
  ASSERT_NE(made.find("made"), std::string::npos) << made;
  TestWorkstation ws(std::string(kPrograms) +
                     "[mscdex]\nother = [ { device = \"LOCALCD\", drives = [\"E\"], image = [\"" +
                     (dir / "d.iso").string() + "\"] } ]\n");
  const testing_ws::BatchResult r = RunBatchText(ws, "@E:\n@TYPE A.TXT\n@HERE\n@C:\n@ECHO back\n");
  EXPECT_EQ(r.out, "x\nHERE cannot be started on drive E:, which has no host directory\nback\n");
  fs::remove_all(dir);
}

}  // namespace
