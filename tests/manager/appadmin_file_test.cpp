// The File menu: the pull-down itself, and Select, Merge and Copy with
// the lists they leave in memory, the current path, the modified flag and
// the database files on the drive.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "database/db_loader.h"
#include "tests/manager/appadmin_dialog_fixture.h"
#include "tests/support/db_builder.h"
#include "workstn/utils/manager/appadmin_file.h"

namespace {

using admin_test::AdminBench;
using testing_db::DbBuilder;
using Names = std::vector<std::string>;
using namespace appadmin;

// Builds the bytes of a database file with the names in the order given. Each application has map
// type 0 and a DOS script made of its own name and a line feed.
std::vector<uint8_t> database(const Names& names) {
  DbBuilder b;
  b.version();
  for (const std::string& n : names) b.app(n, 0).map_type(0).dos_script(n + "\n");
  return b.bytes();
}

class FileMenuTest : public AdminBench {
 protected:
  FileMenuTest() : AdminBench(admin_test::kNoNetwork) {}

  // Puts three known files on the drive and loads the first as the working list. The files are
  // written again on every call, so a case that saves over APPLFILE.DAT does not affect the next
  // one.
  void SetUp() override {
    // The bench has to go first: it resets the program state and sets current_path, which the load
    // at the end relies on.
    AdminBench::SetUp();
    // One workstation serves every case of a table.
    std::filesystem::remove(ws_.drive_dir() + "/NEW.DAT");
    ws_.WriteFile("APPLFILE.DAT", database({"Atlas", "Census"}));
    // Census is in both this file and APPLFILE.DAT, so a merge of the two shows what happens to a
    // name that occurs twice.
    ws_.WriteFile("OTHER.DAT", database({"Census", "Writer"}));
    ws_.WriteFile("THIRD.DAT", database({"Zebra"}));
    load_database(current_path);
  }

