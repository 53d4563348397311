// What the fault-injection tests share: a small database holding every
// kind of record, and a workstation whose DOS calls can be made to fail
// one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/workstation.h"
#include "tests/support/db_builder.h"

namespace faults {

// Every record type of the current format: the version, applications with
// each kind of volume entry (by name, by ID, by position, none), NetWare
// pairs, a DOS script, a Windows command, notes, an empty record and kept
// records of both kept kinds (type 1 again, and 10 and above).
inline std::vector<uint8_t> AllKindsDatabase() {
  using testing_db::DbBuilder;
  return DbBuilder()
      .version()
      .app("Atlas", 4)
      .map_type(0)
      .volume_by_name("ATLAS_93")
      .volume_by_id(0x1A2B3C)
      .volume_by_position("TAVIX1", 2)
      .volume_no_form()
      .dos_script("cd \\atlas\natlas\n")
      .note("The world")
      .record(12, DbBuilder::text("kept"))
      .record(0, {})
      .app("Mail", 2)
      .map_type(1)
      .pair("SYS", "FS_MAIN")
      .pair("DATA", "FS_DOCS")
      .win_command("C:\\MAIL\\MAIL.EXE\n/Q\n")
      .record(1, DbBuilder::cat({DbBuilder::word(7), DbBuilder::word(9)}))
      .app("Tools", 0)
      .map_type(0)
      .dos_script("")
      .note("")
      .bytes();
}

// Intercepts int 21h on a booted workstation: every call is counted, and
// the N-th one from FailCall on fails with "access denied" without
// reaching DOS. The workstation's own DOS is put back at the end.
class DosFaults {
 public:
  explicit DosFaults(pc::Workstation& ws) : machine_(ws.machine()), dos_(ws.dos()) {
    machine_.SetVector(0x21, [this](pc::Regs& r) { Call(r); });
  }
  ~DosFaults() {
    pc::Dos* dos = &dos_;
    machine_.SetVector(0x21, [dos](pc::Regs& r) { dos->Dispatch(r); });
  }
  DosFaults(const DosFaults&) = delete;
  DosFaults& operator=(const DosFaults&) = delete;

  // n = 1 fails the next call; 0 fails none. The count starts again.
  void FailCall(long n) {
    countdown_ = n;
    calls_ = 0;
  }
  long calls() const { return calls_; }
  // Runs before each call reaches DOS (or fails).
  std::function<void(const pc::Regs&)> before;

 private:
  void Call(pc::Regs& r) {
    ++calls_;
    if (before) before(r);
    if (countdown_ > 0 && --countdown_ == 0) {
      r.ax = 5;
      r.carry = true;
      return;
    }
    dos_.Dispatch(r);
  }

  pc::Machine& machine_;
  pc::Dos& dos_;
  long countdown_ = 0;
  long calls_ = 0;
};

}  // namespace faults
