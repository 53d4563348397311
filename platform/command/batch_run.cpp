/*
 * Runs one DOS batch file on a booted workstation and puts the workstation away while a host
 * process runs. Run takes the state lock, boots, installs the host command runner and starts the
 * interpreter. A host command comes back through RunProcess, which shuts the workstation down,
 * runs the process and boots again under the same lock. keys_taken_ counts the script keys used
 * across these boots, so a new console gets just the rest.
 */
#include "platform/command/batch_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/command/dos_calls.h"
#include "platform/program.h"
#include "platform/terminal/key_script.h"

namespace pc::command {

namespace {

BatchRun* g_running = nullptr;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

// Asks for the controlling terminal itself, so redirected standard input or output does not make
// this false.
bool HaveTerminal() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return path;
  return std::string(buf) + "/" + path;
}

bool Executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace

std::string SystemProgramPath(const std::string& name) {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string self(buf, static_cast<size_t>(n));
  const std::string dir = self.substr(0, self.rfind('/'));
  if (Executable(dir + "/" + name)) return dir + "/" + name;
  const std::string build = dir.substr(0, dir.rfind('/'));
  // From /b/tools/run, dir is /b/tools and build is /b, which gives /b/workstn/utils/manager/ plus
  // the name.
  const std::string in_tree = build + "/workstn/utils/manager/" + name;
  if (Executable(in_tree)) return in_tree;
  return {};
}

BatchRun::BatchRun(std::string description_path, std::string state_path)
    : description_path_(AbsolutePath(description_path)), state_path_(std::move(state_path)) {
  std::string script = Env("WORKSTATION_KEYS");
  const std::string keys_file = Env("WORKSTATION_KEYS_FILE");
  // An unset variable and an empty one look alike here, so an empty WORKSTATION_KEYS lets the key
  // file decide.
  if (script.empty() && !keys_file.empty()) {
    std::ifstream in(keys_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    script = text.str();
  }
  std::string error;
  if (!script.empty() && ParseKeyScript(script, &keys_, &error)) scripted_ = true;
}

// Run leaves ws_ set after shutting it down, so Shutdown has to accept a second call here.
BatchRun::~BatchRun() {
  if (ws_) ws_->Shutdown();
  if (g_running == this) g_running = nullptr;
  SetHostRunner(nullptr);
}

std::string BatchRun::RemainingKeys() const {
  std::string text;
  for (size_t i = keys_taken_; i < keys_.size(); ++i) text += KeyScriptName(keys_[i]);
  return text;
}

bool BatchRun::Boot(std::string& error) {
  BootConfig config;
  config.description_path = description_path_;
  config.state_path = state_path_;
  config.lock_held = true;
  config.program_path = "C:\\COMMAND.COM";
  config.console.headless = Env("WORKSTATION_HEADLESS") == "1" || !HaveTerminal();
  config.console.key_script = scripted_ ? RemainingKeys() : std::string();
  config.console.screen_dump_path = Env("WORKSTATION_SCREEN_DUMP");
  ws_ = Workstation::TryBoot(config, error);
  return ws_ != nullptr;
}

int BatchRun::Run(const std::string& dos_path, const std::vector<std::string>& args) {
  std::string error;
  if (!lock_.Acquire(state_path_, error)) {
    std::fprintf(stderr, "workstation: %s\n", error.c_str());
    return kNoLock;
  }
  if (!Boot(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kBadWorkstation;
  }
  // A program end that the run does not control (the key script ran out
  // in PAUSE) still saves the state.
  g_running = this;
  // The hook tests both pointers because either may be null when the program ends: g_running after
  // the destructor, ws_ while RunProcess has the workstation put away.
  AtProgramEnd([] {
    if (g_running != nullptr && g_running->ws_) g_running->ws_->Shutdown();
  });
  SetHostRunner([this](const HostCommand& c, std::string& e) { return RunProcess(c, false, e); });
  bool found = false;
  const int status = interpreter_.RunBatch(dos_path, args, found);
  if (!found) {
    std::fprintf(stderr, "workstation: cannot read the batch file %s\n", dos_path.c_str());
    ws_->Shutdown();
    return kUnreadable;
  }
  ws_->Shutdown();
  return status;
}

int BatchRun::RunProcess(HostCommand command, bool system_program, std::string& error) {
  if (ws_) {
    // The count must be read before reset() lets the workstation go. It covers this boot alone,
    // hence the addition: 4 keys taken earlier and 2 now make 6.
    keys_taken_ += ws_->console().KeysTaken();
    ws_->Shutdown();
    ws_.reset();
  }
  std::string taken_file;
  if (system_program) {
    if (!description_path_.empty())
      command.environment.emplace_back("WORKSTATION_FILE", description_path_);
    command.environment.emplace_back("WORKSTATION_LOCK_FD", std::to_string(lock_.fd()));
    command.keep_open.push_back(lock_.fd());
    if (scripted_) {
      char name[] = "/tmp/appmgr-keys-XXXXXX";
      const int fd = ::mkstemp(name);
      if (fd >= 0) {
        ::close(fd);
        taken_file = name;
        command.environment.emplace_back("WORKSTATION_KEYS_TAKEN", taken_file);
      }
      // No key left: an empty file of keys, so that the program ends at
      // its first key instead of starting the script again.
      const std::string rest = RemainingKeys();
      command.environment.emplace_back("WORKSTATION_KEYS", rest);
      if (rest.empty()) command.environment.emplace_back("WORKSTATION_KEYS_FILE", "/dev/null");
    }
  }
  const int status = RunHostProcess(command, error);
  if (!taken_file.empty()) {
    std::ifstream in(taken_file);
    size_t n = 0;
    // An empty file fails the extraction and leaves the count alone. The cap keeps it within the
    // script: with 10 keys, 7 taken and 5 reported, it becomes 10, not 12.
    if (in >> n) keys_taken_ = std::min(keys_.size(), keys_taken_ + n);
    std::remove(taken_file.c_str());
  }
  std::string boot_error;
  if (!Boot(boot_error)) {
    std::fprintf(stderr, "%s\n", boot_error.c_str());
    // Run calls ws_->Shutdown() once the interpreter is done, so a failed boot ends the program
    // here instead of returning with ws_ null.
    EndProgram(kBadWorkstation);
  }
  return status;
}

}  // namespace pc::command
