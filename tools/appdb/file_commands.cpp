// The commands that work on a database file alone: check, list, dump,
// load, export and convert. Each runs the system's own loader, writer and
// export on a bare workstation.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/conversion_report.h"
#include "database/db_state.h"
#include "platform/program_state.h"
#include "tools/appdb/commands.h"
#include "tools/appdb/file_shape.h"
#include "tools/appdb/io.h"
#include "tools/appdb/json_form.h"
#include "tools/appdb/station.h"
#include "tools/appdb/text_bytes.h"
#include "workstn/utils/manager/appadmin_file.h"

namespace appdb {

namespace {

// Holds the conversion report of the latest load. TakeReport appends to it during LoadBytes,
// LoadFile empties it beforehand, and check and convert read it afterwards, so it has to outlive
// the load.
std::string& ReportText() {
  static std::string text;
  return text;
}
void TakeReport(const std::string& text) { ReportText() += text; }

// The file's name in messages.
std::string Shown(const std::string& name) { return name == "-" ? "standard input" : name; }

// What a load that did not give a list means for the command: its status.
int LoadFailed(const std::string& name, const std::vector<uint8_t>& bytes,
               const LoadOutcome& outcome) {
  // The loader's own text goes inside a one-line message, so the line ends around it are cut off
  // first; Printable would show each as \x0A or \x0D. Those in the middle stay and are shown that
  // way.
  std::string said = outcome.printed;
  while (!said.empty() && (said.front() == '\n' || said.front() == '\r')) said.erase(0, 1);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  // An end with status 0 is taken as running out of memory and gets its own exit status. An end
  // with another status goes on to the general message below.
  if (outcome.kind == LoadOutcome::kEnded && outcome.status == 0) {
    return Fail(kOutOfMemory, Shown(name) + ": out of memory while loading it");
  }
  if (outcome.kind == LoadOutcome::kCannotOpen) {
    return Fail(kBadInput, Shown(name) + ": the loader cannot open it");
  }
  std::string message = Shown(name) + ": the loader cannot read it";
  const FileShape shape = ShapeOf(bytes);
  // The order of these tests matters. ShapeOf gives an empty file a bad_at of 0, which would read
  // as a cut record. It also walks a file of unknown version as fixed records of 512 bytes and
  // more, so bad_at means nothing there and the version is named instead.
  if (bytes.empty()) {
    message += " (the file is empty)";
  } else if (said.find("not of database format") != std::string::npos) {
    message += " (\"" + Printable(shape.version) + "\" is no version it reads)";
  } else if (shape.bad_at != std::string::npos) {
    message += " (the record at byte offset " + std::to_string(shape.bad_at) + " is cut short)";
  }
  if (!said.empty()) message += ": " + Printable(said);
  return Fail(kBadInput, message);
}

// Boots a bare workstation and loads the file into its list as appadmin
// would, the report of a 3.00 file's repairs taken as text. kDone, or the
// status to end with.
int LoadFile(const std::string& name, std::unique_ptr<Station>& station,
             std::vector<uint8_t>& bytes) {
  // The caller owns station and keeps it, because the commands go on to write or export the loaded
  // list on it. bytes stays as it was read, so that check can compare it with what is written
  // back.
  std::string error;
  if (!ReadInput(name, bytes, error)) return Fail(kBadInput, error);
  station = Station::Bare(error);
  if (station == nullptr) return Fail(kBadInput, error);
  // TakeReport only appends: without this, the report of an earlier load would be mixed in.
  ReportText().clear();
  // Only the last part of a path is handed on: "/data/apps.dat" becomes "apps.dat".
  const std::string base = name == "-" ? "-" : std::filesystem::path(name).filename().string();
  const LoadOutcome outcome = LoadBytes(*station, bytes, 0, TakeReport, base);
  if (outcome.kind != LoadOutcome::kLoaded) return LoadFailed(name, bytes, outcome);
  return kDone;
}

// Turns the list on station back into the bytes of a database, in memory. The callers write their
// output file only after kDone, so a failure here leaves an existing file as it was.
int Written(Station& station, std::vector<uint8_t>& written) {
  if (!WrittenBytes(station, written)) {
    return Fail(kBadInput, "write_database could not write the list");
  }
  return kDone;
}

// For dump and export, which fall back to standard output. load and convert do not use it: they
// refuse to run without -o.
std::string OutputOf(const tools::ParsedCommandLine& cl) {
  return cl.Has("output") ? cl.Value("output") : "-";
}

// "ENCYC_94", "ID 00e94a", "TAVIX1 position 3": one CD volume.
std::string VolumeText(const vol_entry& v) {
  char id[16];
  // The kind decides which member of ref_value has a meaning, so only that one is read. An ID is
  // padded to at least six hex digits: e94ah gives "ID 00e94a".
  switch (vol_kind(v.ref_flags)) {
    case VOL_BY_NAME:
      return v.ref_value.text != nullptr ? v.ref_value.text : "";
    case VOL_BY_ID:
      std::snprintf(id, sizeof id, "%06x", static_cast<unsigned>(v.ref_value.id));
      return std::string("ID ") + id;
    case VOL_BY_POSITION:
      return std::string(v.ref_value.text != nullptr ? v.ref_value.text : "") + " position " +
             std::to_string(v.position);
    default:
      return "(no form)";
  }
}

// The first test that fits names the kind, so a Windows application is "Windows" whatever its
// entries are. Volumes are compared with the first one's kind: by name, by name, by ID gives "CD
// (mixed)".
std::string KindOf(const app_record& a) {
  if (a.script_kind == 1) return "Windows";
  if (a.entry_count == 0) return "general script";
  if (a.map_type == 1) return "NetWare";
  if (a.map_type != 0) return "map type " + std::to_string(a.map_type);
  const uint16_t first = vol_kind(a.volumes[0].ref_flags);
  for (int16_t i = 1; i < a.entry_count; ++i) {
    if (vol_kind(a.volumes[i].ref_flags) != first) return "CD (mixed)";
  }
  switch (first) {
    case VOL_BY_NAME:
      return "CD by name";
    case VOL_BY_ID:
      return "CD by ID";
    case VOL_BY_POSITION:
      return "CD by position";
    default:
      return "CD";
  }
}

// One text per entry, in stored order. A pair is put server first: volume SYS on server FS1 gives
// "FS1/SYS". A map type above 1 gives no texts, whatever its count.
std::vector<std::string> EntriesOf(const app_record& a) {
  std::vector<std::string> out;
  for (int16_t i = 0; i < a.entry_count; ++i) {
    if (a.map_type == 0) {
      out.push_back(VolumeText(a.volumes[i]));
    } else if (a.map_type == 1) {
      out.push_back(std::string(a.pairs[i].server != nullptr ? a.pairs[i].server : "") + "/" +
                    (a.pairs[i].volume != nullptr ? a.pairs[i].volume : ""));
    }
  }
  return out;
}

}  // namespace

// Loads the file, has the list written back in memory and compares the two: a file passes when
// that round trip changes nothing. Both steps come before any printing, so a failure gives its
// message alone.
int Check(const tools::ParsedCommandLine& cl) {
  const std::string name = cl.operands[0];
  std::unique_ptr<Station> station;
  std::vector<uint8_t> bytes;
  if (const int status = LoadFile(name, station, bytes); status != kDone) return status;
  std::vector<uint8_t> written;
  if (const int status = Written(*station, written); status != kDone) return status;
  const FileShape shape = ShapeOf(bytes);
  std::printf("%s: version %s, %d application%s\n", Shown(name).c_str(),
              Printable(shape.version).c_str(), app_count, app_count == 1 ? "" : "s");
  const std::vector<std::string> differences = Differences(bytes, written);
  for (const std::string& d : differences) {
    std::printf("%s: %s\n", Shown(name).c_str(), Printable(d).c_str());
  }
  if (!ReportText().empty()) {
    // The repaired lines of a 3.00 file, as the conversion report says.
    std::string report = ReportText();
    size_t at = 0;
    for (size_t nl; (nl = report.find('\n', at)) != std::string::npos; at = nl + 1) {
      std::printf("%s: report: %s\n", Shown(name).c_str(),
                  Printable(report.substr(at, nl - at)).c_str());
    }
  }
  // Differences adds a line for any version but 4.01, so an older file ends with 1 even when it
  // loaded without trouble. Report lines do not change the status by themselves.
  return differences.empty() && shape.version == "4.01" ? kDone : kAsSaid;
}

// Builds the whole output before printing it. In JSON the separator goes in front of each item but
// the first, so none trails, and an empty list gives "[]".
int List(const tools::ParsedCommandLine& cl) {
  std::unique_ptr<Station> station;
  std::vector<uint8_t> bytes;
  if (const int status = LoadFile(cl.operands[0], station, bytes); status != kDone) return status;
  std::string out;
  if (cl.Has("json")) out += "[";
  for (const app_record* a = app_list; a != nullptr; a = a->next_app) {
    const std::vector<std::string> entries = EntriesOf(*a);
    if (cl.Has("json")) {
      out += std::string(a == app_list ? "\n" : ",\n") + "  {\"name\": " + JsonString(a->name) +
             ", \"kind\": " + JsonString(KindOf(*a)) + ", \"volumes\": [";
      for (size_t i = 0; i < entries.size(); ++i) {
        out += (i == 0 ? "" : ", ") + JsonString(entries[i]);
      }
      out += "]}";
      continue;
    }
    // Three columns with tabs between them. Printable turns a tab inside a name or an entry into
    // \x09, so splitting a line at its tabs gives exactly three parts.
    out += Printable(a->name) + "\t" + KindOf(*a) + "\t";
    for (size_t i = 0; i < entries.size(); ++i) out += (i == 0 ? "" : ", ") + Printable(entries[i]);
    out += "\n";
  }
  if (cl.Has("json")) out += app_list != nullptr ? "\n]\n" : "]\n";
  std::fputs(out.c_str(), stdout);
  return kDone;
}

int Dump(const tools::ParsedCommandLine& cl) {
  std::unique_ptr<Station> station;
  std::vector<uint8_t> bytes;
  if (const int status = LoadFile(cl.operands[0], station, bytes); status != kDone) return status;
  std::string error;
  if (!WriteOutput(OutputOf(cl), ListAsJson(), error)) return Fail(kBadInput, error);
  return kDone;
}

int DatabaseFromJson(Station& station, std::string_view text, const std::string& name,
                     std::vector<uint8_t>& bytes) {
  pc::ResetProgramState();
  bool built = false;
  std::string error;
  // built and error are set inside the run. A result of 0 or more is taken to mean that the code
  // under Run ended the program instead of returning, for lack of memory. It is tested first,
  // since built is then still false and error may say nothing.
  const int status = station.Run([&] { built = ListFromJson(text, error); });
  if (status >= 0) return Fail(kOutOfMemory, Shown(name) + ": out of memory");
  if (!built) return Fail(kBadInput, Shown(name) + ": " + error);
  return Written(station, bytes);
}

// The output file is touched last, once the text has been read, checked and turned into a full
// database in memory, so bad JSON leaves an existing file alone. A missing -o is refused before
// any input is read.
int Load(const tools::ParsedCommandLine& cl) {
  if (!cl.Has("output")) return Fail(kBadInput, "load: no output file given (-o FILE)");
  std::vector<uint8_t> text;
  std::string error;
  if (!ReadInput(cl.operands[0], text, error)) return Fail(kBadInput, error);
  std::unique_ptr<Station> station = Station::Bare(error);
  if (station == nullptr) return Fail(kBadInput, error);
  std::vector<uint8_t> written;
  const int status = DatabaseFromJson(
      *station, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
      cl.operands[0], written);
  if (status != kDone) return status;
  if (!WriteOutput(cl.Value("output"), written, error)) return Fail(kBadInput, error);
  return kDone;
}

int Export(const tools::ParsedCommandLine& cl) {
  std::unique_ptr<Station> station;
  std::vector<uint8_t> bytes;
  if (const int status = LoadFile(cl.operands[0], station, bytes); status != kDone) return status;
  // export_to writes to a path, so it is given a file on the station; its bytes are then read back
  // and passed on unchanged.
  const std::string path = station->DosPath("EXPORT.TXT");
  // Starts as a failure, so that a run ending before export_to returns is not taken for success.
  int16_t result = 1;
  const int status = station->Run([&] { result = appadmin::export_to(path.c_str()); });
  std::vector<uint8_t> text;
  if (status >= 0 || result != 0 || !station->ReadFile("EXPORT.TXT", text)) {
    return Fail(kBadInput, "the export could not be written");
  }
  std::string error;
  if (!WriteOutput(OutputOf(cl), std::string(text.begin(), text.end()), error)) {
    return Fail(kBadInput, error);
  }
  return kDone;
}

// The input's version is not tested: a 4.01 file is simply written again. Summary and report go to
// standard error after the output is written, so they appear only on success and do not mix with a
// database sent to standard output.
int Convert(const tools::ParsedCommandLine& cl) {
  if (!cl.Has("output")) return Fail(kBadInput, "convert: no output file given (-o NEW)");
  std::unique_ptr<Station> station;
  std::vector<uint8_t> bytes;
  const int loaded = LoadFile(cl.operands[0], station, bytes);
  if (loaded != kDone) return loaded;
  std::vector<uint8_t> written;
  if (const int s = Written(*station, written); s != kDone) return s;
  std::string error;
  if (!WriteOutput(cl.Value("output"), written, error)) return Fail(kBadInput, error);
  const FileShape shape = ShapeOf(bytes);
  std::fprintf(stderr, "%s: version %s converted to 4.01, %d application%s\n",
               Shown(cl.operands[0]).c_str(), Printable(shape.version).c_str(), app_count,
               app_count == 1 ? "" : "s");
  const std::string& report = ReportText();
  size_t at = 0;
  for (size_t nl; (nl = report.find('\n', at)) != std::string::npos; at = nl + 1) {
    std::fprintf(stderr, "%s\n", Printable(report.substr(at, nl - at)).c_str());
  }
  // What follows the last line feed, when the report does not end with one.
  if (at < report.size()) std::fprintf(stderr, "%s\n", Printable(report.substr(at)).c_str());
  return kDone;
}

}  // namespace appdb
