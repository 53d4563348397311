#include "platform/program_state.h"

#include <utility>
#include <vector>

namespace pc {

namespace {

struct Join {
  const char* module;
  std::function<void()> reset;
};

// Built on first use: modules join from their own static initialisers,
// whose order between files is not known.
std::vector<Join>& Joins() {
  static std::vector<Join> joins;
  return joins;
}

}  // namespace

void JoinProgramState(const char* module, std::function<void()> reset) {
  Joins().push_back({module, std::move(reset)});
}

void ResetProgramState() {
  for (const Join& join : Joins()) join.reset();
}

void ResetModuleState(std::string_view module) {
  for (const Join& join : Joins()) {
    if (module == join.module) join.reset();
  }
}

}  // namespace pc