  // The applications a database file holds, read without disturbing the
  // working list.
  Names InFile(const char* path) {
    // The working list is set aside by its head pointer and count while the globals are used to
    // load the other file. Its nodes must stay allocated meanwhile, since the same pointer is put
    // back afterwards.
    app_record* head = app_list;
    const int16_t count = app_count;
    clear_app_list();
    app_count = 0;
    Names names;
    // A load that does not return 1 gives no names, the same answer as for an empty database. A
    // test that has to tell the two apart also checks that the file exists.
    if (load_database(path) == 1) names = testing_db::list_names();
    // The loaded list is freed while app_list still points to it; after the restore this call
    // would free the working list instead.
    testing_db::free_whole_list();
    app_list = head;
    app_count = count;
    return names;
  }
};

TEST_F(FileMenuTest, PullDownItemsAndHelpLines) {
  // The empty first part gives a capture before any key is read. Down then moves to Merge, and two
  // Ups go back to Select and wrap round to Quit, which is the third screen.
  Keys({"", "{Down}", "{Up}{Up}", "{Esc}"});
  file_menu();
  ASSERT_EQ(screens_.size(), 3u);
  const kit_test::Screen& s = screens_[0];
  EXPECT_EQ(s.Text(2, 0, 13), "┌─── File ───┐") << s;
  const char* labels[] = {"Select", "Merge", "Copy", "Export", "Quit"};
  // The labels are padded to the 12 columns between the borders, so the comparison also shows that
  // nothing else stands on the row.
  for (int i = 0; i < 5; ++i) {
    std::string label = labels[i];
    label.resize(12, ' ');
    EXPECT_EQ(s.Text(3 + i, 1, 12), label) << i;
  }
  EXPECT_EQ(s.Text(8, 0, 13), "└────────────┘");
  EXPECT_EQ(s.Attr(3, 2), 0x71) << "Select is highlighted";
  EXPECT_EQ(s.Attr(4, 2), 0x1B);
  EXPECT_EQ(s.Attr(2, 0), 0x17);
  EXPECT_EQ(s.Text(24, 0, 36), "                Select a new database") << s;
  EXPECT_EQ(screens_[1].Text(24, 0, 36), "                 Merge two databases ");
  EXPECT_EQ(screens_[2].Text(24, 0, 43), "        Quit the Application Manager Program");
  EXPECT_EQ(ExtraWindows(), 0);
}

TEST_F(FileMenuTest, SelectReplacesTheListWithAnotherDatabase) {
  struct Case {
    const char* what;
    const char* keys;
    int16_t modified_before;
    Names list;
    const char* path;
    const char* display;
    Names saved;  // APPLFILE.DAT afterwards
  } cases[] = {
      {"another file",
       "OTHER.DAT{Enter}",
       0,
       {"Census", "Writer"},
       "OTHER.DAT",
       "OTHER.DAT",
       {"Atlas", "Census"}},
      {"cut at the blank",
       "OTHER.DAT and more{Enter}",
       0,
       {"Census", "Writer"},
       "OTHER.DAT",
       "OTHER.DAT",
       {"Atlas", "Census"}},
      {"a file that does not exist",
       "c:\\NEW.DAT{Enter}",
       0,
       {},
       "c:\\NEW.DAT",
       "NEW.DAT",
       {"Atlas", "Census"}},
      {"a changed list is saved first",
       "OTHER.DAT{Enter}",
       1,
       {"Census", "Writer"},
       "OTHER.DAT",
       "OTHER.DAT",
       {"Atlas", "Census", "Extra"}},
      {"Esc",
       "OTHER.DAT{Esc}",
       1,
       {"Atlas", "Census", "Extra"},
       "APPLFILE.DAT",
       "APPLFILE.DAT",
       {"Atlas", "Census"}},
      {"a name that starts with a blank",
       " OTHER.DAT{Enter}",
       0,
       {"Atlas", "Census"},
       "APPLFILE.DAT",
       "APPLFILE.DAT",
       {"Atlas", "Census"}},
  };
  // The framework sets the bench up once for the whole test, so the loop takes it down and sets it
  // up again to give each case fresh files, a fresh list and fresh flags.
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // Extra exists in memory alone at this point. It reaches APPLFILE.DAT when another database is
    // selected, and stays out of the file when Esc ends the dialog.
    if (c.modified_before != 0) {
      Apps({"Extra"});
      database_modified = 1;
    }
    Keys({c.keys});
    select_database();
    EXPECT_EQ(testing_db::list_names(), c.list) << c.what;
    EXPECT_STREQ(current_path, c.path) << c.what;
    EXPECT_STREQ(database_display_name, c.display) << c.what;
    EXPECT_EQ(InFile("APPLFILE.DAT"), c.saved) << c.what;
    // Selecting a file that does not exist gives an empty list under the new path, but it must not
    // create the file.
    EXPECT_FALSE(ws_.Exists("NEW.DAT")) << c.what;
    EXPECT_EQ(ExtraWindows(), 0) << c.what;
  }
}

TEST_F(FileMenuTest, SelectWindowTexts) {
  // The capture comes after five typed letters and before Esc, so the edited field holds an
  // unfinished name.
  Keys({"OTHER", "{Esc}"});
  select_database();
  ASSERT_EQ(screens_.size(), 1u);
  const kit_test::Screen& s = screens_[0];
  EXPECT_NE(s.Text(10, 0, 79).find(" Select Database "), std::string::npos) << s;
  EXPECT_EQ(s.Text(12, 1, 20), " CURRENT DATABASE:  ") << s;
  EXPECT_EQ(s.Text(13, 1, 20), " APPLFILE.DAT       ");
  EXPECT_EQ(s.Text(15, 1, 20), " CHANGE DATABASE TO:");
  // One blank, OTHER and 72 blanks make up the 78 columns inside the window.
  EXPECT_EQ(s.Text(16, 1, 78), " OTHER" + std::string(72, ' ')) << s;
  EXPECT_EQ(s.Attr(16, 2), 0x30);
  EXPECT_EQ(s.Text(24, 0, 38), " Type the Database name  (ESC to abort)");
}

