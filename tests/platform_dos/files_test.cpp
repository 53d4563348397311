// DOS handle functions on host-directory drives, and character devices.
#include <gtest/gtest.h>

#include "platform/dos/structures.h"
#include "tests/platform_dos/dos_fixture.h"

namespace {

using dostest::DosTest;
using dostest::ReadHost;
using dostest::WriteHost;
namespace fs = std::filesystem;

// Runs DOS file, rename and device calls through int 21h against a booted workstation and checks
// both the registers that come back and the files left on the host. The fixture lays out drive C:
// and boots; a test then opens or creates names, moves data through the transfer buffer or an
// address of its own, and closes the handles. Failures arrive as a set carry with the error in AX,
// which the helpers turn into a negative number or a "!" text. A handle keeps its place in the job
// file table until it is closed, so tests that loop over many names close as they go.
class DosFiles : public DosTest {
 protected:
  // The base SetUp has to come first, as it makes root/c, where the links are created, and
  // secret.txt, which one of them points to. Boot comes last, so the drive starts with these
  // entries in place.
  void SetUp() override {
    DosTest::SetUp();
    WriteHost(C() / "Docs/ReadMe.txt", "hello, world");
    WriteHost(C() / "APPLFILE.DAT", "0123456789");
    fs::create_directories(C() / "Inner");
    WriteHost(C() / "Inner/target.txt", "inside");
    // Two links lead out of the drive, one to a file and one to a directory; alias.txt stays
    // within it and dangling.txt has no target. Between them they separate "is a link" from "leads
    // outside" as the ground for refusing a name.
    fs::create_symlink(dir_.path() / "secret.txt", C() / "escape.txt");
    fs::create_directory_symlink(dir_.path(), C() / "updir");
    fs::create_symlink(C() / "Inner/target.txt", C() / "alias.txt");
    fs::create_symlink(C() / "nowhere", C() / "dangling.txt");
    Boot();
  }

  // Opens for reading: the handle, or -error.
  int Open(const std::string& name, uint8_t mode = 0x40) {
    // The mode is the AL half of AX. The default 40h is read access in the low bits with deny-none
    // sharing above them.
    const pc::Regs r = CallWithName(static_cast<uint16_t>(0x3D00 | mode), name);
    // Handles are zero or more and DOS errors are above zero, so the sign tells them apart: file
    // not found, error 2, comes back as -2.
    return r.carry ? -static_cast<int>(r.ax) : r.ax;
  }

  // Returns the contents, or "!" and the error number when the open fails, so one string
  // comparison covers both outcomes. A file longer than 1000 bytes would be cut there. The handle
  // is closed again so that a loop over names doesn't use up the table.
  std::string ReadAll(const std::string& name) {
    const int h = Open(name);
    if (h < 0) return "!" + std::to_string(-h);
    std::string s = ReadHandle(static_cast<uint16_t>(h), 1000);
    pc::Regs c;
    c.ax = 0x3E00;
    c.bx = static_cast<uint16_t>(h);
    Call(c);
    return s;
  }
};

TEST_F(DosFiles, NamesMatchHostEntriesIgnoringCaseWithEitherSeparator) {
  // The names without a drive or leading separator count on C: being current, with its root as
  // current directory, as it is after boot. In the last one ".." takes INNER away and "." adds
  // nothing, which leaves DOCS\README.TXT.
  const char* names[] = {"C:\\DOCS\\README.TXT", "c:/docs/readme.txt", "\\Docs/README.txt",
                         "docs\\readme.TXT", "C:\\INNER\\..\\DOCS\\.\\README.TXT"};
  for (const char* n : names) EXPECT_EQ(ReadAll(n), "hello, world") << n;
}

TEST_F(DosFiles, NothingOutsideTheDriveIsReachable) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // The error shows which part of the name failed: 2 when the last part can't be found, 3 when a
  // directory on the way can't. ESCAPE.TXT is itself the last part and gives 2, while UPDIR stands
  // before SECRET.TXT and gives 3.
  const Case cases[] = {
      {"C:\\..\\..\\SECRET.TXT", "!2"},                            // ".." stops at the drive's root
      {"..\\..\\..\\secret.txt", "!2"}, {"C:\\ESCAPE.TXT", "!2"},  // a link to a file outside
      {"C:\\UPDIR\\SECRET.TXT", "!3"},                             // a link to a directory outside
      {"C:\\DANGLING.TXT", "!2"},                                  // a link to nothing
      {"C:\\ALIAS.TXT", "inside"},  // a link that stays inside is followed
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.name), c.expected) << c.name;

  // Writing through the links is refused too, and the outside file stays.
  EXPECT_EQ(CallWithName(0x3C00, "C:\\ESCAPE.TXT").ax, pc::dos::kAccessDenied);
  // Create-new reports the name as taken although opening it says file not found: the link can't
  // be followed, but it still occupies its name.
  EXPECT_EQ(CallWithName(0x5B00, "C:\\ESCAPE.TXT").ax, pc::dos::kFileExists);
  EXPECT_EQ(CallWithName(0x3C00, "C:\\UPDIR\\NEW.TXT").ax, pc::dos::kPathNotFound);
  EXPECT_EQ(CallWithName(0x4100, "C:\\ESCAPE.TXT").ax, pc::dos::kAccessDenied);
  EXPECT_EQ(ReadHost(dir_.path() / "secret.txt"), "outside");
  // UPDIR points at the scratch directory, so a create that followed the link would have left
  // NEW.TXT here.
  EXPECT_FALSE(fs::exists(dir_.path() / "NEW.TXT"));
}

