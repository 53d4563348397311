/*
 * Turns a parsed TOML table into a NetworkDescription, or into a single SectionProblem that holds
 * a line and a message. Parsing stops at the first problem: small readers check one value each and
 * return nullopt on success, and the table readers above them pass a problem straight up. The
 * top-level parser fills a local description, handing each server table to Server, which in turn
 * hands volumes to Volume. Rules that span several entries, such as unique names and the default
 * server being attached, are checked where the entries come together. The caller's object is
 * assigned only at the very end, so a failed parse leaves it as it was.
 */
#include "platform/netware/network_description.h"

#include <algorithm>

#include "platform/dos/names.h"

namespace pc::netware {

namespace {

// The line number comes from the position toml++ keeps with each parsed node or key. The cast
// turns its unsigned counter into the int that SectionProblem and the line fields hold.
int LineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }
int LineOf(const toml::key& k) { return static_cast<int>(k.source().begin.line); }

SectionProblem Problem(int line, std::string text) { return SectionProblem{line, std::move(text)}; }

// Takes the key rather than its value, so the problem points at the line where the name was
// written even if the value begins further on. The where text names the enclosing table.
SectionProblem Unknown(const toml::key& key, const std::string& where) {
  return Problem(LineOf(key), "unknown key \"" + std::string(key.str()) + "\" in " + where);
}

// toml++'s value<bool>() can convert from another type, so is_boolean() is tested as well; an
// integer 1 is refused instead of being read as true. The output changes only on success, which
// keeps a field's default in place otherwise.
std::optional<SectionProblem> Bool(const toml::node& n, const std::string& what, bool& out) {
  std::optional<bool> v = n.value<bool>();
  if (!n.is_boolean() || !v) return Problem(LineOf(n), what + " must be true or false");
  out = *v;
  return std::nullopt;
}

// Both bounds are inclusive. Callers rely on this check before narrowing the result: a volume
// number limited to 0..63 fits uint8_t without loss, while 64 ends here with a message. The
// is_integer() test keeps out values that value<int64_t>() would convert, such as 3.0.
std::optional<SectionProblem> Integer(const toml::node& n, const std::string& what, int64_t low,
                                      int64_t high, int64_t& out) {
  std::optional<int64_t> v = n.value<int64_t>();
  if (!n.is_integer() || !v || *v < low || *v > high) {
    return Problem(LineOf(n), what + " must be a number from " + std::to_string(low) + " to " +
                                  std::to_string(high));
  }
  out = *v;
  return std::nullopt;
}

std::optional<SectionProblem> String(const toml::node& n, const std::string& what,
                                     std::string& out) {
  std::optional<std::string> v = n.value<std::string>();
  if (!n.is_string() || !v) return Problem(LineOf(n), what + " must be a string");
  out = *v;
  return std::nullopt;
}

// A bindery name: printable ASCII without blanks, slashes, backslashes,
// colons or wildcards, upper-cased.
std::optional<SectionProblem> Name(const toml::node& n, const std::string& what, size_t max,
                                   std::string& out) {
  // The raw text is read into a local first, so the output receives a name only after the length
  // and the characters have passed.
  std::string text;
  if (auto p = String(n, what, text)) return p;
  if (text.empty() || text.size() > max) {
    return Problem(LineOf(n), what + " must have 1 to " + std::to_string(max) + " characters");
  }
  for (char c : text) {
    // Going through unsigned char makes bytes from 0x80 up compare as large values whatever the
    // sign of char. A UTF-8 letter outside ASCII is therefore caught by the 0x7F bound.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?') {
      return Problem(LineOf(n),
                     what + " \"" + text + "\" has a character a bindery name cannot hold");
    }
  }
  // Storing the upper-case form lets the duplicate checks and the default server lookup use plain
  // ==. "fs1" and "FS1" both become "FS1" and so count as the same name.
  out = dos::UpperName(text);
  return std::nullopt;
}

// The length is tested against 12 because NodeAddress has 6 bytes of two digits each. ParseHex
// writes directly into the output, so a bad digit late in the text can leave earlier bytes
// changed; callers must drop the object when a problem is returned.
std::optional<SectionProblem> Node(const toml::node& n, const std::string& what, NodeAddress& out) {
  std::string text;
  if (auto p = String(n, what, text)) return p;
  if (text.size() != 12 || !ParseHex(text, out.data(), out.size())) {
    return Problem(LineOf(n), what + " must be 12 hexadecimal digits, not \"" + text + "\"");
  }
  return std::nullopt;
}

