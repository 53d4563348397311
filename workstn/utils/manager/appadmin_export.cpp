// Export: the in-memory list (unsaved changes included) as a readable
// text file, one block of lines per application.
#include <cstring>

#include "database/app_list.h"
#include "database/app_record.h"
#include "platform/crt.h"
#include "winkit/forms.h"
#include "winkit/keys.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_file.h"

namespace appadmin {

namespace {

const char* text_of(const char* text) { return text != nullptr ? text : ""; }

// The volume lines of a CD application: one per entry by the lowest flag
// it carries, numbered from 0; by position the position has a line of its
// own.
void write_volumes(crt::File* f, const app_record* a) {
  if (a->volumes == nullptr) return;
  for (int16_t i = 0; i < a->entry_count; ++i) {
    const vol_entry& v = a->volumes[i];
    crt::fprintf(f, "vol %d", i);
    switch (vol_kind(v.ref_flags)) {
      case VOL_BY_NAME:
        crt::fprintf(f, "\tvol name : \t%s\n", text_of(v.ref_value.text));
        break;
      case VOL_BY_ID:
        crt::fprintf(f, "\tvol id : \t%06x\n", static_cast<unsigned>(v.ref_value.id));
        break;
      case VOL_BY_POSITION:
        crt::fprintf(f, "\tserver name : \t%s\n", text_of(v.ref_value.text));
        crt::fprintf(f, "\tposition : \t%d\n", v.position);
        break;
      default:
        // An entry of no known form still ends its line.
        crt::fputs("\n", f);
        break;
    }
  }
}

void write_pairs(crt::File* f, const app_record* a) {
  if (a->pairs == nullptr) return;
  for (int16_t i = 0; i < a->entry_count; ++i) {
    crt::fprintf(f, "vol %d\tvol name : \t%s\n", i, text_of(a->pairs[i].volume));
    crt::fprintf(f, "vol %d\tserver name : \t%s\n", i, text_of(a->pairs[i].server));
  }
}

// A Windows application's command text: the path up to its first newline,
// then the options after it (which end with their own newline, so that an
// empty line follows).
void write_command(crt::File* f, const char* command) {
  const char* newline = std::strchr(command, '\n');
  const int path_length = static_cast<int>(
      newline != nullptr ? newline - command : static_cast<long>(std::strlen(command)));
  const char* options = newline != nullptr ? newline + 1 : "";
  crt::fputs("EXECUTABLE PATH AND FILENAME:\n", f);
  crt::fprintf(f, "%.*s\n", path_length, command);
  crt::fputs("COMMAND LINE OPTIONS:\n", f);
  crt::fprintf(f, "%s\n", options);
}

void write_application(crt::File* f, const app_record* a) {
  crt::fprintf(f, "\nappl name : \t%s\n", text_of(a->name));
  crt::fputs(a->script_kind == 0 ? "DOS application\n" : "WINDOWS application\n", f);
  crt::fputs(a->map_type == 0 ? "map type : \tCLINK\n" : "map type : \tNETWARE\n", f);
  crt::fprintf(f, "num vol : \t%d\n", a->entry_count);
  if (a->map_type == 0) {
    write_volumes(f, a);
  } else {
    write_pairs(f, a);
  }
  if (a->note != nullptr) crt::fprintf(f, "appl note : \t%s\n", a->note);
  if (a->script != nullptr && a->script_kind == 0) {
    crt::fprintf(f, "application script : \n%s\n", a->script);
  } else if (a->script != nullptr && a->script_kind == 1) {
    write_command(f, a->script);
  }
}

}  // namespace

bool export_list(crt::File* f) {
  crt::fprintf(f, "%.2f APPLICATION DATABASE VERSION\n", DB_VERSION);
  for (const app_record* a = app_list; a != nullptr; a = a->next_app) write_application(f, a);
  return crt::ferror(f) == 0;
}

int16_t export_to(const char* path) {
  crt::File* f = crt::fopen(path, "w");
  if (f == nullptr) return 1;
  const bool written = export_list(f);
  const bool closed = crt::fclose(f) == 0;
  return written && closed ? 0 : 2;
}

void export_database() {
  const int16_t w = open_or_die(10, 0, 15, 79, " Select Output File ",
                                WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_CONTROL, 0, 0, 1,
                                "Unable to open name window.  Aborting");
  PutsAt(1, 1, "OUTPUT FILE NAME:", AttrDefault);
  char name[kNameBufferSize];
  start_name_field(name, nullptr);
  add_name_field(w, 2, 1, name, " Type the output filename  (ESC to abort)");
  const int16_t key = FormRead();
  WinClose(w);
  cut_at_blank(name);
  if (key == KEY_ESC || name[0] == '\0') return;
  // There is no overwrite question: an existing file is replaced.
  switch (export_to(name)) {
    case 1:
      show_notice("Unable to open the text file.", name);
      break;
    case 2:
      show_notice("The text file could not be written completely.", name);
      break;
    default:
      break;
  }
}

}  // namespace appadmin
