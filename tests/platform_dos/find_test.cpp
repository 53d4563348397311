// Directory searches (find first/next with the disk transfer area) and
// free disc space, at the DOS interface.
#include <gtest/gtest.h>

#include <ctime>
#include <utility>
#include <vector>

#include "platform/dos/structures.h"
#include "tests/platform_dos/dos_fixture.h"

namespace {

using dostest::DosTest;
using dostest::WriteHost;
namespace fs = std::filesystem;
using pc::dos::FindLayout;

class DosFind : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    WriteHost(C() / "AUTOEXEC.BAT", "@ECHO OFF\r\n");
    WriteHost(C() / "CONFIG.SYS", "FILES=40\r\n");
    WriteHost(C() / "NOTES", "no extension");
    WriteHost(C() / "readme.txt", "lower case on the host");
    WriteHost(C() / "LongFileName.txt", "no DOS name");
    WriteHost(C() / "archive.tar.gz", "no DOS name either");
    WriteHost(C() / "RO.TXT", "read only");
    fs::permissions(C() / "RO.TXT", fs::perms::owner_write, fs::perm_options::remove);
    WriteHost(C() / "Docs/A.DOC", "a");
    WriteHost(C() / "Docs/B.DOC", "bb");
    fs::create_directories(C() / "GAMES");
    fs::create_directory_symlink(dir_.path(), C() / "UPDIR");  // leads outside: not listed
    Boot();
  }

  pc::RealPtr Dta() {
    pc::Regs r;
    r.ax = 0x2F00;
    r = Call(r);
    return pc::RealMake(r.es, r.bx);
  }

  void SetDta(pc::RealPtr at) {
    pc::Regs r;
    r.ax = 0x1A00;
    r.ds = pc::RealSegment(at);
    r.dx = pc::RealOffset(at);
    Call(r);
  }

  std::string FoundName() {
    return Mem().ReadString(pc::RealToPhysical(Dta() + FindLayout::Name::kOffset), 13);
  }

  // Every name a search finds, in order, or "!error" when find first fails;
  // find next ending with anything but 12h adds "!error".
  std::vector<std::string> FindAll(const std::string& pattern, uint16_t attributes) {
    pc::Regs r = CallWithName(0x4E00, pattern, attributes);
    if (r.carry) return {"!" + std::to_string(r.ax)};
    std::vector<std::string> names;
    for (;;) {
      names.push_back(FoundName());
      pc::Regs next;
      next.ax = 0x4F00;
      next = Call(next);
      if (next.carry) {
        if (next.ax != 0x12) names.push_back("!" + std::to_string(next.ax));
        return names;
      }
    }
  }

  using Names = std::vector<std::string>;
};

