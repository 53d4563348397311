// The description keys that say what a CD-ROM disc holds, shared by the
// sections that describe discs ([tavix] servers' drives, [mscdex]'s other
// drivers): files = "a host directory", image = "an ISO 9660 image".
#pragma once

#include <string>

#include <toml++/toml.h>

#include "platform/workstation/description.h"

namespace pc::cdrom {

// Reads a files or image path (what is "files" or "image"), relative to
// base_dir, into path; a directory that is not there, or an image that is
// not an ISO 9660 image, is a problem at the key's line.
std::optional<SectionProblem> DiscPath(const toml::node& node, const std::string& what,
                                       const std::string& base_dir, std::string& path);

// The volume name of an image: its volume identifier, cut to 32
// characters. node is the image key, for the line of a problem.
std::optional<SectionProblem> ImageVolumeName(const toml::node& node, const std::string& image,
                                              std::string& volume);

}  // namespace pc::cdrom
