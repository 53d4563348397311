// The kit on a real terminal emulator that we did not write: tmux runs
// tools/kit_demo, the test moves a window with F2 and the arrows, the demo
// writes its composite image, and the pane must show exactly that image,
// characters and colours.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/terminal/cp437.h"
#include "tests/platform_screen/sgr_screen.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_session.h"

namespace {

using testing_ws::ShellOutput;
using testing_ws::ShellQuote;

using testing_ws::TmuxSession;

namespace fs = std::filesystem;
using screen_test::Rendition;
using screen_test::SgrScreen;

const std::string kDemo = std::string(APPMGR_BUILD_DIR) + "/tools/kit_demo";

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

template <typename Ready>
bool WaitFor(Ready ready) {
  for (int i = 0; i < 500; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The composite dump, whatever case the workstation gave its host name.
fs::path FindDump(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "KITDEMO.BIN") return entry.path();
  }
  return {};
}

TEST(KitDemoTerminal, PaneShowsTheCompositeImageAfterAMove) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux missing";
  ASSERT_TRUE(fs::exists(kDemo)) << kDemo;
  TmuxSession tmux;
  {
    std::ofstream description(tmux.dir() / "station.toml");
    description << "[display]\ntype = \"colour\"\n";
  }
  tmux.Start("cd " + ShellQuote(tmux.dir().string()) + " && WORKSTATION_FILE=station.toml " +
             ShellQuote(kDemo) + "; sleep 30");
  ASSERT_TRUE(WaitFor([&] {
    return tmux.CaptureWithEscapes().find("Keys go through KeyGet.") != std::string::npos;
  })) << tmux.CaptureWithEscapes();

  // Move the note window three columns right and two rows down, then make
  // it one row taller, and ask for the composite image.
  tmux.Keys("F2 Right Right Right Down Down End Down Enter");
  tmux.Keys("d");
  fs::path dump;
  ASSERT_TRUE(WaitFor([&] {
    dump = FindDump(tmux.dir());
    return !dump.empty() && fs::file_size(dump) == 4000;
  }));
  const std::string image = ReadFile(dump);
  const auto ch = [&](int row, int col) {
    return static_cast<uint8_t>(image[static_cast<size_t>(2 * (row * 80 + col))]);
  };
  const auto attr = [&](int row, int col) {
    return static_cast<uint8_t>(image[static_cast<size_t>(2 * (row * 80 + col) + 1)]);
  };
  // The note window (style 2 frame) now starts at row 9, column 31 and
  // ends one row lower than it was.
  EXPECT_EQ(ch(9, 31), 0xD5);
  EXPECT_EQ(ch(19, 73), 0xBE);
  EXPECT_NE(ch(7, 28), 0xD5);

  // The pane must show the image cell for cell; the kit's last frame may
  // reach tmux a moment after the dump was written.
  int mismatches = 0;
  std::string first_mismatch;
  WaitFor([&] {
    SgrScreen pane;
    pane.NewLineMeansCrLf(true);
    pane.Feed(tmux.CaptureWithEscapes());
    mismatches = 0;
    first_mismatch.clear();
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        const char32_t glyph = pc::kCp437ToUnicode[ch(row, col)];
        const Rendition want = screen_test::ExpectedColour(attr(row, col));
        const auto& got = pane.At(row, col);
        const bool blank = glyph == U' ' || glyph == 0xA0;
        const bool same =
            got.ch == glyph &&
            (blank ? got.r.bg == want.bg && got.r.reverse == want.reverse : got.r == want);
        if (!same && mismatches++ == 0) {
          first_mismatch = "cell " + std::to_string(row) + "," + std::to_string(col) +
                           ": pane shows U+" + std::to_string(static_cast<uint32_t>(got.ch)) + " " +
                           screen_test::Describe(got.r) + ", the kit's image U+" +
                           std::to_string(static_cast<uint32_t>(glyph)) + " " +
                           screen_test::Describe(want);
        }
      }
    }
    return mismatches == 0;
  });
  EXPECT_EQ(mismatches, 0) << first_mismatch << "\n" << tmux.CaptureWithEscapes();
  tmux.Keys("Escape");
}

}  // namespace
