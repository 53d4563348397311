/*
 * Boots a headless DOS workstation inside this process and runs program code on it, with a fresh
 * host directory mounted as one of its drives to pass files across. Bare and Described both make
 * that directory before they boot. LoadBytes writes a database into it and loads it through Run,
 * which turns a program's exit into an exception and then into a status. WrittenBytes encodes the
 * list that the program state holds at that moment, so its answer depends on what was loaded
 * before.
 */
#include "tools/appdb/station.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "database/app_list.h"
#include "database/db_loader.h"
#include "database/db_state.h"
#include "database/db_writer.h"
#include "platform/dos/dos.h"
#include "platform/dos/drive.h"
#include "platform/host_capture.h"
#include "platform/program.h"
#include "platform/program_state.h"
#include "platform/workstation/state.h"

namespace appdb {

namespace {

namespace fs = std::filesystem;

// Carries the exit status from ThrowEnd up to the catch in Run. It has no std::exception base, so
// a handler for that type in between does not stop it.
struct ProgramEnded {
  int status;
};
[[noreturn]] void ThrowEnd(int status) { throw ProgramEnded{status}; }

// Gives an empty string, with error set, on failure; both factories test for that before they
// boot.
std::string MakeScratch(std::string& error) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    error = "no temporary directory: " + ec.message();
    return "";
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path dir = base / ("appdb-" + std::to_string(random()));
    // A name that already exists makes create_directory return false, so an existing directory is
    // never adopted and the next random number is tried.
    if (fs::create_directory(dir, ec)) return dir.string();
  }
  error = "cannot make a temporary directory in " + base.string();
  return "";
}

// The DOS handles a program may open (0-4 are the standard ones).
constexpr uint16_t kFirstFileHandle = 5;
constexpr uint16_t kLastFileHandle = 19;

}  // namespace

std::unique_ptr<Station> Station::Bare(std::string& error) {
  std::unique_ptr<Station> s(new Station);
  s->scratch_ = MakeScratch(error);
  // Returning early is fine from here on: the destructor copes with a null ws_ and an empty
  // scratch_.
  if (s->scratch_.empty()) return nullptr;
  pc::BootConfig config;
  config.description_text = "[dos]\ncurrent_drive = \"C\"\n[drives]\nC = \"" + s->scratch_ + "\"\n";
  config.base_dir = s->scratch_;
  config.use_state = false;
  config.console.headless = true;
  s->ws_ = pc::Workstation::TryBoot(config, error);
  if (s->ws_ == nullptr) return nullptr;
  s->letter_ = 'C';
  return s;
}

std::unique_ptr<Station> Station::Described(const std::string& description_path,
                                            std::string& error) {
  std::unique_ptr<Station> s(new Station);
  s->scratch_ = MakeScratch(error);
  if (s->scratch_.empty()) return nullptr;
  pc::RegisterDeviceSections();
  if (auto problem = pc::LoadDescription(description_path, s->description_)) {
    error = problem->ToString();
    return nullptr;
  }
  // The state is read under the workstation's lock, so that it is not read
  // half way through a program's run; but only a lock file that a program
  // of the workstation made is taken: appdb makes none (no file, no state
  // directory), and without one no program holds the lock.
  const std::string state_path = pc::StatePathFor(s->description_, description_path);
  if (!s->lock_.AcquireExisting(state_path, error)) return nullptr;
  pc::BootConfig config;
  config.description_path = description_path;
  config.state_path = state_path;
  // lock_ was taken above and stays held until the destructor has destroyed the workstation.
  config.lock_held = true;
  config.save_state = false;
  config.console.headless = true;
  // Keys are never read from appdb's own standard input: a question of
  // appmenu's (the CD ROM extensions warning of /B, the mapping message of
  // /M) is answered with Enter, which goes on.
  config.console.key_script = "{Enter*16}";
  s->ws_ = pc::Workstation::TryBoot(config, error);
  if (s->ws_ == nullptr) return nullptr;
  if (!s->AddScratch(error)) return nullptr;
  return s;
}

