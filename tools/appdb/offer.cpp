// offered and preview: appmenu's own discovery, filter and launch on a
// workstation booted from its description. The decision is always the one
// filter_accessible makes; the reasons only explain it, with the same
// lookups.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_state.h"
#include "netware/map_path.h"
#include "netware/servers.h"
#include "platform/dos/dos.h"
#include "platform/dos/drive.h"
#include "platform/dos/structures.h"
#include "platform/machine.h"
#include "platform/netware/network.h"
#include "platform/tavix/sections.h"
#include "tools/appdb/commands.h"
#include "tools/appdb/io.h"
#include "tools/appdb/station.h"
#include "tools/appdb/text_bytes.h"
#include "winkit/screen.h"
#include "workstn/cdlib/clnk_lib.h"
#include "workstn/utils/manager/appmenu_colours.h"
#include "workstn/utils/manager/appmenu_launch.h"
#include "workstn/utils/manager/appmenu_menu.h"
#include "workstn/utils/manager/appmenu_menu_styles.h"
#include "workstn/utils/manager/appmenu_options.h"

namespace appdb {

namespace {

namespace fs = std::filesystem;

// Answers which applications a described workstation would offer and what launching one of them
// would do. Prepare boots the station, loads the list and runs appmenu's start and discovery; it
// collects a reason for each application while the list is still whole, then lets the filter cut
// the list and settles the verdicts. Offered prints those verdicts, while Preview goes on to
// launch one application and reads the result back from the driver tables, the drive mappings and
// the interpreter's environment. These steps share global state such as app_list,
// appmenu::settings and the emulated memory, so their order matters.
std::string Trimmed(const char* text) { return appmenu::without_trailing_blanks(text); }

// Pads to six digits but does not cut larger values: 0x1a2b gives "001a2b", and a full 32-bit ID
// gives eight digits, which still fit the buffer.
std::string Hex6(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(id));
  return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    // The casts keep bytes above 0x7f from reaching tolower as negative values, for which its
    // behaviour is undefined.
    if (std::tolower(static_cast<unsigned char>(a[k])) !=
        std::tolower(static_cast<unsigned char>(b[k]))) {
      return false;
    }
  }
  return true;
}

// An empty list becomes "none", so that a message reads "(found: none)" rather than ending in
// empty brackets.
std::string Joined(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) out += (i == 0 ? "" : ", ") + names[i];
  return out;
}

// The Tavix servers of the driver's server table: those that answered, and
// every configured one with whether it did.
struct TavixServer {
  std::string name;
  bool answered = false;
};
std::vector<TavixServer> TavixServers() {
  std::vector<TavixServer> out;
  // Without a server table there is nothing to walk, and the callers then report "none".
  if (ServerTable == 0) return out;
  for (uint16_t s = 0; s < ServerCount; ++s) {
    const ClinkServerView entry(pc::Mem(), ClinkServerEntry(s));
    // A server that did not answer keeps its entry and its name; only the index kAbsent tells it
    // apart.
    out.push_back({entry.GetString<ClinkServerLayout::Name>(),
                   entry.Get<ClinkServerLayout::Index>() != ClinkServerLayout::kAbsent});
  }
  return out;
}

std::string AnsweringTavixServers() {
  std::vector<std::string> names;
  for (const TavixServer& s : TavixServers()) {
    if (s.answered) names.push_back(s.name);
  }
  return Joined(names);
}

// The Tavix servers the description has that did not answer.
std::vector<const pc::tavix::Server*> SilentServers(const pc::Description& d) {
  // The pointers refer to servers inside the described setup, so they may be used only while that
  // setup exists.
  std::vector<const pc::tavix::Server*> out;
  if (const pc::tavix::Setup* setup = pc::tavix::DescribedSetup(d)) {
    for (const pc::tavix::Server& s : setup->servers) {
      if (!s.answers) out.push_back(&s);
    }
  }
  return out;
}

