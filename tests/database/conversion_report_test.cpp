// The report appadmin shows after converting a version 3.0x database.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_loader.h"
#include "database/db_state.h"
#include "platform/crt.h"
#include "tests/support/app_maker.h"
#include "tests/support/kit_fixture.h"
#include "winkit/keys.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put(Bytes& record, size_t offset, const std::string& text) {
  std::memcpy(&record[offset], text.data(), text.size());
}

// A version 3.0x file of applications with the given numbers of over-long
// (51 characters, no NUL in their field) script lines.
Bytes file_30x(const std::string& version, const std::vector<int>& long_lines) {
  Bytes file(34, 0);
  put(file, 0, version);
  for (size_t a = 0; a < long_lines.size(); ++a) {
    Bytes r(512, 0);
    put(r, 0, "App" + std::to_string(a));
    put(r, 33, "0");
    put(r, 36, "N");
    for (int i = 0; i < long_lines[a]; ++i) {
      put(r, 42 + 51 * static_cast<size_t>(i), std::string(51, static_cast<char>('a' + i)));
    }
    r.push_back(0);  // the variable part: no volumes, one unused byte
    file.insert(file.end(), r.begin(), r.end());
  }
  return file;
}

kit_test::Screen g_during;
void capture_during_wait() { g_during = kit_test::CaptureScreen(); }

// Loads the file in appadmin's mode, capturing the screen while the report
// waits for its first key.
kit_test::Screen run_report(const Bytes& file, const std::vector<int>& keys) {
  g_during = {};
  kit_test::RunKit([&] {
    menu_mode = 0;
    database_modified = 0;
    std::strcpy(database_display_name, "APPLFILE.DAT");
    // The kit's workstation works in the test's directory, shared by the
    // tests that run side by side: the file is named for this process.
    char path[32];
    std::snprintf(path, sizeof path, "C:\\R%05u.DAT", static_cast<unsigned>(::getpid()) % 100000u);
    crt::File* f = crt::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    crt::fwrite(file.data(), 1, file.size(), f);
    crt::fclose(f);
    std::vector<int> bytes = {-1};
    bytes.insert(bytes.end(), keys.begin(), keys.end());
    kit_test::KeyboardFromBytes(bytes);
    KeySetIdle(capture_during_wait);
    EXPECT_EQ(load_database(path), 1);
    EXPECT_EQ(database_modified, 1);
    KeySetIdle(nullptr);
    crt::remove(path);
    testing_db::free_whole_list();
    menu_mode = 1;
    database_display_name[0] = '\0';
  });
  return g_during;
}

TEST(ConversionReport, TwoRepairedLinesOfOneApplication) {
  const kit_test::Screen s = run_report(file_30x("3.00", {2}), {'x'});
  // The report window: rows 0 to 12 (3 x 2 deleted lines + 6), bordered.
  EXPECT_NE(s.Text(0).find("Database APPLFILE.DAT 3.00 -> 4.01 update"), std::string::npos) << s;
  EXPECT_EQ(s.Text(2, 4, 35), "1 applications were updated.    ") << s;
  EXPECT_EQ(s.Text(3, 4, 40), "Of these, 1 application was repaired.") << s;
  EXPECT_EQ(s.Text(5, 4, 27), "In the application, App0") << s;
  EXPECT_EQ(s.Text(6, 4, 53), "The following corrupted database line was deleted.") << s;
  EXPECT_EQ(s.Text(7, 4, 4 + 50), std::string(51, 'a')) << s;
  EXPECT_EQ(s.Text(10, 4, 4 + 50), std::string(51, 'b')) << s;
  EXPECT_EQ(s.Attr(2, 4), 0x0B) << "bright cyan\n" << s;
  // The key help line on row 24.
  EXPECT_EQ(s.Text(24, 2, 51), "                         (Hit any Key to continue)") << s;
  EXPECT_EQ(s.Attr(24, 27), 0x1E) << "yellow on blue\n" << s;
}

TEST(ConversionReport, NothingRepairedAndVersion301) {
  struct Case {
    const char* version;
    std::vector<int> long_lines;
  } cases[] = {{"3.00", {0, 0}}, {"3.01", {2}}};
  for (const auto& c : cases) {
    const kit_test::Screen s = run_report(file_30x(c.version, c.long_lines), {'x'});
    // The small window: rows 7 to 11, columns 5 to 65.
    EXPECT_NE(s.Text(7, 5, 65).find(std::string("Database APPLFILE.DAT ") + c.version),
              std::string::npos)
        << s;
    EXPECT_EQ(s.Text(9, 9, 9 + 27),
              std::to_string(c.long_lines.size()) + " applications were updated.")
        << s;
    EXPECT_EQ(s.Text(10, 6, 64), std::string(59, ' ')) << "no repaired line\n" << s;
  }
}

TEST(ConversionReport, MoreThanFiveRepairedScrolls) {
  // Six applications with one bad line each: scroll help, and the loop
  // takes Down, End, Home and PgDn before any other key ends it; the screen
  // is captured once more after PgDn (the -1 poll).
  const kit_test::Screen s = run_report(file_30x("3.00", {1, 1, 1, 1, 1, 1}),
                                        {0, 0x50, 0, 0x4F, 0, 0x47, 0, 0x51, -1, 'q'});
  EXPECT_EQ(s.ToString().find("6 applications were updated."), std::string::npos)
      << "the view moved down by a page\n"
      << s;
  EXPECT_EQ(s.Text(24, 2, 73),
            "   Up,Down arrow  Page Up,Down  Home  End    (Any Other Key to continue)")
      << s;
  EXPECT_NE(s.ToString().find("In the application, App5"), std::string::npos) << s;
}

}  // namespace
