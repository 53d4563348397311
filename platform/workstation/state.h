// The workstation state: what the programs change on the workstation and
// a later run must see (the command interpreter's environment; other
// modules add named sections). It lives in a TOML file beside the
// description, is written atomically and is locked while a program runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "platform/workstation/description.h"

namespace pc {

class Dos;

// A part of the state that a module keeps. load gets the section's table
// from the state file (null when the file has none, as on the first run)
// after DOS is up; save fills a table at the end of the program.
struct StateSection {
  std::string name;
  std::function<std::optional<SectionProblem>(const toml::table* table, Machine& machine, Dos& dos)>
      load;
  std::function<void(toml::table& table, Machine& machine, Dos& dos)> save;
};
void RegisterStateSection(StateSection section);
const std::vector<StateSection>& StateSections();

// Where the state of a description is kept: <name>.state.toml beside a
// description file (a description given as text stands for
// workstation.toml in its base directory), when that folder is the user's
// alone. Otherwise (a shared or installed description), and for the
// built-in workstation, in the user's state directory ($XDG_STATE_HOME,
// else ~/.local/state, then appmanager/), keyed by the description's path,
// or for the built-in workstation by the directory that is its drive C:,
// so that two folders are two workstations.
std::string StatePathFor(const Description& description, const std::string& description_path);

struct State {
  bool present = false;  // false: no state file yet
  toml::table root;
  // The interpreter's variables, when the state holds them.
  std::optional<std::vector<std::string>> environment;
  int environment_line = 0;
};

// Reads a state file; a missing file is an empty state. Problems name the
// file and line.
std::optional<FileProblem> ReadState(const std::string& path, State& out);

// Writes the state atomically: a temporary file beside it (created
// exclusively, never through a link), flushed to disc, then renamed over
// it. A state that has not changed is left as it is. The directory must
// be the user's alone. False (with a reason) on failure.
bool WriteState(const std::string& path, const std::vector<std::string>& environment,
                const toml::table& sections, std::string& error);

// Removes the state file (the next run starts from the description).
bool RemoveState(const std::string& path, std::string& error);

// An exclusive lock on <state>.lock, held while a program runs so that runs
// follow one another. Blocks (after saying so on stderr) while another
// program holds it.
class StateLock {
 public:
  StateLock() = default;
  ~StateLock() { Release(); }
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;
  bool Acquire(const std::string& state_path, std::string& error);
  // The same for a program that only reads the workstation: the lock is
  // taken only where its file is there already, and nothing is made (no
  // lock file, no state directory). Without a lock file no program holds
  // the lock; true then with nothing held.
  bool AcquireExisting(const std::string& state_path, std::string& error);
  void Release();
  // The locked descriptor (-1 when none), for handing the lock to a
  // program started while it is held: that program finds the number in
  // WORKSTATION_LOCK_FD and runs under this lock instead of waiting for it.
  int fd() const { return fd_; }

 private:
  bool AdoptInherited(const std::string& lock);
  bool Take(const std::string& lock, bool create, std::string& error);
  int fd_ = -1;
  bool inherited_ = false;
};

}  // namespace pc
