#include "workstn/utils/manager/appadmin_options.h"

#include <cstring>
#include <string>
#include <string_view>

#include "database/db_state.h"
#include "platform/crt.h"

namespace appadmin {

char current_path[kPathLength + 1] = "";
int16_t help_requested = 0;

void derive_display_name(const char* path, char out[14]) {
  const char* start = path;
  if (const char* slash = std::strrchr(path, '\\')) {
    start = slash + 1;
  } else if (path[0] != '\0' && path[1] == ':') {
    start = path + 2;
  }
  size_t n = 0;
  while (n < 13 && start[n] != '\0' && start[n] != ' ') {
    out[n] = start[n];
    ++n;
  }
  out[n] = '\0';
}

bool set_current_path(const char* path) {
  if (std::strlen(path) > static_cast<size_t>(kPathLength)) return false;
  std::strcpy(current_path, path);
  derive_display_name(current_path, database_display_name);
  return true;
}

namespace {

// A path that does not fit would be cut and the database saved into
// another file than the one named: it is refused.
bool take_path(const char* path) {
  if (set_current_path(path)) return true;
  crt::printf("The database path %s is longer than %d characters.\n", path, kPathLength);
  return false;
}

}  // namespace

int16_t process_admin_options(char** words, int count) {
  help_requested = 0;
  // DATAFILE only matters when no /F: replaces it, so an over-long value is
  // refused only then.
  const char* datafile = crt::getenv("DATAFILE");
  const char* initial = datafile != nullptr ? datafile : "APPLFILE.DAT";
  const bool initial_fits = set_current_path(initial);
  bool path_given = false;
  for (int i = 0; i < count; ++i) {
    const std::string_view word = words[i];
    if (!word.empty() && word[0] == ';') break;
    const size_t slash = word.find('/');
    if (slash == std::string_view::npos) continue;
    std::string_view rest = word.substr(slash + 1);
    while (!rest.empty()) {
      const size_t next = rest.find('/');
      const std::string token(rest.substr(0, next));
      if (!token.empty()) {
        const char letter = (token[0] >= 'a' && token[0] <= 'z') ? static_cast<char>(token[0] - 32)
                                                                  : token[0];
        if (letter == '?') {
          help_requested = 1;
        } else if (letter == 'F') {
          if (!take_path(token.size() > 2 ? token.c_str() + 2 : "")) return 1;
          path_given = true;
        } else {
          crt::printf("Unknown flag %s\n", token.c_str());
          return 1;
        }
      }
      if (next == std::string_view::npos) break;
      rest.remove_prefix(next + 1);
    }
  }
  if (!initial_fits && !path_given && !take_path(initial)) return 1;
  return 0;
}

void print_admin_help() {
  static const char* const kPieces[] = {
      "\n                          APPADMIN Help",
      "\n\ncommand line parameters",
      "\n\n/F:drive:\\path\\DatabaseName           -location and name of the database",
      "\n     for example /F:c:\\tavix\\applfile.dat",
      "\n/?                                    -display this screen\n\n\n",
  };
  for (const char* piece : kPieces) crt::printf("%s", piece);
}

}  // namespace appadmin
