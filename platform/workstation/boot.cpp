// Booting a workstation from its description and state.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/command/programs_section.h"
#include "platform/dos/dos.h"
#include "platform/exit_status.h"
#include "platform/mscdex/mscdex.h"
#include "platform/netware/workstation_sections.h"
#include "platform/tavix/tavix.h"
#include "platform/workstation.h"
#include "platform/workstation/description.h"
#include "platform/workstation/state.h"

namespace pc {

namespace {

std::string CurrentHostDirectory() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string(".");
}

// The command tail as DOS builds it from the words after the program name.
std::string CommandTail(const std::vector<std::string>& args) {
  // Each word gets a leading space, so the words A and /B give " A /B", and no words give an empty
  // tail.
  std::string tail;
  for (const std::string& a : args) {
    tail.push_back(' ');
    tail += a;
  }
  return tail;
}

// A program that `workstation batch` started with part of its key script
// says how many of those keys it took, so that the next program of the
// batch run goes on from there.
void ReportKeysTaken(const Console& console) {
  const char* path = std::getenv("WORKSTATION_KEYS_TAKEN");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "%zu\n", console.KeysTaken());
    std::fclose(f);
  }
}

// Owns everything a boot creates. Start builds the parts in order of dependence, Shutdown saves
// and releases, and the destructor takes the parts down in reverse.
class BootedWorkstation : public Workstation {
 public:
  // Shutdown comes first because saving needs the DOS and the machine. The current pointers are
  // cleared only when they are ours, so another workstation's console or DOS stays installed.
  ~BootedWorkstation() override {
    Shutdown();
    if (CurrentConsole() == console_.get()) SetCurrentConsole(nullptr);
    console_.reset();
    if (CurrentDos() == dos_.get()) SetCurrentDos(nullptr);
    dos_.reset();
    scope_.reset();
  }

  bool Start(const BootConfig& config, std::string& error);
  // The exit status of the failure Start reported.
  int failure_status() const { return failure_status_; }

  Machine& machine() override { return *machine_; }
  Console& console() override { return *console_; }
  Dos& dos() override { return *dos_; }
  const std::string& state_path() const override { return state_path_; }
  // The closing null is not counted: a program path with two words makes four pointers and an argc
  // of 3.
  int argc() const override { return static_cast<int>(argv_pointers_.size()) - 1; }
  char** argv() override { return argv_pointers_.data(); }

  void Shutdown() override {
    if (shut_down_) return;
    // Set at once, so the destructor's call after an explicit Shutdown does nothing.
    shut_down_ = true;
    // The state is written while the lock is still held; the release comes last.
    if (use_state_ && save_state_ && started_) SaveState();
    if (console_) {
      ReportKeysTaken(*console_);
      console_->Restore();
    }
    lock_.Release();
  }

 private:
  bool ReadDescription(const BootConfig& config, std::string& description_path, std::string& error);
  void SaveState();

  Description description_;
  std::string state_path_;
  bool use_state_ = false;
  bool save_state_ = true;
  bool shut_down_ = false;
  bool started_ = false;
  // The default for failures that set no status of their own; Start changes it for the lock and
  // the console.
  int failure_status_ = exit_status::kConfiguration;
  StateLock lock_;
  // Members are destroyed in reverse order, so the machine outlives the scope, DOS and console
  // declared after it.
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineScope> scope_;
  std::unique_ptr<Dos> dos_;
  std::unique_ptr<Console> console_;
  std::vector<std::string> argv_;
  std::vector<char*> argv_pointers_;
};

bool BootedWorkstation::ReadDescription(const BootConfig& config, std::string& description_path,
                                        std::string& error) {
  std::optional<FileProblem> problem;
  // Text wins over a file. A path given along with it is not read here, only used to name the
  // source in messages and passed back to the caller.
  if (!config.description_text.empty()) {
    description_path = config.description_path;
    const std::string source =
        description_path.empty() ? "(workstation description)" : description_path;
    const std::string base = config.base_dir.empty() ? CurrentHostDirectory() : config.base_dir;
    problem = ParseDescription(config.description_text, source, base, description_);
  } else {
    problem = LoadWorkstationDescription(config.description_path, description_, description_path);
  }
  if (problem) {
    error = problem->ToString();
    return false;
  }
  return true;
}

