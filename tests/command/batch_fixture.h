// A workstation for command interpreter tests: drive C: a fresh folder,
// the description's extra sections (such as [programs]) and a key script
// given; a batch file written there and run, its console output captured
// (standard output is not a terminal in tests, so DOS writes it there).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/command/interpreter.h"
#include "tests/support/test_workstation.h"

namespace testing_ws {

struct BatchResult {
  std::string out;
  int errorlevel = -1;
};

// Lines of text as a DOS file: each "\n" becomes CR LF.
inline std::string DosText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Writes files (name -> text, DOS line ends made) to drive C:, then runs
// C:\T.BAT holding batch with args.
inline BatchResult RunBatchText(TestWorkstation& ws, const std::string& batch,
                                const std::vector<std::string>& args = {},
                                const std::map<std::string, std::string>& files = {}) {
  for (const auto& [name, text] : files) ws.WriteFile(name, DosText(text));
  ws.WriteFile("T.BAT", DosText(batch));
  pc::command::Interpreter in;
  testing::internal::CaptureStdout();
  bool found = false;
  BatchResult r;
  r.errorlevel = in.RunBatch("C:\\T.BAT", args, found);
  r.out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(found);
  return r;
}

}  // namespace testing_ws