// Works like Node with 4 bytes, hence 8 digits. Leading zeros are required: "1" is refused and
// "00000001" gives the bytes 0, 0, 0, 1.
std::optional<SectionProblem> Network(const toml::node& n, const std::string& what,
                                      NetworkNumber& out) {
  std::string text;
  if (auto p = String(n, what, text)) return p;
  if (text.size() != 8 || !ParseHex(text, out.data(), out.size())) {
    return Problem(LineOf(n), what + " must be 8 hexadecimal digits, not \"" + text + "\"");
  }
  return std::nullopt;
}

// The line is that of the whole table and is stored in the description too, so that Server can
// point at it when it finds a duplicate later. The host and unreadable keys are optional and keep
// their defaults when absent.
std::optional<SectionProblem> Volume(const toml::table& t, int line, VolumeDescription& v) {
  v.line = line;
  // Presence is tracked apart from the values, because 0 is a valid volume number and could not be
  // told from a missing key by looking at the field.
  bool have_number = false;
  bool have_name = false;
  for (auto&& [key, node] : t) {
    int64_t n = 0;
    if (key == "number") {
      if (auto p = Integer(node, "a volume number", 0, 63, n)) return p;
      v.number = static_cast<uint8_t>(n);
      have_number = true;
    } else if (key == "name") {
      if (auto p = Name(node, "a volume name", 15, v.name)) return p;
      have_name = true;
    } else if (key == "host") {
      if (auto p = String(node, "host", v.host_directory)) return p;
    } else if (key == "unreadable") {
      if (auto p = Bool(node, "unreadable", v.unreadable)) return p;
    } else {
      return Unknown(key, "a volume");
    }
  }
  // This can only be decided after the loop, since keys may come in any order. It reports the
  // table's line because a missing key has none of its own.
  if (!have_number || !have_name) return Problem(line, "a volume needs a number and a name");
  return std::nullopt;
}

std::optional<SectionProblem> Address(const toml::node& n, ServerDescription& s) {
  std::string text;
  if (auto p = String(n, "address", text)) return p;
  // The text is 8 digits, a colon and 12 digits, 21 characters in total. The size test has to come
  // first: it is what makes index 8 and the substring from 9 valid. In "0000CAFE:000000000001" the
  // first part gives the 4 network bytes 00 00 CA FE and the rest the 6 node bytes.
  if (text.size() != 21 || text[8] != ':' || !ParseHex(text.substr(0, 8), s.network.data(), 4) ||
      !ParseHex(text.substr(9), s.node.data(), 6)) {
    return Problem(
        LineOf(n),
        "address must look like \"0000CAFE:000000000001\" (network:node), not \"" + text + "\"");
  }
  return std::nullopt;
}