// A failed save stops Select and Merge before the list is replaced.
TEST_F(FileMenuTest, FailedSaveIsReportedAndTheListKept) {
  struct Case {
    const char* what;
    void (*operation)();
    const char* keys;
  } cases[] = {
      {"select", select_database, "OTHER.DAT{Enter}"},
      {"merge", merge_databases, ""},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // The list was already loaded from APPLFILE.DAT. Changing the path afterwards makes the save
    // fail while the list itself is intact.
    set_current_path("NODIR\\APPL.DAT");
    // Without the modified flag there would be nothing to save, and neither operation would reach
    // the failure.
    database_modified = 1;
    // Merge has an empty first part because it saves before it asks for any name, so the notice is
    // up before a key is read. Select needs the name first. The x closes the notice in both cases.
    Keys({c.keys, "x"});
    c.operation();
    ASSERT_EQ(screens_.size(), 1u) << c.what;
    const kit_test::Screen& notice = screens_[0];
    EXPECT_NE(notice.Text(15, 0, 79).find("The database could not be written to the file"),
              std::string::npos)
        << c.what << notice;
    EXPECT_NE(notice.Text(16, 0, 79).find("NODIR\\APPL.DAT"), std::string::npos) << c.what;
    EXPECT_EQ(testing_db::list_names(), (Names{"Atlas", "Census"})) << c.what;
    EXPECT_STREQ(current_path, "NODIR\\APPL.DAT") << c.what;
    EXPECT_EQ(ExtraWindows(), 0) << c.what;
  }
}

TEST_F(FileMenuTest, MergeJoinsTwoDatabases) {
  // The first field already holds APPLFILE.DAT, so Enter alone accepts it. A different name is
  // typed with a blank after it, which cuts it off from any remainder of the longer default. The
  // first case lists Census twice because a merge keeps both applications of the same name.
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // a capture between the parts
    Names list;
    const char* path;
    const char* box;  // text of the missing-file box, or null
  } cases[] = {
      {"the current database and another",
       {"{Enter}OTHER.DAT{Enter}NEW.DAT{Enter}"},
       {"Atlas", "Census", "Census", "Writer"},
       "NEW.DAT",
       nullptr},
      {"two other files",
       {"OTHER.DAT {Enter}THIRD.DAT{Enter}NEW.DAT{Enter}"},
       {"Census", "Writer", "Zebra"},
       "NEW.DAT",
       nullptr},
      {"into an existing file, allowed",
       {"{Enter}THIRD.DAT{Enter}OTHER.DAT{Enter}", "Y{Enter}"},
       {"Atlas", "Census", "Zebra"},
       "OTHER.DAT",
       nullptr},
      {"into the current file",
       {"{Enter}THIRD.DAT{Enter}applfile.dat{Enter}"},
       {"Atlas", "Census", "Zebra"},
       "applfile.dat",
       nullptr},
      {"refused: the current file keeps the merged list",
       {"{Enter}THIRD.DAT{Enter}OTHER.DAT{Enter}", "N{Enter}"},
       {"Atlas", "Census", "Zebra"},
       "APPLFILE.DAT",
       nullptr},
      {"refused after another DATABASE 1: the current database comes back",
       {"OTHER.DAT {Enter}THIRD.DAT{Enter}OTHER.DAT{Enter}", "N{Enter}"},
       {"Atlas", "Census"},
       "APPLFILE.DAT",
       nullptr},
      {"DATABASE 2 missing",
       {"{Enter}NONE.DAT{Enter}NEW.DAT{Enter}", "x"},
       {"Atlas", "Census"},
       "APPLFILE.DAT",
       "NONE.DAT"},
      {"DATABASE 2 missing after another DATABASE 1",
       {"OTHER.DAT {Enter}NONE.DAT{Enter}NEW.DAT{Enter}", "x"},
       {"Atlas", "Census"},
       "APPLFILE.DAT",
       "NONE.DAT"},
      {"DATABASE 1 missing",
       {"NONE.DAT    {Enter}OTHER.DAT{Enter}NEW.DAT{Enter}", "x"},
       {"Atlas", "Census"},
       "APPLFILE.DAT",
       "NONE.DAT"},
      {"Esc", {"{Enter}OTHER.DAT{Esc}"}, {"Atlas", "Census"}, "APPLFILE.DAT", nullptr},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Keys(c.keys);
    merge_databases();
    // After a refusal or a missing file the outcome depends on DATABASE 1. If it was the current
    // file, a refused overwrite leaves the merged list in memory; if it was another file, the
    // current database is back in place. A missing file leaves Atlas and Census either way.
    EXPECT_EQ(testing_db::list_names(), c.list) << c.what;
    EXPECT_STREQ(current_path, c.path) << c.what;
    // Nothing is written by the merge itself.
    EXPECT_EQ(InFile("APPLFILE.DAT"), (Names{"Atlas", "Census"})) << c.what;
    // This holds even for the case that allows OTHER.DAT to be overwritten: the merge makes it the
    // current path, and its contents stay as they were until a later save.
    EXPECT_EQ(InFile("OTHER.DAT"), (Names{"Census", "Writer"})) << c.what;
    EXPECT_FALSE(ws_.Exists("NEW.DAT")) << c.what;
    EXPECT_EQ(ExtraWindows(), 0) << c.what;
    // The cases that ask about overwriting also capture a screen, but their box is null, so just
    // the missing-file cases are checked here.
    if (c.box != nullptr) {
      ASSERT_EQ(screens_.size(), 1u) << c.what;
      const kit_test::Screen& s = screens_[0];
      // The row is 20 columns wide: one blank, the name, and blanks for the rest, which is 11
      // after NONE.DAT.
      EXPECT_EQ(s.Text(16, 1, 20),
                " " + std::string(c.box) + std::string(19 - std::strlen(c.box), ' '))
          << c.what << s;
      EXPECT_EQ(s.Text(17, 1, 40), " does not exist - aborting - Hit a key. ") << c.what;
    }
  }
}

