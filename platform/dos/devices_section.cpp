// The [devices] section of the workstation description: a host file for
// each standard device whose output is to be kept, for example
// PRN = "printer.txt" (relative to the description). What programs write to
// the device is appended to the file.
#include <sys/stat.h>

#include <algorithm>
#include <any>
#include <map>

#include "platform/dos/dos.h"
#include "platform/workstation/description.h"

namespace pc::dos {

namespace {

int LineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }
int LineOf(const toml::key& k) { return static_cast<int>(k.source().begin.line); }

// The devices by the name a host file is kept under (PRN is LPT1, AUX is
// COM1).
const std::map<std::string, std::string>& Devices() {
  static const std::map<std::string, std::string> devices = {
      {"AUX", "COM1"},  {"PRN", "LPT1"},  {"COM1", "COM1"}, {"COM2", "COM2"}, {"COM3", "COM3"},
      {"COM4", "COM4"}, {"LPT1", "LPT1"}, {"LPT2", "LPT2"}, {"LPT3", "LPT3"},
  };
  return devices;
}

struct Files {
  std::map<std::string, std::string> by_device;  // LPT1 -> host path
};

std::optional<SectionProblem> Parse(const toml::table& t, const std::string& base_dir,
                                    std::any& kept) {
  Files files;
  std::map<std::string, int> given_as;  // LPT1 -> the line that gave it
  for (auto&& [key, node] : t) {
    const std::string name = UpperName(key.str());
    auto it = Devices().find(name);
    if (it == Devices().end()) {
      return SectionProblem{LineOf(key), "unknown key \"" + std::string(key.str()) +
                                             "\" in [devices]; the devices are AUX, PRN, COM1 "
                                             "to COM4 and LPT1 to LPT3"};
    }
    const std::optional<std::string> text = node.value_exact<std::string>();
    if (!text || text->empty()) {
      return SectionProblem{LineOf(node), name + " must be the host file to append to"};
    }
    if (auto other = given_as.find(it->second); other != given_as.end()) {
      // Reported at the later of the two lines, naming the alias first.
      const std::string alias = it->second == "LPT1" ? "PRN" : "AUX";
      return SectionProblem{std::max(LineOf(key), other->second),
                            alias + " and " + it->second + " are one device; name its file once"};
    }
    given_as[it->second] = LineOf(key);
    const std::string path =
        text->front() == '/' || base_dir.empty() ? *text : base_dir + "/" + *text;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      return SectionProblem{LineOf(node),
                            name + ": the host file \"" + *text + "\" is " +
                                (S_ISDIR(st.st_mode) ? "a directory" : "not an ordinary file")};
    }
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return SectionProblem{
          LineOf(node), name + ": the directory of the host file \"" + *text + "\" does not exist"};
    }
    files.by_device[it->second] = path;
  }
  kept = std::move(files);
  return std::nullopt;
}

void Install(Machine&, Dos& dos, const std::any& kept) {
  if (const Files* files = std::any_cast<Files>(&kept)) {
    for (const auto& [device, path] : files->by_device) dos.SetDeviceFile(device, path);
  }
}

}  // namespace

void RegisterDevicesSection() { RegisterDescriptionSection({"devices", Parse, Install}); }

}  // namespace pc::dos
