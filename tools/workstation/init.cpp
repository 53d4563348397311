/*
 * Creates a new workstation directory: the drive C: folder first, then the starter description
 * beside it. An existing description is refused twice, by an early check that leaves the directory
 * untouched and by the exclusive creation of the file itself. The folder name made here must match
 * the C entry in the starter text.
 */
#include "tools/workstation/init.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace workstation_tool {

namespace {

// What `init` writes: every section a new workstation usually needs, the
// network ones commented out, each key with what it means.
constexpr char kStarter[] =
    R"(# A simulated DOS workstation for appmenu and appadmin. The full list of
# sections and keys: man 5 workstation.toml, or docs/workstation.md.
# Start a program on it with
#   WORKSTATION_FILE=$PWD/workstation.toml appmenu
# Every key is optional; a key the workstation does not know is an error.

[dos]
version = "6.22"          # what DOS reports, "M.mm"
current_drive = "C"       # the drive that is current when a program starts

[display]
type = "colour"           # colour | monochrome | ega-colour | ega-monochrome

[drives]
C = "c"                   # drive C: is the folder c/ beside this file
# D = { path = "d", directory = '\APPS', capacity = 1048576 }

[interpreter]
environment_size = 1024   # bytes of the command interpreter's environment
environment = [
  'COMSPEC=C:\COMMAND.COM',
  'PATH=C:\',
  'PROMPT=$P$G',
]

# The Tavix CD-ROM network: the driver, its units and the servers.
# [tavix]
# units = 4
#
# [[tavix.server]]
# name = "TAVIX1"
# drives = [
#   { volume = "ENCYC_94", id = 0x00E94A },   # a disc: its volume name and ID
#   {},                                        # an empty drive
# ]
#
# The CD-ROM extensions give the Tavix units drive letters.
# [mscdex]
# tavix_drives = ["F", "G", "H", "I"]

# The NetWare network: file servers and their volumes.
# [netware]
# local_drives = 10         # drives A: to J: are local; mapped drives start above
#
# [[netware.server]]
# name = "FS1"
# address = "00000001:000000000010"
# attached = true
#
# [[netware.server.volume]]
# number = 0
# name = "SYS"
# host = "netware/fs1/sys"   # the folder a mapped drive shows
)";

}  // namespace

int InitWorkstation(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base(dir);
  const fs::path description = base / "workstation.toml";
  // symlink_status does not follow links, so even a link that points nowhere counts as an existing
  // description.
  if (fs::exists(fs::symlink_status(description, ec))) {
    std::fprintf(stderr, "workstation: %s already exists; init never overwrites a description\n",
                 description.c_str());
    return 1;
  }
  // This also makes DIR and its parents where they are missing. A c folder that is already there
  // is no error and keeps its contents.
  fs::create_directories(base / "c", ec);
  if (ec) {
    std::fprintf(stderr, "workstation: cannot make %s: %s\n", (base / "c").c_str(),
                 ec.message().c_str());
    return 1;
  }
  // Created exclusively, so that a description made meanwhile is not
  // overwritten either.
  std::FILE* f = std::fopen(description.c_str(), "wx");
  // The x in the mode makes fopen fail if the file exists.
  if (f == nullptr) {
    std::fprintf(stderr, "workstation: cannot create %s: %s\n", description.c_str(),
                 std::strerror(errno));
    return 1;
  }
  const bool written = std::fputs(kStarter, f) >= 0;
  // Output is buffered, so a full disk may show only when the file is closed. fclose stands first
  // in the condition so that the file is closed even after a failed fputs.
  if (std::fclose(f) != 0 || !written) {
    std::fprintf(stderr, "workstation: cannot write %s\n", description.c_str());
    // A half-written description must not stay, or the next init would refuse to replace it. The c
    // folder is kept.
    fs::remove(description, ec);
    return 1;
  }
  std::printf("workstation: a new workstation in %s (drive C: is %s)\n", base.c_str(),
              (base / "c").c_str());
  return 0;
}

}  // namespace workstation_tool
