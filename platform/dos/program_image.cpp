// Reading program files: the bytes of a .COM file, or the header of an MZ
// .EXE. A file is taken as far as its header allows and no further: every
// size and offset in the header is checked against the file before use,
// and every relocation against the block the program is loaded into, so
// that a malformed file fails with "bad format" instead of writing
// anywhere in memory.
#include "platform/dos/program_image.h"

#include <algorithm>

namespace pc::dos {

namespace {

uint16_t Word(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<uint16_t>(f[at] | (f[at + 1] << 8));
}

constexpr size_t kHeaderBytes = 0x1C;

}  // namespace

Error ParseProgram(const std::vector<uint8_t>& file, ProgramImage& out) {
  out = ProgramImage{};
  const bool mz = file.size() >= 2 &&
                  ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));
  if (!mz) {
    if (file.size() > kMaxComBytes) return kBadFormat;
    out.load_size = file.size();
    return kOk;
  }
  if (file.size() < kHeaderBytes) return kBadFormat;
  out.exe = true;
  const uint16_t last_page = Word(file, 0x02);
  const uint16_t pages = Word(file, 0x04);
  const uint16_t relocations = Word(file, 0x06);
  const uint16_t header_paragraphs = Word(file, 0x08);
  out.min_extra = Word(file, 0x0A);
  out.max_extra = Word(file, 0x0C);
  out.ss = Word(file, 0x0E);
  out.sp = Word(file, 0x10);
  out.ip = Word(file, 0x14);
  out.cs = Word(file, 0x16);
  const uint16_t table = Word(file, 0x18);

  const size_t header_bytes = size_t{header_paragraphs} * 16;
  if (header_bytes < kHeaderBytes || header_bytes > file.size()) return kBadFormat;
  // The image size the header gives: whole 512-byte pages, the last one
  // partly used unless its count is 0.
  size_t image = size_t{pages} * 512;
  if (last_page != 0 && last_page < 512 && pages > 0) image -= 512 - last_page;
  if (image < header_bytes) return kBadFormat;
  // A header that promises more than the file holds loads what is there.
  if (image > file.size()) image = file.size();
  out.load_offset = header_bytes;
  out.load_size = image - header_bytes;

  const size_t table_end = size_t{table} + size_t{relocations} * 4;
  if (relocations > 0 && (table < kHeaderBytes || table_end > file.size())) return kBadFormat;
  out.relocations.reserve(relocations);
  for (size_t i = 0; i < relocations; ++i) {
    const size_t at = table + i * 4;
    out.relocations.emplace_back(Word(file, at), Word(file, at + 2));
  }
  return kOk;
}

Error BlockParagraphs(const ProgramImage& image, uint16_t available, uint16_t& paragraphs) {
  constexpr uint32_t kPsp = 0x10;
  // A .COM program's stack wants at least 256 bytes above its image.
  constexpr uint32_t kComStack = 0x10;
  const uint32_t load = image.LoadParagraphs();
  uint32_t need = kPsp + load;
  uint32_t want = 0xFFFF;
  if (image.exe) {
    need += image.min_extra;
    want = std::min<uint32_t>(0xFFFF, kPsp + load + image.max_extra);
  } else {
    need += kComStack;
  }
  if (available < need) return kInsufficientMemory;
  paragraphs = static_cast<uint16_t>(std::min<uint32_t>(available, std::max(need, want)));
  return kOk;
}

Error PlaceProgram(Memory& mem, const std::vector<uint8_t>& file, const ProgramImage& image,
                   uint16_t load_segment, uint16_t relocation_base, uint32_t block_paragraphs) {
  const uint64_t block_bytes = uint64_t{block_paragraphs} * 16;
  const uint64_t start = uint64_t{load_segment} * 16;
  if (image.load_size > block_bytes || start + block_bytes > kMemorySize) return kBadFormat;
  for (const auto& [offset, segment] : image.relocations) {
    const uint64_t at = uint64_t{segment} * 16 + offset;
    if (at + 2 > block_bytes) return kBadFormat;
  }
  mem.WriteBlock(static_cast<uint32_t>(start), file.data() + image.load_offset, image.load_size);
  for (const auto& [offset, segment] : image.relocations) {
    const auto at = static_cast<uint32_t>(start + uint64_t{segment} * 16 + offset);
    mem.Write16(at, static_cast<uint16_t>(mem.Read16(at) + relocation_base));
  }
  return kOk;
}

}  // namespace pc::dos
