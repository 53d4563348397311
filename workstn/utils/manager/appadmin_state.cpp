#include "workstn/utils/manager/appadmin_state.h"

#include <cstdlib>

#include "platform/program_state.h"
#include "workstn/utils/manager/appadmin_volwin.h"

namespace appadmin {

AdminState admin_state;

namespace {

static_assert(AdminState{}.panel_col == kPanelMarkerCol);

// The panel's tables are the state's own.
void release(AdminState& state) {
  std::free(state.panel_entries);
  std::free(state.panel_headings);
}

const pc::ProgramState<AdminState> joined{"appadmin", admin_state, release};

}  // namespace

}  // namespace appadmin
