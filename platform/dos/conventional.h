// The layout of conventional memory on the workstation, and the
// environment blocks in it.
//
//   segment 0101h  static area, 64 KiB (device headers, resident tables,
//                  control blocks); its MCB at 0100h, owner DOS
//   segment 1102h  transfer buffer, FFF0h bytes, owner DOS
//   segment 2102h  the C runtime's own transfer buffer, FFF0h bytes
//   segment 3102h  the command interpreter's PSP (its own parent)
//   then           the interpreter's environment (the size the description
//                  gives), the program's environment (a copy of the
//                  interpreter's, then the word 1 and the program's path),
//                  and the program's PSP, whose block runs to A000h and is
//                  the last ('Z') of the chain.
//
// Every block has its memory control block in the paragraph before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory.h"

namespace pc::dos {

inline constexpr uint16_t kFirstMcb = 0x0100;
inline constexpr uint16_t kStaticSegment = 0x0101;
inline constexpr uint16_t kStaticParagraphs = 0x1000;
inline constexpr uint16_t kTransferSegment = 0x1102;
inline constexpr uint16_t kTransferParagraphs = 0x0FFF;
inline constexpr uint16_t kRuntimeSegment = 0x2102;
inline constexpr uint16_t kInterpreterPsp = 0x3102;
inline constexpr uint16_t kMemoryEnd = 0xA000;
inline constexpr uint16_t kMaxEnvironmentBytes = 32768;

struct LayoutConfig {
  uint8_t dos_major = 6;
  // The interpreter's environment block size in bytes; rounded up to whole
  // paragraphs.
  uint16_t environment_size = 1024;
  // Its variables, "NAME=value" each, in order.
  std::vector<std::string> environment;
  std::string program_path = "C:\\PROGRAM.EXE";
  // The command tail as typed after the program name (without the CR).
  std::string command_tail;
};

// Where everything ended up.
struct Layout {
  uint16_t interpreter_psp = kInterpreterPsp;
  uint16_t interpreter_environment = 0;
  uint16_t program_environment = 0;
  uint16_t program_psp = 0;
};

// Builds the MCB chain, both PSPs and both environment blocks in memory.
// Fails (returns false, with a reason) when the variables do not fit the
// interpreter's environment size.
bool BuildLayout(Memory& memory, const LayoutConfig& config, Layout& out, std::string& error);

// Writes a fresh PSP at psp: parent, environment, the first segment past
// its block (top), the standard handles 0-4, the far-callable DOS entry,
// empty FCBs and the command tail (at most 126 characters, ended by CR).
void FillPsp(Memory& m, uint16_t psp, uint16_t parent, uint16_t environment, uint16_t top,
             std::string_view tail);

// The variables of an environment block at segment, in order, up to the
// empty string that ends them (at most size bytes are read).
std::vector<std::string> ReadEnvironment(const Memory& memory, uint16_t segment, size_t size);

// Bytes a list of variables takes in a block: each with its NUL, and the
// final empty string.
size_t EnvironmentBytes(const std::vector<std::string>& variables);

// Writes variables and the empty string that ends them at segment; the
// rest of the block (size bytes) is zeroed. False when they do not fit.
bool WriteEnvironment(Memory& memory, uint16_t segment, size_t size,
                      const std::vector<std::string>& variables);

// The size in bytes of the block at segment, from its MCB.
size_t BlockBytes(const Memory& memory, uint16_t segment);

// The value of name in the block (compared ignoring case), as a pointer
// into memory; null when absent.
const char* FindVariable(const Memory& memory, uint16_t segment, size_t size,
                         std::string_view name);

// Hands out the static area: paragraph-aligned, zero-filled, never freed.
class StaticArea {
 public:
  StaticArea(Memory& memory) : memory_(&memory) {}
  // Returns 0 when the area is full.
  RealPtr Allocate(size_t bytes);
  void Reset() { used_paragraphs_ = 0; }

 private:
  Memory* memory_;
  uint32_t used_paragraphs_ = 0;
};

}  // namespace pc::dos
