// appadmin's Export to a DOS device: the printer's output lands in the host
// file the description's [devices] table names, and no file of the
// device's name is made on the drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/program_run.h"

namespace {

using testing_ws::ProgramRun;
using testing_ws::RunResult;

std::string HostText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AppadminExportToDevice, PrinterOutputGoesToItsHostFile) {
  const std::string keys = "f{Enter}e{Enter}";  // File, Export
  struct Case {
    const char* device;
    bool printed;  // reaches printer.txt
  };
  const Case cases[] = {{"PRN", true}, {"LPT1.TXT", true}, {"C:\\LPT2", false}, {"COM1", false}};
  for (const Case& c : cases) {
    ProgramRun run("[devices]\nPRN = \"printer.txt\"\n");
    const RunResult r =
        run.Run("appadmin", {}, keys + c.device + std::string("{Enter}{Esc}q{Enter}"));
    EXPECT_EQ(r.status, 0) << c.device << "\n" << r.err << r.screen;
    const std::string printed = HostText(run.root_dir() + "/printer.txt");
    EXPECT_EQ(printed, c.printed ? "4.01 APPLICATION DATABASE VERSION\r\n" : "") << c.device;
    // Nothing but the drive's own directory is there: no file named for the device.
    EXPECT_TRUE(std::filesystem::is_empty(run.drive_dir())) << c.device;
  }
}

}  // namespace