// The file holds ten bytes, so reads of four give 4, 4, 2 and then 0. Reaching the end is a
// successful read of no bytes, not an error; ReadHandle would return a "!" text for an error.
TEST_F(DosFiles, ReadsAreExactCountsAndShortNearTheEnd) {
  const int h = Open("C:\\APPLFILE.DAT");
  ASSERT_GE(h, 0);
  const auto handle = static_cast<uint16_t>(h);
  EXPECT_EQ(ReadHandle(handle, 4), "0123");
  EXPECT_EQ(ReadHandle(handle, 4), "4567");
  EXPECT_EQ(ReadHandle(handle, 4), "89");
  EXPECT_EQ(ReadHandle(handle, 4), "");
  // Seek from the end, then from the current position.
  pc::Regs s;
  // CX:DX is one signed 32-bit offset, so FFFF:FFFD is -3. From the end of a ten-byte file that is
  // position 7, which comes back in DX:AX, and the next two bytes are "78".
  s.ax = 0x4202;
  s.bx = handle;
  s.cx = 0xFFFF;
  s.dx = 0xFFFD;  // -3
  s = Call(s);
  EXPECT_FALSE(s.carry);
  EXPECT_EQ(s.ax, 7);
  EXPECT_EQ(s.dx, 0);
  EXPECT_EQ(ReadHandle(handle, 2), "78");
  // A read-only handle refuses writes.
  EXPECT_EQ(WriteHandle(handle, "x").ax, pc::dos::kAccessDenied);
}

// A buffer at FFFF:0008 runs past the end of the 1 MiB: the bytes beyond
// it are read to, and written from, the start of memory, and a short read
// near the end of the file stops where the file does in either piece.
TEST_F(DosFiles, ReadsAndWritesGoOnAtAddressZeroPastTheEndOfMemory) {
  const uint32_t at = pc::PhysicalMake(0xFFFF, 0x0008);  // 8 bytes before the end
  ASSERT_EQ(at, 0xFFFF8u);
  // ReadHandle and WriteHandle use the transfer buffer, so this test needs its own call with DS:DX
  // fixed at FFFF:0008. The same registers serve for reading (3Fh) and writing (40h).
  auto transfer = [&](uint16_t ax, uint16_t handle, uint16_t count) {
    pc::Regs r;
    r.ax = ax;
    r.bx = handle;
    r.cx = count;
    r.ds = 0xFFFF;
    r.dx = 0x0008;
    return Call(r);
  };
  struct Case {
    uint16_t count;
    uint16_t expected;
    const char* end_of_memory;    // the 8 bytes at FFFF8h
    const char* start_of_memory;  // the first bytes at address 0
  } cases[] = {
      {10, 10, "01234567", "89"},
      {6, 6, "012345..", ".."},
      {40, 10, "01234567", "89"},
  };
  // Eight bytes fit before the end of memory. A read of 10 puts "01234567" there and "89" at
  // address 0; a read of 6 never reaches address 0; a read of 40 gets the ten bytes the file has,
  // and AX says 10.
  for (const Case& c : cases) {
    // The dots mark both pieces before each read, so a byte the read should have left alone shows
    // up, as in "012345..".
    Mem().Fill(at, '.', 8);
    Mem().Fill(0, '.', 2);
    const int h = Open("C:\\APPLFILE.DAT");
    ASSERT_GE(h, 0);
    const pc::Regs r = transfer(0x3F00, static_cast<uint16_t>(h), c.count);
    ASSERT_FALSE(r.carry);
    EXPECT_EQ(r.ax, c.expected) << c.count;
    std::string end(8, '\0');
    std::string start(2, '\0');
    Mem().ReadBlock(at, end.data(), 8);
    Mem().ReadBlock(0, start.data(), 2);
    EXPECT_EQ(end, c.end_of_memory) << c.count;
    EXPECT_EQ(start, c.start_of_memory) << c.count;
    pc::Regs close;
    close.ax = 0x3E00;
    close.bx = static_cast<uint16_t>(h);
    Call(close);
  }

  // The same split in the other direction: the file must receive the eight bytes at the end of
  // memory followed by the two at address 0, in that order.
  Mem().WriteBlock(at, "ABCDEFGH", 8);
  Mem().WriteBlock(0, "IJ", 2);
  pc::Regs r = CallWithName(0x3C00, "C:\\WRAP.TXT");
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(transfer(0x4000, r.ax, 10).ax, 10);
  pc::Regs close;
  close.ax = 0x3E00;
  close.bx = r.ax;
  Call(close);
  EXPECT_EQ(ReadHost(C() / "WRAP.TXT"), "ABCDEFGHIJ");
}

