/*
 * Settles which database file the program works on: a default is put in place first, then command
 * line options may replace it. Each accepted path goes through set_current_path, which changes the
 * path and the display name together, so titles match the file in use.
 */
#include "workstn/utils/manager/appadmin_options.h"

#include <cstring>
#include <string>

#include "database/db_state.h"
#include "platform/crt.h"
#include "workstn/utils/manager/option_words.h"

namespace appadmin {

// C:\TAVIX\APPLFILE.DAT gives APPLFILE.DAT and D:GAMES.DAT gives GAMES.DAT; a path that ends in a
// backslash gives an empty name.
void derive_display_name(const char* path, char out[14]) {
  const char* start = path;
  if (const char* slash = std::strrchr(path, '\\')) {
    start = slash + 1;
  } else if (path[0] != '\0' && path[1] == ':') {
    start = path + 2;
  }
  size_t n = 0;
  // Stopping at 13 keeps the last of the 14 bytes for the terminator.
  while (n < 13 && start[n] != '\0' && start[n] != ' ') {
    out[n] = start[n];
    ++n;
  }
  out[n] = '\0';
}

bool set_current_path(const char* path) {
  // Tested before anything is written, so a refusal leaves path and display name still matching.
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
  const bool accepted = manager::for_each_option(words, count, [&](const std::string& token) {
    const char letter =
        (token[0] >= 'a' && token[0] <= 'z') ? static_cast<char>(token[0] - 32) : token[0];
    if (letter == '?') {
      help_requested = 1;
      return true;
    }
    if (letter == 'F') {
      path_given = true;
      // F:c:\a.dat gives c:\a.dat; the size test keeps a lone F from being read past its end.
      return take_path(token.size() > 2 ? token.c_str() + 2 : "");
    }
    crt::printf("Unknown flag %s\n", token.c_str());
    return false;
  });
  if (!accepted) return 1;
  // This second try fails like the first and is made for its message.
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