// Why one CD volume entry is not found, or "" when it is.
std::string CdEntryReason(const app_record& a, int16_t i, const pc::Description& d) {
  // volumes_available judges a whole record and gives -1 when it fails. A copy narrowed to the
  // single entry i turns that into a test of this entry alone, with appmenu's own lookup, and
  // leaves the record in the list unchanged.
  app_record one = a;
  one.entry_count = 1;
  one.volumes = &a.volumes[i];
  if (appmenu::volumes_available(&one) != -1) return "";
  const vol_entry& v = a.volumes[i];
  const std::string where = " on the Tavix servers that answered (" + AnsweringTavixServers() + ")";
  // A volume that a server which did not answer holds.
  for (const pc::tavix::Server* s : SilentServers(d)) {
    // A drive without a disc is a null entry here and has to be skipped before its volume is read.
    for (const auto& disc : s->drives) {
      if (!disc) continue;
      // Names are compared without trailing blanks, IDs by number. An entry by position matches no
      // disc here and is handled in the switch below, where its server is looked up by name.
      const bool held = vol_kind(v.ref_flags) == VOL_BY_NAME
                            ? disc->volume == Trimmed(v.ref_value.text)
                            : vol_kind(v.ref_flags) == VOL_BY_ID && disc->id == v.ref_value.id;
      if (held) {
        const std::string what = vol_kind(v.ref_flags) == VOL_BY_NAME
                                     ? "volume \"" + Trimmed(v.ref_value.text) + "\""
                                     : "volume ID " + Hex6(v.ref_value.id);
        return what + " is on Tavix server " + s->name + ", which did not answer";
      }
    }
  }
  // Reached only when no silent server holds the volume, so the more telling "did not answer"
  // message has had its chance first.
  switch (vol_kind(v.ref_flags)) {
    case VOL_BY_NAME:
      if (Trimmed(v.ref_value.text).empty()) return "volume " + std::to_string(i) + " has no name";
      return "volume \"" + Trimmed(v.ref_value.text) + "\" (by name) not found" + where;
    case VOL_BY_ID:
      if (v.ref_value.id == 0) return "volume " + std::to_string(i) + " has ID 0, which is none";
      return "volume ID " + Hex6(v.ref_value.id) + " not found" + where;
    case VOL_BY_POSITION: {
      // Only the text before the first blank is the server's name: "ALPHA  " gives "ALPHA". With
      // no blank, find returns npos and substr keeps the whole text; a null text counts as empty.
      std::string server = v.ref_value.text != nullptr ? v.ref_value.text : "";
      server = server.substr(0, server.find(' '));
      // Silent servers are checked first, since such a server may well be configured and its
      // silence is then the real reason.
      for (const pc::tavix::Server* s : SilentServers(d)) {
        if (SameIgnoringCase(s->name, server)) {
          return "Tavix server " + s->name + " (drive position " + std::to_string(v.position) +
                 ") did not answer";
        }
      }
      std::vector<std::string> configured;
      for (const TavixServer& s : TavixServers()) {
        if (!s.name.empty()) configured.push_back(s.name);
      }
      return "Tavix server \"" + server + "\" (drive position " + std::to_string(v.position) +
             ") is not among the configured servers (" + Joined(configured) + ")";
    }
    default:
      return "volume " + std::to_string(i) + " has no form (flags " + std::to_string(v.ref_flags) +
             ")";
  }
}