TEST_F(DosFiles, CreateWriteTruncateAndCommit) {
  // There is no directory NEW on the drive, yet the create succeeds: ".." cancels the part before
  // it without that part having to exist.
  pc::Regs r = CallWithName(0x3C00, "c:\\new\\..\\fresh.txt");
  ASSERT_FALSE(r.carry) << r.ax;
  const uint16_t h = r.ax;
  EXPECT_EQ(WriteHandle(h, "abcdef").ax, 6);
  // Back to 3, then a write of 0 bytes cuts the file there.
  pc::Regs s;
  // CX is left at 0, so CX:DX is 3 from the start of the file. Six bytes were written, and the
  // empty write that follows drops "def".
  s.ax = 0x4200;
  s.bx = h;
  s.dx = 3;
  EXPECT_FALSE(Call(s).carry);
  EXPECT_EQ(WriteHandle(h, "").ax, 0);
  pc::Regs commit;
  // The host file is read below while the handle is still open, so the commit comes first to get
  // the data and the new length out to it.
  commit.ax = 0x6800;
  commit.bx = h;
  EXPECT_FALSE(Call(commit).carry);
  EXPECT_EQ(ReadHost(C() / "FRESH.TXT"), "abc");  // new names are upper case
  pc::Regs close;
  close.ax = 0x3E00;
  close.bx = h;
  EXPECT_FALSE(Call(close).carry);
  // Call takes its registers by value, so close still holds the same function and handle. The
  // second close fails because the first one released the handle.
  EXPECT_EQ(Call(close).ax, pc::dos::kInvalidHandle);

  // 3Ch on an existing name (any case) truncates that same host file.
  r = CallWithName(0x3C00, "C:\\docs\\readme.txt");
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(ReadHost(C() / "Docs/ReadMe.txt"), "");
  // A create that didn't match the existing entry regardless of case would leave a second host
  // file beside ReadMe.txt.
  EXPECT_FALSE(fs::exists(C() / "Docs/README.TXT"));
}

