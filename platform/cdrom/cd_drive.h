// CD-ROM drives as DOS sees them through MSCDEX: read-only drives that show
// the files of the disc in them, a host directory or an ISO 9660 image, and
// are not ready while no disc is there.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dos/drive.h"

namespace pc::cdrom {

// A disc as a drive shows it.
struct DiscContent {
  std::string volume;  // the volume name; the label DOS shows is its first 11 characters
  std::string files;   // a host directory holding the disc's files, or empty
  std::string image;   // an ISO 9660 image of the disc, or empty
  // Neither files nor image: an empty disc.
  bool operator==(const DiscContent&) const = default;
};

// The disc a drive reaches at this moment; nullopt when there is none (the
// drive is not ready).
using DiscSource = std::function<std::optional<DiscContent>()>;

// A CD-ROM drive that asks source on every call, so that a disc mounted or
// taken out shows at once. Creating, writing, deleting and renaming fail
// with "access denied"; every call on a drive without a disc fails with
// "not ready" (15h). A disc that another one replaces puts the drive back
// at its root.
std::shared_ptr<dos::Drive> MakeCdDrive(DiscSource source);

// The volume identifier of an ISO 9660 image, trailing blanks removed;
// false (and error) when path is not an ISO 9660 image.
bool ImageVolume(const std::string& path, std::string& volume, std::string& error);

// A read-only drive over the files of an ISO 9660 image; null (and error)
// when the image cannot be read.
std::shared_ptr<dos::Drive> MakeImageDrive(const std::string& path, std::string& error);

}  // namespace pc::cdrom