// Why one NetWare pair is not found, or "" when it is.
std::string PairReason(const app_record& a, int16_t i, pc::Machine& machine) {
  // The same narrowing as in CdEntryReason: appmenu's lookup is run on a copy that holds pair i
  // alone.
  app_record one = a;
  one.entry_count = 1;
  one.pairs = &a.pairs[i];
  if (appmenu::volumes_available(&one) != -1) return "";
  const std::string server = Trimmed(a.pairs[i].server);
  const std::string volume = Trimmed(a.pairs[i].volume);
  // When both names are blank the server is the one reported as missing.
  if (server.empty() || volume.empty()) {
    return "pair " + std::to_string(i) + " names no " + (server.empty() ? "server" : "volume");
  }
  std::vector<std::string> found;
  // Each server passed is added to found for the last message. The null test keeps a count without
  // a table from being followed.
  for (uint16_t s = 0; s < appmenu::file_server_count && FileServerTable != nullptr; ++s) {
    const NwFileServerEntry& entry = FileServerTable[s];
    found.emplace_back(entry.server_name);
    if (server != entry.server_name) continue;
    std::vector<std::string> volumes;
    // Bounded by the entry's own count and by the size of its name array, so a count that is too
    // large cannot read past the array.
    for (uint16_t v = 0; v < entry.volume_count && v < NW_MAX_VOLUMES; ++v) {
      volumes.emplace_back(entry.volume_names[v]);
    }
    return "NetWare volume " + volume + " missing on file server " + server + " (it has " +
           Joined(volumes) + ")";
  }
  // Only a server that is absent from the found table gets here. The description can tell a server
  // that refused the attach from one that does not exist; a machine without a network skips this
  // step.
  if (const pc::netware::Network* net = pc::netware::Network::Of(machine)) {
    for (const pc::netware::ServerDescription& s : net->description().servers) {
      if (s.name == server && s.refuses_attach) {
        return "file server " + server + " refused the attach";
      }
    }
  }
  return "NetWare file server " + server + " not found (found: " + Joined(found) + ")";
}

// Why appmenu does not offer a, in the order its filter looks; "" when it
// finds no reason.
std::string Reason(const app_record& a, pc::Machine& machine, const pc::Description& d) {
  // The tests run from the general to the particular and the first that applies is the answer. The
  // result depends on the settings and on the reachable flags, so options and discovery must have
  // been processed before the call.
  const appmenu::Settings& s = appmenu::settings;
  // An application without entries needs no volume, so none of the later tests apply to it and the
  // setting alone decides.
  if (a.entry_count == 0) {
    return s.keep_general_scripts == 1 ? "" : "a general script: offered only with /S";
  }
  if (a.map_type > 1) {
    return "map type " + std::to_string(a.map_type) + ": offered only as 0 (CD) or 1 (NetWare)";
  }
  if (a.script_kind == 1) return "a Windows application: appmenu never offers one with volumes";
  if (a.map_type == 1) {
    if (s.netware_access == 0) return "NetWare is switched off by /N";
    if (appmenu::netware_reachable != 1)
      return "no NetWare volume was found (no file server answered)";
    // Every pair has to be found, so the first one that fails is reported and the rest are not
    // examined.
    for (int16_t i = 0; i < a.entry_count; ++i) {
      const std::string why = PairReason(a, i, machine);
      if (!why.empty()) return why;
    }
    return "";
  }
  if (s.tavix_access == 0) return "the Tavix CD network is switched off by /O";
  if (appmenu::tavix_reachable != 1) {
    std::string why = "no Tavix server answered";
    // The driver's error text may end in newlines or blanks, which are cut so that it fits inside
    // the brackets; if nothing remains, the brackets are left out.
    std::string text = ClinkErrorText;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (!text.empty()) why += " (" + text + ")";
    return why;
  }
  // Two separate limits: first what the mount language can name, then how many units this driver
  // has. With 4 units, an application of 5 volumes passes this test and fails the next with "needs
  // 5 volumes: the Tavix driver has 4 units".
  if (a.entry_count > appmenu::kMaxMountedVolumes) {
    return "needs " + std::to_string(a.entry_count) +
           " volumes: the mount language names at most nine units";
  }
  if (a.entry_count > static_cast<int16_t>(ClinkUnitCount())) {
    return "needs " + std::to_string(a.entry_count) + " volumes: the Tavix driver has " +
           std::to_string(ClinkUnitCount()) + " units";
  }
  for (int16_t i = 0; i < a.entry_count; ++i) {
    const std::string why = CdEntryReason(a, i, d);
    if (!why.empty()) return why;
  }
  // No reason found. That does not mean the application is offered: Prepare still asks the filter
  // and puts in a general reason if the two differ.
  return "";
}

// The name is a copy, so a verdict stays usable after the filter has taken the application out of
// the list. The reason is empty exactly when offered is true, once Prepare has finished.
struct Verdict {
  std::string name;
  bool offered = false;
  std::string reason;
};

