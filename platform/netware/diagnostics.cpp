// The diagnostic service of every file server: the configuration reply to
// an IPX packet on socket 0456h, and the known-server pages over SPX.
//
// Configuration reply (58 bytes): major and minor version of the service,
// the SPX diagnostic socket (high byte first), the component count and the
// component IDs, zero-filled.
//
// Known-server request (SPX data): component number, request type 4, start
// number (low byte first). Reply: a 5-byte header (status 0, or FFh when
// the component is not the file server's or the request type is not 4),
// the entry count (low byte first) and up to 10 entries of 50 bytes:
// object type (high byte first) and name (48 bytes, NUL-padded).
#include <algorithm>

#include "platform/netware/network.h"

namespace pc::netware {

namespace {

constexpr uint8_t kDiagnosticPacketType = 4;
constexpr uint8_t kKnownServersRequest = 4;
constexpr size_t kPageEntries = 10;
constexpr size_t kEntrySize = 50;

}  // namespace

void Network::DiagnosticPacket(size_t server, const std::vector<uint8_t>& packet) {
  const ServerDescription& s = description_.servers[server];
  if (!s.diagnostics || packet.size() <= ipx_header::kSize) return;
  if (packet[ipx_header::kPacketType] != kDiagnosticPacketType) return;
  // Exclusions: a count and that many node addresses that must not answer.
  const size_t excluded = packet[ipx_header::kSize];
  for (size_t i = 0; i < excluded; ++i) {
    const size_t at = ipx_header::kSize + 1 + i * 6;
    if (at + 6 <= packet.size() && std::equal(s.node.begin(), s.node.end(),
                                              packet.begin() + static_cast<std::ptrdiff_t>(at))) {
      return;
    }
  }
  std::vector<uint8_t> reply(ipx_header::kSize + kConfigurationReplySize, 0);
  const auto length = static_cast<uint16_t>(reply.size());
  reply[0] = 0xFF;
  reply[1] = 0xFF;
  reply[2] = static_cast<uint8_t>(length >> 8);
  reply[3] = static_cast<uint8_t>(length);
  reply[ipx_header::kPacketType] = kDiagnosticPacketType;
  // Back to where the request came from.
  std::copy_n(packet.begin() + ipx_header::kSourceNetwork, 12,
              reply.begin() + ipx_header::kDestNetwork);
  std::copy(s.network.begin(), s.network.end(), reply.begin() + ipx_header::kSourceNetwork);
  std::copy(s.node.begin(), s.node.end(), reply.begin() + ipx_header::kSourceNode);
  reply[ipx_header::kSourceSocket] = static_cast<uint8_t>(kDiagnosticSocket >> 8);
  reply[ipx_header::kSourceSocket + 1] = static_cast<uint8_t>(kDiagnosticSocket);
  uint8_t* data = reply.data() + ipx_header::kSize;
  data[0] = 1;
  data[1] = 0;
  const uint16_t spx_socket = SpxDiagnosticSocket(server);
  data[2] = static_cast<uint8_t>(spx_socket >> 8);
  data[3] = static_cast<uint8_t>(spx_socket);
  data[4] = static_cast<uint8_t>(s.components.size());
  std::copy(s.components.begin(), s.components.end(), data + 5);

  const bool for_us = std::equal(description_.network.begin(), description_.network.end(),
                                 reply.begin() + ipx_header::kDestNetwork) &&
                      std::equal(description_.node.begin(), description_.node.end(),
                                 reply.begin() + ipx_header::kDestNode);
  if (!for_us) return;
  const uint16_t socket = static_cast<uint16_t>((reply[ipx_header::kDestSocket] << 8) |
                                                reply[ipx_header::kDestSocket + 1]);
  NodeAddress immediate{};
  uint16_t ticks = 0;
  ImmediateAddressFor(s.network.data(), s.node.data(), immediate, ticks);
  Schedule(s.reply_delay,
           [this, socket, reply, immediate] { DeliverIpx(socket, reply, immediate); });
}

void Network::DiagnosticRequest(size_t server, uint16_t connection,
                                const std::vector<uint8_t>& data) {
  const ServerDescription& s = description_.servers[server];
  if (data.size() < 4) return;
  const uint8_t component = data[0];
  const uint8_t type = data[1];
  const uint16_t start = static_cast<uint16_t>(data[2] | (data[3] << 8));
  if (s.failing_page >= 0 && start / kPageEntries == static_cast<size_t>(s.failing_page)) {
    if (s.page_fault == PageFault::kAborted) {
      Schedule(s.reply_delay, [this, connection] { AbortSpx(connection); });
    }
    return;
  }
  auto file_server = std::find(s.components.begin(), s.components.end(), kFileServerComponent);
  const bool valid = type == kKnownServersRequest && file_server != s.components.end() &&
                     static_cast<size_t>(file_server - s.components.begin()) == component;

  struct Known {
    std::string name;
    uint16_t type;
  };
  std::vector<Known> known;
  if (s.known) {
    for (const std::string& name : *s.known) {
      uint16_t t = 4;
      for (const ObjectDescription& o : description_.objects) {
        if (SameBinderyName(o.name, name) && ServerNamed(name) < 0) t = o.type;
      }
      known.push_back({name, t});
    }
  } else {
    for (const ServerDescription& other : description_.servers) known.push_back({other.name, 4});
    for (const ObjectDescription& o : description_.objects) known.push_back({o.name, o.type});
  }

  std::vector<uint8_t> reply(5, 0);
  reply[0] = valid ? 0 : 0xFF;
  size_t count = 0;
  if (valid && start < known.size()) count = std::min(kPageEntries, known.size() - start);
  reply.push_back(static_cast<uint8_t>(count));
  reply.push_back(static_cast<uint8_t>(count >> 8));
  for (size_t i = 0; i < count; ++i) {
    const Known& k = known[start + i];
    std::vector<uint8_t> entry(kEntrySize, 0);
    entry[0] = static_cast<uint8_t>(k.type >> 8);
    entry[1] = static_cast<uint8_t>(k.type);
    std::copy(k.name.begin(), k.name.end(), entry.begin() + 2);
    reply.insert(reply.end(), entry.begin(), entry.end());
  }
  Schedule(s.reply_delay, [this, connection, reply] { DeliverSpx(connection, reply); });
}

}  // namespace pc::netware