TEST_F(DosFiles, FunctionsFailWithTheirDosErrors) {
  struct Case {
    const char* what;
    uint16_t ax;
    const char* name;
    uint16_t cx;
    uint16_t error;
  };
  // The open cases follow how far the name gets: a missing last part is file not found, a missing
  // directory before it is path not found, and a directory as the last part is access denied. Case
  // 3D07h names a file that exists, so the access code in AL is what fails.
  const Case cases[] = {
      {"open missing file", 0x3D00, "C:\\NONE.TXT", 0, pc::dos::kFileNotFound},
      {"open in missing directory", 0x3D00, "C:\\NODIR\\X.TXT", 0, pc::dos::kPathNotFound},
      {"open a directory", 0x3D00, "C:\\DOCS", 0, pc::dos::kAccessDenied},
      {"open with a bad access code", 0x3D07, "C:\\APPLFILE.DAT", 0, pc::dos::kInvalidAccessCode},
      {"open on a drive that is not there", 0x3D00, "Q:\\X", 0, pc::dos::kInvalidDrive},
      {"create-new over an existing name", 0x5B00, "c:\\applfile.dat", 0, pc::dos::kFileExists},
      {"create in missing directory", 0x3C00, "C:\\NODIR\\X.TXT", 0, pc::dos::kPathNotFound},
      {"create a directory entry", 0x3C00, "C:\\X", pc::dos::kAttrDirectory,
       pc::dos::kAccessDenied},
      {"delete missing file", 0x4100, "C:\\NONE.TXT", 0, pc::dos::kFileNotFound},
      {"delete a directory", 0x4100, "C:\\DOCS", 0, pc::dos::kAccessDenied},
      {"attributes of missing file", 0x4300, "C:\\NONE.TXT", 0, pc::dos::kFileNotFound},
  };
  for (const Case& c : cases) {
    const pc::Regs r = CallWithName(c.ax, c.name, c.cx);
    EXPECT_TRUE(r.carry) << c.what;
    EXPECT_EQ(r.ax, c.error) << c.what;
  }
  // 5Bh on a new name works once.
  EXPECT_FALSE(CallWithName(0x5B00, "C:\\ONCE.TMP").carry);
  EXPECT_EQ(CallWithName(0x5B00, "c:\\once.tmp").ax, pc::dos::kFileExists);
}

TEST_F(DosFiles, AttributesAndExistence) {
  pc::Regs r = CallWithName(0x4300, "c:\\docs");
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.cx, pc::dos::kAttrDirectory);
  r = CallWithName(0x4300, "C:\\APPLFILE.DAT");
  EXPECT_EQ(r.cx, pc::dos::kAttrArchive);
  EXPECT_FALSE(CallWithName(0x4301, "C:\\APPLFILE.DAT", pc::dos::kAttrReadOnly).carry);
  // The call before passed the read-only bit alone, yet archive is still reported: setting
  // attributes here doesn't take archive away from a file.
  EXPECT_EQ(CallWithName(0x4300, "C:\\APPLFILE.DAT").cx,
            pc::dos::kAttrArchive | pc::dos::kAttrReadOnly);
  // Read-only: no write access, no truncation, no delete, not replaced.
  WriteHost(C() / "OTHER.DAT", "other");
  // In order: open for writing, open for reading and writing, create over the file, and delete.
  // The contents are compared after the loop, so a call that reported an error but still cut the
  // file would be caught.
  for (const uint16_t ax :
       {uint16_t{0x3D01}, uint16_t{0x3D02}, uint16_t{0x3C00}, uint16_t{0x4100}}) {
    const pc::Regs refused = CallWithName(ax, "C:\\APPLFILE.DAT");
    EXPECT_TRUE(refused.carry) << std::hex << ax;
    EXPECT_EQ(refused.ax, pc::dos::kAccessDenied) << std::hex << ax;
  }
  // Rename needs two names in memory at once. They lie 100h apart, so the second leaves the first
  // intact as long as that one has at most 255 characters and its NUL.
  const pc::RealPtr from = Put("C:\\OTHER.DAT", 0x8000);
  const pc::RealPtr to = Put("C:\\APPLFILE.DAT", 0x8100);
  pc::Regs ren;
  // AL = 1 asks for replacement, so an existing target is no obstacle by itself; it is the
  // target's read-only attribute that makes this fail.
  ren.ax = 0x5601;
  ren.ds = pc::RealSegment(from);
  ren.dx = pc::RealOffset(from);
  ren.es = pc::RealSegment(to);
  ren.di = pc::RealOffset(to);
  EXPECT_TRUE(Call(ren).carry);
  EXPECT_EQ(ReadHost(C() / "APPLFILE.DAT"), "0123456789");
  // Clearing the attribute has to come before the delete, which was refused in the loop above
  // while it was set.
  EXPECT_FALSE(CallWithName(0x4301, "C:\\APPLFILE.DAT", 0).carry);
  EXPECT_FALSE(CallWithName(0x4100, "C:\\APPLFILE.DAT").carry);
  EXPECT_FALSE(fs::exists(C() / "APPLFILE.DAT"));
}

// Adds a rename call to the drive layout of DosFiles, which is set up afresh for each test.
class DosRename : public DosFiles {
 protected:
  // Passes the old name in DS:DX and the new one in ES:DI. With al = 0 an existing target is
  // refused; with al = 1 it is replaced.
  pc::Regs Rename(const std::string& from, const std::string& to, uint8_t al = 0) {
    const pc::RealPtr a = Put(from, 0x8000);
    const pc::RealPtr b = Put(to, 0x8100);
    pc::Regs r;
    r.ax = static_cast<uint16_t>(0x5600 | al);
    r.ds = pc::RealSegment(a);
    r.dx = pc::RealOffset(a);
    r.es = pc::RealSegment(b);
    r.di = pc::RealOffset(b);
    return Call(r);
  }
};