TEST_F(FileMenuTest, MergeWindowAndOverwriteQuestion) {
  // The first capture falls when DATABASE 2 has been accepted and the third field is being edited,
  // the second while the overwrite question waits. N then ends the dialog.
  Keys({"{Enter}THIRD.DAT{Enter}", "OTHER.DAT{Enter}", "N{Enter}"});
  merge_databases();
  ASSERT_EQ(screens_.size(), 2u);
  const kit_test::Screen& form = screens_[0];
  EXPECT_NE(form.Text(10, 0, 79).find(" Merge Databases "), std::string::npos) << form;
  EXPECT_EQ(form.Text(12, 1, 14), " DATABASE 1:  ") << form;
  EXPECT_EQ(form.Text(13, 1, 14), " APPLFILE.DAT ");
  EXPECT_EQ(form.Text(15, 1, 14), " DATABASE 2:  ");
  EXPECT_EQ(form.Text(16, 1, 14), " THIRD.DAT    ");
  EXPECT_EQ(form.Text(18, 1, 14), " NEW DATABASE:");
  EXPECT_EQ(form.Attr(19, 2), 0x30) << "the third field is edited" << form;
  EXPECT_EQ(form.Attr(16, 2), 0x1F) << "the second at rest" << form;
  const kit_test::Screen& ask = screens_[1];
  EXPECT_EQ(ask.Text(16, 1, 10), " OTHER.DAT") << ask;
  // The answer field offers Y, so Enter alone would agree to the overwriting.
  EXPECT_EQ(ask.Text(17, 1, 46), " exists. It will be overwritten - continue? Y ") << ask;
}

// After a merge stopped with another file's applications loaded, the next
// save writes the current database's own list.
TEST_F(FileMenuTest, NoLaterSaveWritesOneFilesListOverAnother) {
  // Unsaved is in memory and not yet in the file, so finding it in APPLFILE.DAT at the end proves
  // that the stopped merge did not lose it.
  Apps({"Unsaved"});
  database_modified = 1;
  Keys({"OTHER.DAT {Enter}NONE.DAT{Enter}NEW.DAT{Enter}", "x"});
  merge_databases();
  // If the applications of OTHER.DAT were still loaded here, this call would write them over
  // APPLFILE.DAT. A return value of 1 means that the file was written.
  ASSERT_EQ(write_database(current_path), 1);
  EXPECT_EQ(InFile("APPLFILE.DAT"), (Names{"Atlas", "Census", "Unsaved"}));
  EXPECT_EQ(InFile("OTHER.DAT"), (Names{"Census", "Writer"}));
}