// Stops at the first failure with error filled in. What was built by then is left to the
// destructor.
bool BootedWorkstation::Start(const BootConfig& config, std::string& error) {
  // Must come before the description is read, since the devices add their sections to it.
  RegisterDeviceSections();
  std::string description_path;
  if (!ReadDescription(config, description_path, error)) return false;

  use_state_ = config.use_state;
  save_state_ = config.save_state;
  State state;
  if (use_state_) {
    state_path_ = config.state_path;
    if (state_path_.empty()) state_path_ = StatePathFor(description_, description_path);
    // The lock is taken before the state is read, so the two cannot be separated by another
    // holder's write.
    if (!config.lock_held && !lock_.Acquire(state_path_, error)) {
      failure_status_ = exit_status::kLocked;
      return false;
    }
    if (auto p = ReadState(state_path_, state)) {
      error = p->ToString();
      return false;
    }
  }

  machine_ = std::make_unique<Machine>();
  scope_ = std::make_unique<MachineScope>(*machine_);
  InstallBios(*machine_, description_.display);

  Dos::Config dc;
  dc.version_major = description_.dos_major;
  dc.version_minor = description_.dos_minor;
  dc.layout.dos_major = description_.dos_major;
  dc.layout.environment_size = description_.environment_size;
  // An environment kept in the state replaces the description's whole environment; the two are not
  // merged.
  dc.layout.environment = state.environment ? *state.environment : description_.environment;
  dc.layout.program_path = config.program_path;
  dc.layout.command_tail = CommandTail(config.args);
  std::string layout_error;
  dos_ = Dos::Create(*machine_, dc, layout_error);
  if (!dos_) {
    // Blames the file the environment came from, so the message points at the line to correct.
    error = state.environment
                ? FileProblem{state_path_, state.environment_line, layout_error}.ToString()
                : FileProblem{description_.source, description_.environment_line, layout_error}
                      .ToString();
    return false;
  }
  for (const DriveDescription& d : description_.drives) {
    std::shared_ptr<dos::Drive> drive = dos::MakeHostDrive(d.host_directory, d.capacity);
    if (!drive) {
      error = FileProblem{description_.source, d.line,
                          "the host directory \"" + d.host_directory + "\" is not a directory"}
                  .ToString();
      return false;
    }
    dos_->SetDrive(d.drive, std::move(drive), d.current_directory);
  }
  dos_->SetCurrentDrive(description_.current_drive);
  SetCurrentDos(dos_.get());

  // A section with no registered description, or with no install step, is passed over.
  for (const auto& [name, kept] : description_.sections) {
    const DescriptionSection* s = FindDescriptionSection(name);
    if (s != nullptr && s->install) s->install(*machine_, *dos_, kept);
  }
  for (const StateSection& s : StateSections()) {
    // Null when the state is not used or holds no table of that name. The load step is still
    // called then, so it must accept null.
    const toml::table* t = use_state_ ? state.root[s.name].as_table() : nullptr;
    if (!s.load) continue;
    if (auto p = s.load(t, *machine_, *dos_)) {
      error = FileProblem{state_path_, p->line, p->problem}.ToString();
      return false;
    }
  }

  std::string console_error = "workstation: the screen and keyboard could not be opened";
  // Opened last, so a bad description or state is reported before the screen is taken.
  console_ = OpenConsole(*machine_, config.console, &console_error);
  if (!console_) {
    error = console_error;
    failure_status_ = exit_status::kTerminal;
    return false;
  }
  SetCurrentConsole(console_.get());

  argv_.push_back(config.program_path);
  for (const std::string& a : config.args) argv_.push_back(a);
  // Pointers are taken only once argv_ is complete: a later push_back could move the strings and
  // leave them dangling. For the same reason argv_ must not change afterwards.
  for (std::string& a : argv_) argv_pointers_.push_back(a.data());
  argv_pointers_.push_back(nullptr);
  // Shutdown saves only after this point, so a failed boot does not overwrite the state file with
  // a half-built one.
  started_ = true;
  return true;
}

void BootedWorkstation::SaveState() {
  if (!dos_) return;
  toml::table sections;
  for (const StateSection& s : StateSections()) {
    if (!s.save) continue;
    toml::table t;
    s.save(t, *machine_, *dos_);
    sections.insert_or_assign(s.name, std::move(t));
  }
  std::string error;
  // A failed write is only reported, and the shutdown goes on.
  if (!WriteState(state_path_, dos_->InterpreterEnvironment(), sections, error)) {
    std::fprintf(stderr, "workstation: the state was not saved: %s\n", error.c_str());
  }
}

}  // namespace

// Start calls this on every boot, so a process that boots twice runs these registrations twice.
void RegisterDeviceSections() {
  dos::RegisterDevicesSection();
  tavix::RegisterSections();
  mscdex::RegisterSections();
  netware::RegisterSections();
  command::RegisterProgramsSection();
}

std::unique_ptr<Workstation> Workstation::TryBoot(const BootConfig& config, std::string& error,
                                                  int* status) {
  auto w = std::make_unique<BootedWorkstation>();
  if (!w->Start(config, error)) {
    // Read before returning, as the failed workstation is destroyed on the way out.
    if (status != nullptr) *status = w->failure_status();
    return nullptr;
  }
  return w;
}

std::unique_ptr<Workstation> Workstation::Boot(const BootConfig& config) {
  std::string error;
  int status = exit_status::kConfiguration;
  std::unique_ptr<Workstation> w = TryBoot(config, error, &status);
  if (!w) {
    // Every message of the workstation layer names it, as a program's own
    // messages name the program.
    constexpr std::string_view kPrefix = "workstation: ";
    // Start's default console message already has the prefix and is printed as it is; one like
    // "file:3: problem" gets it added.
    const bool named = std::string_view(error).substr(0, kPrefix.size()) == kPrefix;
    std::fprintf(stderr, "%s%s\n", named ? "" : kPrefix.data(), error.c_str());
    std::exit(status);
  }
  return w;
}

}  // namespace pc
