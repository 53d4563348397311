// The CLINK parameter language: the options pass (once, at the start of a
// run) and the mount pass (on every mount call).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/crt.h"
#include "platform/machine.h"
#include "workstn/cdlib/cdrdoreq.h"
#include "workstn/cdlib/clnk_lib.h"
#include "workstn/cdlib/clnk_state.h"

namespace {

void WarnUnknown(const std::string& token) {
  crt::printf("Ignoring unknown Parameter: /%s.\n", token.c_str());
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The -1 also covers the closing NUL, which is how the loops in ScanHex end.
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal number as "%d" reads it: blanks, a sign, digits. Advances p
// past it; false (p unchanged) when there is none. Held to 32 bits.
bool ScanDecimal(const char*& p, long& value) {
  // Works on a copy, so p moves only on success. From " -12,3" it reads -12 and leaves p at the
  // comma, where Mount goes on.
  const char* q = p;
  while (IsSpace(*q)) ++q;
  const bool negative = *q == '-';
  if (*q == '-' || *q == '+') ++q;
  if (!IsDigit(*q)) return false;
  long v = 0;
  for (; IsDigit(*q); ++q) {
    if (v < 0x7FFFFFFFL) v = v * 10 + (*q - '0');
  }
  if (v > 0x7FFFFFFFL) v = 0x7FFFFFFFL;
  value = negative ? -v : v;
  p = q;
  return true;
}

// A hexadecimal number as "%lx" reads it: blanks, a sign, an optional 0x,
// digits; 32 bits. False when there is none.
bool ScanHex(const char* p, uint32_t& value) {
  while (IsSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // The prefix is skipped only when a hex digit follows. In "0xg" the 0 itself is the number, and
  // the result is 0.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) p += 2;
  if (HexDigit(*p) < 0) return false;
  uint32_t v = 0;
  bool overflow = false;
  for (; HexDigit(*p) >= 0; ++p) {
    // Above this value the top four bits are in use and the next shift would lose them.
    // "123456789" has 12345678h after eight digits, so the ninth sets the flag and the result is
    // FFFFFFFFh. Leading zeros do no harm.
    if (v > 0x0FFFFFFFu) overflow = true;
    v = (v << 4) | static_cast<uint32_t>(HexDigit(*p));
  }
  if (overflow) v = 0xFFFFFFFFu;
  // A minus sign wraps within 32 bits: "-1" gives FFFFFFFFh.
  value = negative ? static_cast<uint32_t>(0u - v) : v;
  return true;
}

// The value part of a mount token: from its fourth character on.
std::string ValueOf(const std::string& token) {
  // The token comes without its slash: in "N3:DATA" the letter, the unit digit and the separator
  // fill three places, and the value is "DATA".
  return token.size() > 3 ? token.substr(3) : std::string();
}

// The length is bounded by the array, so a name that fills it without a NUL is still read within
// it. The view points into the table entry and lasts no longer than that.
std::string_view NameOf(const ClinkVolume& v) { return {v.name, strnlen(v.name, sizeof v.name)}; }

// One /N, /I or /P token; 0 or the error.
uint16_t Mount(const std::string& token) {
  const char letter = clink::TokenLetter(token);
  if (token.size() < 2 || !IsDigit(token[1])) {
    return clink::Fail(CLINK_INVALID_PARAMETER, "QVX8005:ERROR  Invalid parameter \"", "/" + token,
                       "\" specified.\n");
  }
  uint32_t unit = 0;
  for (size_t i = 1; i < token.size() && IsDigit(token[i]); ++i) {
    unit = unit * 10 + static_cast<uint32_t>(token[i] - '0');
    // Holding the number at 65535 keeps the multiplication from wrapping. 70000 becomes 65535,
    // which is never below the 16-bit unit count and so is refused next.
    if (unit > 0xFFFF) unit = 0xFFFF;
  }
  if (unit >= ClinkUnitCount()) {
    char text[CLINK_ERROR_TEXT_SIZE];
    std::snprintf(text, sizeof text, "QVX8004:ERROR  Invalid drive %u specified.\n", unit);
    return clink::Fail(CLINK_INVALID_UNIT, text, "", "");
  }
  const auto u = static_cast<uint16_t>(unit);
  const std::string value = ValueOf(token);
  const ClinkVolume* table = VolumeTable;
  // Without a table there are no volumes to search, so /N and /I end in their error.
  const uint16_t volumes = table == nullptr ? 0 : VolumeCount;

  if (letter == 'N') {
    // An empty value is not searched for, because cleared table entries have empty names and would
    // match. The comparison is exact, case included, and the first match wins.
    for (uint16_t v = 0; v < volumes && !value.empty(); ++v) {
      if (NameOf(table[v]) == value) {
        ClinkAssignUnit(v, u);
        ++MountCount;
        return 0;
      }
    }
    return clink::Fail(CLINK_NAME_NOT_FOUND, "QVX800A:ERROR  Disc volume name: ", value,
                       "  Not Found\n");
  }

  if (letter == 'I') {
    uint32_t id = 0;
    // An id of 0 is refused before the search, so it cannot match a zero-filled entry.
    if (ScanHex(value.c_str(), id) && id != 0) {
      for (uint16_t v = 0; v < volumes; ++v) {
        if (table[v].id == id) {
          ClinkAssignUnit(v, u);
          ++MountCount;
          return 0;
        }
      }
    }
    return clink::Fail(CLINK_INVALID_ID, "QVX8003:ERROR  Invalid id ", value, " specified.\n");
  }

  // /P: drive d of server s, asked of the driver directly.
  const char* p = value.c_str();
  long s = 0;
  long d = 0;
  // The tests run from left to right, each moving p on for the next: "2,5" gives server 2 and
  // drive 5. Text after the second number is ignored.
  if (!ScanDecimal(p, s) || *p++ != ',' || !ScanDecimal(p, d)) {
    return clink::Fail(CLINK_MISSING_PARAMETER,
                       "QVX8008:ERROR  Missing or invalid parameter in command:", token, "\n");
  }
  // The server is checked before it is used as an index into the driver's table, where the drive
  // limit is read.
  if (s < 0 || s >= ServerCount) {
    return clink::Fail(CLINK_INVALID_SERVER,
                       "QVX8010:ERROR  Invalid server number in command: ", token, "\n");
  }
  const uint16_t drives = ClinkServerView(pc::Mem(), ClinkServerEntry(static_cast<uint16_t>(s)))
                              .Get<ClinkServerLayout::Drives>();
  if (d < 0 || d >= drives) {
    return clink::Fail(CLINK_INVALID_DRIVE,
                       "QVX8011:ERROR  Invalid drive number in command: ", token, "\n");
  }
  pc::Memory& mem = pc::Mem();
  const ClinkUnitView entry(mem, ClinkUnitEntry(u));
  entry.Set<ClinkUnitLayout::Server>(static_cast<uint16_t>(s));
  entry.Set<ClinkUnitLayout::Drive>(static_cast<uint16_t>(d));
  entry.Set<ClinkUnitLayout::Assigned>(ClinkUnitLayout::kUnassigned);
  const ClinkReplyView reply(mem, ClinkReplyBuffer());
  // The buffer is shared by the queries on this machine, so it is cleared to keep an earlier reply
  // from showing through.
  reply.Fill(0);
  if (ClinkQueryVolume(static_cast<int16_t>(s), static_cast<int16_t>(d)) == 0) {
    entry.Set<ClinkUnitLayout::Id>(reply.Get<ClinkReplyLayout::Id>());
    char name[CLINK_VOLUME_NAME_SIZE];
    clink::CopyName<ClinkReplyLayout::Name>(name, reply);
    entry.CopyIn<ClinkUnitLayout::Name>(name);
  } else {
    // The unit keeps the name it had; only its ID says there is no disc.
    entry.Set<ClinkUnitLayout::Id>(CLINK_NO_DISC);
  }
  // A drive without a readable disc still counts as mounted, and the result is 0.
  ++MountCount;
  return 0;
}

}  // namespace

void ClinkParseOptions(int16_t argc, const char* const* argv) {
  clink::EnterRun();
  clink::ForEachToken(argc, argv, [](const std::string& token) {
    switch (clink::TokenLetter(token)) {
      case '?':
        crt::exit(0);
      case 'D':
        // One separator character, then the name.
        clink::TakeDriverName(token.size() > 2 ? token.c_str() + 2 : "");
        break;
      case 'S':
        // A bare "S" gives 0, which ClinkInit raises to its lower limit.
        MinServers = clink::ServersFrom(token.size() > 2 ? token.c_str() + 2 : "");
        break;
      case 'O':
      case 'R':
      case 'N':
      case 'I':
      case 'P':
        break;
      default:
        WarnUnknown(token);
        break;
    }
    return true;
  });
}

uint16_t ClinkParseMounts(int16_t argc, const char* const* argv) {
  clink::EnterRun();
  uint16_t result = 0;
  clink::ForEachToken(argc, argv, [&result](const std::string& token) {
    switch (clink::TokenLetter(token)) {
      case '?':
      case 'D':
      case 'S':
      case 'O':
      case 'R':
        // ClinkParseOptions deals with these letters, so they need no warning here.
        return true;
      case 'N':
      case 'I':
      case 'P':
        result = Mount(token);
        // The first error ends the walk, so that its code and message are the ones reported. Units
        // set by earlier tokens keep their new volumes.
        return result == 0;
      default:
        WarnUnknown(token);
        return true;
    }
  });
  if (result != 0) return result;
  // MountCount runs over the whole run, so this error arises only when no mount has succeeded so
  // far, in this call or before.
  if (clink::g_mount_flag != 0 && MountCount == 0) {
    return clink::Fail(CLINK_NO_VOLUMES_GIVEN,
                       "QVX8006:ERROR  No disk names and/or ids were specified.\n", "", "");
  }
  return 0;
}
