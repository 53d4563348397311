// appmenu's colour schemes replace the kit's after ScreenInit, on every
// kind of display.

#include <gtest/gtest.h>

#include "tests/support/kit_fixture.h"
#include "winkit/screen.h"
#include "workstn/utils/manager/appmenu_colours.h"

namespace {

// Border, blank, text, field at rest, field edited, title.
const int kExpected[10][6] = {
    {0x06, 0x0E, 0x0E, 0x06, 0x0C, 0x0F}, {0x70, 0x1E, 0x1E, 0x1F, 0x70, 0x70},
    {0x1B, 0x1B, 0x1B, 0x1F, 0x70, 0x1F}, {0x4F, 0x74, 0x70, 0x70, 0x0F, 0x4E},
    {0x30, 0x31, 0x31, 0x30, 0x0F, 0x31}, {0x4C, 0x4F, 0x4F, 0x4E, 0x0E, 0x4F},
    {0x64, 0x6E, 0x6E, 0x6F, 0x0A, 0x6E}, {0x6E, 0x20, 0x20, 0x2F, 0x0E, 0x60},
    {0x7E, 0x5F, 0x5F, 0x5E, 0x0E, 0x75}, {0x3F, 0x17, 0x17, 0x1F, 0x07, 0x3F},
};

TEST(AppmenuColours, WrittenOverTheKitsSchemesOnEveryDisplay) {
  for (kit_test::Display display :
       {kit_test::Display::kColour, kit_test::Display::kMonochrome, kit_test::Display::kEgaColour,
        kit_test::Display::kEgaMonochrome}) {
    kit_test::RunKit(
        [&] {
          ScreenInit(0);
          appmenu::write_colour_schemes();
          for (int s = 0; s < 10; ++s) {
            for (int slot = 0; slot < 6; ++slot) {
              EXPECT_EQ(SchemeTable[static_cast<size_t>(s)][static_cast<size_t>(slot)],
                        kExpected[s][slot])
                  << "scheme " << s << " slot " << slot << " display " << static_cast<int>(display);
            }
          }
        },
        "", display);
  }
}

}  // namespace
