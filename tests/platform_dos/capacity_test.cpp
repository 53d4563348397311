// Drives of limited capacity: what a write still takes on a full drive, and
// the used size kept up to date through every change the workstation makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/drive.h"
#include "tests/platform_dos/dos_fixture.h"

namespace {

using dostest::DosTest;
using dostest::WriteHost;
namespace fs = std::filesystem;

// Boots a workstation whose drive D: has a fixed capacity, changes files on it through DOS calls,
// and compares the results with the host directory behind the drive. Files are put into D() before
// the boot, because the used size starts from what the host directory holds then. From there the
// tests check that the size follows the workstation's own writes, cuts, creates, renames and
// deletes.
class Capacity : public DosTest {
 protected:
  void BootWithCapacity(uint64_t capacity) {
    Boot("[drives]\nC = \"root/c\"\nD = { path = \"root/d\", capacity = " +
         std::to_string(capacity) + " }\n");
  }

  uint16_t OpenRw(const std::string& name) {
    const pc::Regs r = CallWithName(0x3D02, name);
    EXPECT_FALSE(r.carry) << name;
    return r.ax;
  }

  // Function 4200h takes the offset from the start of the file in CX:DX and answers with the new
  // position in DX:AX. A position past the end is accepted and does not change the file's size.
  uint32_t Seek(uint16_t handle, uint32_t to) {
    pc::Regs r;
    r.ax = 0x4200;
    r.bx = handle;
    r.cx = static_cast<uint16_t>(to >> 16);
    r.dx = static_cast<uint16_t>(to);
    r = Call(r);
    EXPECT_FALSE(r.carry);
    return (static_cast<uint32_t>(r.dx) << 16) | r.ax;
  }

  void Close(uint16_t handle) {
    pc::Regs r;
    r.ax = 0x3E00;
    r.bx = handle;
    Call(r);
  }

  // Free bytes of D: as 36h reports them (whole 512-byte clusters).
  uint64_t FreeOfD() {
    // DL = 4 means D:. The answer is sectors per cluster in AX, free clusters in BX and bytes per
    // sector in CX; BX times CX is the free space only because AX is checked to be 1.
    pc::Regs r;
    r.ax = 0x3600;
    r.dx = 4;
    r = Call(r);
    EXPECT_EQ(r.ax, 1);
    return uint64_t{r.bx} * r.cx;
  }

  uint64_t HostBytes() {
    uint64_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(D())) {
      if (e.is_regular_file()) total += e.file_size();
    }
    return total;
  }
};