// Reads one server table into a fresh description. Only the name and the address are required; a
// field whose key is absent keeps the default from the struct. Duplicate servers are not its
// concern, as it sees one server at a time.
std::optional<SectionProblem> Server(const toml::table& t, int line, ServerDescription& s) {
  s.line = line;
  bool have_name = false;
  bool have_address = false;
  for (auto&& [key, node] : t) {
    int64_t n = 0;
    if (key == "name") {
      if (auto p = Name(node, "a server name", 47, s.name)) return p;
      have_name = true;
    } else if (key == "address") {
      if (auto p = Address(node, s)) return p;
      have_address = true;
    } else if (key == "version") {
      std::string text;
      if (auto p = String(node, "version", text)) return p;
      const size_t dot = text.find('.');
      // Starting at -1 means that text which fails the shape test below also fails the range test
      // after it, so both cases share one message.
      int major = -1;
      int minor = -1;
      // Requires exactly one dot with 1 to 3 digits on either side. The digit limit keeps
      // std::stoi from overflowing and the digit test keeps it from throwing. The parts are
      // separate whole numbers, not a decimal fraction: "3.11" gives 3 and 11, "3.1" gives 3 and
      // 1, and "3.256" passes here but fails the limit of 255.
      if (dot != std::string::npos && dot > 0 && dot + 1 < text.size() &&
          std::all_of(text.begin(), text.end(),
                      [](char c) { return c == '.' || (c >= '0' && c <= '9'); }) &&
          text.find('.', dot + 1) == std::string::npos && dot <= 3 && text.size() - dot - 1 <= 3) {
        major = std::stoi(text.substr(0, dot));
        minor = std::stoi(text.substr(dot + 1));
      }
      if (major < 0 || major > 255 || minor < 0 || minor > 255) {
        return Problem(LineOf(node), "version must look like \"3.11\", not \"" + text + "\"");
      }
      s.major_version = static_cast<uint8_t>(major);
      s.minor_version = static_cast<uint8_t>(minor);
    } else if (key == "attached") {
      if (auto p = Bool(node, "attached", s.attached)) return p;
    } else if (key == "refuses_attach") {
      if (auto p = Bool(node, "refuses_attach", s.refuses_attach)) return p;
    } else if (key == "net_address") {
      if (auto p = Bool(node, "net_address", s.net_address)) return p;
    } else if (key == "diagnostics") {
      if (auto p = Bool(node, "diagnostics", s.diagnostics)) return p;
    } else if (key == "spx") {
      if (auto p = Bool(node, "spx", s.spx)) return p;
    } else if (key == "components") {
      const toml::array* a = node.as_array();
      if (a == nullptr || a->size() > 53) {
        return Problem(LineOf(node), "components must be a list of at most 53 component IDs");
      }
      // The struct starts with a default list, so it must be emptied or the given IDs would be
      // appended to it. An empty list in the description therefore means no components.
      s.components.clear();
      for (const toml::node& e : *a) {
        if (auto p = Integer(e, "a component ID", 0, 255, n)) return p;
        s.components.push_back(static_cast<uint8_t>(n));
      }
    } else if (key == "known") {
      const toml::array* a = node.as_array();
      if (a == nullptr) return Problem(LineOf(node), "known must be a list of object names");
      std::vector<std::string> names;
      for (const toml::node& e : *a) {
        std::string name;
        if (auto p = Name(e, "a known name", 47, name)) return p;
        names.push_back(name);
      }
      // Assigning even an empty list sets the optional, which differs from leaving the key out: an
      // empty list stands for itself, while an absent key leaves the optional unset.
      s.known = std::move(names);
    } else if (key == "failing_page") {
      // The range begins at 0, so the default of -1 cannot be written in a description; leaving
      // the key out is the way to have no failing page.
      if (auto p = Integer(node, "failing_page", 0, 6553, n)) return p;
      s.failing_page = static_cast<int>(n);
    } else if (key == "page_fault") {
      std::string text;
      if (auto p = String(node, "page_fault", text)) return p;
      if (text == "silent") {
        s.page_fault = PageFault::kSilent;
      } else if (text == "aborted") {
        s.page_fault = PageFault::kAborted;
      } else {
        return Problem(LineOf(node),
                       "page_fault must be \"silent\" or \"aborted\", not \"" + text + "\"");
      }
    } else if (key == "reply_delay") {
      if (auto p = Integer(node, "reply_delay", 0, 1000, n)) return p;
      s.reply_delay = static_cast<uint16_t>(n);
    } else if (key == "volume") {
      const toml::array* a = node.as_array();
      if (a == nullptr)
        return Problem(LineOf(node), "volume must be a list of tables ([[netware.server.volume]])");
      for (const toml::node& e : *a) {
        const toml::table* vt = e.as_table();
        if (vt == nullptr) return Problem(LineOf(e), "a volume must be a table");
        // Each volume is built in a local and compared with those accepted before it, then moved
        // into the list. The later of two clashing volumes is the one reported. Number and name
        // must each be unique within a server, but two servers may both have a volume 0.
        VolumeDescription v;
        if (auto p = Volume(*vt, LineOf(e), v)) return p;
        for (const VolumeDescription& other : s.volumes) {
          if (other.number == v.number) {
            return Problem(v.line,
                           "volume number " + std::to_string(v.number) + " is described twice");
          }
          if (other.name == v.name)
            return Problem(v.line, "volume " + v.name + " is described twice");
        }
        s.volumes.push_back(std::move(v));
      }
    } else {
      return Unknown(key, "a server");
    }
  }
  if (!have_name || !have_address) return Problem(line, "a server needs a name and an address");
  // Puts the volumes in order of number whatever order they were written in. Numbers are unique by
  // now, so the result does not depend on how std::sort treats equal elements.
  std::sort(
      s.volumes.begin(), s.volumes.end(),
      [](const VolumeDescription& a, const VolumeDescription& b) { return a.number < b.number; });
  return std::nullopt;
}

}  // namespace

// The caller must supply room for the given number of bytes. Text that is not exactly twice that
// long is refused before anything is written, but a bad digit stops the loop after earlier bytes
// have been stored.
bool ParseHex(std::string_view text, uint8_t* out, size_t bytes) {
  if (text.size() != bytes * 2) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < bytes; ++i) {
    const int hi = digit(text[2 * i]);
    const int lo = digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The first digit of a pair is the high half: "1B" gives 1 * 16 + 11 = 27. Either letter case
    // is accepted.
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

// Writes the high half of each byte first, without dropping zeros, so the result has 21 characters
// and can be read back by Address. Letters come out in upper case even if the description had them
// in lower case.
std::string AddressText(const NetworkNumber& network, const NodeAddress& node) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : network) {
    s.push_back(kHex[b >> 4]);
    s.push_back(kHex[b & 15]);
  }
  s.push_back(':');
  for (uint8_t b : node) {
    s.push_back(kHex[b >> 4]);
    s.push_back(kHex[b & 15]);
  }
  return s;
}

bool SameBinderyName(std::string_view a, std::string_view b) { return dos::SameName(a, b); }

