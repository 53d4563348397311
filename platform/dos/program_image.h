// Program files as EXEC reads them: a .COM image, or an MZ .EXE with its
// header, relocation table and allocation sizes. Whether a file is an
// .EXE is decided by its first two bytes ("MZ" or "ZM"), never by its
// name, as DOS does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/memory.h"

namespace pc::dos {

struct ProgramImage {
  bool exe = false;
  // The load module: the bytes copied into memory.
  size_t load_offset = 0;
  size_t load_size = 0;
  // Paragraphs wanted beyond the load module (an .EXE's minimum and
  // maximum allocation).
  uint16_t min_extra = 0;
  uint16_t max_extra = 0;
  // An .EXE's entry and stack, relative to the load segment.
  uint16_t cs = 0, ip = 0, ss = 0, sp = 0;
  // Words to relocate: offset and segment inside the load module.
  std::vector<std::pair<uint16_t, uint16_t>> relocations;

  // Paragraphs the load module takes.
  uint32_t LoadParagraphs() const { return static_cast<uint32_t>((load_size + 15) / 16); }
};

// The largest .COM file DOS loads (it must leave room for the PSP and a
// stack word in one 64 KiB segment).
inline constexpr size_t kMaxComBytes = 0xFF00;

// kBadFormat when the header does not hold together: the header or the
// relocation table outside the file, a .COM too large for its segment.
Error ParseProgram(const std::vector<uint8_t>& file, ProgramImage& out);

// The paragraphs of the block a program gets (its PSP included) when the
// largest free block has available: a .COM program takes all of it, an
// .EXE what its maximum allocation asks for, within what there is.
// kInsufficientMemory when the minimum does not fit.
Error BlockParagraphs(const ProgramImage& image, uint16_t available, uint16_t& paragraphs);

// Copies the load module to load_segment:0 and adds relocation_base to
// every relocated word. block_paragraphs is the room at load_segment: a
// load module or a relocation that would fall outside it gives kBadFormat
// and changes nothing.
Error PlaceProgram(Memory& mem, const std::vector<uint8_t>& file, const ProgramImage& image,
                   uint16_t load_segment, uint16_t relocation_base, uint32_t block_paragraphs);

}  // namespace pc::dos
