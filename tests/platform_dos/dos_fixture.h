// A booted workstation over a scratch directory, and helpers to call
// int 21h with names and data in the transfer buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dosmem.h"
#include "platform/machine.h"
#include "platform/workstation.h"

namespace dostest {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed at
// the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string templ = (fs::temp_directory_path() / "dostest.XXXXXX").string();
    path_ = ::mkdtemp(templ.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline void WriteHost(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

inline std::string ReadHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The layout most tests use: drive C: in <scratch>/root/c, D: in
// <scratch>/root/d, and a file outside both at <scratch>/secret.txt.
inline std::string StandardDescription() {
  return "[dos]\nversion = \"6.22\"\ncurrent_drive = \"C\"\n"
         "[drives]\nC = \"root/c\"\nD = \"root/d\"\n"
         "[interpreter]\nenvironment_size = 256\n"
         "environment = ['COMSPEC=C:\\COMMAND.COM', 'PATH=C:\\DOS', 'menufile=old']\n";
}

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() / "root/c");
    fs::create_directories(dir_.path() / "root/d");
    WriteHost(dir_.path() / "secret.txt", "outside");
  }

  void Boot(const std::string& description = StandardDescription(),
            const std::string& program = "C:\\TEST.EXE") {
    ws_.reset();
    pc::BootConfig config;
    config.description_text = description;
    config.base_dir = dir_.path().string();
    config.use_state = false;
    config.console.headless = true;
    config.program_path = program;
    std::string error;
    ws_ = pc::Workstation::TryBoot(config, error);
    ASSERT_NE(ws_, nullptr) << error;
  }

  fs::path C() const { return dir_.path() / "root/c"; }
  fs::path D() const { return dir_.path() / "root/d"; }

  pc::Memory& Mem() { return ws_->machine().memory(); }

  // Places a NUL-terminated text at offset of the transfer buffer; returns
  // its far address.
  pc::RealPtr Put(const std::string& text, uint16_t offset = 0x8000) {
    const pc::RealPtr at = pc::TransferBuffer().address + offset;
    Mem().WriteString(pc::RealToPhysical(at), text);
    return at;
  }

  pc::Regs Call(pc::Regs r) {
    pc::Int86(0x21, r);
    return r;
  }

  // A function that takes a name in DS:DX.
  pc::Regs CallWithName(uint16_t ax, const std::string& name, uint16_t cx = 0) {
    const pc::RealPtr at = Put(name);
    pc::Regs r;
    r.ax = ax;
    r.cx = cx;
    r.ds = pc::RealSegment(at);
    r.dx = pc::RealOffset(at);
    return Call(r);
  }

  // Writes data to a handle through the transfer buffer.
  pc::Regs WriteHandle(uint16_t handle, const std::string& data) {
    const pc::RealPtr at = pc::TransferBuffer().address;
    Mem().WriteBlock(pc::RealToPhysical(at), data.data(), data.size());
    pc::Regs r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = static_cast<uint16_t>(data.size());
    r.ds = pc::RealSegment(at);
    r.dx = pc::RealOffset(at);
    return Call(r);
  }

  // Reads up to count bytes; the bytes read, or "!<error>" on failure.
  std::string ReadHandle(uint16_t handle, uint16_t count) {
    const pc::RealPtr at = pc::TransferBuffer().address;
    pc::Regs r;
    r.ax = 0x3F00;
    r.bx = handle;
    r.cx = count;
    r.ds = pc::RealSegment(at);
    r.dx = pc::RealOffset(at);
    r = Call(r);
    if (r.carry) return "!" + std::to_string(r.ax);
    std::string s(r.ax, '\0');
    Mem().ReadBlock(pc::RealToPhysical(at), s.data(), s.size());
    return s;
  }

  ScratchDir dir_;
  std::unique_ptr<pc::Workstation> ws_;
};

}  // namespace dostest