TEST_F(DosRename, RenameRefusesAnExistingTargetAndReplaceTakesItsPlace) {
  WriteHost(C() / "new.dat", "new");
  pc::Regs r = Rename("C:\\NEW.DAT", "c:\\applfile.dat");
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, pc::dos::kAccessDenied);
  EXPECT_EQ(ReadHost(C() / "APPLFILE.DAT"), "0123456789");

  r = Rename("C:\\NEW.DAT", "c:\\applfile.dat", 0x01);
  EXPECT_FALSE(r.carry) << r.ax;
  EXPECT_EQ(ReadHost(C() / "APPLFILE.DAT"), "new");
  EXPECT_FALSE(fs::exists(C() / "new.dat"));
  EXPECT_FALSE(fs::exists(C() / "applfile.dat"));  // replaced under its own name

  // A move into another directory of the drive, with a new upper-case name.
  EXPECT_FALSE(Rename("C:\\APPLFILE.DAT", "\\docs\\moved.dat").carry);
  EXPECT_EQ(ReadHost(C() / "Docs/MOVED.DAT"), "new");
  // Not across drives, and not from a missing name.
  EXPECT_EQ(Rename("C:\\DOCS\\MOVED.DAT", "D:\\MOVED.DAT").ax, pc::dos::kNotSameDevice);
  // OTHER doesn't exist either, so the error can only be about the source name.
  EXPECT_EQ(Rename("C:\\NONE", "C:\\OTHER").ax, pc::dos::kFileNotFound);
}

TEST_F(DosFiles, DeviceHandlesReachRegisteredDevicesByName) {
  std::vector<std::pair<pc::RealPtr, uint16_t>> calls;
  pc::CharDevice dev;
  dev.name = "TAVIXROM";
  // Stands in for a driver: it notes the far address and count it was given, leaves a marker byte
  // in the caller's buffer and reports the full count. Returning 0 means success, and the count
  // set in transferred is what the program sees in AX.
  dev.ioctl_read = [&](pc::RealPtr buffer, uint16_t count, uint16_t& transferred) -> uint16_t {
    calls.emplace_back(buffer, count);
    pc::Mem().Write8(pc::RealToPhysical(buffer), 0x5A);
    transferred = count;
    return 0;
  };
  const pc::RealPtr header = ws_->dos().AddDevice(dev);
  ASSERT_NE(header, 0u);

  // The header in conventional memory: character device with IOCTL, the
  // name at offset 10, chained from NUL.
  using L = pc::dos::DeviceHeaderLayout;
  pc::dos::DeviceHeaderView v(Mem(), header);
  // Bit 15 of the attribute word marks a character device and bit 14 says that it takes IOCTL
  // calls; together they are C000h.
  EXPECT_EQ(v.Get<L::Attribute>() & 0xC000, 0xC000);
  // The name field is eight bytes with no terminator. TAVIXROM fills it exactly, while NUL is
  // padded with five blanks.
  EXPECT_EQ(Mem().ReadString(pc::RealToPhysical(header) + 10, 8), "TAVIXROM");
  const pc::RealPtr nul = ws_->dos().DeviceHeader("NUL");
  EXPECT_EQ(Mem().ReadString(pc::RealToPhysical(nul) + 10, 8), "NUL     ");
  bool chained = false;
  // Follows the next-header links from NUL to the end mark FFFF:FFFF. The new device may stand
  // anywhere in the chain.
  for (pc::RealPtr p = nul; p != 0xFFFFFFFF;
       p = pc::dos::DeviceHeaderView(Mem(), p).Get<L::Next>()) {
    chained = chained || p == header;
  }
  EXPECT_TRUE(chained);

  // A device name wins over any drive, directory or extension around it: D: holds no such file,
  // and .xyz is ignored.
  for (const char* name :
       {"TAVIXROM", "tavixrom", "C:\\TavixRom", "C:\\DOCS\\TAVIXROM", "d:tavixrom.xyz"}) {
    const int h = Open(name);
    ASSERT_GE(h, 0) << name;
    const pc::RealPtr buf = pc::TransferBuffer().address + 0x100;
    pc::Regs r;
    r.ax = 0x4402;
    r.bx = static_cast<uint16_t>(h);
    r.cx = 5;
    r.ds = pc::RealSegment(buf);
    r.dx = pc::RealOffset(buf);
    r = Call(r);
    EXPECT_FALSE(r.carry) << name;
    EXPECT_EQ(r.ax, 5) << name;
    ASSERT_FALSE(calls.empty());
    // The device is handed the program's own DS:DX and count, so what it writes lands straight in
    // the program's memory.
    EXPECT_EQ(calls.back(), std::make_pair(buf, uint16_t{5})) << name;
    EXPECT_EQ(Mem().Read8(pc::RealToPhysical(buf)), 0x5A);
    pc::Regs info;
    info.ax = 0x4400;
    info.bx = static_cast<uint16_t>(h);
    EXPECT_NE(Call(info).dx & 0x80, 0) << "a device, not a file: " << name;
    pc::Regs c;
    c.ax = 0x3E00;
    c.bx = static_cast<uint16_t>(h);
    Call(c);
  }
  // One call per name: opening, asking for device information and closing don't reach ioctl_read.
  EXPECT_EQ(calls.size(), 5u);
}