// The words of --options, as appmenu's command line after its name.
std::vector<std::string> OptionWords(const std::string& options) {
  // The first word stands for the program name, as in argv[0]. The options are split at white
  // space only, so quotes do not hold a word with a blank together.
  std::vector<std::string> words = {"C:\\APPMENU.EXE"};
  std::istringstream in(options);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Boots the workstation, loads the file and runs appmenu's start, its
// discovery and its filter. kDone, or the status to end with.
int Prepare(const tools::ParsedCommandLine& cl, std::unique_ptr<Station>& station,
            std::vector<Verdict>& verdicts) {
  // Everything that can fail on the input is checked before appmenu's code runs. The station is
  // handed to the caller because Preview goes on working in it; verdicts is filled in list order.
  if (!cl.Has("workstation")) return Fail(kBadInput, "no workstation given (--workstation DESC)");
  std::vector<uint8_t> bytes;
  std::string error;
  const std::string name = cl.operands[0];
  if (!ReadInput(name, bytes, error)) return Fail(kBadInput, error);
  station = Station::Described(cl.Value("workstation"), error);
  if (station == nullptr) return Fail(kBadInput, error);
  const LoadOutcome loaded = LoadBytes(*station, bytes, 1);
  if (loaded.kind != LoadOutcome::kLoaded) {
    // Only a loader that ended with status 0 is reported as out of memory; every other failure
    // counts as bad input.
    return Fail(loaded.status == 0 && loaded.kind == LoadOutcome::kEnded ? kOutOfMemory : kBadInput,
                name + ": the loader cannot read it (appdb check says more)");
  }
  std::vector<std::string> words = OptionWords(cl.Value("options"));
  // argv points into the strings of words, so words must not change until the run is over. The
  // closing null is not part of the count passed to process_options.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::string printed;
  int16_t refused = 0;
  // Run gives a negative value when the function returned normally, and the exit status when
  // appmenu's code ended the program. Refusal can show either way, so both status and refused are
  // tested.
  int status = station->Run(
      [&] {
        ScreenInit(0);
        appmenu::write_colour_schemes();
        appmenu::create_menus();
        appmenu::init_settings();
        // Comes after init_settings, so that the options act on settings that already have their
        // initial values.
        refused = appmenu::process_options(argv.data(), static_cast<int>(words.size()));
      },
      &printed);
  if (status >= 0 || refused != 0) {
    while (!printed.empty() && printed.back() == '\n') printed.pop_back();
    return Fail(kBadInput, "appmenu refuses the options: " + printed);
  }
  // The list as it stands before filtering. before[i] and verdicts[i] belong to the same
  // application, and the later loops rely on that.
  std::vector<const app_record*> before;
  for (const app_record* a = app_list; a != nullptr; a = a->next_app) {
    before.push_back(a);
    verdicts.push_back({a->name, false, ""});
  }
  bool warned = false;
  status = station->Run(
      [&] {
        appmenu::discover_reachable();
        // Noted inside the run, from the state discovery has just left. All four conditions must
        // hold: a Tavix server answered, batch mode is on, the warning is enabled and MSCDEX is
        // absent.
        warned = appmenu::tavix_reachable == 1 && batch_mode != 0 &&
                 appmenu::settings.warn_no_cd_extensions != 0 && appmenu::mscdex_present() == 0;
        // Must stand between discovery and filter: Reason needs the server tables and flags that
        // discovery fills, and it needs the records that the filter may take out.
        for (size_t i = 0; i < before.size(); ++i) {
          verdicts[i].reason =
              Reason(*before[i], station->workstation().machine(), station->description());
        }
        appmenu::filter_accessible(appmenu::tavix_reachable, appmenu::netware_reachable,
                                   appmenu::settings.keep_general_scripts);
      },
      &printed);
  if (status >= 0) {
    return Fail(kBadInput, "appmenu ended with status " + std::to_string(status) +
                               " before its menu (a warning answered with Esc?)");
  }
  if (warned) {
    std::fputs(
        "appdb: note: appmenu first shows \"CD ROM Extensions is not installed.\" there; "
        "Escape at it ends appmenu with status 2\n",
        stderr);
  }
  // Membership is decided by address, so two applications with the same name stay apart. The
  // removed records are only compared from here on, not read.
  std::set<const app_record*> kept;
  for (const app_record* a = app_list; a != nullptr; a = a->next_app) kept.insert(a);
  for (size_t i = 0; i < before.size(); ++i) {
    verdicts[i].offered = kept.count(before[i]) != 0;
    // The filter has the last word: a reason found for an application it kept is dropped, and a
    // removal that no reason explains gets a general one.
    if (verdicts[i].offered) {
      verdicts[i].reason.clear();
    } else if (verdicts[i].reason.empty()) {
      verdicts[i].reason = "removed by appmenu's filter";
    }
  }
  return kDone;
}

}  // namespace