TEST_F(FileMenuTest, CopyWritesTheMarkedApplications) {
  // The list opens with every application marked, and a blank toggles the mark on the current row.
  // In the third case two blanks unmark and mark Atlas again, then Down and a blank unmark Census,
  // so Atlas alone is written. Giving the current name, in either letter case, writes no file: the
  // working list itself shrinks to the marked applications and is flagged as modified.
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    Names list;     // the working list afterwards
    Names written;  // NEW.DAT afterwards (empty and absent: not written)
    bool new_file;
    int16_t modified;
  } cases[] = {
      {"every mark left, new name",
       {"NEW.DAT{Enter}{Enter}{Esc}"},
       {"Atlas", "Census"},
       {"Atlas", "Census"},
       true,
       0},
      {"one deselected, new name",
       {"NEW.DAT{Enter}{Down} {Enter}{Esc}"},
       {"Atlas", "Census"},
       {"Atlas"},
       true,
       0},
      {"deselected and selected again",
       {"NEW.DAT{Enter}  {Down} {Enter}{Enter}"},
       {"Atlas", "Census"},
       {"Atlas"},
       true,
       0},
      {"to the current name", {"applfile.dat{Enter} {Enter}{Esc}"}, {"Census"}, {}, false, 1},
      {"Esc in the list, current name",
       {"APPLFILE.DAT{Enter} {Esc}"},
       {"Atlas", "Census"},
       {},
       false,
       1},
      {"Esc in the list, new name", {"NEW.DAT{Enter} {Esc}"}, {"Atlas", "Census"}, {}, false, 0},
      {"Esc at the name", {"NEW.DAT{Esc}"}, {"Atlas", "Census"}, {}, false, 0},
      {"over an existing file, refused",
       {"THIRD.DAT{Enter}", "N{Enter}"},
       {"Atlas", "Census"},
       {},
       false,
       0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Keys(c.keys);
    copy_database();
    EXPECT_EQ(testing_db::list_names(), c.list) << c.what;
    // The count is kept apart from the list, so it has to follow when unmarked applications are
    // dropped.
    EXPECT_EQ(app_count, static_cast<int16_t>(c.list.size())) << c.what;
    EXPECT_EQ(ws_.Exists("NEW.DAT"), c.new_file) << c.what;
    // The written names are compared just where a new file is expected; elsewhere the empty list
    // in the table stands for no file.
    if (c.new_file) {
      EXPECT_EQ(InFile("NEW.DAT"), c.written) << c.what;
    }
    EXPECT_EQ(InFile("THIRD.DAT"), (Names{"Zebra"})) << c.what;
    // The on-disk file keeps both applications even when the working list was reduced under its
    // own name, because that change waits for a save.
    EXPECT_EQ(InFile("APPLFILE.DAT"), (Names{"Atlas", "Census"})) << c.what;
    EXPECT_STREQ(current_path, "APPLFILE.DAT") << c.what;
    EXPECT_STREQ(database_display_name, "APPLFILE.DAT") << c.what;
    EXPECT_EQ(database_modified, c.modified) << c.what;
    EXPECT_EQ(in_dialog, 0) << c.what;
    EXPECT_EQ(list_mode, 0) << c.what;
    EXPECT_EQ(multi_select_mode, 0) << c.what;
    EXPECT_EQ(ExtraWindows(), 0) << c.what;
  }
}

