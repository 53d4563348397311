// The workstation appdb runs the system's own code on: headless, booted
// in this process, with a drive of appdb's own (a fresh temporary
// directory) for the files it hands to that code. Nothing of a described
// workstation's state is ever written back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/conversion_report.h"
#include "platform/workstation.h"
#include "platform/workstation/description.h"
#include "platform/workstation/state.h"

namespace appdb {

class Station {
 public:
  // A bare workstation whose drive C: is appdb's own. Null, with the
  // reason, when it cannot be booted.
  static std::unique_ptr<Station> Bare(std::string& error);
  // The workstation DESC describes, its state read but never saved, with
  // appdb's own drive at a letter it does not use.
  static std::unique_ptr<Station> Described(const std::string& description_path,
                                            std::string& error);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  pc::Workstation& workstation() { return *ws_; }
  // The description it was booted from (Described only; else empty).
  const pc::Description& description() const { return description_; }
  // appdb's own drive: its letter, its host directory, and the DOS path of
  // a file on it ("Q:\NAME").
  char letter() const { return letter_; }
  const std::string& scratch() const { return scratch_; }
  std::string DosPath(const std::string& name) const;

  // Runs program code with its standard output taken aside (into out when
  // given). The status of its ending (crt::exit, a fatal message), or -1
  // when the code returned.
  int Run(const std::function<void()>& body, std::string* out = nullptr);

  // A file of appdb's drive, by name.
  bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
  bool ReadFile(const std::string& name, std::vector<uint8_t>& bytes) const;

 private:
  Station() = default;
  bool AddScratch(std::string& error);

  std::string scratch_;
  char letter_ = 'C';
  std::unique_ptr<pc::Workstation> ws_;
  pc::Description description_;
  pc::StateLock lock_;  // the workstation's, while a described one runs
};

// What became of loading a database file into the (emptied) list.
struct LoadOutcome {
  enum Kind { kLoaded, kCannotOpen, kEnded } kind = kLoaded;
  int status = 0;       // the program's ending (kEnded)
  std::string printed;  // what the loader printed (kEnded: its message)
};

// Loads bytes with load_database from a fresh program state, in the given
// menu mode (1 as appmenu does, 0 as appadmin does, which reports the
// repairs of a 3.00 file: to sink, titled with display_name).
LoadOutcome LoadBytes(Station& station, const std::vector<uint8_t>& bytes, int16_t mode = 1,
                      ConversionReportSink sink = nullptr, const std::string& display_name = "");

// The bytes write_database writes from the list (its own encoding; no file
// is written). False when the list cannot be written.
bool WrittenBytes(Station& station, std::vector<uint8_t>& bytes);

}  // namespace appdb
