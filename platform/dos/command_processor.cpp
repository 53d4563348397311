// The workstation's command processor: the commands the programs run
// through it are carried out here, never by the host's shell.
#include "platform/dos/dos.h"

namespace pc {

namespace {

// Clears the screen as CLS does: the whole screen scrolled blank with the
// normal attribute, the cursor home. The size comes from the BIOS data
// area (columns at 0040:004Ah, rows - 1 at 0040:0084h), 80 x 25 when unset.
void ClearScreen(Machine& m) {
  const Memory& mem = m.memory();
  uint16_t columns = mem.RealRead16(0x0040, 0x004A);
  uint8_t last_row = mem.RealRead8(0x0040, 0x0084);
  if (columns == 0) columns = 80;
  if (last_row == 0) last_row = 24;
  Regs r;
  r.ax = 0x0600;
  r.bx = 0x0700;
  r.cx = 0x0000;
  r.dx = Regs::Join(last_row, static_cast<uint8_t>(columns - 1));
  m.Interrupt(0x10, r);
  Regs c;
  c.ax = 0x0200;
  c.bx = 0x0000;
  c.dx = 0x0000;
  m.Interrupt(0x10, c);
}

}  // namespace

int Dos::RunCommand(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  if (line.empty()) return 0;
  size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  const std::string verb = dos::UpperName(line.substr(0, end));
  if (verb == "CLS") {
    ClearScreen(*machine_);
    return 0;
  }
  static constexpr char kBad[] = "Bad command or file name\r\n";
  if (SystemFile* out = Handle(1)) {
    size_t done = 0;
    out->file->Write(reinterpret_cast<const uint8_t*>(kBad), sizeof kBad - 1, done);
  }
  return 1;
}

}  // namespace pc