TEST_F(Capacity, AWritePastTheEndOfAFullDriveIsShortNotAFault) {
  struct Case {
    const char* what;
    uint64_t capacity;
    uint32_t seek_to;  // in a file of 1000 bytes
    uint16_t count;
    uint16_t written;
    uint64_t size_after;
  };
  // The gap between the old end and the write position uses up capacity too. With 2000 bytes of
  // capacity and a 1000-byte file, a write at 1500 spends 500 on the gap and has 500 left for
  // data. At 2000 the gap would take everything, so nothing is written and the file stays at 1000.
  const Case cases[] = {
      {"full drive, past the end", 1000, 5000, 100, 0, 1000},
      {"full drive, at the end", 1000, 1000, 100, 0, 1000},
      {"full drive, inside the file", 1000, 900, 100, 100, 1000},
      {"full drive, across the end", 1000, 950, 100, 50, 1000},
      {"room for part of the gap", 2000, 1500, 1000, 500, 2000},
      {"the gap takes all the room", 2000, 2000, 10, 0, 1000},
      {"room for all", 4000, 1500, 1000, 1000, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a drive that holds just the one 1000-byte file, and the file must exist
    // before the boot to be counted.
    fs::remove_all(D());
    WriteHost(D() / "FULL.DAT", std::string(1000, 'f'));
    BootWithCapacity(c.capacity);
    const uint16_t h = OpenRw("D:\\FULL.DAT");
    EXPECT_EQ(Seek(h, c.seek_to), c.seek_to);
    const pc::Regs w = WriteHandle(h, std::string(c.count, 'w'));
    EXPECT_FALSE(w.carry) << "error " << w.ax;
    EXPECT_EQ(w.ax, c.written);
    Close(h);
    EXPECT_EQ(fs::file_size(D() / "FULL.DAT"), c.size_after);
  }
}

TEST_F(Capacity, TheUsedSizeIsKeptNotCountedOnEveryWrite) {
  for (int i = 0; i < 500; ++i) {
    WriteHost(D() / ("DIR" + std::to_string(i % 10)) / ("F" + std::to_string(i) + ".DAT"), "x");
  }
  BootWithCapacity(10'000'000);
  const pc::Regs h = CallWithName(0x3C00, "D:\\SAVE.DAT");
  ASSERT_FALSE(h.carry);
  const uint64_t walks_before = pc::dos::HostTreeWalks();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(WriteHandle(h.ax, std::string(512, 's')).ax, 512);
  // One walk is allowed, so the count may be made as late as the first write.
  EXPECT_LE(pc::dos::HostTreeWalks() - walks_before, 1u)
      << "the files under the drive are counted once, not on every write";
  Close(h.ax);
  // 500 one-byte files and 100 writes of 512 bytes leave 9,948,300 bytes, which is 19,430 whole
  // clusters or 9,948,160 bytes.
  EXPECT_EQ(FreeOfD(), (10'000'000 - 500 - 51200) / 512 * 512);
}

TEST_F(Capacity, TheUsedSizeFollowsEveryChange) {
  WriteHost(D() / "A.DAT", std::string(4096, 'a'));
  WriteHost(D() / "SUB/B.DAT", std::string(2048, 'b'));
  BootWithCapacity(20480);
  const auto expect_free = [this](const char* after) {
    EXPECT_EQ(FreeOfD(), (20480 - HostBytes()) / 512 * 512) << "after " << after;
  };
  expect_free("start");

  uint16_t h = OpenRw("D:\\A.DAT");
  Seek(h, 6144);
  // The file grows from 4096 to 7168 bytes: a gap of 2048 and 1024 of data.
  WriteHandle(h, std::string(1024, 'x'));  // past the end: the gap counts
  expect_free("a write past the end");
  Seek(h, 1024);
  // In DOS a write of zero bytes sets the file's end at the current position, here 1024.
  WriteHandle(h, "");  // cuts the file
  expect_free("cutting a file");
  Close(h);

  pc::Regs r = CallWithName(0x3C00, "D:\\SUB\\B.DAT");  // create over an existing file
  ASSERT_FALSE(r.carry);
  WriteHandle(r.ax, std::string(512, 'n'));
  Close(r.ax);
  expect_free("creating over a file");

  WriteHost(D() / "C.DAT", std::string(3072, 'c'));  // behind the workstation's back
  r = CallWithName(0x3C00, "D:\\NEW.DAT");
  WriteHandle(r.ax, std::string(1536, 'z'));
  Close(r.ax);
  const pc::RealPtr from = Put("D:\\NEW.DAT");
  // The second name goes to its own offset so that it does not overwrite the first; the rename
  // call reads both.
  const pc::RealPtr to = Put("D:\\A.DAT", 0x9000);
  r = pc::Regs{};
  r.ax = 0x5601;  // rename over A.DAT
  r.ds = pc::RealSegment(from);
  r.dx = pc::RealOffset(from);
  r.es = pc::RealSegment(to);
  r.di = pc::RealOffset(to);
  ASSERT_FALSE(Call(r).carry);
  EXPECT_FALSE(CallWithName(0x4100, "D:\\SUB\\B.DAT").carry);  // delete
  // The host file added behind its back is seen by the next workstation,
  // not by this one; everything the workstation did itself is counted.
  EXPECT_EQ(FreeOfD(), (20480 - (HostBytes() - 3072)) / 512 * 512);
  BootWithCapacity(20480);
  // The new boot counts C.DAT as well: 1536 and 3072 bytes are used, which leaves 31 clusters
  // free.
  expect_free("a new start");
}

}  // namespace
