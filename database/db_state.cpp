/*
 * Defines the one settings object and joins it to the program's state at start-up.
 */
#include "database/db_state.h"

#include "platform/program_state.h"

DatabaseState database_state;

namespace {
const pc::ProgramState<DatabaseState> joined{"database", database_state};
}  // namespace
