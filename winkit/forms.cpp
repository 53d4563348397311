// Forms and fields: creating and freeing forms, adding and drawing fields,
// and FormRead, which moves from field to field until a key ends the form.
#include "winkit/forms.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/program_state.h"
#include "winkit/keys.h"
#include "winkit/screen.h"
#include "winkit/status.h"
#include "winkit/window.h"

namespace winkit {

// The form FormRead works on. FieldAdd creates it on demand when it is called with a null form.
FormRecord* default_form = nullptr;
int16_t field_insert = 0;
// Two decimal digits: the tens are compared for editing, the units for viewing. See FieldEditable
// and FieldShown.
int16_t access_level = 0;

namespace {

// Head of the chain through next_form, newest form first; ResetForms walks it to release the
// forms.
FormRecord* all_forms = nullptr;

int16_t I16(int v) { return static_cast<int16_t>(v); }

// Also handles a half-built record, since deleting a null working text does nothing. A picture
// passed in by the caller is left alone, as are the caller's buffer and the choice list.
void FreeField(FieldRecord* f) {
  if (f->owns_picture) delete[] f->picture_in_use;
  delete[] f->working;
  f->check = 0;
  delete f;
}

// Empties the form but keeps its record, so fields can be added again. The walk stops at a record
// without the check mark, because its next link cannot be relied on.
void FreeFields(FormRecord& form) {
  FieldRecord* f = form.first;
  while (f != nullptr && f->check == FIELD_CHECK) {
    FieldRecord* next = f->next;
    FreeField(f);
    f = next;
  }
  form.first = nullptr;
  form.last = nullptr;
  form.current = nullptr;
  form.start = nullptr;
}

void ResetForms();
const pc::ProgramStateReset joined{"winkit", ResetForms};

// Returns the module to its starting state. Form pointers held by callers are invalid afterwards.
void ResetForms() {
  while (all_forms != nullptr) {
    FormRecord* next = all_forms->next_form;
    FreeFields(*all_forms);
    all_forms->check = 0;
    delete all_forms;
    all_forms = next;
  }
  default_form = nullptr;
  field_insert = 0;
  access_level = 0;
}

// Sets up the working text of a text field: a copy of the caller's string
// as long as the field, with the picture's literals in place.
bool PrepareTextField(FieldRecord& f, const char* picture) {
  const char* buffer = static_cast<const char*>(f.buffer);
  const int buffer_length = buffer != nullptr ? static_cast<int>(std::strlen(buffer)) : 0;
  if (picture != nullptr) {
    // The caller's picture is used in place, not copied, so it must stay valid until the field is
    // freed. owns_picture stays false and FreeField does not delete it.
    f.picture_in_use = const_cast<char*>(picture);
  } else {
    // Without a picture, each character of the buffer gets an 'x', so the whole string can be
    // edited and letters keep their case.
    f.picture_in_use = new (std::nothrow) char[static_cast<size_t>(buffer_length) + 1];
    if (f.picture_in_use == nullptr) return false;
    std::memset(f.picture_in_use, 'x', static_cast<size_t>(buffer_length));
    f.picture_in_use[buffer_length] = '\0';
    f.owns_picture = true;
  }
  // The shorter of picture and string wins: an 8-character picture over a 5-character string gives
  // length 5. CopyBack therefore writes no further than the string reached when the field was
  // added.
  const int length = std::min(static_cast<int>(std::strlen(f.picture_in_use)), buffer_length);
  f.length = I16(length);
  f.working = new (std::nothrow) char[static_cast<size_t>(length) + 1]();
  if (f.working == nullptr) return false;
  if (length > 0) std::memcpy(f.working, buffer, static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    if (!EditablePosition(f, i)) f.working[i] = f.picture_in_use[i];
  }
  f.numeric = std::strchr(f.picture_in_use, '#') != nullptr ? 1 : 0;
  return true;
}

// Numeric fields: the default pictures are six and twenty '#'.
bool PrepareNumberField(FieldRecord& f, const char* picture) {
  if (picture != nullptr) {
    f.picture_in_use = const_cast<char*>(picture);
  } else {
    // Six positions are enough for the longest 16-bit value, -32768 with its sign.
    const int count = (f.flags & FIELD_INT) != 0 ? 6 : 20;
    f.picture_in_use = new (std::nothrow) char[static_cast<size_t>(count) + 1];
    if (f.picture_in_use == nullptr) return false;
    std::memset(f.picture_in_use, '#', static_cast<size_t>(count));
    f.picture_in_use[count] = '\0';
    f.owns_picture = true;
  }
  f.length = I16(static_cast<int>(std::strlen(f.picture_in_use)));
  f.working = new (std::nothrow) char[static_cast<size_t>(f.length) + 1]();
  if (f.working == nullptr) return false;
  f.numeric = 1;
  // Must come last: it reads the picture and length and writes into the working text set up above.
  FormatNumber(f);
  return true;
}

// The attributes the kit uses when no window is open.
int ResolveAttr(int attr, int win, bool edited) {
  // An explicit attribute wins, then the window's own, then the kit-wide one.
  if (attr != AttrDefault) return attr;
  if (const WinRecord* w = OpenWindow(win)) return edited ? w->attr_edited : w->attr_rest;
  return edited ? KitEditedAttr : KitRestAttr;
}

// Rebuilds the previous links and checks every record; false (KitErrno 7)
// at the first damaged one.
bool LinkFields(FormRecord& form) {
  // Only the next links are followed here; the previous links that backward moves and GroupStart
  // use are derived from them afresh.
  FieldRecord* previous = nullptr;
  for (FieldRecord* f = form.first; f != nullptr; f = f->next) {
    if (f->check != FIELD_CHECK) {
      KitErrno = KIT_NOT_A_FIELD;
      return false;
    }
    f->previous = previous;
    previous = f;
  }
  return true;
}

// The first field of the group (run of consecutive fields in one window)
// that f belongs to.
FieldRecord* GroupStart(FieldRecord* f) {
  while (f->previous != nullptr && f->previous->window == f->window) f = f->previous;
  return f;
}

// Groups are runs, not all fields of a window: with windows 1, 1, 2, 1 the last field is a group
// of its own. Returns null from the last group.
FieldRecord* NextGroup(FieldRecord* f) {
  FieldRecord* next = f->next;
  while (next != nullptr && next->window == f->window) next = next->next;
  return next;
}

// The record before this group's start is the last field of the group before, hence the second
// GroupStart to reach its first field.
FieldRecord* PreviousGroup(FieldRecord* f) {
  FieldRecord* start = GroupStart(f);
  return start->previous != nullptr ? GroupStart(start->previous) : nullptr;
}

// Edits one field the way FormRead does it: its window current, its help
// on the status line and its help context installed, hooks around it.
int16_t ReadOneField(FormRecord& form, FieldRecord& f) {
  // The window is selected before the hook and the editor run, so both find the field's window
  // current.
  if (open_count > 0 && OpenWindow(f.window) != nullptr) WinSelect(f.window);
  StatusText(f.help_text, AttrDefault);
  const void* previous_context = HelpContext(f.help_context);
  if (f.before_edit != nullptr) f.before_edit(&form);
  const int16_t key = EditField(&form, f);
  StatusText(nullptr, AttrDefault);
  HelpContext(previous_context);
  if (f.after_edit != nullptr) f.after_edit(&form);
  return key;
}

// Text is copied without a terminator, so the one already in the caller's buffer stays in place.
// Numbers go through StoreNumber, which converts them to the buffer's type.
void CopyBack(const FormRecord& form) {
  for (FieldRecord* f = form.first; f != nullptr; f = f->next) {
    if ((f->flags & (FIELD_INT | FIELD_DOUBLE)) != 0) {
      StoreNumber(*f);
    } else if (f->buffer != nullptr && f->working != nullptr) {
      std::memcpy(f->buffer, f->working, static_cast<size_t>(f->length));
    }
  }
}

}  // namespace

// Compares the tens digits. Class 21 at access level 12 fails here (2 against 1) but passes the
// units test in FieldShown (1 against 2), so the field is visible yet read-only.
bool FieldEditable(const FieldRecord& f) {
  const int cls = f.flags & FIELD_CLASS_MASK;
  return cls / 10 <= access_level / 10;
}

bool FieldShown(const FieldRecord& f) {
  const int cls = f.flags & FIELD_CLASS_MASK;
  return FieldEditable(f) || cls % 10 <= access_level % 10;
}

// Tells typing positions from picture literals. Positions outside the field give false, which lets
// EditField pass a validator's result minus one without a range check.
bool EditablePosition(const FieldRecord& f, int position) {
  if (position < 0 || position >= f.length) return false;
  const char c = f.picture_in_use[position];
  if ((f.flags & (FIELD_INT | FIELD_DOUBLE)) != 0) {
    return c == '#' || c == '-' || c == '*' || c == KeyNumExtra2;
  }
  // strchr also matches the terminating zero of its string, so a zero character has to be ruled
  // out separately.
  return std::strchr("9AaXx#", c) != nullptr && c != '\0';
}

void DrawField(FieldRecord& f, int attr) {
  f.current_attr = I16(attr);
  if (!FieldShown(f)) return;
  // Near the end of the text fewer cells may remain than the field may show: length 30, view 25
  // and shown_length 10 leave 5.
  const int count = std::min(static_cast<int>(f.shown_length), f.length - f.view);
  if (WinRecord* w = OpenWindow(f.window)) {
    if (f.row < 0 || f.row >= w->virt_rows) return;
    ReadyRows(*w, f.row, f.row + 1);
    for (int i = 0; i < count; ++i) {
      const int col = f.col + i;
      if (col < 0 || col >= w->virt_cols) continue;
      w->contents[f.row * w->virt_cols + col] =
          MakeCell(static_cast<uint8_t>(f.working[f.view + i]), attr);
      ShowCell(f.window, f.row, col);
    }
    return;
  }
  // Direct screen output is for programs with no window open at all. If others are open but the
  // field's own is not, nothing is drawn.
  if (open_count != 0 || f.row < 0 || f.row >= kScreenRows) return;
  for (int i = 0; i < count; ++i) {
    const int col = f.col + i;
    if (col < 0 || col >= kScreenCols) continue;
    const Cell cell = MakeCell(static_cast<uint8_t>(f.working[f.view + i]), attr);
    // Keeps the composed screen image in step with what is written to the display.
    composite[f.row * kScreenCols + col] = cell;
    VideoWrite(f.row, col, &cell, 1);
  }
}

}  // namespace winkit

