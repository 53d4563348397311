// Feeds arbitrary text to the command interpreter as a batch file on a
// fresh workstation: whatever the lines, the run ends (a loop stops at a
// line budget, a program the file starts at a bound on its run), every
// file it touches is one of the workstation's, and nothing is started on
// the host (the description lists no programs).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/command/interpreter.h"
#include "platform/cpu/x86.h"
#include "platform/workstation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  // What the commands print is not what this target looks at.
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  namespace fs = std::filesystem;
  const fs::path dir = fuzz::ScratchDirectory();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  fs::create_directories(dir / "SUB", ec);
  {
    std::FILE* f = std::fopen((dir / "A.TXT").c_str(), "wb");
    if (f != nullptr) {
      std::fputs("text\r\n", f);
      std::fclose(f);
    }
    f = std::fopen((dir / "T.BAT").c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::unique_ptr<pc::Workstation> ws = fuzz::BootWorkstation("");
  pc::command::Interpreter in;
  in.set_line_budget(400);
  // A batch file can make any bytes a program (COPY T.BAT X.COM) and start
  // it: x86 code no one wrote may loop for ever, so it gets a few slices.
  pc::SetX86SliceBudget(8);
  // PAUSE and DEL's question end the run when they want a key: the
  // workstation has none to give.
  fuzz::RunProgramCode([&] {
    bool found = false;
    in.RunBatch("C:\\T.BAT", {"one", "two"}, found);
    if (!found) __builtin_trap();
  });
  // Nothing outside drive C: was made.
  if (fs::exists(dir.parent_path() / "PWNED")) __builtin_trap();
  return 0;
}
