// The headless console: keys from a script or from standard input handed
// out as DOS function 07h gives them, the end of the keys, the screen dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bios/video.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/terminal/consoles.h"
#include "platform/terminal/key_script.h"
#include "platform/terminal/screen_dump.h"

namespace {

// Checks the key bytes, end-of-keys behaviour and screen dump of pc::HeadlessConsole, run over a
// Machine with keys from a parsed script or a pipe. The fixture's Make installs a handler that
// throws RanOut, so a test can see the keys end and carry on in the same process. The two death
// tests go through pc::OpenConsole without that handler and check the exit status and message
// instead.
struct RanOut : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A parse error is recorded as a test failure but does not stop the test: the caller still gets
// whatever keys were stored.
std::vector<uint16_t> Script(const char* text) {
  std::vector<uint16_t> keys;
  std::string error;
  EXPECT_TRUE(pc::ParseKeyScript(text, &keys, &error)) << error;
  return keys;
}

class HeadlessConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::InstallBios(m_, pc::DisplayType::kColour); }

  // The handler throws rather than returns, so control leaves ReadKeyByte or KeyByteReady at once
  // when no key is left. An empty dump path is the default; only the dump test passes one.
  std::unique_ptr<pc::HeadlessConsole> Make(pc::KeyFeed feed, std::string dump = {}) {
    auto c = std::make_unique<pc::HeadlessConsole>(m_, std::move(feed), std::move(dump));
    c->SetRanOutHandler([](const std::string& message) { throw RanOut(message); });
    return c;
  }

  pc::Machine m_;
};

TEST_F(HeadlessConsoleTest, ScriptedKeysComeAsDosGivesThem) {
  auto c = Make(pc::KeyFeed(Script("a{F1}{Enter}{Ctrl-J}{Alt-X}")));
  // A key code of 256 or more comes as two bytes, 0 and then the scan code: F1 is 0x13B, so 0 and
  // 0x3B, and Alt-X is 0x12D, so 0 and 0x2D. Five keys thus give seven bytes.
  const std::vector<int> want = {'a', 0, 0x3B, 13, 10, 0, 0x2D};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_TRUE(c->KeyByteReady()) << "byte " << i;
    EXPECT_EQ(c->ReadKeyByte(), want[i]) << "byte " << i;
  }
}

TEST_F(HeadlessConsoleTest, EndOfScriptEndsBothReadAndReady) {
  {
    auto c = Make(pc::KeyFeed(Script("x")));
    EXPECT_EQ(c->ReadKeyByte(), 'x');
    try {
      c->ReadKeyByte();
      ADD_FAILURE() << "a read past the script returned";
    } catch (const RanOut& e) {
      EXPECT_NE(std::string(e.what()).find("ran out after 1 keys"), std::string::npos) << e.what();
    }
  }
  {
    // A program that polls 0Bh in a loop must not spin for ever.
    auto c = Make(pc::KeyFeed(Script("{Down}")));
    EXPECT_TRUE(c->KeyByteReady());
    EXPECT_EQ(c->ReadKeyByte(), 0);
    EXPECT_TRUE(c->KeyByteReady()) << "the scan code is still waiting";
    EXPECT_EQ(c->ReadKeyByte(), 0x50);
    EXPECT_THROW(c->KeyByteReady(), RanOut);
  }
}

TEST_F(HeadlessConsoleTest, KeysFromStandardInputAreDecoded) {
  struct Case {
    const char* shell_bytes;  // what printf writes into the pipe
    std::vector<int> bytes;
  } cases[] = {
      {"x\\033[A\\r", {'x', 0, 0x48, 13}},
      {"\\033OP\\177", {0, 0x3B, 8}},
      {"\\033", {27}},  // a lone Esc at the end of input
      {"\\033x", {0, 0x2D}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shell_bytes);
    // The doubled backslashes in the table keep the escapes as text, so it is printf that turns
    // \033 into the Esc byte.
    const std::string command = std::string("printf '") + c.shell_bytes + "'";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    auto console = Make(pc::KeyFeed(fileno(p), {}));
    for (int want : c.bytes) EXPECT_EQ(console->ReadKeyByte(), want);
    EXPECT_THROW(console->KeyByteReady(), RanOut) << "input ended";
    pclose(p);
  }
}

TEST_F(HeadlessConsoleTest, ReadyWaitsBrieflyOnInputThatIsSlowToCome) {
  FILE* p = popen("sleep 0.3; printf 'k'", "r");
  ASSERT_NE(p, nullptr);
  auto console = Make(pc::KeyFeed(fileno(p), {}));
  // The writer still holds the pipe open during its sleep, so this must return false and not throw
  // RanOut. The test needs the wait in KeyByteReady to be shorter than 0.3 seconds.
  EXPECT_FALSE(console->KeyByteReady()) << "nothing yet, and not the end either";
  EXPECT_EQ(console->ReadKeyByte(), 'k') << "a read waits for the key";
  pclose(p);
}

TEST_F(HeadlessConsoleTest, RestoreWritesTheScreenDump) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("screen_dump_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".txt");
  auto c = Make(pc::KeyFeed(std::vector<uint16_t>{}), path.string());
  // Cell 24 * 80 + 79 is 1999, so the offset is 3998, the last word of the 4000-byte screen. The
  // low byte C9h is the character and the high byte 4Eh the attribute.
  m_.memory().RealWrite16(0xB800, 2 * (24 * 80 + 79), 0x4EC9);  // ╔ yellow on red, last cell
  // The cursor word holds the row in its high byte: 17h is row 23, column 0.
  m_.memory().RealWrite16(0x40, 0x50, 0x1700);
  c->Restore();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  pc::TextScreen s;
  std::string error;
  ASSERT_TRUE(pc::ParseScreenDump(text.str(), &s, &error)) << error;
  EXPECT_EQ(s.Char(24, 79), 0xC9);
  EXPECT_EQ(s.Attr(24, 79), 0x4E);
  EXPECT_EQ(s.Attr(0, 0), 0x07);
  EXPECT_EQ(s.cursor.row, 23);
  EXPECT_EQ(s.cursor.col, 0);
  std::filesystem::remove(path);
}

TEST(HeadlessConsoleDeath, ScriptThatRunsOutEndsTheProgramWithAMessage) {
  // The block runs in a child process, so the exit does not end the test run. Both keys are read
  // first; the poll after them is what must exit.
  EXPECT_EXIT(
      {
        pc::Machine m;
        pc::InstallBios(m, pc::DisplayType::kColour);
        pc::ConsoleOptions o;
        o.headless = true;
        o.key_script = "ab";
        auto c = pc::OpenConsole(m, o);
        c->ReadKeyByte();
        c->ReadKeyByte();
        c->KeyByteReady();
      },
      ::testing::ExitedWithCode(pc::kKeysRanOutStatus), "key script ran out after 2 keys");
}

TEST(HeadlessConsoleDeath, BadKeyScriptIsRefusedAtOpen) {
  EXPECT_EXIT(
      {
        pc::Machine m;
        pc::ConsoleOptions o;
        o.headless = true;
        o.key_script = "{Nope}";
        pc::OpenConsole(m, o);
      },
      ::testing::ExitedWithCode(65), "unknown key name \\{Nope\\}");
}

}  // namespace
