// OpenConsole, the current console and the pacing of visible steps.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/terminal/consoles.h"
#include "platform/terminal/key_script.h"

namespace pc {

namespace {
// Not owned: whoever sets a console must keep it alive until another one or null is set.
Console* g_console = nullptr;
}  // namespace

Console* CurrentConsole() { return g_console; }
void SetCurrentConsole(Console* console) { g_console = console; }

// Tries the terminal first unless headless is asked for, then falls back to the headless console.
// Null comes back only when the terminal was refused with a reason; a bad key script ends the
// program instead.
std::unique_ptr<Console> OpenConsole(Machine& m, const ConsoleOptions& options,
                                     std::string* error) {
  std::vector<uint16_t> script;
  const bool scripted = !options.key_script.empty();
  if (scripted) {
    std::string problem;
    if (!ParseKeyScript(options.key_script, &script, &problem)) {
      std::fprintf(stderr, "workstation: %s\n", problem.c_str());
      std::exit(exit_status::kKeyScript);
    }
  }
  if (!options.headless) {
    std::string refused;
    if (auto t = TerminalConsole::Open(m, scripted ? &script : nullptr, options.screen_dump_path,
                                       &refused)) {
      return t;
    }
    // An empty reason means there was no terminal to open, which is no error here.
    if (!refused.empty()) {
      if (error != nullptr) *error = refused;
      return nullptr;
    }
  }
  KeyFeed feed = scripted ? KeyFeed(std::move(script)) : KeyFeed(0, KeySequenceTable{});
  return std::make_unique<HeadlessConsole>(m, std::move(feed), options.screen_dump_path);
}

void LetTimePass() {
  if (g_console != nullptr) g_console->TimePasses();
}

// Flushes first, so that the step is on the screen during the wait. Only a live terminal waits; a
// headless run goes on at once.
void PaceStep(unsigned count) {
  Console* c = CurrentConsole();
  if (c == nullptr) return;
  c->Flush();
  auto* t = dynamic_cast<TerminalConsole*>(c);
  if (t == nullptr || !t->live()) return;
  // Two microseconds a count: the kit's default of 2000 is 4 ms a step.
  const unsigned us = std::min(count, 50000u) * 2;
  // The cap of 50000 counts limits one step to 100 ms.
  std::this_thread::sleep_for(std::chrono::microseconds(us));
}

}  // namespace pc
