/*
 * Turns the command line into values in the shared settings and the two program-wide flags
 * batch_mode and escape_disabled. init_settings has to run before process_options, because it
 * resets all of these and would wipe options already applied. process_options has the words cut
 * into tokens and passes each to apply_option, which writes its result at once, so options ahead
 * of a bad one stay in force.
 */
#include "workstn/utils/manager/appmenu_options.h"

#include <cstring>
#include <string_view>

#include "database/db_state.h"
#include "platform/crt.h"
#include "workstn/utils/manager/appmenu_state.h"
#include "workstn/utils/manager/option_words.h"

namespace appmenu {

namespace {

// Changes ASCII letters only; '?' and digits pass through unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

// What follows the option letter and its separator ("/F:path" gives path).
std::string option_value(std::string_view token) {
  // The separator is skipped without being checked, and a bare "F" or "F:" gives an empty string.
  return token.size() > 2 ? std::string(token.substr(2)) : std::string();
}

// Applies one option token (the text between two slashes); false when it
// was bad and has been reported.
bool apply_option(std::string_view token) {
  // Reading token[0] relies on for_each_option dropping empty tokens. Only this character selects
  // the option, so "/batch" acts as /B.
  switch (upper(token[0])) {
    case 'F':
      settings.database_path = option_value(token);
      return true;
    case 'T':
      settings.temp_directory = option_value(token);
      return true;
    case 'D': {
      // Only the first character after the separator is looked at.
      const std::string value = option_value(token);
      // A missing value becomes '\0', which fails the range test below, so "/D:" is reported just
      // like "/D:5", while "/D:m" stores 'M'.
      const char letter = value.empty() ? '\0' : upper(value[0]);
      if (letter < 'A' || letter > 'Z') {
        crt::printf("Invalid drive mapping.\n");
        return false;
      }
      settings.first_mapped_drive = letter;
      return true;
    }
    case 'M':
      settings.show_mapping_message = 1;
      return true;
    case 'N':
      settings.netware_access = 0;
      return true;
    case 'O':
      settings.tavix_access = 0;
      return true;
    case 'A':
      settings.warn_no_cd_extensions = 0;
      return true;
    case 'B':
      batch_mode = 1;
      return true;
    case 'S':
      settings.keep_general_scripts = 1;
      return true;
    case 'X':
      settings.dismount_other_cds = 0;
      return true;
    case 'C':
      escape_disabled = 1;
      return true;
    case '?':
      settings.help_requested = 1;
      return true;
    default: {
      // The copy supplies the terminating null that %s needs and a string_view does not promise.
      const std::string text(token);
      crt::printf("Unknown flag %s\n", text.c_str());
      return false;
    }
  }
}

}  // namespace

void init_settings() {
  // Assigns into the existing object, so the settings reference stays valid.
  settings = Settings{};
  batch_mode = 0;
  escape_disabled = 0;
  const char* datafile = crt::getenv("DATAFILE");
  // Only an unset DATAFILE selects the default name; a later /F: replaces either.
  settings.database_path = datafile != nullptr ? datafile : "APPLFILE.DAT";
}

int16_t process_options(char** words, int count) {
  return manager::for_each_option(words, count,
                                  [](const std::string& token) { return apply_option(token); })
             ? 0
             : 1;
}

void print_help() {
  static const char* const kPieces[] = {
      "\n                          APPMENU Help",
      "\n\ncommand line parameters",
      "\n\n/F:drive:\\path\\DatabaseName           -location and name of the database",
      "\n      for example /F:c:\\tavix\\applfile.dat",
      "\n\n/T:drive:\\path\\tempLocation           -location of tmp.bat file created",
      "\n                                       by appmenu.exe",
      "\n      for example /T:c:\\tavix",
      "\n\n/D:driveLetter                        -first NetWare mapped drive letter",
      "\n      for example /D:M",
      "\n/m                                    -display mapping message",
      "\n/n                                    -turn Netware access off",
      "\n/o                                    -turn Tavix access off",
      "\n/a                                    -suppress extensions not loaded msg",
      "\n/b                                    -run appmenu from a batch file",
      "\n/s                                    -keep all general scripts",
      "\n/x                                    -do not dismount all other CD ROMs",
      "\n/c                                    -disable ESCAPE key",
      "\n/?                                    -display this screen\n\n\n",
  };
  // Printing through "%s" keeps any percent sign in the text from being read as a format.
  for (const char* piece : kPieces) crt::printf("%s", piece);
}

}  // namespace appmenu
