/*
 * Gathers a TOML text in toml_, to which each call appends its section, so the order of calls is
 * the order in the file. TOML allows a [section] to be defined once, so interpreter, tavix, mscdex
 * and netware are each called at most once per description. The server methods write [[...]]
 * headers and may be repeated, each adding one server.
 */
#include "tests/support/description_builder.h"

#include <cstdio>

namespace testing_ws {

namespace {

// Items are not escaped, so none may contain the quote character. D and E with double quotes give
// ["D", "E"]; no items give [].
std::string quoted_list(const std::vector<std::string>& items, char quote) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += ", ";
    out += quote + items[i] + quote;
  }
  return out + "]";
}

std::string hex(uint32_t v) {
  char text[16];
  // Six digits are the least, not the most: 1A1h gives 0x0001A1, and a full 32-bit ID gives eight
  // digits, which still fit in text.
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(v));
  return text;
}

}  // namespace

DescriptionBuilder& DescriptionBuilder::interpreter(const std::vector<std::string>& environment,
                                                    int environment_size) {
  toml_ += "\n[interpreter]\n";
  if (environment_size != 0)
    toml_ += "environment_size = " + std::to_string(environment_size) + "\n";
  // Literal strings: the backslashes of DOS paths stay as they are.
  toml_ += "environment = " + quoted_list(environment, '\'') + "\n";
  return *this;
}

DescriptionBuilder& DescriptionBuilder::tavix(int units) {
  toml_ += "\n[tavix]\nunits = " + std::to_string(units) + "\n";
  return *this;
}

DescriptionBuilder& DescriptionBuilder::tavix_server(const std::string& name,
                                                     const std::vector<TavixDrive>& drives) {
  toml_ += "\n[[tavix.server]]\nname = \"" + name + "\"\ndrives = [";
  for (size_t i = 0; i < drives.size(); ++i) {
    if (i != 0) toml_ += ", ";
    const TavixDrive& d = drives[i];
    // An empty drive keeps its place as {}, so the drives after it do not move up.
    toml_ += d.empty ? "{}" : "{ volume = \"" + d.volume + "\", id = " + hex(d.id) + " }";
  }
  toml_ += "]\n";
  return *this;
}

DescriptionBuilder& DescriptionBuilder::mscdex(const std::vector<std::string>& letters) {
  // This writes the [mscdex] header too, so a test uses either this or mscdex_lines, not both.
  return mscdex_lines("tavix_drives = " + quoted_list(letters, '"'));
}

DescriptionBuilder& DescriptionBuilder::mscdex_lines(const std::string& lines) {
  toml_ += "\n[mscdex]\n" + lines + "\n";
  return *this;
}

DescriptionBuilder& DescriptionBuilder::netware(int local_drives) {
  toml_ += "\n[netware]\n";
  if (local_drives != 0) toml_ += "local_drives = " + std::to_string(local_drives) + "\n";
  toml_ += "clock = \"stepped\"\n";
  return *this;
}

DescriptionBuilder& DescriptionBuilder::netware_server(const NetwareServer& server) {
  toml_ += "\n[[netware.server]]\nname = \"" + server.name + "\"\naddress = \"" + server.address +
           "\"\n";
  if (server.attached) toml_ += "attached = true\n";
  for (const NetwareVolume& v : server.volumes) {
    // TOML attaches a volume table to the last server header above it, so the volumes must be
    // written before another server begins.
    toml_ += "\n[[netware.server.volume]]\nnumber = " + std::to_string(v.number) + "\nname = \"" +
             v.name + "\"\n";
    if (!v.host.empty()) toml_ += "host = \"" + v.host + "\"\n";
  }
  return *this;
}

// Without hosts the host strings are empty, and netware_server then leaves out the host line.
NetwareServer FsMain(bool with_hosts) {
  return {
      "FS_MAIN",
      "00000001:000000000010",
      true,
      {{0, "SYS", with_hosts ? "fs_main_sys" : ""}, {1, "APPS", with_hosts ? "fs_main_apps" : ""}}};
}

NetwareServer FsDocs(bool with_hosts) {
  return {
      "FS_DOCS", "00000002:000000000020", false, {{2, "DATA", with_hosts ? "fs_docs_data" : ""}}};
}

}  // namespace testing_ws
