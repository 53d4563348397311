// The C runtime over DOS: streams, text translation, exclusive creation,
// replace, environment lookup, standard output, the command processor
// and program end.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/crt.h"
#include "platform/program.h"
#include "tests/platform_dos/dos_fixture.h"

namespace {

using dostest::DosTest;
using dostest::ReadHost;
using dostest::WriteHost;
namespace fs = std::filesystem;

// Drives the C runtime in crt:: against a booted workstation and checks both what the calls return
// and which bytes reach the host files under C(). Text streams turn newlines into CR LF on the way
// out and back on the way in, while binary streams pass bytes through. Output can stay in a
// stream's buffer until a flush or close, so the tests close a stream before they compare its host
// file, except where the buffering itself is tested.
class Crt : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    Boot();
  }

  // Everything a stream gives until its end.
  static std::string Drain(crt::File* f) {
    std::string s;
    // 300 does not divide 4096, so some reads run across the end of the stream's buffer. The
    // append takes n bytes, so zero bytes in a file are kept.
    char buf[300];
    size_t n;
    while ((n = crt::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
  }
};

TEST_F(Crt, TextStreamsWriteCrLfAndReadItBack) {
  crt::File* f = crt::fopen("C:\\OUT.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(crt::fputs("one\ntwo", f), 0);
  // The result counts the characters before translation: a space, the digit and the newline are 3,
  // though 4 bytes go to disc.
  EXPECT_EQ(crt::fprintf(f, " %d\n", 3), 3);
  EXPECT_EQ(crt::fputc('\n', f), '\n');
  // "one\ntwo" makes 8 bytes, " 3\n" makes 4 and the last newline 2. The position must include
  // bytes that are still in the buffer.
  EXPECT_EQ(crt::ftell(f), 14);  // on disc every newline is two bytes
  EXPECT_EQ(crt::fclose(f), 0);
  EXPECT_EQ(ReadHost(C() / "OUT.TXT"), "one\r\ntwo 3\r\n\r\n");

  f = crt::fopen("c:\\out.txt", "r");
  ASSERT_NE(f, nullptr);
  char line[64];
  ASSERT_NE(crt::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "one\n");
  // fgets gave 4 characters, but the position counts the 5 bytes of "one\r\n" on disc, not what
  // the stream has read ahead.
  EXPECT_EQ(crt::ftell(f), 5);
  EXPECT_EQ(Drain(f), "two 3\n\n");
  EXPECT_EQ(crt::feof(f), 1);
  EXPECT_EQ(crt::fgets(line, sizeof line, f), nullptr);
  crt::fclose(f);
}

// A text stream turns each newline into CR LF wherever its buffer fills,
// whatever size the buffer was given; setvbuf works only before the
// stream is used.
TEST_F(Crt, TextWritesAcrossBufferEndsOfAnySize) {
  // The run of x is longer than the largest buffer below, and the newlines close together at the
  // start make CR and LF fall on either side of a small buffer's end. With a size of 1 they can
  // never share a buffer.
  const std::string text = "a\nbc\n\n\ndef\n" + std::string(70000, 'x') + "\n\nend";
  std::string expected;
  for (char c : text) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  for (size_t size : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{65536}}) {
    crt::File* f = crt::fopen("C:\\BUF.TXT", "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(crt::setvbuf(f, size), 0) << size;
    ASSERT_EQ(crt::fputs(text.substr(0, 9).c_str(), f), 0);
    // The first 9 characters have already gone through the stream, so a change of buffer now must
    // be refused and must not lose them.
    EXPECT_EQ(crt::setvbuf(f, 16), -1) << "the stream is in use";
    ASSERT_EQ(crt::fputs(text.substr(9).c_str(), f), 0);
    ASSERT_EQ(crt::fclose(f), 0);
    EXPECT_EQ(ReadHost(C() / "BUF.TXT"), expected) << size;
  }
}

TEST_F(Crt, TextReadsKeepLoneCarriageReturnsAndStopAtCtrlZ) {
  struct Case {
    std::string on_disc;
    std::string text;
  };
  // A CR LF that straddles the stream's 4096-byte buffer is still one "\n".
  const std::string straddle = std::string(4095, 'a') + "\r\nb";
  // A CR is dropped only when an LF follows it, so "end\r" checks a CR with no byte after it to
  // look at. The Ctrl-Z string is in two pieces because the "a" of "after" would otherwise be read
  // as another hex digit of \x1A.
  const Case cases[] = {
      {"x\r\ny\r\rz", "x\ny\r\rz"},
      {"end\r", "end\r"},
      {"before\x1A"
       "after",
       "before"},
      {straddle, std::string(4095, 'a') + "\nb"},
  };
  for (const Case& c : cases) {
    WriteHost(C() / "IN.TXT", c.on_disc);
    crt::File* f = crt::fopen("C:\\IN.TXT", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Drain(f), c.text) << "on disc: " << c.on_disc.substr(0, 40);
    crt::fclose(f);
    f = crt::fopen("C:\\IN.TXT", "rb");
    EXPECT_EQ(Drain(f), c.on_disc) << "binary reads take the bytes as they are";
    crt::fclose(f);
  }
}

TEST_F(Crt, BinaryStreamsSeekAndMixReadsWithWrites) {
  crt::File* f = crt::fopen("C:\\DATA.BIN", "w+b");
  ASSERT_NE(f, nullptr);
  const char data[] = "0123\n5678\n";
  // The count of 10 leaves out the literal's closing zero byte.
  EXPECT_EQ(crt::fwrite(data, 1, 10, f), 10u);
  EXPECT_EQ(crt::fseek(f, 2, 0), 0);
  char two[2];
  EXPECT_EQ(crt::fread(two, 1, 2, f), 2u);
  EXPECT_EQ(std::string(two, 2), "23");
  // No seek comes between the read and this write. The stream has to drop what it read ahead and
  // write at offset 4, over the first newline.
  EXPECT_EQ(crt::fputc('X', f), 'X');  // written where the read ended
  // Origin 2 is the end of the file, so this lands on the last newline; the X still has to reach
  // the file.
  EXPECT_EQ(crt::fseek(f, -1, 2), 0);
  EXPECT_EQ(crt::fgetc(f), '\n');
  EXPECT_EQ(crt::fgetc(f), -1);
  EXPECT_EQ(crt::fcommit(f), 0);
  EXPECT_EQ(crt::fclose(f), 0);
  EXPECT_EQ(ReadHost(C() / "DATA.BIN"), "0123X5678\n");

  // A read-only stream refuses writes; a mode C does not know opens nothing.
  f = crt::fopen("C:\\DATA.BIN", "rb");
  EXPECT_EQ(crt::fputc('y', f), -1);
  EXPECT_EQ(crt::ferror(f), 1);
  crt::fclose(f);
  EXPECT_EQ(crt::fopen("C:\\DATA.BIN", "q"), nullptr);
  EXPECT_EQ(crt::fopen("C:\\NONE\\X.BIN", "w"), nullptr);
}

TEST_F(Crt, AppendWritesAtTheEndWhereverTheStreamWasMoved) {
  WriteHost(C() / "LOG.TXT", "12");
  crt::File* f = crt::fopen("C:\\LOG.TXT", "ab");
  ASSERT_NE(f, nullptr);
  crt::fputs("3", f);
  // Moving to the start has no effect on the next write: "4" still goes after "3".
  crt::fseek(f, 0, 0);
  crt::fputs("4", f);
  crt::fclose(f);
  EXPECT_EQ(ReadHost(C() / "LOG.TXT"), "1234");
  f = crt::fopen("C:\\NEWLOG.TXT", "a");  // append creates a missing file
  ASSERT_NE(f, nullptr);
  crt::fputs("z\n", f);
  crt::fclose(f);
  EXPECT_EQ(ReadHost(C() / "NEWLOG.TXT"), "z\r\n");
}

TEST_F(Crt, ExclusiveCreateRenameReplaceAndRemove) {
  crt::File* f = crt::fopen("C:\\LOCK.TMP", "wx");
  ASSERT_NE(f, nullptr);
  crt::fclose(f);
  // DOS names ignore case, so this is the file just created and exclusive creation fails.
  EXPECT_EQ(crt::fopen("c:\\lock.tmp", "wx"), nullptr);
  EXPECT_TRUE(crt::exists("c:\\lock.tmp"));

  WriteHost(C() / "APPLFILE.DAT", "old");
  WriteHost(C() / "APPLFILE.NEW", "new");
  // rename refuses a target that exists and leaves both files in place; replace takes the same
  // pair and overwrites the target.
  EXPECT_EQ(crt::rename("C:\\APPLFILE.NEW", "C:\\APPLFILE.DAT"), -1);
  EXPECT_EQ(crt::replace("C:\\APPLFILE.NEW", "C:\\APPLFILE.DAT"), 0);
  EXPECT_EQ(ReadHost(C() / "APPLFILE.DAT"), "new");
  EXPECT_FALSE(crt::exists("C:\\APPLFILE.NEW"));
  EXPECT_EQ(crt::rename("C:\\APPLFILE.DAT", "C:\\APPL.BAK"), 0);
  EXPECT_EQ(crt::remove("C:\\APPL.BAK"), 0);
  EXPECT_EQ(crt::remove("C:\\APPL.BAK"), -1);
  EXPECT_FALSE(fs::exists(C() / "APPL.BAK"));
}

TEST_F(Crt, UniqueNamesCountUpPastNamesThatExist) {
  // mktemp edits the name in place, so it needs a writable array. The six X are replaced, the
  // first of them by a letter that counts up from 'a'.
  char first[] = "C:\\FNXXXXXX";
  ASSERT_NE(crt::mktemp(first), nullptr);
  const std::string a = first;
  ASSERT_EQ(a.size(), 11u);
  EXPECT_EQ(a.substr(0, 5), "C:\\FN");
  EXPECT_EQ(a[5], 'a');
  EXPECT_FALSE(crt::exists(first));
  // mktemp only picks a name. Creating the file is what makes the name taken, so that the next
  // call moves on to 'b' with the same five characters after it.
  crt::fclose(crt::fopen(first, "w"));
  char second[] = "C:\\FNXXXXXX";
  ASSERT_NE(crt::mktemp(second), nullptr);
  EXPECT_EQ(second[5], 'b');
  EXPECT_EQ(std::string(second).substr(6), a.substr(6));
  // Five X are one too few, and the call fails.
  char bad[] = "C:\\FNXXXXX";
  EXPECT_EQ(crt::mktemp(bad), nullptr);
}

TEST_F(Crt, GetenvPrefersTheHostAndFallsBackToTheDosEnvironment) {
  ::unsetenv("MENUFILE");
  ::unsetenv("menufile");
  // Only in the program's DOS environment, found ignoring case.
  ASSERT_NE(crt::getenv("MENUFILE"), nullptr);
  EXPECT_STREQ(crt::getenv("MENUFILE"), "old");
  EXPECT_EQ(crt::getenv("NOT_ANYWHERE_AT_ALL"), nullptr);
  // The host's value wins.
  ::setenv("PATH_FOR_TEST", "host", 1);
  ::setenv("MENUFILE", "from host", 1);
  EXPECT_STREQ(crt::getenv("MENUFILE"), "from host");
  ::unsetenv("MENUFILE");
  ::unsetenv("PATH_FOR_TEST");
}

TEST_F(Crt, RedirectedStandardOutputIsHostText) {
  testing::internal::CaptureStdout();
  crt::printf("QVX%04X:ERROR  %s\n", 0x9001, "text");
  crt::puts("line");
  // A newline stays a single byte here, and a lone CR passes through unchanged. The command
  // processor's message follows directly, since this text ends without a newline.
  crt::fputs("lone\rcr", crt::std_out());
  EXPECT_EQ(crt::system("nosuch"), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "QVX9001:ERROR  text\nline\nlone\rcrBad command or file name\n");
}

TEST_F(Crt, SystemRunsClsThroughTheCommandProcessor) {
  for (uint16_t i = 0; i < 80 * 25; ++i) {
    Mem().Write8(pc::PhysicalMake(0xB800, static_cast<uint16_t>(i * 2)), '#');
  }
  // The word at 0040:0050 is the BIOS cursor position of page 0, row in the high byte and column
  // in the low one. It starts at row 5, column 16, so that the zero checked below shows that cls
  // moved the cursor home.
  Mem().RealWrite16(0x0040, 0x0050, 0x0510);
  EXPECT_EQ(crt::system("cls"), 0);
  EXPECT_EQ(Mem().Read8(pc::PhysicalMake(0xB800, 0)), ' ');
  EXPECT_EQ(Mem().Read8(pc::PhysicalMake(0xB800, 2 * (80 * 25 - 1))), ' ');
  EXPECT_EQ(Mem().RealRead16(0x0040, 0x0050), 0);
}

// Carries the exit status out of crt::exit by exception, so the test goes on instead of ending
// with the program.
struct Ended {
  int status;
};

TEST_F(Crt, ExitFlushesStreamsThenEndsTheProgram) {
  crt::File* f = crt::fopen("C:\\PENDING.TXT", "w");
  ASSERT_NE(f, nullptr);
  crt::fputs("kept", f);
  EXPECT_EQ(ReadHost(C() / "PENDING.TXT"), "") << "still in the stream's buffer";
  pc::SetProgramExit([](int status) { throw Ended{status}; });
  // Stays -1 if the exit handler is not called.
  int status = -1;
  try {
    crt::exit(3);
  } catch (const Ended& e) {
    status = e.status;
  }
  // Takes the throwing handler out again, so that a later program end does not reach it.
  pc::SetProgramExit(nullptr);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(ReadHost(C() / "PENDING.TXT"), "kept");
  crt::fclose(f);
}

}  // namespace

// A path longer than DOS takes is refused whole by every call, never cut
// into a shorter name that exists ("C:\APPLFILE.DAT" and a run of
// backslashes that a cut would leave as the same file).
TEST_F(Crt, PathsLongerThanDosTakesAreRefusedNotShortened) {
  WriteHost(C() / "APPLFILE.DAT", "database");
  const std::string near = "C:\\APPLFILE.DAT" + std::string(112, '\\');  // 127 characters
  // The existing name has 15 characters, so this path has 144. Cut at 127, it would be the name
  // and backslashes only, which is the path that opens above.
  const std::string over = "C:\\APPLFILE.DAT" + std::string(120, '\\') + "OTHER.DAT";
  ASSERT_EQ(near.size(), crt::kMaxPathLength);

  crt::File* f = crt::fopen(near.c_str(), "rb");
  ASSERT_NE(f, nullptr) << "a path of 127 characters is still taken";
  crt::fclose(f);

  struct Case {
    const char* what;
    // True means that the call accepted the path. The lambdas capture nothing, so they fit a plain
    // function pointer.
    bool (*call)(const std::string& path);
  } cases[] = {
      {"fopen r", [](const std::string& p) { return crt::fopen(p.c_str(), "rb") != nullptr; }},
      {"fopen r+", [](const std::string& p) { return crt::fopen(p.c_str(), "r+b") != nullptr; }},
      {"fopen w", [](const std::string& p) { return crt::fopen(p.c_str(), "wb") != nullptr; }},
      {"fopen a", [](const std::string& p) { return crt::fopen(p.c_str(), "ab") != nullptr; }},
      {"exists", [](const std::string& p) { return crt::exists(p.c_str()); }},
      {"remove", [](const std::string& p) { return crt::remove(p.c_str()) == 0; }},
      {"rename from", [](const std::string& p) { return crt::rename(p.c_str(), "C:\\X") == 0; }},
      {"replace onto",
       [](const std::string& p) { return crt::replace("C:\\APPLFILE.DAT", p.c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.call(over)) << c.what;
    // Checked after every call, because a shortened path would let "w" empty the file, and remove
    // or rename take it away.
    EXPECT_EQ(ReadHost(C() / "APPLFILE.DAT"), "database") << c.what;
  }
  char name[200];
  // 120 characters and the 9 of the pattern make 129, which fits the array but is over the limit.
  std::snprintf(name, sizeof name, "%s\\fnXXXXXX", std::string(120, 'D').c_str());
  EXPECT_EQ(crt::mktemp(name), nullptr);

  // DOS itself refuses a name that does not end within the 128 bytes it
  // reads, whoever put it there.
  for (const uint16_t ax :
       {uint16_t{0x3D00}, uint16_t{0x3C00}, uint16_t{0x5B00}, uint16_t{0x4100}, uint16_t{0x4300}}) {
    // Goes straight to the DOS call, past the runtime's own length check.
    const pc::Regs r = CallWithName(ax, over);
    EXPECT_TRUE(r.carry) << std::hex << ax;
    EXPECT_EQ(r.ax, 3) << std::hex << ax << ": path not found";
  }
  EXPECT_EQ(ReadHost(C() / "APPLFILE.DAT"), "database");
}
