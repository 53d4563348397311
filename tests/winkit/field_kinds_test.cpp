// Numeric fields and fields with a choice list.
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

// Opens a bordered window over screen rows 2-15 and the full width. The border takes one cell, so
// window position (0, 0) is screen cell (3, 1), and the fields added at (1, 1) below start at
// screen row 4, column 2.
int16_t OpenDialog() {
  return WinOpen(2, 0, 15, 79, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CURSOR, 0, 0, 0, ' ');
}

TEST(NumericField, ShownThroughThePictureAndReadBack) {
  struct Case {
    bool is_double;
    double value;
    const char* picture;  // null: the default picture
    const char* keys;
    std::string shown;  // at rest after FieldAdd, from the field's first cell
    double result;
  };
  // In the "12.5" case the field rests as " 12.50"; two Rights put the cursor on the "2", the 9
  // overwrites it, and " 19.50" is read back as 19.5. The Enter-only cases show that a cut value
  // is also stored: 3.14159 comes back as 3.14.
  const Case cases[] = {
      {false, 42, "####", "{Enter}", "  42", 42},
      {false, 42, "####", "1234{Enter}", "  42", 1234},
      {false, -5, nullptr, "{Enter}", "    -5", -5},
      {false, 7, "##", "{Esc}", " 7", 7},
      // Decimals are cut to the picture's, not rounded.
      {true, 3.14159, "###.##", "{Enter}", "  3.14", 3.14},
      {true, 2.999, "###.##", "{Enter}", "  2.99", 2.99},
      {true, 12.5, "###.##", "{Right}{Right}9{Enter}", " 12.50", 19.5},
      // A value that does not fit shows stars and is left alone.
      {true, 12345.6, "###.##", "{Enter}", "***.**", 12345.6},
      {true, 0.25, "$##.###", "{Enter}", "  0.250", 0.25},
  };
  for (const Case& c : cases) {
    int16_t whole = static_cast<int16_t>(c.value);
    double real = c.value;
    Screen shown;
    RunKit(
        [&] {
          ScreenInit(0);
          const int16_t w = OpenDialog();
          // The type flag must agree with the variable behind the untyped pointer, since FieldAdd
          // has no other way to tell a double from an int16_t.
          FieldAdd(nullptr, w, 1, 1, c.is_double ? static_cast<void*>(&real) : &whole, c.picture,
                   nullptr, nullptr, nullptr, AttrDefault, AttrDefault, -1,
                   c.is_double ? FIELD_DOUBLE : FIELD_INT, nullptr, nullptr, nullptr);
          // Captured before FormRead, so this is what FieldAdd drew and the keys have had no
          // effect on it yet.
          shown = CaptureScreen();
          FormRead();
        },
        c.keys);
    SCOPED_TRACE(testing::Message()
                 << c.value << " through " << (c.picture ? c.picture : "(default)") << ", keys "
                 << c.keys);
    // The last argument is the last column, inclusive: the four characters of "  42" fill columns
    // 2 to 5.
    EXPECT_EQ(shown.Text(4, 2, 1 + static_cast<int>(c.shown.size())), c.shown) << shown;
    if (c.is_double) {
      EXPECT_DOUBLE_EQ(real, c.result);
    } else {
      EXPECT_EQ(whole, static_cast<int16_t>(c.result));
    }
  }
}

// Builds a list from the first `count` names, which must not exceed the 12 in the array. The null
// third argument gives an entry no separate value, so its own text goes into the field. The caller
// releases the list with ChoiceFree.
ChoiceList* Colours(int wrap, int count = 3) {
  ChoiceList* list = ChoiceCreate(wrap);
  const char* names[] = {"Red",   "Green", "Blue", "Cyan", "Brown", "Black",
                         "White", "Grey",  "Pink", "Gold", "Teal",  "Lime"};
  for (int i = 0; i < count; ++i) ChoiceAdd(list, names[i], nullptr);
  return list;
}

TEST(ChoiceField, PickingFromTheList) {
  struct Case {
    int wrap;
    int count;
    const char* keys;
    int16_t result;
    const char* expected;
    int beeps;
  };
  // End and Home move one entry down and up, Ctrl-End and Ctrl-Home eight. With 12 entries,
  // Ctrl-End goes from Red (0) to Pink (8), then stops at Lime (11), then beeps; Ctrl-Home goes
  // back eight to Cyan (3). With wrap on, three Ends in a list of three return to Red without a
  // beep.
  const Case cases[] = {
      {0, 3, "{Enter}", 13, "Red  ", 0},
      {0, 3, "{End}{Enter}", 13, "Green", 0},
      {0, 3, "{End}{End}{End}{Enter}", 13, "Blue ", 1},
      {0, 3, "{Home}{Enter}", 13, "Red  ", 1},
      {1, 3, "{Home}{Enter}", 13, "Blue ", 0},
      {1, 3, "{End}{End}{End}{Enter}", 13, "Red  ", 0},
      // A window height at a time, beeping at the ends.
      {0, 12, "{Ctrl-End}{Enter}", 13, "Pink ", 0},
      {0, 12, "{Ctrl-End}{Ctrl-End}{Ctrl-End}{Ctrl-Home}{Enter}", 13, "Cyan ", 1},
      {0, 12, "{Ctrl-Home}{Enter}", 13, "Red  ", 1},
      // Esc and Ctrl-J end the field and the form; other extended keys do
      // nothing.
      {0, 3, "{End}{Esc}", 27, "abcde", 0},
      {0, 3, "{End}{F4}{Ctrl-J}", 10, "abcde", 0},
      // A character closes the list and is typed into the field.
      {0, 3, "q{Enter}", 13, "qbcde", 0},
  };
  for (const Case& c : cases) {
    // No picture is given, so the five characters here set the field's width; a shorter choice is
    // padded to it, as in "Red  ".
    char buffer[6] = "abcde";
    int16_t result = 0;
    std::string output;
    RunKit(
        [&] {
          ScreenInit(0);
          const int16_t w = OpenDialog();
          RecordDisplayOutput(&output);
          ChoiceList* list = Colours(c.wrap, c.count);
          FieldAdd(nullptr, w, 1, 1, buffer, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                   AttrDefault, -1, FIELD_TEXT, list, nullptr, nullptr);
          result = FormRead();
          // The list opens while FormRead runs, so it may be freed only after FormRead has
          // returned.
          EXPECT_EQ(ChoiceFree(list), 0);
        },
        c.keys);
    SCOPED_TRACE(testing::Message()
                 << c.count << " entries, wrap " << c.wrap << ", keys " << c.keys);
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(static_cast<int>(std::count(output.begin(), output.end(), '\a')), c.beeps);
  }
}