// Neither name has an IOCTL read behind it: one is a file, the other a device without that
// function. Both opens succeed, so the error comes from the IOCTL call itself.
TEST_F(DosFiles, IoctlReadOfADiskFileOrAPlainDeviceFails) {
  for (const char* name : {"C:\\APPLFILE.DAT", "NUL"}) {
    const int h = Open(name);
    ASSERT_GE(h, 0) << name;
    pc::Regs r;
    r.ax = 0x4402;
    r.bx = static_cast<uint16_t>(h);
    r.cx = 4;
    r.ds = pc::RealSegment(pc::TransferBuffer().address);
    r = Call(r);
    EXPECT_TRUE(r.carry) << name;
    EXPECT_EQ(r.ax, pc::dos::kInvalidFunction) << name;
  }
}

TEST_F(DosFiles, HandlesRunOutAtTheJobFileTable) {
  // Five standard handles leave fifteen of twenty.
  std::vector<uint16_t> handles;
  for (int i = 0; i < 15; ++i) {
    const int h = Open("C:\\APPLFILE.DAT");
    ASSERT_GE(h, 0) << i;
    handles.push_back(static_cast<uint16_t>(h));
  }
  // Open returns errors negated, hence the minus sign. The same file has just been opened fifteen
  // times, so it is the table that is full, not the name that is wrong.
  EXPECT_EQ(Open("C:\\APPLFILE.DAT"), -pc::dos::kTooManyOpenFiles);
  // The job file table in the PSP names a system file entry per handle.
  const uint16_t psp = ws_->dos().current_psp();
  // The table starts at offset 18h of the PSP with one byte per handle, and FFh marks a free
  // place. Handle 5, for example, is the byte at 1Dh.
  EXPECT_NE(Mem().RealRead8(psp, static_cast<uint16_t>(0x18 + handles[0])), 0xFF);
  pc::Regs c;
  c.ax = 0x3E00;
  c.bx = handles[0];
  Call(c);
  EXPECT_EQ(Mem().RealRead8(psp, static_cast<uint16_t>(0x18 + handles[0])), 0xFF);
  // The table was full before the close, so the place just freed is the one left to hand out.
  EXPECT_EQ(Open("C:\\APPLFILE.DAT"), handles[0]);
}

TEST_F(DosFiles, UnknownFunctionsFailTheSameWayAndOthersCanBeAdded) {
  pc::Regs r;
  r.ax = 0xE300;
  r = Call(r);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, pc::dos::kInvalidFunction);
  // The handler's return value decides the outcome. With kOk the carry is cleared and the AL it
  // set stays; with an error the carry is set and AX becomes the error, which overwrites the 42h.
  ws_->dos().SetFunction(0xE3, [](pc::Regs& regs) -> uint16_t {
    regs.set_al(0x42);
    return regs.bx == 1 ? pc::dos::kAccessDenied : pc::dos::kOk;
  });
  r = pc::Regs{};
  r.ax = 0xE300;
  // Carry is set on the way in to show that a successful call clears it, rather than leaving
  // whatever the program had.
  r.carry = true;
  r = Call(r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.al(), 0x42);
  r = pc::Regs{};
  r.ax = 0xE300;
  r.bx = 1;
  r = Call(r);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, pc::dos::kAccessDenied);
}

}  // namespace
