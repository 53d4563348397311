// Preparing the chosen application: the batch file that starts it after
// appmenu has ended, and the variables left in the command interpreter's
// environment.
#pragma once

#include <cstdint>
#include <string>

#include "database/app_record.h"
#include "platform/crt.h"
#include "workstn/utils/manager/appmenu_state.h"

namespace appmenu {

// text without its trailing blanks (names in the database may carry them).
inline std::string without_trailing_blanks(const char* text) {
  std::string s = text != nullptr ? text : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// current_application (appmenu_state.h): the application chosen in the
// pick list.

// The batch file being written. Every write is checked: a batch file that
// could not be written whole is removed and the program ends with the
// batch-file error, never a launch of half a script.
struct BatchFile {
  crt::File* file = nullptr;
  std::string path;  // with ".bat"
};

// Makes the unique name, reserves it, writes the current application's
// script and sets menufile. Returns the file, still open.
BatchFile write_batch_file();
void batch_write(BatchFile& batch, const char* text);
void batch_close(BatchFile& batch);

// Writes NAME=value into the environment of the command interpreter that
// started the program; ends the program with QVX9005 when there is no
// room, before anything has changed.
void set_parent_variable(const char* name, const char* value);

// Takes NAME out of that environment (nothing when it is not there), the
// strings behind it moved up.
void remove_parent_variable(const char* name);

// 1 when MSCDEX reports at least one CD-ROM drive.
int16_t mscdex_present();

// The DOS drive letter of the Tavix driver's unit.
char cd_drive_letter(int16_t unit);

// The name the Tavix CD-ROM driver goes by (TAVIXDVR, else "TAVIXDVR ",
// else TAVIXROM), upper case.
std::string tavix_device_name();

// The first CD-ROM drive (0 = A) MSCDEX lists for the named driver, or -1.
int16_t first_tavix_drive(const std::string& device);

}  // namespace appmenu
