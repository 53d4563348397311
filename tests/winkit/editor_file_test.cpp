// The editor's file loading and saving, and text placed by a program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_state.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_workstation.h"
#include "tests/winkit/editor_runner.h"
#include "winkit/kit.h"

namespace {

using editor_test::Visible;

// Takes exactly `length` bytes, so the end byte that follows the text is left out and bytes such
// as 8Ah stay as stored.
std::string Text(const EditRecord* ed) {
  return std::string(reinterpret_cast<const char*>(ed->text), static_cast<size_t>(ed->length));
}

std::string AsString(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// An editor over rows 16-21, columns 1-78 on a workstation whose drive C:
// is a directory of its own.
struct FileEditor {
  // `ws` is declared before `ed`, so the workstation and its queued keys exist before the kit is
  // reset and the editor opened, and they outlive the EditClose in the destructor. `ed` stays null
  // if the window can't be opened.
  explicit FileEditor(const std::string& keys = "") : ws("", keys) {
    pc::ResetModuleState("winkit");
    ScreenInit(0);
    ed = EditOpen(16, 1, 21, 78, 1000);
  }
  // EditClose refuses a record whose `check` is not EDITOR_CHECK, so a test that damages the field
  // must restore it before the fixture goes out of scope.
  ~FileEditor() {
    if (ed != nullptr) EditClose(ed);
    pc::ResetModuleState("winkit");
  }
  testing_ws::TestWorkstation ws;
  EditRecord* ed = nullptr;
};

TEST(EditorFile, LoadConvertsStoredText) {
  struct Case {
    std::string stored;
    std::string text;
  };
  // 1Ah ends the text, CR LF becomes LF, a tab becomes four blanks and A0h is dropped. Blank, 8Dh
  // and LF together shrink to a single 8Ah, but an 8Dh without LF is kept as it is.
  const Case cases[] = {
      {"one\r\ntwo\r\n\x1A", "one\ntwo\n"}, {"a\tb", "a    b"},
      {"soft \x8D\nwrap", "soft\x8Awrap"},  {"hard\xA0space", "hardspace"},
      {"lone\x8Dx", "lone\x8Dx"},           {"", ""},
  };
  for (const Case& c : cases) {
    FileEditor f;
    f.ws.WriteFile("SCRIPT.TXT", c.stored);
    ASSERT_NE(f.ed, nullptr);
    EXPECT_EQ(EditLoad(f.ed, "SCRIPT.TXT"), 0);
    EXPECT_EQ(Visible(Text(f.ed)), Visible(c.text)) << Visible(c.stored);
    EXPECT_EQ(f.ed->text[f.ed->length], EDIT_END_BYTE);
    EXPECT_EQ(f.ed->needs_reformat, 1);
    EXPECT_EQ(winkit::open_count, 1);  // the prompt row is closed again
  }
}

TEST(EditorFile, LoadStopsWhenTheBufferIsFull) {
  FileEditor f;
  f.ws.WriteFile("BIG.TXT", std::string(1200, 'b'));
  KitErrno = 0;
  EXPECT_EQ(EditLoad(f.ed, "BIG.TXT"), -1);
  EXPECT_EQ(KitErrno, KIT_EDITOR_FULL);
  // A capacity of 1000 holds 998 characters, with the end byte at index 998. The load fails, yet
  // the part that fitted stays in the buffer.
  EXPECT_EQ(Text(f.ed), std::string(998, 'b'));
  EXPECT_EQ(f.ed->text[998], EDIT_END_BYTE);
}

TEST(EditorFile, MissingFileAsksWhetherToCreateIt) {
  struct Case {
    const char* keys;
    int16_t result;
  };
  // "x" and "q" are passed over until a y or n arrives, in either case. Yes returns 0 and no
  // returns -1, and neither creates the file.
  const Case cases[] = {{"xN", -1}, {"n", -1}, {"qY", 0}, {"y", 0}};
  for (const Case& c : cases) {
    FileEditor f(c.keys);
    std::vector<kit_test::Screen> seen;
    editor_test::snapshots = &seen;
    KeySetFilter(editor_test::Snapshot);
    EXPECT_EQ(EditLoad(f.ed, "NEW.TXT"), c.result) << c.keys;
    // The key filter stays installed while `seen` dies with this pass, so the pointer is cleared
    // here, ahead of the ASSERT that may leave the test early.
    editor_test::snapshots = nullptr;
    EXPECT_EQ(f.ed->length, 0);
    ASSERT_FALSE(seen.empty());
    // On the bottom inner row of the (bordered) editor window.
    const std::string question = "file 'NEW.TXT' does not exist.  Create?";
    // The question is 39 characters long, so it fills columns 2 to 40, both ends included.
    EXPECT_EQ(seen[0].Text(20, 2, 1 + static_cast<int>(question.size())), question) << seen[0];
    EXPECT_FALSE(f.ws.Exists("NEW.TXT"));
  }
}

TEST(EditorFile, SaveWritesLineEndsAndTheEndByte) {
  struct Case {
    bool raw;
    std::string expected;
  };
  const Case cases[] = {
      {false, "one\r\ntwo \x8D\nthree\x1A"},
      {true, "one\ntwo\nthree\x1A"},
  };
  for (const Case& c : cases) {
    FileEditor f;
    // The 14 bytes become 13 characters, because 8Dh and LF merge into one 8Ah.
    EditSetText(f.ed, "one\ntwo\x8D\nthree", 14);
    EXPECT_EQ(Visible(Text(f.ed)), Visible("one\ntwo\x8Athree"));
    f.ed->raw_save = c.raw ? 1 : 0;
    EXPECT_EQ(EditSave(f.ed, "OUT.TXT"), 0);
    EXPECT_EQ(Visible(AsString(f.ws.ReadFile("OUT.TXT"))), Visible(c.expected));
    // What was saved loads back to the same text.
    if (!c.raw) {
      EXPECT_EQ(EditLoad(f.ed, "OUT.TXT"), 0);
      EXPECT_EQ(Visible(Text(f.ed)), Visible("one\ntwo\x8Athree"));
    }
  }
}

TEST(EditorFile, SaveFailureAndDamagedRecords) {
  FileEditor f;
  KitErrno = 0;
  EXPECT_EQ(EditSave(f.ed, "NODIR\\OUT.TXT"), -1);
  EXPECT_EQ(KitErrno, KIT_EDITOR_WRITE_FAILED);
  // With `check` wrong, saving, loading and setting text must all refuse. KitErrno still holds the
  // write failure from above, so the new code shows that it was set again.
  f.ed->check = 0;
  EXPECT_EQ(EditSave(f.ed, "OUT.TXT"), -1);
  EXPECT_EQ(EditLoad(f.ed, "OUT.TXT"), -1);
  EXPECT_EQ(EditSetText(f.ed, "x", 1), -1);
  EXPECT_EQ(KitErrno, KIT_NOT_AN_EDITOR);
  // Restored so that the fixture's destructor can close the editor.
  f.ed->check = EDITOR_CHECK;
  EXPECT_FALSE(f.ws.Exists("OUT.TXT"));
}

TEST(EditorFile, SetTextAsTheAdminProgramLoadsScripts) {
  FileEditor f;
  // Covers CR LF, a tab, a hard space and a soft line end in one text. The A0h goes, but the
  // ordinary blank after it stays.
  const std::string script = "cd \\app\r\n\tstart\xA0 /x \x8D\nmore";
  EXPECT_EQ(EditSetText(f.ed, script.data(), static_cast<int>(script.size())), 0);
  // Unlike a file load, the blank before a soft line end stays.
  EXPECT_EQ(Visible(Text(f.ed)), Visible("cd \\app\n    start /x \x8Amore"));
  const std::string long_text(1500, 'q');
  EXPECT_EQ(EditSetText(f.ed, long_text.data(), 1500), -1);
  EXPECT_EQ(KitErrno, KIT_EDITOR_FULL);
  // The same limit as for a file: 998 of the 1500 characters are kept although the call fails.
  EXPECT_EQ(f.ed->length, 998);
}

}  // namespace