int Offered(const tools::ParsedCommandLine& cl) {
  std::unique_ptr<Station> station;
  std::vector<Verdict> verdicts;
  if (const int status = Prepare(cl, station, verdicts); status != kDone) return status;
  std::string out = cl.Has("json") ? "[" : "";
  // Text output is one line per application, with a tab between name and verdict. In JSON the
  // reason member is present only for applications that are not offered.
  for (size_t i = 0; i < verdicts.size(); ++i) {
    const Verdict& v = verdicts[i];
    if (cl.Has("json")) {
      out += std::string(i == 0 ? "\n" : ",\n") + "  {\"name\": " + JsonString(v.name) +
             ", \"offered\": " + (v.offered ? "true" : "false");
      if (!v.offered) out += ", \"reason\": " + JsonString(v.reason);
      out += "}";
    } else {
      out += Printable(v.name) + "\t" +
             (v.offered ? std::string("offered") : "not offered: " + Printable(v.reason)) + "\n";
    }
  }
  // The bracket follows directly for an empty list, giving "[]"; otherwise it goes on a line of
  // its own.
  if (cl.Has("json")) out += verdicts.empty() ? "]\n" : "\n]\n";
  std::fputs(out.c_str(), stdout);
  return kDone;
}

namespace {

// The drive the batch file goes to, re-pointed at a fresh directory of
// appdb's own that holds the same directories (those that exist on the
// real drive): what appmenu writes there never reaches the workstation's
// files. The workstation is never used again after the preview.
bool OverlayBatchDrive(Station& station, std::string& error) {
  pc::Dos& dos = station.workstation().dos();
  pc::dos::DosName where;
  const std::string dir = appmenu::settings.temp_directory;
  // FN is a placeholder file name: the path is resolved as a file would be and the last component
  // is then dropped, so C:\TMP leaves the single component TMP. A path that cannot be resolved, or
  // a drive that does not exist, leaves the drives as they are and counts as success.
  if (dos.Canonicalize(dir + "\\FN", where) != pc::dos::kOk) return true;
  where.components.pop_back();
  pc::dos::Drive* real = dos.drive(where.drive);
  if (real == nullptr) return true;
  const fs::path overlay = fs::path(station.scratch()) / "overlay";
  std::error_code ec;
  fs::create_directories(overlay, ec);
  // Builds one path level by level and stops at the first component the real drive does not have
  // as a directory, so that a missing directory stays missing for appmenu too.
  auto make = [&](const std::vector<std::string>& components) {
    pc::dos::DosName at;
    at.drive = where.drive;
    fs::path host = overlay;
    for (const std::string& c : components) {
      at.components.push_back(c);
      if (!real->IsDirectory(at)) return;
      host /= c;
      fs::create_directory(host, ec);
    }
  };
  make(where.components);
  // The current directory is rebuilt as well, because relative paths on this drive have to keep
  // their meaning after the switch.
  const std::vector<std::string>* current = dos.CurrentDirectory(where.drive);
  std::vector<std::string> keep = current != nullptr ? *current : std::vector<std::string>{};
  make(keep);
  // Errors from creating the directories are not tested one by one; this check catches an overlay
  // that could not be made at all.
  if (!fs::is_directory(overlay / fs::path(), ec)) {
    error = "cannot prepare a directory for the batch file";
    return false;
  }
  // The new drive gets only as much of the current directory as really exists in the overlay.
  std::vector<std::string> cwd;
  fs::path host = overlay;
  for (const std::string& c : keep) {
    host /= c;
    if (!fs::is_directory(host, ec)) break;
    cwd.push_back(c);
  }
  // Has to come last, since make still asks the real drive which directories exist.
  dos.SetDrive(where.drive, pc::dos::MakeHostDrive(overlay.string()), cwd);
  return true;
}

// One unit of the Tavix driver as the launch left it, read from the driver's tables rather than
// from the application's record.
struct Mount {
  uint16_t unit;
  std::string server;
  uint16_t drive;
  std::string volume;
  uint32_t id;
};

// One NetWare drive mapping; restore holds the commands that bring the drive back, in the order
// they are to be run.
struct Mapping {
  char drive;
  std::string server;
  std::string volume;
  std::vector<std::string> restore;
};

// The variables appmenu's launch sets in the command interpreter's
// environment.
bool IsLaunchVariable(const std::string& name) {
  return SameIgnoringCase(name, "menufile") || SameIgnoringCase(name, "drvLetter");
}

// A byte no variable's value holds: the values of menufile and drvLetter
// that an earlier run left are overwritten with it in place (their length,
// and so the room in the block, unchanged), so that afterwards a value
// without it is one this launch set, even when it is the same text.
constexpr char kMark = '\x01';

void MarkLaunchVariables() {
  pc::Regs r;
  // DOS function 62h returns the segment of the running program's PSP in BX. Its parent is the
  // command interpreter, whose environment is the one the launch writes to.
  r.ax = 0x6200;
  pc::Int86(0x21, r);
  pc::Memory& m = pc::Mem();
  using pc::dos::McbLayout;
  using pc::dos::PspLayout;
  const uint16_t parent = pc::dos::PspView(m, r.bx).Get<PspLayout::ParentPsp>();
  const uint16_t env = pc::dos::PspView(m, parent).Get<PspLayout::Environment>();
  if (env == 0) return;
  // The memory control block lies one paragraph below the environment and gives its size in
  // paragraphs: 32 of them are 512 bytes. This bounds the walk even if the closing zero is absent.
  const uint32_t size =
      16u * pc::dos::McbView(m, static_cast<uint16_t>(env - 1)).Get<McbLayout::Size>();
  uint32_t at = 0;
  // Entries are zero-terminated and an empty one ends the block, so a zero where an entry should
  // begin stops the loop.
  while (at < size && m.RealRead8(env, static_cast<uint16_t>(at)) != 0) {
    std::string entry;
    const uint32_t start = at;
    while (at < size && m.RealRead8(env, static_cast<uint16_t>(at)) != 0) {
      entry.push_back(static_cast<char>(m.RealRead8(env, static_cast<uint16_t>(at))));
      ++at;
    }
    ++at;
    const size_t eq = entry.find('=');
    if (eq == std::string::npos || !IsLaunchVariable(entry.substr(0, eq))) continue;
    // Starts behind the equals sign. For "menufile=C:\A", eq is 8 and offsets 9 to 12 are
    // overwritten, while name, equals sign and terminator stay.
    for (size_t k = eq + 1; k < entry.size(); ++k) {
      m.RealWrite8(env, static_cast<uint16_t>(start + k), static_cast<uint8_t>(kMark));
    }
  }
}

// The first entry whose name matches, ignoring case, wins. An unset variable and one with an empty
// value both give "".
std::string Variable(const std::vector<std::string>& env, const std::string& name) {
  for (const std::string& v : env) {
    const size_t eq = v.find('=');
    if (eq != std::string::npos && SameIgnoringCase(v.substr(0, eq), name)) {
      return v.substr(eq + 1);
    }
  }
  return "";
}

}  // namespace

