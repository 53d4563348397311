// appmenu's colour schemes replace the kit's after ScreenInit, on every
// kind of display. They are appadmin's colour schemes (held to their values
// in appadmin_colours_test.cpp) but for the frame of scheme 5.

#include <gtest/gtest.h>

#include "tests/support/kit_fixture.h"
#include "winkit/screen.h"
#include "workstn/utils/manager/appadmin_colours.h"
#include "workstn/utils/manager/appmenu_colours.h"

namespace {

TEST(AppmenuColours, AppadminsSchemesButABrightRedFrameOnSchemeFive) {
  appadmin::write_admin_schemes(1);
  const auto admin = SchemeTable;
  for (kit_test::Display display :
       {kit_test::Display::kColour, kit_test::Display::kMonochrome, kit_test::Display::kEgaColour,
        kit_test::Display::kEgaMonochrome}) {
    kit_test::RunKit(
        [&] {
          ScreenInit(0);
          appmenu::write_colour_schemes();
          for (size_t s = 0; s < SCHEME_COUNT; ++s) {
            for (size_t slot = 0; slot < SCHEME_SLOTS; ++slot) {
              const int16_t expected = s == 5 && slot == 0 ? 0x4C : admin[s][slot];
              EXPECT_EQ(SchemeTable[s][slot], expected)
                  << "scheme " << s << " slot " << slot << " display " << static_cast<int>(display);
            }
          }
        },
        "", display);
  }
  EXPECT_EQ(admin[5][0], 0x44) << "appadmin frames scheme 5 red on red";
}

}  // namespace