using namespace winkit;

FormRecord* FormCreate(const char* name) {
  auto* form = new (std::nothrow) FormRecord{};
  if (form == nullptr) {
    KitErrno = KIT_OUT_OF_MEMORY;
    return nullptr;
  }
  form->check = FORM_CHECK;
  form->next_form = all_forms;
  all_forms = form;
  if (name != nullptr) {
    std::strncpy(form->name, name, sizeof form->name - 1);
    form->name[sizeof form->name - 1] = '\0';
  }
  return form;
}

// Frees the fields, not the record: the form stays valid and can take new fields until ResetForms
// deletes it. A form without fields counts as an error.
int16_t FormFree(FormRecord* form) {
  if (form == nullptr || form->check != FORM_CHECK) {
    KitErrno = KIT_NOT_A_FORM;
    return -1;
  }
  if (form->first == nullptr) {
    KitErrno = KIT_FORM_EMPTY;
    return -1;
  }
  FreeFields(*form);
  return 0;
}

// size includes the terminator: 5 gives four blanks and a zero. Such a string suits FieldAdd,
// which takes a text field's length from the string in the buffer.
int16_t StrBlank(char* buffer, int size) {
  if (buffer != nullptr && size > 0) {
    std::memset(buffer, ' ', static_cast<size_t>(size - 1));
    buffer[size - 1] = '\0';
  }
  return I16(size);
}