TEST_F(DosFind, WildcardsAndAttributesMatchAsDosMatchesThem) {
  struct Case {
    const char* pattern;
    uint16_t attributes;
    Names expected;
  };
  const Case cases[] = {
      {"*.*", 0, {"AUTOEXEC.BAT", "CONFIG.SYS", "NOTES", "README.TXT", "RO.TXT"}},
      {"C:\\*.*",
       0x10,
       {"AUTOEXEC.BAT", "CONFIG.SYS", "DOCS", "GAMES", "NOTES", "README.TXT", "RO.TXT"}},
      {"*", 0, {"NOTES"}},  // no extension in the pattern: only names without one
      {"*.TXT", 0, {"README.TXT", "RO.TXT"}},
      {"r?.txt", 0, {"RO.TXT"}},
      {"????????.???", 0, {"AUTOEXEC.BAT", "CONFIG.SYS", "NOTES", "README.TXT", "RO.TXT"}},
      {"A*XYZ.B*", 0, {"AUTOEXEC.BAT"}},     // what follows "*" in its part is ignored
      {"CONFIG.SYSTEM", 0, {"CONFIG.SYS"}},  // an extension is cut at 3, as DOS parses it
      {"config.sys", 0, {"CONFIG.SYS"}},     // no wildcard: the file itself
      {"DOCS", 0, {"!2"}},                   // a directory needs the directory attribute
      {"DOCS", 0x10, {"DOCS"}},
      {"docs\\*.doc", 0, {"A.DOC", "B.DOC"}},
      {"C:DOCS/*.*", 0x10, {".", "..", "A.DOC", "B.DOC"}},
      {"DOCS\\..", 0x10, {".."}},
      {"LONGFILENAME.TXT", 0, {"!2"}},  // host names DOS cannot hold are not listed
      {"LONGFILE.TXT", 0, {"!2"}},
      {"UPDIR", 0x10, {"!2"}},  // a link out of the drive is not part of it
      {"NOPE.*", 0x37, {"!2"}},
      {"NODIR\\*.*", 0, {"!3"}},
      {"AUTOEXEC.BAT\\*.*", 0, {"!3"}},
      {"Q:\\*.*", 0, {"!3"}},
      {"*.*", 0x08, {"!2"}},  // a drive without a volume label
      {"DOCS\\", 0, {"!2"}},
      {"*.[X]", 0, {"!2"}},
      {"NUL", 0, {"NUL"}},  // devices are found in any directory that is there
      {"C:\\DOCS\\NUL", 0, {"NUL"}},
      {"docs\\prn.txt", 0, {"PRN"}},
      {"C:\\NODIR\\NUL", 0, {"!3"}},  // so "IF EXIST DIR\NUL" tells a directory
      {"NU?", 0, {"!2"}},             // a wildcard is never a device
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindAll(c.pattern, c.attributes), c.expected)
        << c.pattern << " attributes " << c.attributes;
  }
}

TEST_F(DosFind, TheDtaHoldsTheEntryFound) {
  const std::time_t when = [] {
    std::tm tm{};
    tm.tm_year = 1994 - 1900;
    tm.tm_mon = 6;  // July
    tm.tm_mday = 15;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 31;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  }();
  const auto stamp =
      fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(when));
  fs::last_write_time(C() / "Docs/B.DOC", stamp);
  // The DTA starts at the program's PSP:0080h.
  EXPECT_EQ(Dta(), pc::RealMake(ws_->dos().current_psp(), 0x80));
  const pc::RealPtr mine = pc::TransferBuffer().address + 0x400;
  SetDta(mine);
  EXPECT_EQ(Dta(), mine);
  Mem().WriteBlock(pc::RealToPhysical(mine), std::string(FindLayout::kSize, '\xEE').data(),
                   FindLayout::kSize);

  ASSERT_FALSE(CallWithName(0x4E00, "\\DOCS\\B.*").carry);
  pc::dos::FindView v(Mem(), mine);
  EXPECT_EQ(v.Get<FindLayout::Attributes>(), 0x20);
  EXPECT_EQ(v.Get<FindLayout::Size>(), 2u);
  EXPECT_EQ(v.Get<FindLayout::Date>(), ((1994 - 1980) << 9) | (7 << 5) | 15);
  EXPECT_EQ(v.Get<FindLayout::Time>(), (13 << 11) | (45 << 5) | 15);
  EXPECT_EQ(v.GetBytes<FindLayout::Name>(), std::string("B.DOC\0\0\0\0\0\0\0\0", 13));

  // "." and ".." carry the time and date of the directory searched.
  fs::last_write_time(C() / "Docs", stamp);
  for (const char* dots : {"\\DOCS\\.", "\\DOCS\\.."}) {
    ASSERT_FALSE(CallWithName(0x4E00, dots, 0x10).carry) << dots;
    EXPECT_EQ(v.Get<FindLayout::Attributes>(), 0x10) << dots;
    EXPECT_EQ(v.Get<FindLayout::Date>(), ((1994 - 1980) << 9) | (7 << 5) | 15) << dots;
    EXPECT_EQ(v.Get<FindLayout::Time>(), (13 << 11) | (45 << 5) | 15) << dots;
  }

  ASSERT_FALSE(CallWithName(0x4E00, "RO.TXT").carry);
  EXPECT_EQ(v.Get<FindLayout::Attributes>(), 0x21);  // read-only, archive
  EXPECT_EQ(v.Get<FindLayout::Size>(), 9u);
  ASSERT_FALSE(CallWithName(0x4E00, "GAMES", 0x10).carry);
  EXPECT_EQ(v.Get<FindLayout::Attributes>(), 0x10);
  EXPECT_EQ(v.Get<FindLayout::Size>(), 0u);
}