TEST_F(FileMenuTest, CopyScreensShowMarksAndTheCopiedList) {
  // The first capture shows the marks after Down and a blank, the second the copied list that
  // Enter brings up. Esc then closes that list.
  Keys({"NEW.DAT{Enter}{Down} ", "{Enter}", "{Esc}"});
  copy_database();
  ASSERT_EQ(screens_.size(), 2u);
  const kit_test::Screen& marks = screens_[0];
  EXPECT_EQ(marks.Text(3, 1, 12), "   * Atlas  ") << marks;
  // The row marker is on Census and its star is gone, while Atlas above still has one.
  EXPECT_EQ(marks.Text(4, 1, 12), " ►   Census ") << marks;
  // The help text is one character wider than the window: its last blank
  // has no cell.
  EXPECT_EQ(marks.Text(24, 0, 53), "  Space Bar to deselect   Enter to copy   ESC to abort");
  EXPECT_NE(marks.Text(2, 0, 43).find(" APPLFILE.DAT - List of Applications "), std::string::npos);
  // The copied list, at column 30, titled with the new name.
  const kit_test::Screen& shown = screens_[1];
  EXPECT_NE(shown.Text(2, 30, 73).find(" NEW.DAT - List of Applications "), std::string::npos)
      << shown;
  EXPECT_EQ(shown.Text(3, 31, 42), " ►   Atlas  ") << shown;
  // The second row is blank because the unmarked Census is not part of the copied list.
  EXPECT_EQ(shown.Text(4, 31, 42), std::string(12, ' '));
  EXPECT_EQ(shown.Text(24, 0, 53), " Up,Down arrow  Page Up,Down  Home  End  ESC          ");
}

// The working list after a copy to a new name is the duplicate: every
// piece of every application is still there and can be saved.
TEST_F(FileMenuTest, CopyToANewNameKeepsTheWholeWorkingList) {
  // The loaded applications are replaced by two that own more kinds of data: a volume entry with
  // text, a note, a kept record and a NetWare pair.
  testing_db::free_whole_list();
  app_record* cd = testing_db::make_cd_app("Atlas", {{VOL_BY_POSITION, "TAVIX1", 0, 3}});
  testing_db::set_note(cd, "maps");
  testing_db::add_kept(cd, 77, {0, 1, 0, 2});
  insert_app(cd);
  insert_app(testing_db::make_netware_app("Writer", {{"APPS", "FS_MAIN"}}));
  database_modified = 1;
  // Down and a blank unmark Writer. It must be missing from NEW.DAT and still be complete in the
  // working list.
  Keys({"NEW.DAT{Enter}{Down} {Enter}{Esc}"});
  copy_database();
  ASSERT_EQ(app_count, 2);
  // The list is in name order, so Atlas is the head and Writer comes right after it.
  const app_record* a = app_list;
  EXPECT_STREQ(a->name, "Atlas");
  EXPECT_STREQ(a->volumes[0].ref_value.text, "TAVIX1");
  EXPECT_EQ(a->volumes[0].position, 3);
  EXPECT_STREQ(a->note, "maps");
  ASSERT_NE(a->kept_chain, nullptr);
  EXPECT_EQ(a->kept_chain->data_length, 4);
  EXPECT_STREQ(a->next_app->pairs[0].server, "FS_MAIN");
  EXPECT_EQ(InFile("NEW.DAT"), (Names{"Atlas"}));
  // The changed list was saved to the current file before the copy.
  EXPECT_EQ(InFile("APPLFILE.DAT"), (Names{"Atlas", "Writer"}));
}

TEST_F(FileMenuTest, CopyOfAnEmptyListWritesAnEmptyDatabase) {
  testing_db::free_whole_list();
  // The first Enter accepts the name, the second confirms a list without rows, and Esc closes the
  // display of the copied list.
  Keys({"NEW.DAT{Enter}{Enter}{Esc}"});
  copy_database();
  // Existence is asserted first because InFile also returns no names for a file it cannot load.
  ASSERT_TRUE(ws_.Exists("NEW.DAT"));
  EXPECT_EQ(InFile("NEW.DAT"), Names{});
  EXPECT_EQ(app_count, 0);
}

TEST_F(FileMenuTest, CopyThatCannotBeWrittenIsReported) {
  // The name, the marks and the display of the copied list use up the whole first part before the
  // capture, so the notice appears after that display has closed. The x answers it.
  Keys({"NODIR\\NEW.DAT{Enter}{Enter}{Esc}", "x"});
  copy_database();
  ASSERT_EQ(screens_.size(), 1u);
  EXPECT_NE(screens_[0].Text(16, 0, 79).find("NODIR\\NEW.DAT"), std::string::npos) << screens_[0];
  // The failed write must leave the working list with both of its applications.
  EXPECT_EQ(testing_db::list_names(), (Names{"Atlas", "Census"}));
  EXPECT_EQ(ExtraWindows(), 0);
}

}  // namespace
