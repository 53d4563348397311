// EXEC of .COM and .EXE programs. The new program gets an environment
// block (a copy of the parent's, then the word 1 and its own full path), a
// block of memory from the MCB chain holding its PSP and load module, the
// parent's handles, and its registers as DOS sets them; it then runs as
// x86 code until it ends, and everything it owned is given back.
#include "platform/dos/exec.h"

#include <algorithm>
#include <cstdio>

#include "platform/bios/rom.h"
#include "platform/bios/video.h"
#include "platform/cpu/x86.h"
#include "platform/dos/memory_blocks.h"
#include "platform/dos/program_image.h"
#include "platform/dos/structures.h"

namespace pc::dos {

namespace {

constexpr size_t kMaxProgramBytes = kMemorySize;

std::string ProgramName(const DosName& name) {
  std::string leaf = name.Leaf();
  const size_t dot = leaf.find('.');
  if (dot != std::string::npos) leaf.resize(dot);
  return leaf.substr(0, 8);
}

// The environment of the new program: the strings of source up to the
// empty one that ends them, then the word 1 and the program's path.
Error BuildEnvironment(Memory& mem, uint16_t source, const std::string& path,
                       std::vector<uint8_t>& out) {
  out.clear();
  if (source != 0) {
    size_t at = 0;
    for (;;) {
      if (at + 1 >= kMaxEnvironmentBytes) return kBadEnvironment;
      const uint8_t c = mem.RealRead8(source, static_cast<uint16_t>(at));
      out.push_back(c);
      ++at;
      if (c == 0 && (at == 1 || out[at - 2] == 0)) break;
    }
    // An empty environment is a single NUL; DOS keeps two.
    if (out.size() == 1) out.push_back(0);
  } else {
    out = {0, 0};
  }
  out.push_back(1);
  out.push_back(0);
  out.insert(out.end(), path.begin(), path.end());
  out.push_back(0);
  return kOk;
}

// The host program (a system program, not x86 code) holds all memory up
// to A000h from boot, as a program does that DOS has just loaded; before
// it starts another it keeps only its PSP, as its start-up code would.
void ShrinkHostProgram(Dos& d) {
  const uint16_t psp = d.layout().program_psp;
  if (d.current_psp() != psp || !d.running_programs().empty()) return;
  uint16_t largest = 0;
  ResizeBlock(d.memory(), psp, PspLayout::kParagraphs, largest);
}

void ReportUnknownFunctions(Dos& d, const std::string& path) {
  std::set<uint16_t>& unknown = d.unknown_functions();
  if (unknown.empty()) return;
  std::string list;
  for (uint16_t f : unknown) {
    char item[16];
    std::snprintf(item, sizeof item, "%s%02Xh", list.empty() ? "" : ", ", f);
    list += item;
  }
  std::fprintf(stderr,
               "workstation: %s called DOS functions that the workstation does not provide "
               "(int 21h AH = %s); they returned AL = 0\n",
               path.c_str(), list.c_str());
  unknown.clear();
}

}  // namespace

Error ReadProgramFile(Dos& d, std::string_view program, DosName& name,
                      std::vector<uint8_t>& bytes) {
  if (Error e = d.Canonicalize(program, name); e != kOk) return e;
  Drive* drive = d.drive(name.drive);
  if (drive == nullptr) return kInvalidDrive;
  if (d.FindDevice(name.Leaf()) != nullptr) return kAccessDenied;
  std::unique_ptr<OpenFile> file;
  if (Error e = drive->Open(name, Access::kRead, file); e != kOk) return e;
  bytes.clear();
  uint8_t chunk[16384];
  for (;;) {
    size_t got = 0;
    if (Error e = file->Read(chunk, sizeof chunk, got); e != kOk) return e;
    if (got == 0) break;
    if (bytes.size() + got > kMaxProgramBytes) return kInsufficientMemory;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return kOk;
}

Error LoadOverlay(Dos& d, std::string_view program, uint16_t segment, uint16_t factor) {
  DosName name;
  std::vector<uint8_t> file;
  if (Error e = ReadProgramFile(d, program, name, file); e != kOk) return e;
  ProgramImage image;
  if (Error e = ParseProgram(file, image); e != kOk) return e;
  // The caller owns the memory at segment; the load module may go up to
  // the end of conventional memory.
  if (segment >= kMemoryEnd) return kInsufficientMemory;
  const uint32_t room = kMemoryEnd - segment;
  if (Error e = PlaceProgram(d.memory(), file, image, segment, factor, room); e != kOk) return e;
  X86CodeWritten(PhysicalMake(segment, 0), static_cast<uint32_t>(image.load_size));
  return kOk;
}

Error ExecProgram(Dos& d, const ExecRequest& request) {
  Memory& mem = d.memory();
  DosName name;
  std::vector<uint8_t> file;
  if (Error e = ReadProgramFile(d, request.program, name, file); e != kOk) return e;
  ProgramImage image;
  if (Error e = ParseProgram(file, image); e != kOk) return e;
  const std::string path = name.ToString();

  ShrinkHostProgram(d);
  const uint16_t parent = d.current_psp();
  const uint16_t source_env = request.environment != 0
                                  ? request.environment
                                  : mem.RealRead16(parent, PspLayout::Environment::kOffset);
  std::vector<uint8_t> env_bytes;
  if (Error e = BuildEnvironment(mem, source_env, path, env_bytes); e != kOk) return e;

  // Memory: the environment first, then the program's block.
  uint16_t env = 0, largest = 0;
  const auto env_paragraphs = static_cast<uint16_t>((env_bytes.size() + 15) / 16);
  if (Error e = AllocateBlock(mem, parent, env_paragraphs, env, largest); e != kOk) {
    return kInsufficientMemory;
  }
  mem.WriteBlock(PhysicalMake(env, 0), env_bytes.data(), env_bytes.size());

  const uint16_t available = LargestFreeBlock(mem);
  uint16_t paragraphs = 0;
  if (Error e = BlockParagraphs(image, available, paragraphs); e != kOk) {
    FreeBlock(mem, env);
    return e;
  }
  uint16_t psp = 0;
  AllocateBlock(mem, parent, paragraphs, psp, largest);
  const std::string short_name = ProgramName(name);
  NameBlock(mem, env, psp, short_name);
  NameBlock(mem, psp, psp, short_name);

  const auto load_segment = static_cast<uint16_t>(psp + PspLayout::kParagraphs);
  const uint32_t room = paragraphs - PspLayout::kParagraphs;
  Error placed = kOk;
  if (image.exe) {
    placed = PlaceProgram(mem, file, image, load_segment, load_segment, room);
  } else {
    // A .COM image starts at offset 100h of the PSP's segment, which is
    // where the load segment begins.
    placed = PlaceProgram(mem, file, image, load_segment, 0, room);
  }
  if (placed != kOk) {
    FreeBlock(mem, psp);
    FreeBlock(mem, env);
    return placed;
  }

  FillPsp(mem, psp, parent, env, static_cast<uint16_t>(psp + paragraphs), request.tail);
  PspView v(mem, psp);
  if (!request.fcb1.empty()) v.SetBytes<PspLayout::Fcb1>(request.fcb1, '\0');
  if (!request.fcb2.empty()) v.SetBytes<PspLayout::Fcb2>(request.fcb2.substr(0, 16), '\0');
  v.Set<PspLayout::TerminateAddress>(ReadVector(mem, 0x22));
  v.Set<PspLayout::BreakAddress>(ReadVector(mem, 0x23));
  v.Set<PspLayout::CriticalAddress>(ReadVector(mem, 0x24));
  d.InheritHandles(parent, psp);
  if (X86Calling()) {
    const X86Registers& caller = X86Caller();
    PspView(mem, parent).Set<PspLayout::SavedStack>(RealMake(caller.ss, caller.sp));
  }

  X86Registers start;
  start.ds = start.es = psp;
  if (image.exe) {
    start.cs = static_cast<uint16_t>(load_segment + image.cs);
    start.ip = image.ip;
    start.ss = static_cast<uint16_t>(load_segment + image.ss);
    start.sp = image.sp;
  } else {
    start.cs = start.ss = psp;
    start.ip = 0x100;
    // The stack takes the top of the segment (or of a smaller block); a
    // RET from the program reaches the int 20h at PSP:0000.
    const uint32_t top = std::min<uint32_t>(0x10000, uint32_t{paragraphs} * 16);
    start.sp = static_cast<uint16_t>(top - 2);
    mem.RealWrite16(psp, start.sp, 0);
  }
  start.bx = static_cast<uint16_t>(file.size() >> 16);
  start.cx = static_cast<uint16_t>(file.size());

  // The new program's DTA is the tail area of its PSP; the parent's comes
  // back when it ends.
  const RealPtr parent_dta = d.dta();
  d.set_dta(RealMake(psp, 0x80));
  d.set_current_psp(psp);
  d.running_programs().push_back(psp);
  d.set_return_code(0);
  d.set_end_type(0);
  X86Outcome outcome;
  struct Restore {
    Dos& d;
    uint16_t parent, psp;
    RealPtr dta;
    ~Restore() {
      d.set_dta(dta);
      Memory& m = d.memory();
      PspView child(m, psp);
      WriteVector(m, 0x22, child.Get<PspLayout::TerminateAddress>());
      WriteVector(m, 0x23, child.Get<PspLayout::BreakAddress>());
      WriteVector(m, 0x24, child.Get<PspLayout::CriticalAddress>());
      d.CloseHandlesOf(psp);
      FreeBlocksOf(m, psp);
      d.running_programs().pop_back();
      d.set_current_psp(parent);
    }
  } restore{d, parent, psp, parent_dta};
  outcome = RunX86(d.machine(), start);

  if (!outcome.fault.empty()) {
    std::fprintf(stderr, "workstation: %s was stopped: %s\n", path.c_str(), outcome.fault.c_str());
    d.set_return_code(0xFF);
    d.set_end_type(0);
  } else if (outcome.ended_from_keyboard) {
    d.set_return_code(0);
    d.set_end_type(1);
  }
  if (d.running_programs().size() == 1) {
    // The workstation's own programs want a text screen back.
    if (GraphicsMode(mem)) {
      Regs r;
      const bool mono = (mem.RealRead16(kBdaSegment, bda::kEquipment) & 0x30) == 0x30;
      r.ax = mono ? 0x0007 : 0x0003;
      d.machine().Interrupt(0x10, r);
    }
    ReportUnknownFunctions(d, path);
  }
  return kOk;
}

}  // namespace pc::dos