TEST_F(DosFind, SearchesInTwoDtasGoOnIndependently) {
  const pc::RealPtr first = pc::TransferBuffer().address + 0x400;
  const pc::RealPtr second = pc::TransferBuffer().address + 0x500;
  SetDta(first);
  ASSERT_FALSE(CallWithName(0x4E00, "*.*").carry);
  EXPECT_EQ(FoundName(), "AUTOEXEC.BAT");
  SetDta(second);
  ASSERT_FALSE(CallWithName(0x4E00, "DOCS\\*.DOC").carry);
  EXPECT_EQ(FoundName(), "A.DOC");
  // A directory change in between does not move a search that has begun.
  ASSERT_FALSE(CallWithName(0x3B00, "\\GAMES").carry);
  pc::Regs next;
  next.ax = 0x4F00;
  SetDta(first);
  EXPECT_FALSE(Call(next).carry);
  EXPECT_EQ(FoundName(), "CONFIG.SYS");
  SetDta(second);
  EXPECT_FALSE(Call(next).carry);
  EXPECT_EQ(FoundName(), "B.DOC");
  next = Call(next);
  EXPECT_TRUE(next.carry);
  EXPECT_EQ(next.ax, 0x12);
  next.ax = 0x4F00;
  next = Call(next);  // and again at the end
  EXPECT_EQ(next.ax, 0x12);
}

TEST_F(DosFind, FreeSpaceHonoursTheCapacity) {
  WriteHost(D() / "BIG.DAT", std::string(300000, 'x'));
  Boot("[drives]\nC = \"root/c\"\nD = { path = \"root/d\", capacity = 1000000 }\n");
  const auto space = [this](uint8_t dl) {
    pc::Regs r;
    r.ax = 0x3600;
    r.dx = dl;
    r = Call(r);
    EXPECT_FALSE(r.carry);
    return r;
  };
  pc::Regs r = space(4);
  EXPECT_EQ(r.cx, 512);
  EXPECT_EQ(r.ax, 1);
  EXPECT_EQ(r.dx, 1000000 / 512);
  EXPECT_EQ(r.bx, 700000 / 512);

  // Growing a file takes from the free space; the capacity still holds.
  const pc::Regs h = CallWithName(0x3C00, "D:\\MORE.DAT");
  ASSERT_FALSE(h.carry);
  EXPECT_EQ(WriteHandle(h.ax, std::string(51200, 'y')).ax, 51200);
  EXPECT_EQ(space(4).bx, (700000 - 51200) / 512);

  // The current drive (C:, no capacity) reports what its host file system
  // has, as DOS would see it: within 16-bit cluster counts.
  r = space(0);
  EXPECT_GT(r.dx, 0);
  EXPECT_LE(r.bx, r.dx);
  EXPECT_EQ(r.cx, 512);
  EXPECT_EQ(space(6).ax, 0xFFFF);  // F: does not exist
}

TEST_F(DosFind, FreeSpaceOfALargeDriveStaysWithinDosLimits) {
  Boot("[drives]\nC = { path = \"root/c\", capacity = 8000000000 }\n");
  pc::Regs r;
  r.ax = 0x3600;
  r.dx = 3;
  r = Call(r);
  EXPECT_EQ(r.ax, 64);  // 32 KiB clusters
  EXPECT_EQ(r.dx, 0xFFFE);
  EXPECT_EQ(r.bx, 0xFFFE);
}

}  // namespace
