// A headless workstation on a described NetWare network, for the tests of
// the network's stand-in and of the client layer. Descriptions are built
// from small records so that every server, volume and fault of a test is
// visible in the test itself.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "platform/netware/network.h"
#include "platform/program_state.h"
#include "tests/support/test_workstation.h"
#include "winkit/screen.h"

namespace nw_test {

struct Volume {
  int number;
  std::string name;
  std::string extra;  // more keys of the volume, TOML lines
};

struct Server {
  std::string name;
  std::string address;  // "NNNNNNNN:XXXXXXXXXXXX"
  bool attached = false;
  std::vector<Volume> volumes;
  std::string extra;  // more keys of the server, TOML lines
};

// The address of server i on the workstation's own network (00000001), or
// on network 0000BEEF when routed.
inline std::string AddressOf(int i, bool routed = false) {
  char text[32];
  std::snprintf(text, sizeof text, "%s:0000000000%02X", routed ? "0000BEEF" : "00000001", i + 0x10);
  return text;
}

inline std::string ServerToml(const Server& s) {
  std::string t =
      "[[netware.server]]\nname = \"" + s.name + "\"\naddress = \"" + s.address + "\"\n";
  if (s.attached) t += "attached = true\n";
  t += s.extra;
  for (const Volume& v : s.volumes) {
    t += "[[netware.server.volume]]\nnumber = " + std::to_string(v.number) + "\nname = \"" +
         v.name + "\"\n" + v.extra;
  }
  return t + "\n";
}

// [netware] with the given keys (a stepped clock unless they say
// otherwise) and servers.
inline std::string NetwareToml(const std::vector<Server>& servers, const std::string& keys = "") {
  std::string t = "[netware]\n";
  if (keys.find("clock") == std::string::npos) t += "clock = \"stepped\"\n";
  t += keys + "\n";
  for (const Server& s : servers) t += ServerToml(s);
  return t;
}

// Servers FS1..FSn, the first attached, each with volume SYS.
inline std::vector<Server> NumberedServers(int n) {
  std::vector<Server> servers;
  for (int i = 0; i < n; ++i) {
    Server s;
    s.name = "FS" + std::to_string(i + 1);
    s.address = AddressOf(i);
    s.attached = i == 0;
    s.volumes = {{0, "SYS", ""}};
    servers.push_back(s);
  }
  return servers;
}

class Station {
 public:
  explicit Station(const std::string& toml) : ws_(toml) {
    pc::ResetModuleState("winkit");
    ScreenInit(0);
  }
  ~Station() { pc::ResetModuleState("winkit"); }

  pc::Machine& machine() { return ws_.workstation().machine(); }
  pc::netware::Network& net() { return *pc::netware::Network::Of(machine()); }
  testing_ws::TestWorkstation& ws() { return ws_; }

 private:
  testing_ws::TestWorkstation ws_;
};

// int 21h with the registers given; the registers after the call.
inline pc::Regs Dos21(pc::Regs r) {
  pc::Int86(0x21, r);
  return r;
}

}  // namespace nw_test
