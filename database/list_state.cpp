#include "database/list_state.h"

#include <cstdlib>

#include "database/app_list.h"
#include "platform/program_state.h"

ListState list_state;

namespace {

// What the state owns: every record of the list, and marks that no caller
// took.
void release(ListState& state) {
  while (state.app_list != nullptr) remove_app(state.app_list);
  std::free(state.pick_marks);
}

const pc::ProgramState<ListState> joined{"database", list_state, release};

}  // namespace
