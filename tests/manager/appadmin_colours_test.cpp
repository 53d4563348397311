// appadmin's colour schemes and menu-bar attributes, colour and
// monochrome.
#include "workstn/utils/manager/appadmin_colours.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "winkit/screen.h"

namespace {

// Rows are schemes 0 to 9 and columns are the six slots of a SchemeTable row, as expected for
// colour 1. Colour 0 is checked against the same rows, apart from the two that the test redirects.
constexpr int16_t kColour[10][6] = {
    {0x06, 0x0E, 0x0E, 0x06, 0x0C, 0x0F}, {0x70, 0x1E, 0x1E, 0x1F, 0x70, 0x70},
    {0x1B, 0x1B, 0x1B, 0x1F, 0x70, 0x1F}, {0x4F, 0x74, 0x70, 0x70, 0x0F, 0x4E},
    {0x30, 0x31, 0x31, 0x30, 0x0F, 0x31}, {0x44, 0x4F, 0x4F, 0x4E, 0x0E, 0x4F},
    {0x64, 0x6E, 0x6E, 0x6F, 0x0A, 0x6E}, {0x6E, 0x20, 0x20, 0x2F, 0x0E, 0x60},
    {0x7E, 0x5F, 0x5F, 0x5E, 0x0E, 0x75}, {0x3F, 0x17, 0x17, 0x1F, 0x07, 0x3F},
};

TEST(AdminColours, Schemes) {
  for (const int colour : {1, 0}) {
    // The colour 1 pass leaves the right values behind, so the table is refilled before the colour
    // 0 pass. A slot the call skips then still reads -5, a value that does not occur in kColour,
    // and fails the comparison.
    for (auto& row : SchemeTable) row.fill(-5);
    appadmin::write_admin_schemes(colour);
    for (int s = 0; s < 10; ++s) {
      // Monochrome: the red-backed schemes 3 and 5 show scheme 2.
      const int from = colour == 0 && (s == 3 || s == 5) ? 2 : s;
      for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(SchemeTable[static_cast<size_t>(s)][static_cast<size_t>(slot)],
                  kColour[from][slot])
            << "colour " << colour << " scheme " << s << " slot " << slot;
      }
    }
    // The monochrome block of the kit is not the program's to change.
    EXPECT_EQ(SchemeTable[10][0], -5);
  }
}

TEST(AdminColours, MenuBar) {
  const appadmin::MenuColours colour = appadmin::bar_colours(1);
  EXPECT_EQ(colour.normal, 0x1B);
  EXPECT_EQ(colour.highlighted, 0x71);
  EXPECT_EQ(colour.inactive, 0x13);
  EXPECT_EQ(colour.border, 0x17);
  // The inactive attribute is 0x13 in both modes; the other three change with the argument.
  const appadmin::MenuColours mono = appadmin::bar_colours(0);
  EXPECT_EQ(mono.normal, 0x10);
  EXPECT_EQ(mono.highlighted, 0x1F);
  EXPECT_EQ(mono.inactive, 0x13);
  EXPECT_EQ(mono.border, 0x10);
}

}  // namespace