// A validator for FieldAdd: 0 accepts the text, anything else is a position counted from 1 to
// which EditField returns the cursor. Blank text gives 1, the first position.
int16_t FieldNotBlank(char* text, FormRecord* /*form*/) {
  if (text == nullptr) return 1;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != ' ') return 0;
  }
  return 1;
}

// Builds the record completely before linking it, so a failure leaves the form's chain unchanged.
// Buffer and flags are set ahead of the Prepare call, which reads both.
int16_t FieldAdd(FormRecord* form, int win, int row, int col, void* buffer, const char* picture,
                 FieldValidateFn validate, const char* helpText, const void* helpContext,
                 int attrEdited, int attrRest, int widthLimit, unsigned flags, ChoiceList* choices,
                 FieldHookFn beforeEdit, FieldHookFn afterEdit) {
  if (form == nullptr) {
    if (default_form == nullptr) default_form = FormCreate(nullptr);
    if (default_form == nullptr) return -1;
    form = default_form;
  }
  if (form->check != FORM_CHECK) {
    KitErrno = KIT_NOT_A_FORM;
    return -1;
  }
  auto* f = new (std::nothrow) FieldRecord{};
  if (f == nullptr) {
    KitErrno = KIT_OUT_OF_MEMORY;
    return -1;
  }
  f->check = FIELD_CHECK;
  f->window = I16(win == -1 ? WinCurrent : win);
  f->row = I16(row);
  f->col = I16(col);
  f->buffer = buffer;
  f->picture = picture;
  f->help_text = helpText;
  f->help_context = helpContext;
  f->validate = validate;
  f->width_limit = I16(widthLimit);
  f->flags = static_cast<uint16_t>(flags);
  f->choices = choices;
  f->before_edit = beforeEdit;
  f->after_edit = afterEdit;

  const bool numeric_buffer = (f->flags & (FIELD_INT | FIELD_DOUBLE)) != 0;
  const bool ready =
      numeric_buffer ? PrepareNumberField(*f, picture) : PrepareTextField(*f, picture);
  if (!ready) {
    FreeField(f);
    KitErrno = KIT_OUT_OF_MEMORY;
    return -1;
  }
  f->shown_length = f->length;
  // A negative limit means none. A field of length 30 with limit 10 shows 10 cells, and the editor
  // slides the view over the rest.
  if (widthLimit >= 0 && widthLimit < f->length) f->shown_length = I16(widthLimit);
  f->attr_edited = I16(ResolveAttr(attrEdited, f->window, true));
  f->attr_rest = I16(ResolveAttr(attrRest, f->window, false));

  if (form->last == nullptr) {
    form->first = f;
  } else {
    form->last->next = f;
    f->previous = form->last;
  }
  form->last = f;
  DrawField(*f, f->attr_rest);
  return 0;
}

