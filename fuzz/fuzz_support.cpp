/*
 * Lets a target run program code many times in one process: the exit hook throws, and
 * RunProgramCode catches the throw and hands back its status. BootWorkstation makes the scratch
 * directory drive C:, so a file a target writes there on the host can be opened by program code.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/program.h"

namespace fuzz {

namespace {

struct ProgramEnded {
  int status;
};

[[noreturn]] void ThrowEnd(int status) { throw ProgramEnded{status}; }

void RemoveScratch() {
  std::error_code ec;
  std::filesystem::remove_all(ScratchDirectory(), ec);
}

// The DOS handles a program may open (0-4 are the standard ones).
constexpr uint16_t kFirstFileHandle = 5;
constexpr uint16_t kLastFileHandle = 19;

}  // namespace

const std::string& ScratchDirectory() {
  // Never destroyed: the removal at exit runs after static destructors.
  static const std::string& dir = *new std::string([] {
    const char* base = std::getenv("FUZZ_SCRATCH");
    const std::filesystem::path root = base != nullptr && *base != '\0'
                                           ? std::filesystem::path(base)
                                           : std::filesystem::temp_directory_path();
    const std::filesystem::path mine = root / ("appmgr-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(mine);
    std::atexit(RemoveScratch);
    return mine.string();
  }());
  return dir;
}

std::unique_ptr<pc::Workstation> BootWorkstation(const std::string& extra_toml,
                                                 std::string* error) {
  pc::SetProgramExit(ThrowEnd);
  pc::BootConfig config;
  config.description_text =
      "[dos]\ncurrent_drive = \"C\"\n[drives]\nC = \"" + ScratchDirectory() + "\"\n" + extra_toml;
  config.base_dir = ScratchDirectory();
  config.use_state = false;
  config.console.headless = true;
  std::string why;
  std::unique_ptr<pc::Workstation> ws = pc::Workstation::TryBoot(config, why);
  if (error != nullptr) {
    *error = why;
  } else if (!ws) {
    // A target's own workstation that no longer boots fuzzes nothing.
    std::fprintf(stderr, "fuzz: the target's workstation does not boot: %s\n", why.c_str());
    std::abort();
  }
  return ws;
}

int RunProgramCode(const std::function<void()>& body) {
  pc::SetProgramExit(ThrowEnd);
  try {
    body();
    return -1;
  } catch (const ProgramEnded& end) {
    // The throw skips whatever closes the program still had ahead, so handles 5 to 19 are each
    // closed through INT 21h function 3Eh; the result for one not open is ignored.
    for (uint16_t handle = kFirstFileHandle; handle <= kLastFileHandle; ++handle) {
      pc::Regs r;
      r.ax = 0x3E00;
      r.bx = handle;
      pc::Int86(0x21, r);
    }
    return end.status;
  }
}

Words::Words(std::string_view text, size_t max_words) {
  size_t start = 0;
  // i runs one past the last character so that the final word is cut too: "a\nb" gives two words,
  // empty text one empty word. Text beyond max_words is dropped.
  for (size_t i = 0; i <= text.size() && words_.size() < max_words; ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\0') {
      words_.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // Pointers are taken only once words_ is complete, since growing the vector can move its
  // strings. The closing null ends the list as in argv, and count() leaves it out.
  for (std::string& w : words_) pointers_.push_back(w.data());
  pointers_.push_back(nullptr);
}

}  // namespace fuzz
