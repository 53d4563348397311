// The bindery services of int 21h AH=E3h that the workstation's programs
// use: the file server's information (11h) and property values (3Dh). Every
// server's bindery holds each file server of the network as an object of
// type 4 with its NET_ADDRESS property, and the other objects the
// description names.
#include <algorithm>

#include "platform/netware/network.h"

namespace pc::netware {

namespace {

constexpr uint8_t kNoSuchSegment = 0xEC;
constexpr uint8_t kInvalidName = 0xEF;
constexpr uint8_t kNoSuchProperty = 0xFB;
constexpr uint8_t kNoSuchObject = 0xFC;
constexpr uint8_t kFailure = 0xFF;

constexpr uint16_t kFileServerType = 4;

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

}  // namespace

uint8_t Network::BinderyRequest(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
  if (request.empty()) return kFailure;
  const uint8_t connection = CurrentConnection();
  if (connection == 0) return kFailure;
  const ServerDescription& server = description_.servers[connections_[connection].server];
  switch (request[0]) {
    case 0x11: {
      reply.assign(128, 0);
      std::copy(server.name.begin(), server.name.end(), reply.begin());
      reply[48] = server.major_version;
      reply[49] = server.minor_version;
      uint16_t in_use = 0;
      for (uint8_t c = 1; c <= kConnections; ++c) {
        if (connections_[c].attached && connections_[c].server == connections_[connection].server)
          ++in_use;
      }
      Put16(reply, 50, 250);
      Put16(reply, 52, static_cast<uint16_t>(in_use + 4));
      Put16(reply, 54, 64);
      reply[56] = 0;  // revision
      reply[57] = 2;  // SFT level
      reply[58] = 1;  // TTS level
      Put16(reply, 59, static_cast<uint16_t>(in_use + 9));
      return 0;
    }
    case 0x3D: {
      // type (2), name length and name, segment, property length and name
      size_t at = 1;
      if (request.size() < at + 3) return kFailure;
      const uint16_t type = static_cast<uint16_t>((request[at] << 8) | request[at + 1]);
      const uint8_t name_length = request[at + 2];
      at += 3;
      if (name_length == 0 || name_length > 47) return kInvalidName;
      if (request.size() < at + name_length + 2) return kFailure;
      const std::string name(request.begin() + static_cast<std::ptrdiff_t>(at),
                             request.begin() + static_cast<std::ptrdiff_t>(at + name_length));
      at += name_length;
      const uint8_t segment = request[at];
      const uint8_t property_length = request[at + 1];
      at += 2;
      if (property_length == 0 || property_length > 15) return kInvalidName;
      if (request.size() < at + property_length) return kFailure;
      const std::string property(
          request.begin() + static_cast<std::ptrdiff_t>(at),
          request.begin() + static_cast<std::ptrdiff_t>(at + property_length));
      int object = -1;
      if (type == kFileServerType) object = ServerNamed(name);
      if (object < 0) {
        const bool other = std::any_of(description_.objects.begin(), description_.objects.end(),
                                       [&](const ObjectDescription& o) {
                                         return o.type == type && SameBinderyName(o.name, name);
                                       });
        return other ? kNoSuchProperty : kNoSuchObject;
      }
      const ServerDescription& s = description_.servers[static_cast<size_t>(object)];
      if (!SameBinderyName(property, "NET_ADDRESS") || !s.net_address) return kNoSuchProperty;
      if (segment != 1) return kNoSuchSegment;
      reply.assign(130, 0);
      std::copy(s.network.begin(), s.network.end(), reply.begin());
      std::copy(s.node.begin(), s.node.end(), reply.begin() + 4);
      Put16(reply, 10, kServerSocket);
      reply[128] = 0;  // no more segments
      reply[129] = 0;  // static item property
      return 0;
    }
    default:
      return kFailure;
  }
}

}  // namespace pc::netware
