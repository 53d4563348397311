// Feeds arbitrary ISO 9660 images to the disc-image drive: the volume
// descriptors, the directory records and the file extents. An image is
// refused or becomes a drive whose every directory lists and whose every
// file reads within the image (reads past the image's end come back short,
// never anything else). The input is the image from its first volume
// descriptor on (sector 16); the 32 KiB of system area before it are
// zeros.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/cdrom/cd_drive.h"

namespace {

constexpr size_t kSystemArea = 16 * 2048;

void Walk(pc::dos::Drive& drive, const pc::dos::DosName& dir, int depth, size_t& budget) {
  std::vector<pc::dos::DirEntry> entries;
  if (drive.List(dir, entries) != pc::dos::kOk) __builtin_trap();
  for (const pc::dos::DirEntry& e : entries) {
    if (budget == 0) return;
    --budget;
    pc::dos::DosName name = dir;
    name.components.push_back(e.name);
    uint16_t attributes = 0;
    if (drive.GetAttributes(name, attributes) != pc::dos::kOk) __builtin_trap();
    if (e.attributes & pc::dos::kAttrDirectory) {
      if (depth < 20) Walk(drive, name, depth + 1, budget);
      continue;
    }
    std::unique_ptr<pc::dos::OpenFile> file;
    if (drive.Open(name, pc::dos::Access::kRead, file) != pc::dos::kOk) __builtin_trap();
    uint8_t buf[4096];
    size_t total = 0;
    for (int i = 0; i < 64; ++i) {
      size_t got = 0;
      if (file->Read(buf, sizeof buf, got) != pc::dos::kOk || got == 0) break;
      total += got;
    }
    if (total > e.size) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const std::string path = fuzz::ScratchDirectory() + "/image.iso";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string zeros(kSystemArea, '\0');
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string error;
  std::string volume;
  const bool is_image = pc::cdrom::ImageVolume(path, volume, error);
  std::shared_ptr<pc::dos::Drive> drive = pc::cdrom::MakeImageDrive(path, error);
  if (!drive) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (!is_image) __builtin_trap();
  size_t budget = 2000;
  Walk(*drive, pc::dos::DosName{}, 0, budget);
  return 0;
}
