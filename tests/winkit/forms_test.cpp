// Forms and text fields: moving between fields, the ending keys, what
// reaches the callers' buffers, pictures, Del and Backspace, insert mode,
// validators, the sliding view, help texts and access classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"

namespace {

using kit_test::CaptureScreen;
using kit_test::RecordDisplayOutput;
using kit_test::RunKit;
using kit_test::Screen;

// A bordered dialog across the screen: rows 2-15, inner columns 1-78.
int16_t OpenDialog() {
  return WinOpen(2, 0, 15, 79, " Dialog ", WIN_BORDER | WIN_SHOWN | WIN_CURSOR, 0, 0, 0, ' ');
}

int Beeps(const std::string& output) {
  return static_cast<int>(std::count(output.begin(), output.end(), '\a'));
}

std::vector<Screen> seen;
int16_t Snapshot(int16_t key) {
  seen.push_back(CaptureScreen());
  return key;
}

const char kName32[] = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";

TEST(FormRead, EndingKeysAndWhatReachesTheBuffers) {
  struct Case {
    const char* keys;
    int16_t result;
    const char* name;  // first 8 characters of the 32-character name field
    const char* type;  // the one-letter field
  };
  const Case cases[] = {
      // Esc in the second field after editing both: nothing changes.
      {"abc{Enter}c{Esc}", 27, "        ", "M"},
      {"abc{Esc}", 27, "        ", "M"},
      // Enter on the last field ends the form.
      {"abc{Enter}c{Enter}", 13, "abc     ", "C"},
      // Ctrl-J ends at once and counts as a normal ending.
      {"abc{Ctrl-J}", 10, "abc     ", "M"},
      // Down on the last field stays there; Up goes back to the first
      // position of the previous field.
      {"abc{Down}{Down}c{Up}x{Enter}{Enter}", 13, "xbc     ", "C"},
      // Up on the first field stays.
      {"{Up}q{Down}{Ctrl-J}", 10, "q       ", "M"},
  };
  for (const Case& c : cases) {
    char name[33];
    char type[2] = "M";
    int16_t result = 0;
    StrBlank(name, sizeof name);
    RunKit(
        [&] {
          ScreenInit(0);
          const int16_t w = OpenDialog();
          FieldAdd(nullptr, w, 1, 9, name, kName32, nullptr, nullptr, nullptr, 0x30, AttrDefault,
                   -1, FIELD_TEXT, nullptr, nullptr, nullptr);
          FieldAdd(nullptr, w, 5, 33, type, "X", nullptr, nullptr, nullptr, 0x30, AttrDefault, -1,
                   FIELD_TEXT, nullptr, nullptr, nullptr);
          result = FormRead();
        },
        c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(std::string(name, 8), c.name);
    EXPECT_EQ(std::strlen(name), 32u);
    EXPECT_STREQ(type, c.type);
  }
}

TEST(FieldEditing, PicturesDeleteBackspaceAndInsert) {
  struct Case {
    const char* picture;
    const char* initial;
    unsigned flags;
    const char* keys;
    const char* expected;
    int beeps;
  };
  const Case cases[] = {
      // A one-character "X" field: "y" is stored as "Y", a second one beeps.
      {"X", " ", FIELD_TEXT, "yz{Enter}", "Y", 1},
      {"x", " ", FIELD_TEXT, "y{Enter}", "y", 0},
      // Backspace on the typed last position blanks it, so it can be typed
      // again.
      {"X", " ", FIELD_TEXT, "y{Backspace}z{Enter}", "Z", 0},
      {"AaX", "   ", FIELD_TEXT, "bcd{Enter}", "BcD", 0},
      {"999", "   ", FIELD_TEXT, "1a2{Enter}", "12 ", 1},
      {"AA", "  ", FIELD_TEXT, "7q{Enter}", "Q ", 1},
      // Literals are shown and copied, and the cursor skips them.
      {"99-99", "     ", FIELD_TEXT, "1234{Enter}", "12-34", 0},
      {"99-99", "12x34", FIELD_TEXT, "{Enter}", "12-34", 0},
      // Del closes up the run of equal picture characters under the cursor.
      {"xxxx", "abcd", FIELD_TEXT, "{Del}{Enter}", "bcd ", 0},
      {"99-99", "12-34", FIELD_TEXT, "{Del}{Enter}", "2 -34", 0},
      {"99-99", "12-34", FIELD_TEXT, "{Right}{Right}{Del}{Enter}", "12-4 ", 0},
      // Backspace moves left and deletes there; at the first position it
      // beeps.
      {"xxxx", "abcd", FIELD_TEXT, "{Right}{Backspace}{Enter}", "bcd ", 0},
      {"xxx", "abc", FIELD_TEXT, "{Backspace}{Enter}", "abc", 1},
      {"xx", "  ", FIELD_TEXT, "ab{Backspace}{Backspace}c{Enter}", "c ", 0},
      // Moves stop at the ends with a beep; other keys only beep.
      {"xx", "ab", FIELD_TEXT, "{Right}{Right}{Left}{Left}{Enter}", "ab", 2},
      {"xxx", "abc", FIELD_TEXT, "{Home}{F4}{#130}{Enter}", "abc", 3},
      // Insert mode moves the rest of the run right; the last drops off.
      {"xxxx", "abcd", FIELD_TEXT, "{Ins}z{Ins}{Enter}", "zabc", 0},
      {"99-99", "12-34", FIELD_TEXT, "{Ins}5{Ins}{Enter}", "51-34", 0},
      // The first printable key clears the field.
      {"xxxx", "abcd", FIELD_TEXT | FIELD_CLEAR_FIRST, "zy{Enter}", "zy  ", 0},
      {"xxxx", "abcd", FIELD_TEXT | FIELD_CLEAR_FIRST, "{Right}{Del}{Enter}", "acd ", 0},
      // Typing the last position ends the field as Enter.
      {"xx", "  ", FIELD_TEXT | FIELD_AUTO_END, "ab", "ab", 0},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::strcpy(buffer, c.initial);
    std::string output;
    int16_t result = 0;
    RunKit(
        [&] {
          ScreenInit(0);
          const int16_t w = OpenDialog();
          RecordDisplayOutput(&output);
          FieldAdd(nullptr, w, 1, 1, buffer, c.picture, nullptr, nullptr, nullptr, AttrDefault,
                   AttrDefault, -1, c.flags, nullptr, nullptr, nullptr);
          result = FormRead();
        },
        c.keys);
    SCOPED_TRACE(testing::Message() << "picture \"" << c.picture << "\", initial \"" << c.initial
                                    << "\", keys " << c.keys);
    EXPECT_EQ(result, KEY_ENTER);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(Beeps(output), c.beeps);
  }
}

TEST(FieldEditing, InsertModeIsKeptFromFormToForm) {
  char first[5] = "abcd";
  char second[5] = "1234";
  char third[5] = "wxyz";
  RunKit(
      [&] {
        ScreenInit(0);
        const int16_t w = OpenDialog();
        FieldAdd(nullptr, w, 1, 1, first, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                 AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr);
        FormRead();
        FieldAdd(nullptr, w, 2, 1, second, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                 AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr);
        FormRead();
        FieldAdd(nullptr, w, 3, 1, third, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                 AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr);
        FormRead();
      },
      "{Ins}z{Enter}y{Ins}{Enter}q{Enter}");
  EXPECT_STREQ(first, "zabc");
  EXPECT_STREQ(second, "y123");
  EXPECT_STREQ(third, "qxyz");
}

// Refuses a text holding '?', asking for the position of the first one.
int16_t NoQuestionMark(char* text, FormRecord* /*form*/) {
  const char* q = std::strchr(text, '?');
  return q == nullptr ? 0 : static_cast<int16_t>(q - text + 1);
}

int validate_calls = 0;
int16_t CountingBlankTest(char* text, FormRecord* form) {
  ++validate_calls;
  return FieldNotBlank(text, form);
}

TEST(FieldEditing, ValidatorsKeepTheUserInTheField) {
  struct Case {
    FieldValidateFn validate;
    const char* keys;
    int16_t result;
    const char* expected;  // first 5 characters
  };
  const Case cases[] = {
      // The kit's blank test: Enter on an all-blank field stays there.
      {FieldNotBlank, "{Enter}ab{Enter}", 13, "ab   "},
      // Esc and Ctrl-J are not checked.
      {FieldNotBlank, "{Esc}", 27, "     "},
      {FieldNotBlank, "{Ctrl-J}", 10, "     "},
      // The field is edited again at the position the validator names.
      {NoQuestionMark, "ab?d{Enter}x{Enter}", 13, "abxd "},
  };
  for (const Case& c : cases) {
    char buffer[6];
    StrBlank(buffer, sizeof buffer);
    int16_t result = 0;
    RunKit(
        [&] {
          ScreenInit(0);
          const int16_t w = OpenDialog();
          FieldAdd(nullptr, w, 1, 1, buffer, "xxxxx", c.validate, nullptr, nullptr, AttrDefault,
                   AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr);
          result = FormRead();
        },
        c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(buffer, c.expected);
  }

  validate_calls = 0;
  char buffer[6];
  StrBlank(buffer, sizeof buffer);
  RunKit(
      [&] {
        ScreenInit(0);
        const int16_t w = OpenDialog();
        FieldAdd(nullptr, w, 1, 1, buffer, "xxxxx", CountingBlankTest, nullptr, nullptr,
                 AttrDefault, AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr);
        FormRead();
      },
      // Up and Down are checked as Enter is.
      "{Down}{Up}a{Enter}");
  EXPECT_EQ(validate_calls, 3);
  EXPECT_STREQ(buffer, "a    ");
}

TEST(FieldEditing, SeventyFiveCharactersWithAndWithoutAWidthLimit) {
  const std::string typed =
      "The quick brown fox jumps over the lazy dog and keeps running far away!!!!";  // 74
  ASSERT_EQ(typed.size(), 74u);
  const std::string all = typed + "Z";  // 75: the last position
  const std::string picture(75, 'x');
  struct Case {
    int width;
    // What row 1 of the dialog (screen row 4) shows from column 1 while the
    // last key is read, and after the form.
    std::string editing;
    std::string after;
  };
  const Case cases[] = {
      {-1, all, all},
      // Cursor on the last position: the 20 cells show positions 55-74.
      {20, all.substr(55, 20) + std::string(55, ' '), all.substr(0, 20) + std::string(55, ' ')},
  };
  for (const Case& c : cases) {
    char buffer[76];
    StrBlank(buffer, sizeof buffer);
    std::string output;
    seen.clear();
    const Screen after = RunKit(
        [&] {
          ScreenInit(0);
          const int16_t w = OpenDialog();
          RecordDisplayOutput(&output);
          FieldAdd(nullptr, w, 1, 1, buffer, picture.c_str(), nullptr, nullptr, nullptr,
                   AttrDefault, AttrDefault, c.width, FIELD_TEXT, nullptr, nullptr, nullptr);
          KeySetFilter(Snapshot);
          FormRead();
        },
        all + "!{Enter}");
    SCOPED_TRACE(testing::Message() << "width " << c.width);
    EXPECT_EQ(std::string(buffer), all);
    EXPECT_EQ(Beeps(output), 1);  // the 76th character
    ASSERT_EQ(seen.size(), all.size() + 2);
    const Screen& editing = seen.back();
    EXPECT_EQ(editing.Text(4, 2, 76), c.editing) << editing;
    EXPECT_EQ(after.Text(4, 2, 76), c.after) << after;
    if (c.width > 0) {
      // Half-way the view has slid so that the cursor stays inside it.
      const Screen& middle = seen[30];  // 30 characters typed
      EXPECT_EQ(middle.Text(4, 2, 21), all.substr(11, 19) + " ") << middle;
      EXPECT_EQ(middle.cursor_col, 21) << middle;
    }
  }
}

TEST(FormRead, PageKeysMoveByGroupsOfFieldsInOneWindow) {
  char a[2] = "a";
  char b[2] = "b";
  char c[2] = "c";
  std::string output;
  int16_t current_after = 0;
  int16_t second = 0;
  RunKit(
      [&] {
        ScreenInit(0);
        const int16_t first = WinOpen(2, 0, 8, 39, nullptr, WIN_BORDER | WIN_SHOWN, 0, 0, 0, ' ');
        second = WinOpen(2, 40, 8, 79, nullptr, WIN_BORDER | WIN_SHOWN, 0, 0, 0, ' ');
        RecordDisplayOutput(&output);
        FieldAdd(nullptr, first, 1, 1, a, "x", nullptr, nullptr, nullptr, AttrDefault, AttrDefault,
                 -1, FIELD_TEXT, nullptr, nullptr, nullptr);
        FieldAdd(nullptr, first, 2, 1, b, "x", nullptr, nullptr, nullptr, AttrDefault, AttrDefault,
                 -1, FIELD_TEXT, nullptr, nullptr, nullptr);
        FieldAdd(nullptr, second, 1, 1, c, "x", nullptr, nullptr, nullptr, AttrDefault, AttrDefault,
                 -1, FIELD_TEXT, nullptr, nullptr, nullptr);
        FormRead();
        current_after = WinCurrent;
      },
      // f1: PgDn to f3, "z"; PgUp back to f1, "q"; PgUp in the first group
      // beeps; Down to f2; PgDn to f3; PgDn with nothing after beeps.
      "{PgDn}z{PgUp}q{PgUp}{Down}{PgDn}{PgDn}{Ctrl-J}");
  EXPECT_STREQ(a, "q");
  EXPECT_STREQ(b, "b");
  EXPECT_STREQ(c, "z");
  EXPECT_EQ(Beeps(output), 2);
  // The window current before FormRead is current again.
  EXPECT_EQ(current_after, second);
}

const char kNameHelp[] = " Type the Application name  (ESC to abort)";
const char kContext[] = "field context";
const char kOuterContext[] = "outer context";
std::vector<const void*> contexts;
int16_t RecordContext(int16_t key) {
  seen.push_back(CaptureScreen());
  const void* current = HelpContext(nullptr);
  HelpContext(current);
  contexts.push_back(current);
  return key;
}

TEST(FormRead, HelpTextHelpContextAndAttributes) {
  seen.clear();
  contexts.clear();
  char name[33];
  StrBlank(name, sizeof name);
  const void* context_after = nullptr;
  const Screen after = RunKit(
      [&] {
        ScreenInit(0);
        SetStatusWindow(WinOpenAuto(24, 0, 24, 53, "status", WIN_SHOWN, 1, 0));
        const int16_t w = OpenDialog();
        HelpContext(kOuterContext);
        FieldAdd(nullptr, w, 1, 9, name, kName32, FieldNotBlank, kNameHelp, kContext,
                 ClrBack * ClrCyan + ClrBlack, AttrDefault, -1, FIELD_TEXT, nullptr, nullptr,
                 nullptr);
        KeySetFilter(RecordContext);
        FormRead();
        context_after = HelpContext(nullptr);
      },
      "ab{Enter}");
  ASSERT_EQ(seen.size(), 3u);
  const Screen& editing = seen[0];
  EXPECT_EQ(editing.Text(24, 0, 53),
            std::string(kNameHelp) + std::string(54 - sizeof kNameHelp + 1, ' '))
      << editing;
  EXPECT_EQ(editing.Attrs(4, 10, 11), "30 30") << editing;
  // The cursor stands on the field's second position after one character.
  EXPECT_EQ(seen[1].cursor_row, 4);
  EXPECT_EQ(seen[1].cursor_col, 11);
  for (const void* c : contexts) EXPECT_EQ(c, kContext);
  EXPECT_EQ(context_after, kOuterContext);
  // At rest: scheme 0's field-at-rest attribute, and no help text.
  EXPECT_EQ(after.Text(4, 10, 13), "ab  ") << after;
  EXPECT_EQ(after.Attrs(4, 10, 11), "0B 0B") << after;
  EXPECT_EQ(after.Text(24, 0, 53), std::string(54, ' ')) << after;
}

TEST(FormRead, AccessClasses) {
  char shown_only[3] = "ab";
  char hidden[3] = "cd";
  char open[2] = " ";
  std::string output;
  const Screen s = RunKit(
      [&] {
        ScreenInit(0);
        const int16_t w = OpenDialog();
        RecordDisplayOutput(&output);
        FieldAdd(nullptr, w, 1, 1, shown_only, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                 AttrDefault, -1, FIELD_TEXT | 10, nullptr, nullptr, nullptr);
        FieldAdd(nullptr, w, 2, 1, hidden, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                 AttrDefault, -1, FIELD_TEXT | 11, nullptr, nullptr, nullptr);
        FieldAdd(nullptr, w, 3, 1, open, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                 AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr);
        FormRead();
      },
      // A change in the shown-only field beeps; Right may move through it;
      // the hidden field is passed over.
      "z{Right}{Del}{Enter}y{Enter}");
  EXPECT_STREQ(shown_only, "ab");
  EXPECT_STREQ(hidden, "cd");
  EXPECT_STREQ(open, "y");
  EXPECT_EQ(Beeps(output), 2);
  EXPECT_EQ(s.Text(4, 2, 3), "ab") << s;
  EXPECT_EQ(s.Text(5, 2, 3), "  ") << s;  // never drawn
}

TEST(FormRead, Failures) {
  RunKit(
      [] {
        ScreenInit(0);
        KitErrno = 0;
        EXPECT_EQ(FormRead(), -1);
        EXPECT_EQ(KitErrno, KIT_NO_DEFAULT_FORM);

        char text[3] = "ab";
        EXPECT_EQ(FieldAdd(nullptr, -1, 0, 0, text, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                           AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr),
                  0);
        EXPECT_EQ(FormRead(), KEY_ENTER);
        // The form is emptied by FormRead.
        EXPECT_EQ(FormRead(), -1);
        EXPECT_EQ(KitErrno, KIT_FORM_EMPTY);
        EXPECT_EQ(FormFree(winkit::default_form), -1);
        EXPECT_EQ(KitErrno, KIT_FORM_EMPTY);

        FormRecord* form = FormCreate("named");
        ASSERT_NE(form, nullptr);
        EXPECT_STREQ(form->name, "named");
        form->check = 0;
        EXPECT_EQ(FieldAdd(form, -1, 0, 0, text, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                           AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr),
                  -1);
        EXPECT_EQ(KitErrno, KIT_NOT_A_FORM);
        EXPECT_EQ(FormFree(form), -1);
        EXPECT_EQ(KitErrno, KIT_NOT_A_FORM);
        form->check = FORM_CHECK;
        EXPECT_EQ(FieldAdd(form, -1, 0, 0, text, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                           AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr),
                  0);
        EXPECT_EQ(FormFree(form), 0);
        EXPECT_EQ(form->first, nullptr);

        // A damaged field record stops FormRead.
        FieldAdd(nullptr, -1, 0, 0, text, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                 AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr);
        FieldRecord* field = winkit::default_form->first;
        field->check = 0;
        EXPECT_EQ(FormRead(), -1);
        EXPECT_EQ(KitErrno, KIT_NOT_A_FIELD);
        delete[] field->working;
        delete[] field->picture_in_use;
        delete field;
      },
      "{Enter}");
}

TEST(StrBlank, FillsSizeLessOneBlanks) {
  char buffer[8];
  std::memset(buffer, 'q', sizeof buffer);
  EXPECT_EQ(StrBlank(buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 6), std::string("    \0q", 6));
  EXPECT_EQ(FieldNotBlank(buffer, nullptr), 1);
  buffer[2] = 'a';
  EXPECT_EQ(FieldNotBlank(buffer, nullptr), 0);
  buffer[0] = '\0';
  EXPECT_EQ(FieldNotBlank(buffer, nullptr), 1);
}

}  // namespace