// Runs the default form once and returns the ending key, or -1 on failure. The fields are freed at
// the end, so they must be added again before the next run.
int16_t FormRead() {
  if (default_form == nullptr || default_form->check != FORM_CHECK) {
    KitErrno = KIT_NO_DEFAULT_FORM;
    return -1;
  }
  FormRecord& form = *default_form;
  if (form.first == nullptr) {
    KitErrno = KIT_FORM_EMPTY;
    return -1;
  }
  if (!LinkFields(form)) {
    // The damaged record and those after it cannot be followed; the form
    // starts empty again.
    FreeFields(form);
    return -1;
  }
  const int16_t remembered = WinCurrent;
  FieldRecord* f = form.start != nullptr ? form.start : form.first;
  bool forwards = true;
  int16_t key = 0;
  for (;;) {
    form.current = f;
    if (!FieldShown(*f)) {
      // Passed over in the current direction; forwards past the last field
      // ends the form as Enter does.
      KitErrno = KIT_BAD_FIELD_TYPE;
      // key is still 0 only if no field has been edited yet; a form whose fields are all hidden
      // thus ends with Enter.
      if (key == 0) key = KEY_ENTER;
      if (!forwards && f->previous != nullptr) {
        f = f->previous;
        continue;
      }
      // Going back past a hidden first field turns the search round, so the cursor returns to the
      // next field that can be shown.
      forwards = true;
      if (f->next == nullptr) break;
      f = f->next;
      continue;
    }
    key = ReadOneField(form, *f);
    form.ending_key = key;
    if (key == KeyAbort || key == KeyFinish) break;
    if (key == KeyFieldUp) {
      forwards = false;
      if (f->previous != nullptr) f = f->previous;
    } else if (key == KEY_ENTER) {
      forwards = true;
      // Enter on the last field ends the form, whereas KeyFieldDown there edits the same field
      // again.
      if (f->next == nullptr) break;
      f = f->next;
    } else if (key == KeyFieldDown) {
      forwards = true;
      if (f->next != nullptr) f = f->next;
    } else if (key == KeyNextPage) {
      FieldRecord* next = NextGroup(f);
      if (next == nullptr) {
        Beep();
      } else {
        forwards = true;
        f = next;
      }
    } else if (key == KeyPrevPage) {
      FieldRecord* previous = PreviousGroup(f);
      if (previous == nullptr) {
        Beep();
      } else {
        forwards = false;
        f = previous;
      }
    }
  }
  // Abort leaves the caller's buffers as they were. The copy has to happen before FreeFields
  // deletes the working texts.
  if (key != KeyAbort) CopyBack(form);
  if (open_count > 0 && OpenWindow(remembered) != nullptr) WinSelect(remembered);
  ++form.run_count;
  form.ending_key = key;
  FreeFields(form);
  return key;
}
