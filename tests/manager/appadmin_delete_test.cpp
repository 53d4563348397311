// DELETE and LIST: which applications a run of keys removes, the modified
// flag, the rows the pick list resumes on, and the windows and texts of
// both dialogs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/manager/appadmin_dialog_fixture.h"

namespace {

using admin_test::AdminBench;
using namespace appadmin;

class DeleteTest : public AdminBench {
 protected:
  DeleteTest() : AdminBench(admin_test::kNoNetwork) {}
};

TEST_F(DeleteTest, KeysDecideWhatIsRemoved) {
  struct Case {
    const char* what;
    std::vector<std::string> apps;
    const char* keys;
    std::vector<std::string> left;
    int16_t modified;
  } cases[] = {
      // The next pass finds the list empty: its key ends DELETE.
      {"the last application", {"Only"}, "{Enter}{Enter}{Esc}", {}, 1},
      {"N keeps it", {"Atlas", "Census"}, "{Down}{Enter}N{Enter}{Esc}", {"Atlas", "Census"}, 0},
      {"lower-case n", {"Atlas", "Census"}, "{Enter}n{Enter}{Esc}", {"Atlas", "Census"}, 0},
      {"Esc at the question", {"Atlas", "Census"}, "{Enter}{Esc}{Esc}", {"Atlas", "Census"}, 0},
      {"lower-case y", {"Atlas", "Census"}, "{Down}{Enter}y{Enter}{Esc}", {"Atlas"}, 1},
      {"a letter the question refuses", {"Atlas"}, "{Enter}x{Enter}{Esc}{Esc}", {"Atlas"}, 0},
      // The second pass starts on the row chosen last, clamped to the
      // shorter list: Enter there takes Census.
      {"resume clamped",
       {"Atlas", "Census", "Writer"},
       "{End}{Enter}{Enter}{Enter}{Enter}{Esc}",
       {"Atlas"},
       1},
      {"resume on the same row",
       {"Atlas", "Census", "Writer"},
       "{Enter}{Enter}{Enter}{Enter}{Esc}",
       {"Writer"},
       1},
      {"Esc at once", {"Atlas"}, "{Esc}", {"Atlas"}, 0},
      {"empty list", {}, "{Enter}", {}, 0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Apps(c.apps);
    Keys({c.keys});
    delete_applications();
    EXPECT_EQ(testing_db::list_names(), c.left) << c.what;
    EXPECT_EQ(app_count, static_cast<int16_t>(c.left.size())) << c.what;
    EXPECT_EQ(database_modified, c.modified) << c.what;
    EXPECT_EQ(in_dialog, 0) << c.what;
    EXPECT_EQ(list_mode, 0) << c.what;
    EXPECT_EQ(ExtraWindows(), 0) << c.what;
  }
}

TEST_F(DeleteTest, WindowsAndTexts) {
  Apps({"Atlas", "Census"});
  Keys({"{Down}", "{Enter}", "{Esc}{Esc}"});
  delete_applications();
  ASSERT_EQ(screens_.size(), 2u);
  const kit_test::Screen& list = screens_[0];
  // The title has no blanks around it; the marker is on the second row.
  EXPECT_NE(list.Text(2, 0, 43).find("APPLFILE.DAT - Delete an Application"), std::string::npos)
      << list;
  EXPECT_EQ(list.Text(2, 0, 43).find(" APPLFILE.DAT"), std::string::npos) << list;
  EXPECT_EQ(list.Text(3, 1, 12), "     Atlas  ") << list;
  EXPECT_EQ(list.Text(4, 1, 12), " ►   Census ") << list;
  EXPECT_EQ(list.Text(24, 0, 44), " Up,Down arrow  Page Up,Down  Home  End  ESC ") << list;
  EXPECT_EQ(list.Attr(24, 1), 0x1E);

  const kit_test::Screen& ask = screens_[1];
  EXPECT_EQ(ask.Text(14, 26, 66), "╔═══════════════════════════════════════╗") << ask;
  EXPECT_EQ(ask.Text(15, 27, 65), std::string(39, ' '));
  EXPECT_EQ(ask.Text(16, 27, 65), "   Census" + std::string(30, ' ')) << ask;
  EXPECT_EQ(ask.Text(17, 27, 65), "   will be deleted - OK?  Y" + std::string(12, ' ')) << ask;
  // The answer is edited in the window's own attribute (scheme 1), not in
  // the dialogs' black on cyan.
  EXPECT_EQ(ask.Attr(17, 53), 0x70) << ask;
  EXPECT_EQ(ask.Text(24, 0, 44), list.Text(24, 0, 44)) << "commandWin2 stays" << ask;
  EXPECT_EQ(testing_db::list_names(), (std::vector<std::string>{"Atlas", "Census"}));
}

TEST_F(DeleteTest, ListShowsTheNamesAtItsColumnAndEnterOrEscEndsIt) {
  struct Case {
    int16_t column;
    const char* end_key;
  } cases[] = {{0, "{Enter}"}, {0, "{Esc}"}, {30, "{Enter}"}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Apps({"Atlas", "Census"});
    Keys({"{Down}", c.end_key});
    list_applications(c.column);
    ASSERT_EQ(screens_.size(), 1u);
    const kit_test::Screen& s = screens_[0];
    const int left = c.column;
    EXPECT_NE(s.Text(2, left, left + 43).find(" APPLFILE.DAT - List of Applications "),
              std::string::npos)
        << s;
    EXPECT_EQ(s.Text(2, left, left).substr(0, 3), "╔") << c.column << s;
    EXPECT_EQ(s.Text(3, left + 1, left + 12), "     Atlas  ") << c.column;
    EXPECT_EQ(s.Text(4, left + 1, left + 12), " ►   Census ") << c.column;
    EXPECT_EQ(s.Text(24, 0, 53), " Up,Down arrow  Page Up,Down  Home  End  ESC          ") << s;
    EXPECT_EQ(s.Attr(24, 0), 0x1E);
    EXPECT_EQ(in_dialog, 0);
    EXPECT_EQ(list_mode, 0);
    EXPECT_EQ(ExtraWindows(), 0);
    EXPECT_EQ(database_modified, 0);
    EXPECT_EQ(testing_db::list_names(), (std::vector<std::string>{"Atlas", "Census"}));
  }
}

// F1 and TAB inside DELETE's pick list: the panel opens over the dialog,
// the list's marker is blanked while the panel has the keyboard, and the
// keys go back to the pick list after it.
class DeleteWithPanelTest : public AdminBench {};

TEST_F(DeleteWithPanelTest, PanelDuringThePickList) {
  Apps({"Atlas", "Census"});
  Keys({"{Down}{F1}{Tab}{Down}", "{Tab}{Enter}{Enter}{F1}{Esc}"});
  delete_applications();
  ASSERT_EQ(screens_.size(), 1u);
  const kit_test::Screen& inside = screens_[0];
  EXPECT_EQ(inside.Text(4, 1, 12), "     Census ") << inside;
  EXPECT_EQ(inside.Char(6, 57), 0x10) << "the panel's own marker" << inside;
  EXPECT_EQ(testing_db::list_names(), (std::vector<std::string>{"Atlas"}));
  EXPECT_EQ(volumes_win_open, 0);
  EXPECT_EQ(ExtraWindows(), 0);
}

}  // namespace