bool Station::AddScratch(std::string& error) {
  pc::Dos& dos = ws_->dos();
  // Drives count from 0 for A, so the search runs from Z (25) down to D (3) and leaves A to C
  // alone. With Z and Y in use, d stops at 23 and letter_ becomes 'A' + 23, which is X.
  for (int d = 25; d >= 3; --d) {
    if (dos.drive(static_cast<uint8_t>(d)) != nullptr) continue;
    dos.SetDrive(static_cast<uint8_t>(d), pc::dos::MakeHostDrive(scratch_));
    letter_ = static_cast<char>('A' + d);
    return true;
  }
  error = "the workstation has no free drive letter for appdb's files";
  return false;
}

Station::~Station() {
  // The order matters: the lock must outlive the workstation it covers, and the directory goes
  // last because a drive is mounted on it. The error_code form of remove_all reports a failure
  // without throwing out of the destructor.
  if (ws_ != nullptr) ws_->Shutdown();
  ws_.reset();
  lock_.Release();
  std::error_code ec;
  if (!scratch_.empty()) fs::remove_all(scratch_, ec);
}

std::string Station::DosPath(const std::string& name) const {
  return std::string(1, letter_) + ":\\" + name;
}

// Only ProgramEnded is caught here. When body simply returns, status keeps its -1 and the handles
// stay open, since a plain return is no program end.
int Station::Run(const std::function<void()>& body, std::string* out) {
  pc::SetProgramExit(ThrowEnd);
  pc::CapturedStdout capture;
  int status = -1;
  try {
    body();
  } catch (const ProgramEnded& end) {
    // A real exit closes what the program left open.
    for (uint16_t handle = kFirstFileHandle; handle <= kLastFileHandle; ++handle) {
      // Function 3Eh of INT 21h closes the handle in BX. The result is not looked at, so there is
      // no need to know which handles were open.
      pc::Regs r;
      r.ax = 0x3E00;
      r.bx = handle;
      pc::Int86(0x21, r);
    }
    status = end.status;
  }
  const std::string printed = capture.Take();
  if (out != nullptr) *out = printed;
  // ThrowEnd may be installed only while the try block above can catch what it throws.
  pc::SetProgramExit(nullptr);
  return status;
}

bool Station::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
  // Truncating keeps the tail of a longer earlier file, such as the previous DB.DAT, out of the
  // new one.
  std::ofstream f(fs::path(scratch_) / name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

bool Station::ReadFile(const std::string& name, std::vector<uint8_t>& bytes) const {
  std::ifstream f(fs::path(scratch_) / name, std::ios::binary);
  if (!f) return false;
  std::ostringstream all;
  // For an empty file this insertion sets the fail bit of all, which is not tested, so the result
  // is empty bytes and true.
  all << f.rdbuf();
  const std::string text = all.str();
  bytes.assign(text.begin(), text.end());
  return true;
}

LoadOutcome LoadBytes(Station& station, const std::vector<uint8_t>& bytes, int16_t mode,
                      ConversionReportSink sink, const std::string& display_name) {
  LoadOutcome outcome;
  // The reset comes before the settings below, so that they are made on the fresh state.
  pc::ResetProgramState();
  menu_mode = mode;
  set_conversion_report_sink(sink);
  std::snprintf(database_display_name, sizeof database_display_name, "%s", display_name.c_str());
  if (!station.WriteFile("DB.DAT", bytes)) {
    outcome.kind = LoadOutcome::kCannotOpen;
    return outcome;
  }
  const std::string path = station.DosPath("DB.DAT");
  int16_t result = 0;
  const int status = station.Run([&] { result = load_database(path.c_str()); }, &outcome.printed);
  // Status is tested before result because an exit leaves result at its initial 0, which would
  // look like a file that cannot be opened. An exit with status 0 also counts as kEnded; only -1
  // means that the loader returned.
  if (status >= 0) {
    outcome.kind = LoadOutcome::kEnded;
    outcome.status = status;
  } else if (result != 1) {
    outcome.kind = LoadOutcome::kCannotOpen;
  }
  return outcome;
}

bool WrittenBytes(Station& station, std::vector<uint8_t>& bytes) {
  bool made = false;
  const int status = station.Run([&] { made = database_bytes(bytes); });
  return status < 0 && made;
}

}  // namespace appdb
