// Export: the in-memory list (unsaved changes included) as a readable
// text file, one block of lines per application.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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

std::string_view text_of(const char* text) { return text != nullptr ? text : ""; }

// One application's block of lines, made in memory and written in one
// piece, with every line ended by CR LF as a text file is on DOS: the file
// is written as it is, so nothing goes over its bytes a second time. The
// lines are those of the formats noted beside each part.
class Block {
 public:
  // A line's fixed text, ends of lines included as CR LF.
  template <size_t N>
  Block& operator<<(const char (&text)[N]) {
    text_.append(text, N - 1);
    return *this;
  }
  // "%s"
  Block& operator<<(const std::string_view& text) { return Text(text.data(), text.size()); }
  // "%d"
  Block& operator<<(int n) {
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    text_.append(digits, r.ptr);
    return *this;
  }
  // "%06x"
  Block& Hex6(uint32_t n) {
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, n, 16);
    const auto length = static_cast<size_t>(r.ptr - digits);
    if (length < 6) text_.append(6 - length, '0');
    text_.append(digits, r.ptr);
    return *this;
  }
  // "%.*s"
  Block& Text(const char* text, size_t length) {
    while (length > 0) {
      const auto* newline = static_cast<const char*>(std::memchr(text, '\n', length));
      const size_t run = newline != nullptr ? static_cast<size_t>(newline - text) : length;
      text_.append(text, run);
      if (newline == nullptr) break;
      text_.append("\r\n", 2);
      text += run + 1;
      length -= run + 1;
    }
    return *this;
  }
  void WriteTo(crt::File* f) {
    crt::fwrite(text_.data(), 1, text_.size(), f);
    text_.clear();
  }

 private:
  std::string text_;
};

// The volume lines of a CD application: one per entry by the lowest flag
// it carries, numbered from 0; by position the position has a line of its
// own.
void write_volumes(Block& b, const app_record* a) {
  if (a->volumes == nullptr) return;
  for (int16_t i = 0; i < a->entry_count; ++i) {
    const vol_entry& v = a->volumes[i];
    b << "vol " << i;  // "vol %d"
    switch (vol_kind(v.ref_flags)) {
      case VOL_BY_NAME:
        b << "\tvol name : \t" << text_of(v.ref_value.text) << "\r\n";
        break;
      case VOL_BY_ID:
        b << "\tvol id : \t";
        b.Hex6(v.ref_value.id) << "\r\n";
        break;
      case VOL_BY_POSITION:
        b << "\tserver name : \t" << text_of(v.ref_value.text) << "\r\n";
        b << "\tposition : \t" << v.position << "\r\n";
        break;
      default:
        // An entry of no known form still ends its line.
        b << "\r\n";
        break;
    }
  }
}

void write_pairs(Block& b, const app_record* a) {
  if (a->pairs == nullptr) return;
  for (int16_t i = 0; i < a->entry_count; ++i) {
    b << "vol " << i << "\tvol name : \t" << text_of(a->pairs[i].volume) << "\r\n";
    b << "vol " << i << "\tserver name : \t" << text_of(a->pairs[i].server) << "\r\n";
  }
}

// A Windows application's command text: the path up to its first newline,
// then the options after it (which end with their own newline, so that an
// empty line follows).
void write_command(Block& b, const char* command) {
  const char* newline = std::strchr(command, '\n');
  const size_t path_length =
      newline != nullptr ? static_cast<size_t>(newline - command) : std::strlen(command);
  const char* options = newline != nullptr ? newline + 1 : "";
  b << "EXECUTABLE PATH AND FILENAME:\r\n";
  b.Text(command, path_length) << "\r\n";
  b << "COMMAND LINE OPTIONS:\r\n" << text_of(options) << "\r\n";
}

void write_application(Block& b, const app_record* a) {
  b << "\r\nappl name : \t" << text_of(a->name) << "\r\n";
  if (a->script_kind == 0) {
    b << "DOS application\r\n";
  } else {
    b << "WINDOWS application\r\n";
  }
  if (a->map_type == 0) {
    b << "map type : \tCLINK\r\n";
  } else {
    b << "map type : \tNETWARE\r\n";
  }
  b << "num vol : \t" << a->entry_count << "\r\n";
  if (a->map_type == 0) {
    write_volumes(b, a);
  } else {
    write_pairs(b, a);
  }
  if (a->note != nullptr) b << "appl note : \t" << text_of(a->note) << "\r\n";
  if (a->script != nullptr && a->script_kind == 0) {
    b << "application script : \r\n" << text_of(a->script) << "\r\n";
  } else if (a->script != nullptr && a->script_kind == 1) {
    write_command(b, a->script);
  }
}

}  // namespace

bool export_list(crt::File* f) {
  crt::fprintf(f, "%.2f APPLICATION DATABASE VERSION\r\n", DB_VERSION);
  Block block;
  for (const app_record* a = app_list; a != nullptr; a = a->next_app) {
    write_application(block, a);
    block.WriteTo(f);
  }
  return crt::ferror(f) == 0;
}

int16_t export_to(const char* path) {
  // Binary: export_list ends its lines with CR LF itself.
  crt::File* f = crt::fopen(path, "wb");
  if (f == nullptr) return 1;
  // The text goes to the file in pieces of 64 KiB.
  crt::setvbuf(f, 65536);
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
