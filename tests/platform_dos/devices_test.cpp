// The standard DOS devices: CLOCK$, AUX, PRN, COM1-4 and LPT1-3 beside CON
// and NUL, found by name in any directory with any extension; what is
// written to them is dropped, or appended to the host file that the
// description's [devices] table names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/workstation.h"
#include "platform/workstation/description.h"
#include "tests/platform_dos/dos_fixture.h"

namespace {

using dostest::DosTest;
using dostest::ReadHost;
using dostest::WriteHost;
namespace fs = std::filesystem;

class Devices : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    fs::create_directories(C() / "DOCS");
  }

  // Opens (3Dh) or creates (3Ch) name and writes text; "" or "!error".
  std::string WriteTo(const std::string& name, const std::string& text, bool create) {
    const pc::Regs o = CallWithName(create ? 0x3C00 : 0x3D01, name);
    if (o.carry) return "!" + std::to_string(o.ax);
    pc::Regs info;
    info.ax = 0x4400;
    info.bx = o.ax;
    const uint16_t dx = Call(info).dx;
    const pc::Regs w = WriteHandle(o.ax, text);
    pc::Regs c;
    c.ax = 0x3E00;
    c.bx = o.ax;
    Call(c);
    if (w.carry) return "!" + std::to_string(w.ax);
    if (w.ax != text.size()) return "short";
    return (dx & 0x80) != 0 ? "device" : "file";
  }

  // The host entries of C: and C:\DOCS.
  std::vector<std::string> HostEntries() {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(C())) {
      names.push_back(fs::relative(e.path(), C()).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Devices, StandardDevicesAreFoundInAnyDirectoryWithAnyExtension) {
  Boot();
  struct Case {
    const char* name;
    bool create;
    const char* expected;
  };
  const Case cases[] = {
      {"PRN", true, "device"},
      {"prn.txt", true, "device"},
      {"C:\\DOCS\\LPT1.DAT", true, "device"},
      {"LPT2", false, "device"},
      {"lpt3:", true, "device"},  // the colon DOS allows after a device name
      {"AUX.LOG", true, "device"},
      {"COM1", false, "device"},
      {"C:\\COM2.TXT", true, "device"},
      {"com3", true, "device"},
      {"D:\\COM4.", true, "device"},
      {"CLOCK$", false, "device"},
      {"NUL.XYZ", true, "device"},
      {"C:\\NODIR\\PRN", true, "!3"},   // the directory must be there, as on DOS
      {"C:\\NODIR\\NUL", false, "!3"},  // so "IF EXIST DIR\NUL" tells a directory
      {"COM5", true, "file"},           // not a device: an ordinary file
      {"LPT4.TXT", true, "file"},
      {"PRNX", true, "file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteTo(c.name, "Export of APPLFILE.DAT\r\n", c.create), c.expected) << c.name;
  }
  EXPECT_EQ(HostEntries(), (std::vector<std::string>{"COM5", "DOCS", "LPT4.TXT", "PRNX"}));
  // A device cannot be deleted or renamed.
  EXPECT_EQ(CallWithName(0x4100, "C:\\DOCS\\PRN").ax, 5);
}

TEST_F(Devices, ADevicesTableAppendsWhatIsWrittenToAHostFile) {
  WriteHost(dir_.path() / "printer.txt", "earlier\n");
  fs::create_directories(dir_.path() / "out");
  Boot(dostest::StandardDescription() +
       "[devices]\nPRN = \"printer.txt\"\ncom2 = \"out/modem.log\"\n");
  EXPECT_EQ(WriteTo("PRN", "page 1\r\n", true), "device");
  EXPECT_EQ(WriteTo("C:\\DOCS\\LPT1.TXT", "page 2\r\n", false), "device");  // LPT1 is PRN
  EXPECT_EQ(WriteTo("COM2", "ATDT\r\n", true), "device");
  EXPECT_EQ(WriteTo("LPT2", "dropped", true), "device");
  EXPECT_EQ(ReadHost(dir_.path() / "printer.txt"), "earlier\npage 1\r\npage 2\r\n");
  EXPECT_EQ(ReadHost(dir_.path() / "out/modem.log"), "ATDT\r\n");
  EXPECT_EQ(HostEntries(), std::vector<std::string>{"DOCS"});
}

TEST_F(Devices, ClockDeviceReadsTheDateAndTime) {
  Boot();
  const pc::Regs o = CallWithName(0x3D00, "CLOCK$");
  ASSERT_FALSE(o.carry);
  const std::time_t now = std::time(nullptr);
  const std::string bytes = ReadHandle(o.ax, 6);
  ASSERT_EQ(bytes.size(), 6u);
  std::tm epoch{};
  epoch.tm_year = 80;
  epoch.tm_mday = 1;
  epoch.tm_isdst = -1;
  std::tm today = *std::localtime(&now);
  today.tm_hour = 12;  // noon, away from daylight-saving shifts
  today.tm_min = today.tm_sec = 0;
  today.tm_isdst = -1;
  const auto days = static_cast<int>((std::mktime(&today) - std::mktime(&epoch) + 43200) / 86400);
  const auto u = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
  const int got_days = u(0) | (u(1) << 8);
  EXPECT_LE(std::abs(got_days - days), 1);  // midnight may pass between the two readings
  EXPECT_LT(u(2), 60);                      // minutes
  EXPECT_LT(u(3), 24);                      // hours
  EXPECT_LT(u(4), 100);                     // hundredths
  EXPECT_LT(u(5), 60);                      // seconds
}

TEST_F(Devices, BadDevicesTablesAreRefusedWithTheLine) {
  fs::create_directories(dir_.path() / "adir");
  struct Case {
    const char* table;
    const char* problem;
  };
  const Case cases[] = {
      {"[devices]\nCON = \"c.txt\"\n",
       "ws.toml:2: unknown key \"CON\" in [devices]; the devices are AUX, PRN, COM1 to COM4 and "
       "LPT1 to LPT3"},
      {"[devices]\nPRN = \"p.txt\"\nLPT1 = \"l.txt\"\n",
       "ws.toml:3: PRN and LPT1 are one device; name its file once"},
      {"[devices]\nAUX = 3\n", "ws.toml:2: AUX must be the host file to append to"},
      {"[devices]\nPRN = \"adir\"\n", "ws.toml:2: PRN: the host file \"adir\" is a directory"},
      {"[devices]\nlpt2 = \"/dev/null\"\n",
       "ws.toml:2: LPT2: the host file \"/dev/null\" is not an ordinary file"},
      {"[devices]\nPRN = \"none/p.txt\"\n",
       "ws.toml:2: PRN: the directory of the host file \"none/p.txt\" does not exist"},
  };
  pc::RegisterDeviceSections();
  for (const Case& c : cases) {
    pc::Description d;
    const auto p = pc::ParseDescription(c.table, "ws.toml", dir_.path().string(), d);
    EXPECT_EQ(p ? p->ToString() : "", c.problem) << c.table;
  }
}

}  // namespace
