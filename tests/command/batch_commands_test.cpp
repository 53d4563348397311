// The batch commands, case by case: each case is a batch file (with the
// files it works on) run on a fresh workstation, and the console output
// it gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/command/batch_fixture.h"

namespace {

using testing_ws::RunBatchText;
using testing_ws::TestWorkstation;

// Programs the cases start: host commands that set ERRORLEVEL or show what
// they got.
constexpr char kPrograms[] =
    "[programs]\n"
    "FAIL = { run = [\"false\"] }\n"
    "SUCCEED = { run = [\"true\"] }\n"
    "SHOWIN = { run = [\"cat\"], console = true }\n";

// One row of the table below. Rows are filled by position, so the order of the fields is fixed by
// them. The middle four fields are input; out and errorlevel are compared.
struct Case {
  const char* what;
  // Text is written here with plain \n, which RunBatchText turns into CR LF; a slash in a name
  // puts the file in a subdirectory. The map sorts by name, so a row that lists B.TXT before A.TXT
  // still has A.TXT written first.
  std::map<std::string, std::string> files;
  // Becomes C:\T.BAT. A line that starts with @ is not echoed. Without it, while ECHO is on, out
  // must also hold an empty line, the prompt and the command, as in \nC:\>ECHO shown.
  const char* batch;
  std::vector<std::string> args;
  // Key presses for the console, taken in order over the whole batch file: with "ny" the first DEL
  // prompt gets n and keeps the file, the second gets y and deletes it.
  const char* keys;
  const char* out;
  // What RunBatch returns at the end. It is the code of the last program, not a verdict on the
  // batch file: the rows that print "Bad command or file name" or "Syntax error" still expect 0.
  int errorlevel;
};

// Some expected texts turn on a single character. Finish123 reaches :FINISH12X because both
// shorten to FINISH12. In the loop N grows from x to xx to xxx, and the third comparison stops the
// jump. ECHO two >> O.TXT keeps the blank before >>, so TYPE shows "two " with a blank at its end.
// The array is const and not constexpr because its maps and vectors are built at run time.
const Case kCases[] = {
    {"ECHO text, ECHO., ECHO alone, and ON shows each line with the prompt",
     {},
     "@ECHO OFF\nECHO hi there\nECHO.\nECHO\nECHO ON\nECHO\n",
     {},
     "",
     "hi there\n\nECHO is off\n\nC:\\>ECHO\nECHO is on\n",
     0},
    {"%0 to %9 and SHIFT",
     {},
     "@ECHO %0 %1 %2\n@SHIFT\n@ECHO %0 %1 %2 [%3]\n",
     {"a", "b", "c"},
     "",
     "C:\\T.BAT a b\na b c []\n",
     0},
    {"SET, %VAR%, an unset variable, %% and a variable removed",
     {},
     "@SET Colour=blue\n@ECHO [%COLOUR%] [%colour%] [%NOPE%] 100%%\n@SET COLOUR=\n@ECHO "
     "[%COLOUR%]\n",
     {},
     "",
     "[blue] [blue] [] 100%\n[]\n",
     0},
    {"CALL returns to the line after it, with its own %1",
     {{"SUB.BAT", "@ECHO in sub %1\n"}},
     "@ECHO before %1\n@CALL SUB inner\n@ECHO back %1\n",
     {"outer"},
     "",
     "before outer\nin sub inner\nback outer\n",
     0},
    {"a batch file named without CALL takes over and never returns",
     {{"SUB.BAT", "@ECHO in sub %1\n"}},
     "@SUB x\n@ECHO never\n",
     {},
     "",
     "in sub x\n",
     0},
    {"ECHO OFF of a CALLed batch file ends with it",
     {{"QUIET.BAT", "@ECHO OFF\n"}},
     "@CALL QUIET\nECHO shown\n",
     {},
     "",
     "\nC:\\>ECHO shown\nshown\n",
     0},
    {"GOTO jumps to its label, case and the ninth character ignored",
     {},
     "@GOTO Finish123\n:START\n@ECHO skipped\n:FINISH12X\n@ECHO done\n",
     {},
     "",
     "done\n",
     0},
    {"GOTO a loop with IF",
     {},
     "@SET N=\n:AGAIN\n@SET N=%N%x\n@IF NOT %N%==xxx GOTO AGAIN\n@ECHO %N%\n",
     {},
     "",
     "xxx\n",
     0},
    {"a missing label ends the batch file",
     {},
     "@GOTO NOWHERE\n@ECHO after\n",
     {},
     "",
     "Label not found\n",
     0},
    {"a missing label in a CALLed batch file ends the caller too",
     {{"SUB.BAT", "@GOTO NOWHERE\n"}},
     "@CALL SUB\n@ECHO after\n",
     {},
     "",
     "Label not found\n",
     0},
    {"IF ERRORLEVEL is true at or above the number",
     {},
     "@FAIL\n@IF ERRORLEVEL 1 ECHO ge1\n@IF ERRORLEVEL 2 ECHO ge2\n@IF NOT ERRORLEVEL 2 ECHO "
     "lt2\n@IF ERRORLEVEL 0 ECHO ge0\n",
     {},
     "",
     "ge1\nlt2\nge0\n",
     1},
    {"ERRORLEVEL is the last program's; built-in commands leave it",
     {},
     "@FAIL\n@ECHO x\n@SET A=b\n@IF ERRORLEVEL 1 ECHO still\n@SUCCEED\n@IF NOT ERRORLEVEL 1 ECHO "
     "reset\n",
     {},
     "",
     "x\nstill\nreset\n",
     0},
    {"IF EXIST with files, wildcards and DIR\\NUL for a directory",
     {{"A.TXT", "a\n"}, {"SUB/B.TXT", "b\n"}},
     "@IF EXIST A.TXT ECHO a\n@IF EXIST B.TXT ECHO b\n@IF NOT EXIST B.TXT ECHO no-b\n@IF EXIST "
     "SUB\\*.TXT ECHO wild\n@IF EXIST SUB\\NUL ECHO dir\n@IF EXIST NONE\\NUL ECHO none\n",
     {},
     "",
     "a\nno-b\nwild\ndir\n",
     0},
    {"IF string==string: quoted empties, case counts, NOT",
     {},
     "@IF \"%1\"==\"\" ECHO empty\n@IF NOT a==b ECHO differ\n@IF A==a ECHO same\n@IF x==x ECHO "
     "equal\n",
     {},
     "",
     "empty\ndiffer\nequal\n",
     0},
    {"IF without a command is a syntax error",
     {},
     "@IF a==a\n@ECHO after\n",
     {},
     "",
     "Syntax error\nafter\n",
     0},
    {"FOR over wildcards (in DOS's order) and over words",
     {{"B.TXT", "b\n"}, {"A.TXT", "a\n"}, {"C.DAT", "c\n"}},
     "@FOR %%F IN (*.TXT) DO ECHO file %%F\n@FOR %%x IN (1,2 3) DO ECHO n %%x\n",
     {},
     "",
     "file A.TXT\nfile B.TXT\nn 1\nn 2\nn 3\n",
     0},
    {"FOR keeps the path of its wildcard, and runs CALL",
     {{"D/X.TXT", "x\n"}, {"SHOW.BAT", "@ECHO shown %1\n"}},
     "@FOR %%F IN (D\\*.TXT) DO CALL SHOW %%F\n@ECHO end\n",
     {},
     "",
     "shown D\\X.TXT\nend\n",
     0},
    {"> makes a file, >> adds to it, TYPE shows it",
     {},
     "@ECHO one>O.TXT\n@ECHO two >> O.TXT\n@TYPE O.TXT\n",
     {},
     "",
     "one\ntwo \n",
     0},
    {"< gives a program its input; | the output of one command to the next",
     {{"IN.TXT", "from a file\n"}},
     "@SHOWIN < IN.TXT\n@ECHO piped | SHOWIN\n@TYPE IN.TXT | SHOWIN\n",
     {},
     "",
     "from a file\npiped \nfrom a file\n",
     0},
    {"redirection to NUL swallows the output",
     {},
     "@ECHO gone > NUL\n@ECHO kept\n",
     {},
     "",
     "kept\n",
     0},
    {"REM is never redirected",
     {},
     "@REM > R.TXT\n@IF NOT EXIST R.TXT ECHO no file\n",
     {},
     "",
     "no file\n",
     0},
    {"RD never removes the current directory",
     {},
     "@MD D\n@CD D\n@RD \\D\n@CD \\\n@RD D\n@IF NOT EXIST D\\NUL ECHO gone\n",
     {},
     "",
     "Attempt to remove current directory - \\D\ngone\n",
     0},
    {"what DOS would not find",
     {{"README.TXT", "x\n"}},
     "@NOSUCH arg\n@README.TXT\n@ECHO after\n",
     {},
     "",
     "Bad command or file name\nBad command or file name\nafter\n",
     0},
    {"EXIT ends every batch file",
     {{"SUB.BAT", "@ECHO sub\n@EXIT\n@ECHO not\n"}},
     "@CALL SUB\n@ECHO not either\n",
     {},
     "",
     "sub\n",
     0},
    {"Ctrl-Z ends the batch file", {}, "@ECHO a\n\x1a@ECHO b\n", {}, "", "a\n", 0},
    {"PAUSE waits for a key",
     {},
     "@PAUSE\n@ECHO after\n",
     {},
     "x",
     "Press any key to continue . . .\nafter\n",
     0},
    {"CD shows and changes directories; a drive change",
     {{"SUB/X.TXT", "x\n"}},
     "@CD\n@CD SUB\n@CD\n@CD ..\n@CD \\NOPE\n@Q:\n@CD\n",
     {},
     "",
     "C:\\\nC:\\SUB\nInvalid directory\nInvalid drive specification\nC:\\\n",
     0},
    {"PATH shows, sets in upper case and clears; PROMPT changes the echo",
     {},
     "@PATH ;\n@PATH\n@PATH c:\\bin;c:\\dos\n@PATH\n@PROMPT $N$G\nECHO x\n",
     {},
     "",
     "No Path\nPATH=C:\\BIN;C:\\DOS\n\nC>ECHO x\nx\n",
     0},
    {"MD, COPY into a directory, REN, TYPE, DEL and RD",
     {{"A.TXT", "alpha\n"}},
     "@MD D\n@COPY A.TXT D\n@REN D\\A.TXT B.TXT\n@TYPE D\\B.TXT\n@DEL D\\B.TXT\n@RD D\n@IF NOT "
     "EXIST D\\NUL ECHO gone\n",
     {},
     "",
     "        1 file(s) copied\nalpha\ngone\n",
     0},
    {"COPY of a wildcard names each file; REN with wildcards",
     {{"A.TXT", "a\n"}, {"B.TXT", "b\n"}},
     "@MD D\n@COPY *.TXT D\n@REN D\\*.TXT *.BAK\n@DIR /B D\n",
     {},
     "",
     "A.TXT\nB.TXT\n        2 file(s) copied\nA.BAK\nB.BAK\n",
     0},
    {"COPY joins files with +",
     {{"A.TXT", "a\n"}, {"B.TXT", "b\n"}},
     "@COPY A.TXT+B.TXT AB.TXT > NUL\n@TYPE AB.TXT\n",
     {},
     "",
     "a\nb\n",
     0},
    {"errors of the file commands",
     {{"A.TXT", "a\n"}},
     "@TYPE NONE.TXT\n@COPY NONE.TXT X.TXT\n@COPY A.TXT A.TXT\n@DEL NONE.TXT\n@REN NONE.TXT "
     "X.TXT\n@RD NONE\n@MD A.TXT\n",
     {},
     "",
     "File not found - NONE.TXT\nFile not found - NONE.TXT\n        0 file(s) copied\nFile cannot "
     "be copied onto itself\n        0 file(s) copied\nFile not found\nDuplicate file name or file "
     "not found\nInvalid path, not directory,\nor directory not empty\nUnable to create "
     "directory\n",
     0},
    {"DEL of a whole directory asks first",
     {{"D/A.TXT", "a\n"}},
     "@DEL D\n@IF EXIST D\\A.TXT ECHO kept\n@DEL D\\*.*\n@IF NOT EXIST D\\A.TXT ECHO deleted\n",
     {},
     "ny",
     "All files in directory will be deleted!\nAre you sure (Y/N)?n\nkept\nAll files in directory "
     "will be deleted!\nAre you sure (Y/N)?y\ndeleted\n",
     0},
};

// All rows run in one test, so they are checked with EXPECT and labelled with c.what: the loop
// goes on after a mismatch, and the message names the row.
TEST(BatchCommands, Table) {
  for (const Case& c : kCases) {
    // Made inside the loop so that each row starts on a fresh drive C: with its own keys. Several
    // rows use the same names, such as D, A.TXT and SUB.BAT, and would otherwise meet the
    // leftovers of earlier ones.
    TestWorkstation ws(kPrograms, c.keys);
    const testing_ws::BatchResult r = RunBatchText(ws, c.batch, c.args, c.files);
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.errorlevel, c.errorlevel) << c.what;
  }
}

