/*
 * Checks and resolves the path and volume name keys of a disc description, returning nullopt on
 * success or a problem at the line of the key's node. ImageVolumeName joins no base directory, so
 * its image path must already be resolved.
 */
#include "platform/cdrom/disc_keys.h"

#include <sys/stat.h>

#include "platform/cdrom/cd_drive.h"

namespace pc::cdrom {

namespace {

int LineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }

// path must not be empty, since front() is called at once; DiscPath turns an empty value away
// first. Bases "/a" and "/a/" with "b" both give "/a/b".
std::string Join(const std::string& base, const std::string& path) {
  if (path.front() == '/' || base.empty()) return path;
  return base.back() == '/' ? base + path : base + "/" + path;
}

}  // namespace

std::optional<SectionProblem> DiscPath(const toml::node& node, const std::string& what,
                                       const std::string& base_dir, std::string& path) {
  const std::optional<std::string> s = node.value<std::string>();
  if (!s || s->empty()) return SectionProblem{LineOf(node), what + " must be a path"};
  path = Join(base_dir, *s);
  struct stat st;
  if (what == "files") {
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return SectionProblem{LineOf(node),
                            "the disc's files \"" + path + "\" are not a host directory"};
    }
    return std::nullopt;
  }
  std::string volume;
  std::string error;
  // Reading the volume name is the whole check of an image; the name itself is dropped.
  if (!ImageVolume(path, volume, error)) return SectionProblem{LineOf(node), error};
  return std::nullopt;
}

std::optional<SectionProblem> ImageVolumeName(const toml::node& node, const std::string& image,
                                              std::string& volume) {
  std::string error;
  if (!ImageVolume(image, volume, error)) return SectionProblem{LineOf(node), error};
  if (volume.size() > 32) volume.resize(32);
  return std::nullopt;
}

}  // namespace pc::cdrom
