// Data-entry forms: a list of fields placed in windows, added one by one
// with FieldAdd (each is drawn at once) and edited in turn by FormRead,
// which returns the key that ended the form.
//
// Esc ends a form without touching the callers' buffers; any other ending
// copies every field's new value back. Fields are text fields (the buffer
// is a NUL-terminated string), numeric fields (a 16-bit integer or a
// double) or, with a choice list, fields filled from a list of strings.
#pragma once

#include <cstdint>

inline constexpr uint16_t FORM_CHECK = 902;
inline constexpr uint16_t FIELD_CHECK = 105;
inline constexpr uint16_t CHOICE_CHECK = 4692;

// Field flags.
inline constexpr uint16_t FIELD_CLASS_MASK = 0x007F;   // access class
inline constexpr uint16_t FIELD_CLEAR_FIRST = 0x0080;  // first printable key clears the field
inline constexpr uint16_t FIELD_AUTO_END = 0x0100;     // typing the last position ends the field
inline constexpr uint16_t FIELD_CHOICE_KEEP = 0x0200;  // typed characters keep the list open
inline constexpr uint16_t FIELD_TEXT = 0x0800;         // buffer is a character string
inline constexpr uint16_t FIELD_INT = 0x1000;          // buffer is an int16_t
inline constexpr uint16_t FIELD_DOUBLE = 0x2000;       // buffer is a double

struct FormRecord;
struct FieldRecord;
struct ChoiceList;

// 0 accepts the working text; n > 0 edits the field again at position n
// (counted from 1).
using FieldValidateFn = int16_t (*)(char* text, FormRecord* form);
// Called with the form before and after a field is edited.
using FieldHookFn = void (*)(FormRecord* form);

struct FormRecord {
  FieldRecord* first;
  FieldRecord* last;
  FieldRecord* current;
  FieldRecord* start;  // field to begin with, null = the first
  char name[32];
  uint16_t check;
  int16_t run_count;      // one more at every end of FormRead
  int16_t ending_key;     // the key that ended the last field or form
  FormRecord* next_form;  // every form the kit made, newest first
};

struct FieldRecord {
  FieldRecord* next;
  FieldRecord* previous;
  uint16_t check;
  int16_t row, col;  // first cell inside the window's contents
  void* buffer;      // the caller's
  const char* picture;
  const char* help_text;
  const void* help_context;
  FieldValidateFn validate;
  int16_t attr_edited;
  int16_t attr_rest;
  int16_t width_limit;  // cells shown, -1 = the whole field
  uint16_t flags;
  ChoiceList* choices;
  FieldHookFn before_edit;
  FieldHookFn after_edit;
  char* picture_in_use;  // the caller's picture, or a generated one
  char* working;         // the value being edited
  int16_t current_attr;
  int16_t numeric;       // 1 when the picture holds '#'
  int16_t shown_length;  // cells the field occupies on the screen
  int16_t window;
  // Kept by the kit while the form runs.
  int16_t length;     // positions in the field
  int16_t view;       // first position shown when the field slides
  int16_t cleared;    // FIELD_CLEAR_FIRST has acted
  bool owns_picture;  // picture_in_use was generated
};

// Adds a field to form (null: the default form, made on first use) in
// window win (-1: the current window) at row, col, and draws it at rest.
// 0; -1 with KitErrno 1 (no memory) or 2 (not a form).
int16_t FieldAdd(FormRecord* form, int win, int row, int col, void* buffer, const char* picture,
                 FieldValidateFn validate, const char* helpText, const void* helpContext,
                 int attrEdited, int attrRest, int widthLimit, unsigned flags, ChoiceList* choices,
                 FieldHookFn beforeEdit, FieldHookFn afterEdit);
// Edits the fields of the default form and empties it. Returns the ending
// key; -1 when there is no default form (KitErrno 3), it has no fields
// (8) or a field record is damaged (7).
int16_t FormRead();
// A new form (name cut to 31 characters), or null (KitErrno 1). Forms live
// until the program ends.
FormRecord* FormCreate(const char* name);
// Frees the form's fields; the form record stays. 0; -1 with KitErrno 2
// (not a form) or 8 (no fields).
int16_t FormFree(FormRecord* form);
// Fills buffer with size - 1 blanks and a NUL; returns size.
int16_t StrBlank(char* buffer, int size);
// The kit's blank test for validate: refuses an empty or all-blank text
// (at position 1), accepts anything else.
int16_t FieldNotBlank(char* text, FormRecord* form);

// Choice lists: strings offered in a window while a field is edited.
// Enter copies the chosen entry's value into the field.
struct ChoiceEntry {
  uint16_t check;
  ChoiceEntry* next;
  ChoiceEntry* previous;
  const char* text;   // shown in the list
  const char* value;  // copied into the field (null: the text)
};
struct ChoiceList {
  uint16_t check;
  ChoiceEntry* first;
  ChoiceEntry* last;
  int16_t count;
  int16_t wrap;  // 1: moving past either end wraps around
};
// A new, empty list, or null (KitErrno 1).
ChoiceList* ChoiceCreate(int wrap);
// 0; -1 with KitErrno 21 (not a choice list) or 1.
int16_t ChoiceAdd(ChoiceList* list, const char* text, const char* value);
// 0; -1 with KitErrno 21.
int16_t ChoiceFree(ChoiceList* list);

namespace winkit {

// The default form (null until the first FieldAdd).
extern FormRecord* default_form;
// Typing inserts (1) or overwrites (0) in every text field; kept from
// field to field and form to form.
extern int16_t field_insert;
// The kit's access level: a field of class c is editable when c / 10 is
// at most level / 10, and shown when it is editable or c % 10 is at most
// level % 10.
extern int16_t access_level;

bool FieldEditable(const FieldRecord& f);
bool FieldShown(const FieldRecord& f);

// Draws the field in attr from its view position (forms.cpp).
void DrawField(FieldRecord& f, int attr);
// Edits one field until a key ends it; returns that key (field_edit.cpp).
int16_t EditField(FormRecord* form, FieldRecord& f);
// Editing of a field with a choice list: returns the ending key, or 0 when
// the list was closed by a character that the field's own editing gets
// (pushed back) (field_choice.cpp).
int16_t RunChoiceList(FormRecord* form, FieldRecord& f);

// Numeric fields (field_numeric.cpp): the working text for the value in
// the caller's buffer, and the value read back from the working text.
void FormatNumber(FieldRecord& f);
void StoreNumber(const FieldRecord& f);
// True when picture character p is a position the user types into.
bool EditablePosition(const FieldRecord& f, int position);

}  // namespace winkit