// The table sees O.TXT only through TYPE, whose output is compared with \n alone. Here the stored
// bytes are read, to check that > and >> both write CR LF.
TEST(BatchCommands, RedirectedFilesHoldDosText) {
  TestWorkstation ws;
  RunBatchText(ws, "@ECHO one>O.TXT\n@ECHO two >> O.TXT\n");
  const std::vector<uint8_t> bytes = ws.ReadFile("O.TXT");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "one\r\ntwo \r\n");
}

TEST(BatchCommands, APipeLeavesNoFileBehind) {
  TestWorkstation ws(kPrograms);
  RunBatchText(ws, "@ECHO piped | SHOWIN\n");
  // T.BAT is there because RunBatchText wrote it. A file that the pipe had put on the drive and
  // not removed would show up as a second name. The piped text itself is checked in the table.
  EXPECT_EQ(ws.ListFiles(), std::vector<std::string>{"T.BAT"});
}

TEST(BatchCommands, DirListsFilesWithSizesAndTheFreeSpace) {
  TestWorkstation ws;
  // The files of the root: BIG.DAT and the batch file itself (6 bytes).
  const testing_ws::BatchResult r =
      RunBatchText(ws, "@DIR\n", {}, {{"BIG.DAT", std::string(1234, 'x')}, {"SUB/X", "x"}});
  // Only fragments of the listing are searched for, so what follows each size and the amount of
  // free space are left open. A failure prints the whole listing.
  EXPECT_NE(r.out.find(" Volume in drive C has no label\n Directory of C:\\\n\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("BIG      DAT          1,234 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("SUB            <DIR>        "), std::string::npos) << r.out;
  // 1,234 bytes for BIG.DAT plus 6 for T.BAT, where @DIR is 4 bytes and its line end becomes CR
  // LF. SUB/X is not counted: with it the line would read 3 files and 1,241 bytes.
  EXPECT_NE(r.out.find("        2 file(s)          1,240 bytes\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" bytes free\n"), std::string::npos) << r.out;
}

// Calls the interpreter directly, since RunBatchText writes T.BAT and itself expects it to be
// found. The flag starts as true, so the test passes only if RunBatch clears it.
TEST(BatchCommands, AMissingBatchFileIsReported) {
  TestWorkstation ws;
  pc::command::Interpreter in;
  bool found = true;
  in.RunBatch("C:\\NONE.BAT", {}, found);
  EXPECT_FALSE(found);
}

}  // namespace

namespace {

// The commands on CD-ROM drives: a disc of host files on E: (read-only),
// and a Tavix unit on F: that reaches no disc (not ready).
TEST(BatchCommands, ReadOnlyAndNotReadyCdDrives) {
  // Needed only for its folder name, from which the name of the disc folder is made. ws cannot
  // supply that name, because its description must already hold the disc's path when it is
  // constructed.
  TestWorkstation probe;
  const std::string disc = probe.drive_dir() + "-disc";
  std::filesystem::create_directories(disc);
  { std::ofstream(disc + "/README.TXT") << "on the disc\r\n"; }
  TestWorkstation ws("[mscdex]\nother = [ { device = \"LOCALCD\", drives = [\"E\"], files = [\"" +
                     disc +
                     "\"] } ]\ntavix_drives = [\"F\"]\n[tavix]\nunits = 1\n[[tavix.server]]\n"
                     "name = \"T1\"\ndrives = [ {} ]\n");
  // The order of the steps matters. The disc is first read and copied from; then COPY, MD, DEL and
  // REN each try to change E:, and IF EXIST shows that README.TXT outlived them. Last, three
  // different commands meet the drive that is not ready.
  const testing_ws::BatchResult r = RunBatchText(
      ws,
      "@TYPE E:\\README.TXT\n@COPY E:\\README.TXT C:\\ > NUL\n@TYPE C:\\README.TXT\n@COPY "
      "A.TXT E:\\\n@MD E:\\NEW\n@DEL E:\\README.TXT\n@REN E:\\README.TXT X.TXT\n@IF EXIST "
      "E:\\README.TXT ECHO still there\n@DIR F:\n@CD F:\\\n@TYPE F:\\X.TXT\n",
      {}, {{"A.TXT", "a\n"}});
  EXPECT_EQ(r.out,
            "on the disc\non the disc\nFile creation error - E:\\A.TXT\n        0 file(s) copied\n"
            "Unable to create directory\nAccess denied\nDuplicate file name or file not found\n"
            "still there\nDrive not ready\nDrive not ready\nDrive not ready\n");
  // The test made this folder itself, so it also removes it. The check above is an EXPECT, so this
  // line is reached after a mismatch too.
  std::filesystem::remove_all(disc);
}

}  // namespace
