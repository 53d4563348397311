// Program-wide state, and the one call that resets all of it.
//
// Every module keeps the state that lasts for a whole program run in a
// struct of its own, defined in one file, whose member initialisers are
// the values the program starts with:
//
//   database  DatabaseState (db_state.h: menu mode, batch mode, modified
//             flag ...), ListState (list_state.h: app_list, app_count, the
//             pick list's row and marks), the conversion report's sink
//   cdlib     ClinkState (clnk_lib.h: VolumeTable, ServerTable,
//             ClinkErrorText ...), DrvState (cdr_init.h: DrvHandle)
//   netware   NetwareState (netware_state.h: FileServerTable, the master
//             environment's copy)
//   appmenu   AppmenuState (appmenu_state.h: settings, current_application)
//   appadmin  AdminState (appadmin_state.h: the dialogs, the Volumes
//             window's panel, current_path)
//   winkit    each kit file's own globals (see below)
//
// The names the code reads (`app_list`, `VolumeTable`,
// `current_application`, ...) are references into those structs, declared
// beside them, so a new member is reset without anyone remembering to.
//
// The struct joins the program's state with one ProgramState<T> object
// next to its definition. ResetProgramState() then brings every joined
// struct back to its start-up values: first the module's release hook
// frees what the struct owns (the application list), then the struct is
// made afresh in place (so the references into it stay good). The window
// kit, whose files each own records they must free in their own way (forms,
// menus, styles), joins with one reset function per file instead.
//
// Each program calls ResetProgramState() first thing, so that it starts
// as a fresh process would even when several programs run one after
// another in one host process (the batch interpreter, appdb's offered and
// preview). Every test fixture calls it in its set-up, then sets only what
// the test itself needs. Every join names its module ("database",
// "cdlib", "netware", "winkit", "appmenu", "appadmin"); a bench that boots
// a new workstation for the window kit alone resets that module with
// ResetModuleState("winkit") and keeps the rest of the program's state.
//
// State that belongs to the simulated workstation rather than to one
// program run (a block a module placed in conventional memory, whether the
// Tavix volume table was stored on this machine) is not here: it lives in
// the machine, as Machine::State<T>(), fresh on every new machine and
// untouched by ResetProgramState().
#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace pc {

// Adds a reset of module's state to the program's state. Called at static
// initialisation by ProgramState objects; resets run in the order they
// joined. module must outlive the program (a string literal).
void JoinProgramState(const char* module, std::function<void()> reset);

// Every module's program-wide state back to its start-up values.
void ResetProgramState();

// One module's program-wide state back to its start-up values.
void ResetModuleState(std::string_view module);

// Makes state afresh in place, as the program starts with it.
template <class T>
void RemakeState(T& state) {
  std::destroy_at(&state);
  std::construct_at(&state);
}

// Joins `state` to the program's state: ResetProgramState() runs release
// (when given) and then makes state afresh.
template <class T>
class ProgramState {
 public:
  ProgramState(const char* module, T& state, void (*release)(T&) = nullptr) {
    JoinProgramState(module, [&state, release] {
      if (release != nullptr) release(state);
      RemakeState(state);
    });
  }
};

// Joins a module whose state is reset by a function of its own.
class ProgramStateReset {
 public:
  ProgramStateReset(const char* module, void (*reset)()) { JoinProgramState(module, reset); }
};

}  // namespace pc