std::optional<SectionProblem> ParseNetworkDescription(const toml::table& table,
                                                      NetworkDescription& out) {
  // Everything is collected here, and an early return simply discards it. Fields whose keys are
  // absent keep the struct's defaults.
  NetworkDescription d;
  int default_line = 0;
  for (auto&& [key, node] : table) {
    int64_t n = 0;
    if (key == "shell") {
      if (auto p = Bool(node, "shell", d.shell)) return p;
    } else if (key == "ipx") {
      if (auto p = Bool(node, "ipx", d.ipx)) return p;
    } else if (key == "local_drives") {
      if (auto p = Integer(node, "local_drives", 1, 26, n)) return p;
      d.local_drives = static_cast<uint8_t>(n);
      // A line other than 0 also records that the value was given, which the number alone cannot
      // show because 5 may be either the default or a written value.
      d.local_drives_line = LineOf(node);
    } else if (key == "network") {
      if (auto p = Network(node, "network", d.network)) return p;
    } else if (key == "node") {
      if (auto p = Node(node, "node", d.node)) return p;
    } else if (key == "router") {
      if (auto p = Node(node, "router", d.router)) return p;
    } else if (key == "clock") {
      std::string text;
      if (auto p = String(node, "clock", text)) return p;
      if (text == "real") {
        d.clock = ClockMode::kReal;
      } else if (text == "stepped") {
        d.clock = ClockMode::kStepped;
      } else {
        return Problem(LineOf(node), "clock must be \"real\" or \"stepped\", not \"" + text + "\"");
      }
    } else if (key == "default") {
      if (auto p = Name(node, "default", 47, d.default_server)) return p;
      // The check has to wait until the servers are known, so the line is kept for its message.
      default_line = LineOf(node);
    } else if (key == "server") {
      const toml::array* a = node.as_array();
      if (a == nullptr)
        return Problem(LineOf(node), "server must be a list of tables ([[netware.server]])");
      for (const toml::node& e : *a) {
        const toml::table* st = e.as_table();
        if (st == nullptr) return Problem(LineOf(e), "a server must be a table");
        ServerDescription s;
        if (auto p = Server(*st, LineOf(e), s)) return p;
        // Names are compared in upper case. Addresses clash only if both parts match, so servers
        // may share a network number or a node number as long as the other part differs.
        for (const ServerDescription& other : d.servers) {
          if (other.name == s.name)
            return Problem(s.line, "server " + s.name + " is described twice");
          if (other.network == s.network && other.node == s.node) {
            return Problem(s.line,
                           "servers " + other.name + " and " + s.name + " have the same address");
          }
        }
        d.servers.push_back(std::move(s));
      }
    } else if (key == "object") {
      const toml::array* a = node.as_array();
      if (a == nullptr)
        return Problem(LineOf(node), "object must be a list of tables ([[netware.object]])");
      for (const toml::node& e : *a) {
        const toml::table* ot = e.as_table();
        if (ot == nullptr) return Problem(LineOf(e), "an object must be a table");
        ObjectDescription o;
        bool have_name = false;
        bool have_type = false;
        for (auto&& [k, v] : *ot) {
          if (k == "name") {
            if (auto p = Name(v, "an object name", 47, o.name)) return p;
            have_name = true;
          } else if (k == "type") {
            if (auto p = Integer(v, "an object type", 0, 0xFFFF, n)) return p;
            // Type 4 lies inside the accepted range but is turned away, because a file server
            // needs an address and other details that only a server table holds.
            if (n == 4)
              return Problem(LineOf(v),
                             "file servers (type 4) are described as [[netware.server]]");
            o.type = static_cast<uint16_t>(n);
            have_type = true;
          } else {
            return Unknown(k, "an object");
          }
        }
        if (!have_name || !have_type)
          return Problem(LineOf(e), "an object needs a name and a type");
        d.objects.push_back(std::move(o));
      }
    } else {
      return Unknown(key, "[netware]");
    }
  }
  int attached = 0;
  for (const ServerDescription& s : d.servers) attached += s.attached ? 1 : 0;
  if (attached > 8)
    return Problem(1, "at most 8 servers can be attached; the shell has 8 connections");
  // An empty name means that no default was given, and then nothing is checked. Otherwise the
  // server must be both described and attached, so code that later looks for it among the
  // connections will find it.
  if (!d.default_server.empty()) {
    auto it = std::find_if(d.servers.begin(), d.servers.end(),
                           [&](const ServerDescription& s) { return s.name == d.default_server; });
    if (it == d.servers.end())
      return Problem(default_line, "the default server " + d.default_server + " is not described");
    if (!it->attached)
      return Problem(default_line, "the default server " + d.default_server + " is not attached");
  }
  out = std::move(d);
  return std::nullopt;
}

}  // namespace pc::netware
