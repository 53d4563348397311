/*
 * Defines appmenu_state ahead of joined, whose initialiser takes it, so it is constructed first.
 */
#include "workstn/utils/manager/appmenu_state.h"

#include "platform/program_state.h"

namespace appmenu {

AppmenuState appmenu_state;

namespace {
const pc::ProgramState<AppmenuState> joined{"appmenu", appmenu_state};
}  // namespace

}  // namespace appmenu
