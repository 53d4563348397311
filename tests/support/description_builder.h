// Builds workstation descriptions for tests section by section, so that a
// test shows the machine it runs on in a few lines and the servers most
// tests share are written once (FsMain, FsDocs and the drives below).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_ws {

// One drive of a Tavix server: a disc (volume name, ID) or empty.
struct TavixDrive {
  std::string volume;
  uint32_t id = 0;
  bool empty = false;
};

struct NetwareVolume {
  int number;
  std::string name;
  std::string host;  // a host directory for the volume's files; empty: none
};

struct NetwareServer {
  std::string name;
  std::string address;
  bool attached = false;
  std::vector<NetwareVolume> volumes;
};

class DescriptionBuilder {
 public:
  // [interpreter]: its environment strings and, when not 0, the size of
  // its environment block.
  DescriptionBuilder& interpreter(const std::vector<std::string>& environment,
                                  int environment_size = 0);
  DescriptionBuilder& tavix(int units);
  DescriptionBuilder& tavix_server(const std::string& name, const std::vector<TavixDrive>& drives);
  // [mscdex] with the Tavix units' drive letters, or with the lines given.
  DescriptionBuilder& mscdex(const std::vector<std::string>& letters);
  DescriptionBuilder& mscdex_lines(const std::string& lines);
  // [netware] with a stepped clock and, when not 0, local_drives.
  DescriptionBuilder& netware(int local_drives = 0);
  DescriptionBuilder& netware_server(const NetwareServer& server);

  const std::string& toml() const { return toml_; }

 private:
  std::string toml_;
};

// The discs of the two Tavix servers most tests describe.
inline const TavixDrive kEncyc94{"ENCYC_94", 0x00E94A};
inline const TavixDrive kPhoneA{"PHONE_A", 0x1A1};
inline const TavixDrive kPhoneB{"PHONE_B", 0x1B2};
inline const TavixDrive kMedline{"MEDLINE", 0x3E0001};
inline const TavixDrive kEmptyDrive{"", 0, true};

// The attached file server with SYS and APPS, and FS_DOCS with DATA; with
// host directories fs_main_sys, fs_main_apps and fs_docs_data when asked.
NetwareServer FsMain(bool with_hosts = false);
NetwareServer FsDocs(bool with_hosts = false);

}  // namespace testing_ws