int Preview(const tools::ParsedCommandLine& cl) {
  std::unique_ptr<Station> station;
  std::vector<Verdict> verdicts;
  if (const int status = Prepare(cl, station, verdicts); status != kDone) return status;
  std::string wanted;
  std::string why;
  // The name may be given as JSON text, which can express bytes that are hard to type; if it
  // cannot be read that way, the operand is taken literally.
  if (!BytesOfJsonText(cl.operands[1], wanted, why)) wanted = cl.operands[1];
  app_record* chosen = nullptr;
  // app_list holds only offered applications by now, and the first match is taken if a name occurs
  // twice.
  for (app_record* a = app_list; a != nullptr && chosen == nullptr; a = a->next_app) {
    if (wanted == a->name || wanted == Trimmed(a->name)) chosen = a;
  }
  if (chosen == nullptr) {
    // The verdicts still cover the removed applications, which tells a name that is not offered
    // from one the file does not contain.
    for (const Verdict& v : verdicts) {
      if (wanted == v.name || wanted == Trimmed(v.name.c_str())) {
        return Fail(kAsSaid,
                    "\"" + Printable(v.name) + "\" is not offered there: " + Printable(v.reason));
      }
    }
    return Fail(kAsSaid, "no application \"" + cl.operands[1] + "\" in " + cl.operands[0]);
  }
  std::string error;
  // Before the launch, so that the batch file is written into the overlay.
  if (!OverlayBatchDrive(*station, error)) return Fail(kBadInput, error);
  pc::Dos& dos = station->workstation().dos();
  std::string printed;
  // Marking comes before the snapshot, so env_before already holds the marked values and anything
  // the launch writes differs from them.
  station->Run(MarkLaunchVariables);
  const std::vector<std::string> env_before = dos.InterpreterEnvironment();
  // One slot per drive letter A to Z, taken before the launch replaces mappings. A drive whose
  // path cannot be had stays empty, and then no command to map it again is given.
  std::vector<std::string> paths_before(26);
  station->Run([&] {
    for (uint8_t d = 0; d < 26; ++d) {
      char path[NW_DRIVE_PATH_SIZE] = "";
      if (NwDrivePath(d, path) == 0) paths_before[d] = path;
    }
  });
  appmenu::current_application = chosen;
  const int status = station->Run([] { appmenu::launch(); }, &printed);
  // As in Prepare, a status of 0 or more means the program ended instead of returning, here before
  // the launch was complete.
  if (status >= 0) {
    std::string text = ClinkErrorText;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return Fail(kAsSaid, "appmenu's launch of \"" + Printable(chosen->name) +
                             "\" ends with status " + std::to_string(status) +
                             (text.empty() ? "" : ": " + text));
  }
  const std::vector<std::string> env_after = dos.InterpreterEnvironment();

  std::vector<Mount> mounts;
  std::vector<Mapping> mappings;
  if (chosen->entry_count > 0 && chosen->map_type == 0) {
    // The volumes occupy the driver's units from 0 upward, one for each entry of the application.
    for (int16_t u = 0; u < chosen->entry_count; ++u) {
      const ClinkUnitView unit(pc::Mem(), ClinkUnitEntry(static_cast<uint16_t>(u)));
      Mount m{static_cast<uint16_t>(u), "", unit.Get<ClinkUnitLayout::Drive>(),
              unit.GetString<ClinkUnitLayout::Name>(), unit.Get<ClinkUnitLayout::Id>()};
      const uint16_t server = unit.Get<ClinkUnitLayout::Server>();
      // An index outside the server table leaves the server name empty instead of reading beyond
      // the table.
      if (server < ServerCount) {
        m.server = ClinkServerView(pc::Mem(), ClinkServerEntry(server))
                       .GetString<ClinkServerLayout::Name>();
      }
      mounts.push_back(m);
    }
  } else if (chosen->entry_count > 0) {
    for (int16_t i = 0; i < chosen->entry_count; ++i) {
      // Pairs get consecutive letters: with first drive F, pair 2 is on H, whose earlier path is
      // in slot 7. Its restore commands are "map del H:" and, if a path was noted, "map H:=" with
      // that path.
      const char letter = static_cast<char>(appmenu::settings.first_mapped_drive + i);
      Mapping m{letter, Trimmed(chosen->pairs[i].server), Trimmed(chosen->pairs[i].volume), {}};
      m.restore.push_back(std::string("map del ") + letter + ":");
      const std::string& previous = paths_before[static_cast<size_t>(letter - 'A')];
      if (!previous.empty()) m.restore.push_back(std::string("map ") + letter + ":=" + previous);
      mappings.push_back(m);
    }
  }
  const std::string menufile = Variable(env_after, "menufile");
  std::string batch;
  pc::dos::DosName bat;
  std::string host;
  // The path is resolved through the drives as they are now, so it leads into the overlay where
  // the launch wrote. If any step fails, batch stays empty and the rest is still reported.
  if (dos.Canonicalize(menufile + ".BAT", bat) == pc::dos::kOk && dos.drive(bat.drive) != nullptr &&
      dos.drive(bat.drive)->HostPath(bat, host) == pc::dos::kOk) {
    std::vector<uint8_t> bytes;
    std::string read_error;
    if (ReadInput(host, bytes, read_error)) batch.assign(bytes.begin(), bytes.end());
  }
  // What the launch set: a new or changed value, or a value of menufile or
  // drvLetter that no longer carries the mark.
  std::vector<std::pair<std::string, std::string>> changed;
  for (const std::string& v : env_after) {
    const size_t eq = v.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = v.substr(0, eq);
    const std::string value = v.substr(eq + 1);
    // A value made up of marks alone is left over from before the launch: an old value of two
    // characters now reads as two marks.
    const bool marked = !value.empty() && value.find_first_not_of(kMark) == std::string::npos;
    if (marked) continue;
    // The two launch variables are reported whenever they are unmarked; any other only if its
    // whole entry, name and value, was not there before. Variables the launch removed are not
    // listed, as only the later environment is walked.
    if (IsLaunchVariable(name) ||
        std::find(env_before.begin(), env_before.end(), v) == env_before.end()) {
      changed.emplace_back(name, value);
    }
  }

  std::string out;
  if (cl.Has("json")) {
    out += "{\n  \"name\": " + JsonString(chosen->name) + ",\n  \"mounts\": [";
    for (size_t i = 0; i < mounts.size(); ++i) {
      const Mount& m = mounts[i];
      out += std::string(i == 0 ? "" : ", ") + "{\"unit\": " + std::to_string(m.unit) +
             ", \"server\": " + JsonString(m.server) + ", \"drive\": " + std::to_string(m.drive) +
             ", \"volume\": " + JsonString(m.volume) + ", \"id\": " + std::to_string(m.id) + "}";
    }
    out += "],\n  \"mappings\": [";
    for (size_t i = 0; i < mappings.size(); ++i) {
      const Mapping& m = mappings[i];
      out += std::string(i == 0 ? "" : ", ") + "{\"drive\": \"" + m.drive +
             "\", \"server\": " + JsonString(m.server) + ", \"volume\": " + JsonString(m.volume) +
             ", \"restore\": [";
      for (size_t k = 0; k < m.restore.size(); ++k) {
        out += (k == 0 ? "" : ", ") + JsonString(m.restore[k]);
      }
      out += "]}";
    }
    out += "],\n  \"batch\": " + JsonString(batch) + ",\n  \"environment\": {";
    for (size_t i = 0; i < changed.size(); ++i) {
      out += std::string(i == 0 ? "" : ", ") + JsonString(changed[i].first) + ": " +
             JsonString(changed[i].second);
    }
    out += "}\n}\n";
  } else {
    for (const Mount& m : mounts) {
      out += "mount: unit " + std::to_string(m.unit) + ", server " + Printable(m.server) +
             ", drive " + std::to_string(m.drive) + ", volume " + Printable(m.volume) + " (ID " +
             Hex6(m.id) + ")\n";
    }
    for (const Mapping& m : mappings) {
      out += std::string("map: drive ") + m.drive + ":, server " + Printable(m.server) +
             ", volume " + Printable(m.volume) + "; restored by";
      for (const std::string& r : m.restore) out += " \"" + Printable(r) + "\"";
      out += "\n";
    }
    for (const auto& [name, value] : changed) out += "set " + name + "=" + Printable(value) + "\n";
    // menufile holds the name without its extension, which is added here as it was for reading the
    // file.
    out += "batch file " + Printable(menufile) + ".BAT:\n" + Readable(batch);
    // Ends the output with a newline even when the batch file's last line has none.
    if (!batch.empty() && batch.back() != '\n') out += "\n";
  }
  std::fputs(out.c_str(), stdout);
  return kDone;
}

}  // namespace appdb
