// Canonical DOS names: drive letters, case, both separators, "." and "..".
#include <gtest/gtest.h>

#include <map>

#include "platform/dos/names.h"

namespace {

using pc::dos::Canonicalize;
using pc::dos::DosName;
using pc::dos::Error;

// Runs a table of paths through Canonicalize and folds its two outcomes, a printed name or an
// error number, into one string, so successes and failures share a table. The drive lookup is
// backed by a small map that stands for the machine. A second test fills a DosName by hand and
// checks its printed forms.
struct NameCase {
  const char* path;
  const char* expected;  // the canonical name, or "error N"
};

TEST(CanonicalNames, ResolveAgainstDriveAndCurrentDirectory) {
  // Current drive C:, whose current directory is \APPS\WORD; D: is at its
  // root; no other drive exists.
  const std::map<uint8_t, std::vector<std::string>> cwd = {{2, {"APPS", "WORD"}}, {3, {}}};
  // Drives count from 0 for A:, so 2 is C: and 3 is D:. Null means no such drive (error 15 for
  // q:), an empty list means the root.
  const pc::dos::CurrentDirectoryOf lookup = [&](uint8_t d) -> const std::vector<std::string>* {
    auto it = cwd.find(d);
    return it == cwd.end() ? nullptr : &it->second;
  };
  // Climbing stops at the root: from \APPS\WORD four ".." steps still leave \, and etc\passwd is
  // added there.
  const NameCase cases[] = {
      {"readme.txt", "C:\\APPS\\WORD\\README.TXT"},
      {"\\dos\\Edit.com", "C:\\DOS\\EDIT.COM"},
      {"/dos/edit.com", "C:\\DOS\\EDIT.COM"},
      {"c:/Mixed\\Seps/x", "C:\\MIXED\\SEPS\\X"},
      {"..\\excel", "C:\\APPS\\EXCEL"},
      {"..\\..\\..\\..\\etc\\passwd", "C:\\ETC\\PASSWD"},
      {"\\..\\..", "C:\\"},
      {".\\a\\.\\b\\..\\c", "C:\\APPS\\WORD\\A\\C"},
      {"d:file", "D:\\FILE"},
      {"D:..", "D:\\"},
      {"c:", "C:\\APPS\\WORD"},
      {"a\\\\b", "C:\\APPS\\WORD\\A\\B"},
      {"", "error 3"},
      {"q:\\x", "error 15"},
      {"1:\\x", "error 15"},
      {"wild*.txt", "error 3"},
      {"a?b", "error 3"},
      {"dir\\.hidden", "error 3"},
      {"bad|name", "error 3"},
  };
  for (const NameCase& c : cases) {
    DosName name;
    const Error e = Canonicalize(c.path, 2, lookup, name);
    const std::string got = e == pc::dos::kOk ? name.ToString() : "error " + std::to_string(e);
    EXPECT_EQ(got, c.expected) << "path \"" << c.path << "\"";
  }
}

TEST(CanonicalNames, ReportTheCurrentDirectoryFormWithoutDrive) {
  DosName name;
  name.drive = 3;
  EXPECT_EQ(name.PathWithoutDrive(), "");
  EXPECT_EQ(name.ToString(), "D:\\");
  name.components = {"APPS", "DATA"};
  EXPECT_EQ(name.PathWithoutDrive(), "APPS\\DATA");
  EXPECT_EQ(name.Parent().ToString(), "D:\\APPS");
}

}  // namespace
