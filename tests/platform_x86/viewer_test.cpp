// The demo's DOS program, VIEW.COM: it pages a text file of the drive it
// was started from, here a CD-ROM drive.
#include <gtest/gtest.h>

#include "tests/platform_x86/x86_fixture.h"

namespace {

using x86test::SnapshotConsole;
using x86test::X86Test;

constexpr const char* kDisc =
    "[mscdex]\nother = [{ device = \"LOCALCD\", drives = [\"E\"], files = [\"disc\"], "
    "volume = [\"DEMODISC\"] }]\n";

std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

class Viewer : public X86Test {
 protected:
  void SetUp() override {
    X86Test::SetUp();
    dostest::WriteHost(dir_.path() / "disc/VIEW.COM", x86test::DosProgram("VIEW.COM"));
  }
  // Runs E:\VIEW.COM with tail and keys (PC key bytes); the screens it
  // showed when it asked for each key.
  std::vector<std::vector<std::string>> View(const std::string& tail, const std::string& keys) {
    SnapshotConsole console(keys);
    pc::Console* previous = pc::CurrentConsole();
    pc::SetCurrentConsole(&console);
    Exec("E:\\VIEW.COM", tail);
    pc::SetCurrentConsole(previous);
    return console.screens;
  }
};

TEST_F(Viewer, PagesTheFirstTextFileOfItsOwnDrive) {
  dostest::WriteHost(dir_.path() / "disc/README.TXT", Lines(30));
  BootWith(kDisc);
  const auto screens = View(" /VGA", std::string("\0\x51", 2) + "\x1b");
  ASSERT_EQ(screens.size(), 3u) << out_ << err_;
  const auto& first = screens[0];
  EXPECT_EQ(first[0], " VIEW  E:README.TXT   started from drive E:");
  EXPECT_EQ(first[1], "Line 1");
  EXPECT_EQ(first[23], "Line 23");
  EXPECT_EQ(first[24], " Space next page   PgUp back   Home first page   Esc end");
  // PgDn: the next 23 lines, as many as there are.
  const auto& second = screens[2];
  EXPECT_EQ(second[1], "Line 24");
  EXPECT_EQ(second[7], "Line 30");
  EXPECT_EQ(second[8], "");
  EXPECT_EQ(ReturnCode(), 0);
  // It leaves a blank screen.
  EXPECT_EQ(Row(0), "");
}

TEST_F(Viewer, ShowsAFileNamedOnItsCommandLine) {
  dostest::WriteHost(C() / "NOTES.TXT", "first\tcolumn\r\nsecond\r\n");
  BootWith(kDisc);
  const auto screens = View(" C:\\NOTES.TXT", "\x1b");
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0][0], " VIEW  C:\\NOTES.TXT   started from drive E:");
  EXPECT_EQ(screens[0][1], "first   column");
  EXPECT_EQ(screens[0][2], "second");
}

TEST_F(Viewer, NoFileToShowEndsWithStatus2) {
  BootWith(kDisc);
  View("", "");
  EXPECT_EQ(ReturnCode(), 2);
  EXPECT_EQ(out_, "VIEW: no text file on E:\n");
  View(" E:\\NONE.TXT", "");
  EXPECT_EQ(ReturnCode(), 2);
  EXPECT_EQ(out_, "VIEW: cannot read E:\\NONE.TXT\n");
}

}  // namespace
