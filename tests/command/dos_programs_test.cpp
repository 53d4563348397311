// DOS programs started by the command interpreter: found in the current
// directory and along PATH as .COM, .EXE and .BAT in that order, on any
// drive; a [programs] entry of the same name still wins; ERRORLEVEL is the
// program's return code; redirection reaches the program's handles.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/command/dos_program.h"
#include "tests/command/batch_fixture.h"

namespace {

using testing_ws::RunBatchText;
using testing_ws::TestWorkstation;

// Reads a DOS program from the build tree as raw bytes. A missing file gives an empty string and
// fails the test here, by name, but the caller still goes on with the empty bytes.
std::string Built(const std::string& name) {
  std::ifstream in(std::filesystem::path(APPMGR_BUILD_DIR) / "dosprogs" / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_FALSE(s.str().empty()) << name << " was not built";
  return s.str();
}

// PATH: C:\BIN, then the root of the CD drive E:, whose files are in a
// folder of their own.
class Disc {
 public:
  Disc() {
    // mkdtemp writes the final name over the X's in place, so pattern must be a modifiable string;
    // dir_ keeps a copy of the result after pattern is gone.
    std::string pattern = (std::filesystem::temp_directory_path() / "appmgr-disc-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  // The tests declare their Disc before the workstation that serves it, so the folder is removed
  // only after that workstation is destroyed.
  ~Disc() { std::filesystem::remove_all(dir_); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(std::filesystem::path(dir_) / name, std::ios::binary) << bytes;
  }
  std::string Workstation(const std::string& extra = "") const {
    return "[interpreter]\nenvironment = ['PATH=C:\\BIN;E:\\']\n"
           "[mscdex]\nother = [{ device = \"LOCALCD\", drives = [\"E\"], files = [\"" +
           dir_ + "\"], volume = [\"TESTDISC\"] }]\n" + extra;
  }

 private:
  std::string dir_;
};

// RET ends with the number it is given. After 7 the test for 8 is false and the one for 7 true;
// RET.COM 0 resets the level, so "one" is not printed; 200 is what remains at the end.
TEST(DosPrograms, ErrorlevelIsTheReturnCode) {
  Disc disc;
  TestWorkstation ws(disc.Workstation());
  ws.WriteFile("RET.COM", Built("RET.COM"));
  const auto r = RunBatchText(ws,
                              "@ECHO OFF\nRET 7\nIF ERRORLEVEL 8 ECHO eight\n"
                              "IF ERRORLEVEL 7 ECHO seven\nRET.COM 0\nIF ERRORLEVEL 1 ECHO one\n"
                              "RET 200\n");
  EXPECT_EQ(r.out, "seven\n");
  EXPECT_EQ(r.errorlevel, 200);
}

TEST(DosPrograms, ComBeforeExeBeforeBatInEachDirectory) {
  Disc disc;
  TestWorkstation ws(disc.Workstation());
  std::filesystem::create_directories(ws.drive_dir() + "/BIN");
  ws.WriteFile("BIN/X.COM", Built("RET.COM"));
  ws.WriteFile("BIN/X.EXE", Built("RELOC.EXE"));
  ws.WriteFile("BIN/X.BAT", testing_ws::DosText("@ECHO batch\n"));
  EXPECT_EQ(RunBatchText(ws, "@X 5\n").errorlevel, 5);
  std::filesystem::remove(ws.drive_dir() + "/BIN/X.COM");
  // RELOC.EXE ends with 3 although it is given 5, so the result tells which of the two programs
  // ran.
  EXPECT_EQ(RunBatchText(ws, "@X 5\n").errorlevel, 3);
  std::filesystem::remove(ws.drive_dir() + "/BIN/X.EXE");
  EXPECT_EQ(RunBatchText(ws, "@X 5\n").out, "batch\n");
  // The current directory comes before PATH.
  ws.WriteFile("X.COM", Built("RET.COM"));
  EXPECT_EQ(RunBatchText(ws, "@X 9\n").errorlevel, 9);
}

TEST(DosPrograms, FoundAlongPathOnACdDrive) {
  Disc disc;
  disc.Write("RET.COM", Built("RET.COM"));
  disc.Write("README.TXT", "on the disc\r\n");
  disc.Write("FILES.COM", Built("FILES.COM"));
  TestWorkstation ws(disc.Workstation());
  EXPECT_EQ(RunBatchText(ws, "@RET 4\n").errorlevel, 4);
  const auto r = RunBatchText(ws, "@FILES E:\\README.TXT\n@E:\\RET 6\n");
  EXPECT_EQ(r.out, "on the disc\n");
  EXPECT_EQ(r.errorlevel, 6);
}

TEST(DosPrograms, AProgramsEntryOfTheSameNameWins) {
  Disc disc;
  TestWorkstation ws(disc.Workstation(
      "[programs]\nRET = { run = [\"printf\", \"described %s\\\\n\"], console = true }\n"));
  ws.WriteFile("RET.COM", Built("RET.COM"));
  EXPECT_EQ(RunBatchText(ws, "@RET 3\n").out, "described 3\n");
}

TEST(DosPrograms, OutputRedirectionReachesTheProgram) {
  Disc disc;
  TestWorkstation ws(disc.Workstation());
  ws.WriteFile("HELLO.COM", Built("HELLO.COM"));
  const auto r = RunBatchText(ws, "@HELLO > OUT.TXT\n@TYPE OUT.TXT\n");
  EXPECT_EQ(r.out, "Hello from a DOS program\n");
  // The console text alone cannot tell whether redirection worked: an unredirected HELLO would
  // print the same line. The bytes in OUT.TXT settle it.
  const std::vector<uint8_t> out = ws.ReadFile("OUT.TXT");
  EXPECT_EQ(std::string(out.begin(), out.end()), "Hello from a DOS program\r\n");
}

TEST(DosPrograms, FcbsAreParsedFromTheFirstTwoWords) {
  struct Case {
    const char* word;
    std::string fcb;
  };
  // Each value is a drive byte (0 for none, 1 for A, 3 for C), eight name and three extension
  // characters, padded with blanks. longername.text is cut to LONGERNA and TEX, * becomes eight
  // question marks, and a backslash after the drive leaves the name blank. The explicit length 12
  // keeps the leading zero byte from ending the string.
  const Case cases[] = {
      {"", std::string("\0           ", 12)},
      {"a:readme.txt", std::string("\x01README  TXT", 12)},
      {"*.b", std::string("\0????????B  ", 12)},
      {"C:\\DIR\\X", std::string("\x03           ", 12)},
      {"longername.text", std::string("\0LONGERNATEX", 12)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::command::FcbOfWord(c.word).substr(0, 12), c.fcb) << c.word;
  }
}

}  // namespace
