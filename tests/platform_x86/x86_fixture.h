// A booted workstation with the test DOS programs (tests/dosprogs, built
// by nasm) on drive C:, and EXEC of one of them from the host.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/bios/video.h"
#include "platform/console.h"
#include "platform/dos/dos.h"
#include "tests/platform_dos/dos_fixture.h"

namespace x86test {

inline std::string DosProgram(const std::string& name) {
  return dostest::ReadHost(std::filesystem::path(APPMGR_BUILD_DIR) / "dosprogs" / name);
}

// A keyboard that hands out the bytes it was given and keeps a copy of
// the screen's rows each time the program asks for one.
class SnapshotConsole : public pc::Console {
 public:
  explicit SnapshotConsole(std::string bytes) : bytes_(std::move(bytes)) {}
  uint8_t ReadKeyByte() override {
    std::vector<std::string> rows;
    const pc::TextScreen s = pc::ReadScreen();
    for (int r = 0; r < pc::kScreenRows; ++r) {
      std::string text;
      for (int c = 0; c < pc::kScreenColumns; ++c) text.push_back(static_cast<char>(s.Char(r, c)));
      while (!text.empty() && text.back() == ' ') text.pop_back();
      rows.push_back(text);
    }
    screens.push_back(rows);
    if (next_ >= bytes_.size()) return 0x1B;  // Esc once the keys are used up
    return static_cast<uint8_t>(bytes_[next_++]);
  }
  bool KeyByteReady() override { return true; }
  void Flush() override {}
  void Bell() override {}
  bool StdoutToScreen() const override { return false; }
  void Restore() override {}

  std::vector<std::vector<std::string>> screens;

 private:
  std::string bytes_;
  size_t next_ = 0;
};

class X86Test : public dostest::DosTest {
 protected:
  // Copies programs onto drive C: (host directory root/c).
  void Install(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const std::string bytes = DosProgram(n);
      ASSERT_FALSE(bytes.empty()) << n << " was not built";
      dostest::WriteHost(C() / n, bytes);
    }
  }

  void BootWith(const std::string& extra = "", const std::string& keys = "") {
    std::string d = dostest::StandardDescription() + extra;
    if (!keys.empty()) keys_ = keys;
    ws_.reset();
    pc::BootConfig config;
    config.description_text = d;
    config.base_dir = dir_.path().string();
    config.use_state = false;
    config.console.headless = true;
    config.console.key_script = keys_;
    config.program_path = "C:\\HOST.EXE";
    std::string error;
    ws_ = pc::Workstation::TryBoot(config, error);
    ASSERT_NE(ws_, nullptr) << error;
  }

  // EXEC (4Bh 00h) of program with the command tail; the registers after.
  // What the program wrote to standard output and standard error (the
  // host's, headless) is kept in out_ and err_.
  pc::Regs Exec(const std::string& program, const std::string& tail = "") {
    const pc::RealPtr name = Put(program, 0x8000);
    const pc::RealPtr tail_at = pc::TransferBuffer().address + 0x8100;
    pc::Memory& m = Mem();
    m.Write8(pc::RealToPhysical(tail_at), static_cast<uint8_t>(tail.size()));
    m.WriteBlock(pc::RealToPhysical(tail_at) + 1, tail.data(), tail.size());
    m.Write8(pc::RealToPhysical(tail_at) + 1 + static_cast<uint32_t>(tail.size()), '\r');
    const pc::RealPtr block = pc::TransferBuffer().address + 0x8200;
    const uint32_t b = pc::RealToPhysical(block);
    m.Write16(b, 0);
    m.Write32(b + 2, tail_at);
    m.Write32(b + 6, tail_at);
    m.Write32(b + 10, tail_at);
    pc::Regs r;
    r.ax = 0x4B00;
    r.ds = pc::RealSegment(name);
    r.dx = pc::RealOffset(name);
    r.es = pc::RealSegment(block);
    r.bx = pc::RealOffset(block);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    pc::Int86(0x21, r);
    std::fflush(stdout);
    err_ = testing::internal::GetCapturedStderr();
    out_ = testing::internal::GetCapturedStdout();
    return r;
  }

  // 4Dh: AH how the last program ended, AL its code.
  uint16_t ReturnCode() {
    pc::Regs r;
    r.ax = 0x4D00;
    pc::Int86(0x21, r);
    return r.ax;
  }

  std::string Row(int row) {
    const pc::TextScreen s = pc::ReadScreen();
    std::string text;
    for (int c = 0; c < pc::kScreenColumns; ++c) text.push_back(static_cast<char>(s.Char(row, c)));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  std::string keys_;
  std::string out_;
  std::string err_;
};

}  // namespace x86test
