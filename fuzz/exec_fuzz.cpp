// Feeds arbitrary program files to the EXEC loader: the .COM/.EXE
// header, the relocation table and the allocation sizes. Every file is
// either refused with a DOS error or placed inside the block it was given:
// no byte of memory outside that block changes, whatever the header says.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dos/program_image.h"
#include "platform/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x20000) return 0;
  static auto memory = std::make_unique<pc::Memory>();
  static auto pristine = std::make_unique<pc::Memory>();
  static bool ready = false;
  if (!ready) {
    for (uint32_t a = 0; a < pc::kMemorySize; ++a) {
      pristine->Write8(a, static_cast<uint8_t>(a * 7 + 3));
    }
    ready = true;
  }
  const std::vector<uint8_t> file(data, data + size);
  pc::dos::ProgramImage image;
  if (pc::dos::ParseProgram(file, image) != pc::dos::kOk) return 0;
  if (image.load_offset + image.load_size > file.size()) __builtin_trap();

  // The program's block: its PSP at 2000h, as much as the first free
  // block of a workstation would offer, or less (the last input byte).
  constexpr uint16_t kPsp = 0x2000;
  const uint16_t available =
      static_cast<uint16_t>(0xA000 - kPsp - (size > 0 ? data[size - 1] : 0) * 0x40);
  uint16_t paragraphs = 0;
  if (pc::dos::BlockParagraphs(image, available, paragraphs) != pc::dos::kOk) return 0;
  if (paragraphs > available || paragraphs < 0x10 + image.LoadParagraphs()) __builtin_trap();

  *memory = *pristine;
  const uint16_t load = kPsp + 0x10;
  const uint32_t room = paragraphs - 0x10u;
  if (pc::dos::PlaceProgram(*memory, file, image, load, load, room) != pc::dos::kOk) {
    // A refusal changes nothing at all.
    if (std::memcmp(memory->Raw(0), pristine->Raw(0), pc::kMemorySize) != 0) __builtin_trap();
    return 0;
  }
  const uint32_t start = uint32_t{load} * 16;
  const uint32_t end = start + room * 16;
  if (std::memcmp(memory->Raw(0), pristine->Raw(0), start) != 0) __builtin_trap();
  if (std::memcmp(memory->Raw(end), pristine->Raw(end), pc::kMemorySize - end) != 0) {
    __builtin_trap();
  }
  return 0;
}