std::vector<Screen> seen;
// A key filter that takes a picture of the screen for each key. It runs before the key is acted
// on, so a capture shows the effect of the keys before it. Returning the key unchanged lets it
// through; 0 would swallow it.
int16_t Snapshot(int16_t key) {
  seen.push_back(CaptureScreen());
  return key;
}

TEST(ChoiceField, ListWindowAndValues) {
  seen.clear();
  char buffer[6] = "     ";
  const Screen after = RunKit(
      [&] {
        ScreenInit(0);
        const int16_t w = OpenDialog();
        ChoiceList* list = ChoiceCreate(0);
        ChoiceAdd(list, "Red colour", "R");
        ChoiceAdd(list, "Green colour", "G");
        FieldAdd(nullptr, w, 1, 1, buffer, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                 AttrDefault, -1, FIELD_TEXT, list, nullptr, nullptr);
        KeySetFilter(Snapshot);
        FormRead();
        ChoiceFree(list);
      },
      "{End}{Enter}");
  // The entry's value is stored, not the text shown in the list, and is padded to the field's five
  // characters.
  EXPECT_STREQ(buffer, "G    ");
  // One capture for End and one for Enter. This must stop the test on failure, because seen[1] is
  // used below.
  ASSERT_EQ(seen.size(), 2u);
  // Under the field (screen row 4, column 2): a framed list, the chosen
  // entry in the field-edited attribute.
  EXPECT_EQ(seen[1].Block(5, 2, 8, 15),
            "╔════════════╗\n"
            "║Red colour  ║\n"
            "║Green colour║\n"
            "╚════════════╝")
      << seen[1];
  // Row 7 is "Green colour", chosen by End, and row 6 is "Red colour"; only their difference is
  // checked, not the actual colours.
  EXPECT_NE(seen[1].Attr(7, 3), seen[1].Attr(6, 3));
  // The ten cells that held "Red colour" are blank again, so the list window was taken down and
  // the dialog beneath it restored.
  EXPECT_EQ(after.Text(6, 3, 12), "          ") << after;
}

TEST(ChoiceField, KeepFlagThrowsTypedCharactersAway) {
  char buffer[6] = "abcde";
  // The keys are given as bytes, not as a script, because the test needs a pause in the typing.
  // The -1 is a poll that finds nothing, which ends the discarding after "y"; the End that follows
  // as 0, 79 is then kept and moves from Red to Green.
  RunKit([&] {
    ScreenInit(0);
    const int16_t w = OpenDialog();
    ChoiceList* list = Colours(0);
    FieldAdd(nullptr, w, 1, 1, buffer, nullptr, nullptr, nullptr, nullptr, AttrDefault, AttrDefault,
             -1, FIELD_TEXT | FIELD_CHOICE_KEEP, list, nullptr, nullptr);
    // "x" and the key typed ahead of it are dropped; the list stays open.
    kit_test::KeyboardFromBytes({'x', 'y', -1, 0, 79, 13});
    EXPECT_EQ(FormRead(), 13);
    ChoiceFree(list);
  });
  EXPECT_STREQ(buffer, "Green");
}

TEST(ChoiceField, DamagedOrEmptyListsLeaveTheFieldToItsOwnEditing) {
  char buffer[4] = "abc";
  RunKit(
      [&] {
        ScreenInit(0);
        ChoiceList* empty = ChoiceCreate(0);
        FieldAdd(nullptr, -1, 0, 0, buffer, nullptr, nullptr, nullptr, nullptr, AttrDefault,
                 AttrDefault, -1, FIELD_TEXT, empty, nullptr, nullptr);
        EXPECT_EQ(FormRead(), 13);
        // An empty list is reported only through KitErrno: FormRead still ends normally with 13.
        // The code has to be checked before the ChoiceAdd below, which sets another one.
        EXPECT_EQ(KitErrno, KIT_CHOICE_LIST_EMPTY);
        EXPECT_EQ(ChoiceAdd(nullptr, "x", nullptr), -1);
        EXPECT_EQ(KitErrno, KIT_NOT_A_CHOICE_LIST);
        ChoiceFree(empty);
      },
      "z{Enter}");
  // With no list to open, "z" went straight into the field and replaced its first character.
  EXPECT_STREQ(buffer, "zbc");
}

}  // namespace
