// The pieces of appadmin's dialogs: texts filled to a field's width, the
// reading of typed IDs, the letter-case rule for names, and the answer
// checks with their one permitted beep.
#include "workstn/utils/manager/appadmin_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/support/kit_fixture.h"
#include "winkit/keys.h"

namespace {

using namespace appadmin;

TEST(AdminFields, FillField) {
  struct Case {
    const char* text;
    int width;
    std::string expected;
  } cases[] = {
      {"VOL1", 8, "VOL1    "},
      {"", 3, "   "},
      {nullptr, 4, "    "},
      {"exactly8", 8, "exactly8"},
      {"longer than the field", 6, "longer"},
      {"a b ", 6, "a b   "},
  };
  for (const Case& c : cases) {
    char field[40];
    std::memset(field, 'Z', sizeof field);
    fill_field(field, c.width, c.text);
    EXPECT_EQ(std::string(field), c.expected) << (c.text != nullptr ? c.text : "(null)");
  }
}

TEST(AdminFields, ReadHex) {
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"1a2b3c4d", 0x1a2b3c4d},
      {"012345                          ", 0x12345},
      {"  \t FF", 0xff},
      {"AbC", 0xabc},
      {"0x10", 0},  // reading stops at the x
      {"zz", 0},
      {"", 0},
      {"12 34", 0x12},
      {"0000000000ffffffff", 0xffffffff},
  };
  for (const Case& c : cases) EXPECT_EQ(read_hex(c.text), c.value) << "'" << c.text << "'";
}

TEST(AdminFields, SameIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Word", "wORD", true},   {"Word", "Word ", false}, {"", "", true},
      {"Wo rd", "wo rd", true}, {"A1", "a2", false},      {"\x84", "\x8e", false},
  };
  for (const Case& c : cases) EXPECT_EQ(same_ignoring_case(c.a, c.b), c.same) << c.a << "|" << c.b;
}

// Each check: the text afterwards (letters upper-cased in place), its
// result, and whether it beeped; the kit's beep is off before and after.
TEST(AdminFields, AnswerChecks) {
  struct Case {
    const char* what;
    FieldValidateFn check;
    const char* text;
    std::string after;
    bool accepted;
  } cases[] = {
      {"digit 0", check_digit, "0", "0", true},
      {"digit 9", check_digit, "9", "9", true},
      {"digit blank", check_digit, " ", " ", false},
      {"digit 12", check_digit, "12", "12", false},
      {"m", check_m_or_c, "m", "M", true},
      {"C", check_m_or_c, "C", "C", true},
      {"x for M or C", check_m_or_c, "x", "X", false},
      {"blank for M or C", check_m_or_c, " ", " ", false},
      {"y", check_n_or_y, "y", "Y", true},
      {"n", check_n_or_y, "n", "N", true},
      {"d", check_d_or_w, "d", "D", true},
      {"w", check_d_or_w, "w", "W", true},
      {"m for D or W", check_d_or_w, "m", "M", false},
      {"i", check_n_i_or_p, "i", "I", true},
      {"p", check_n_i_or_p, "p", "P", true},
      {"N", check_n_i_or_p, "N", "N", true},
      {"c for N, I or P", check_n_i_or_p, "c", "C", false},
  };
  for (const Case& c : cases) {
    std::string output;
    char text[8];
    int16_t result = -1;
    kit_test::RunKit([&] {
      kit_test::RecordDisplayOutput(&output);
      BeepMode(0);
      std::strcpy(text, c.text);
      result = c.check(text, nullptr);
      Beep();  // must stay silent: the check switched the beep off again
    });
    EXPECT_EQ(std::string(text), c.after) << c.what;
    EXPECT_EQ(result == 0, c.accepted) << c.what;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), c.accepted ? 0 : 1) << c.what;
  }
}

}  // namespace
