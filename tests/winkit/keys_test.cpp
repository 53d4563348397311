// KeyGet and its sources, the filter, key bindings, the help key, the move
// key and the beep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"

namespace {

using kit_test::KeyboardFromBytes;
using kit_test::RecordDisplayOutput;
using kit_test::RunKit;
using kit_test::Screen;

// Keys seen by the filter, for the tests that install one.
std::vector<int16_t> filtered;

// Plain keys come back as their character code and extended keys as 256 plus the keyboard's scan
// code, so F4, scan code 62, is 318. KeyPush takes the same numbers, and last_key_extended must
// come out the same for both sources.
TEST(KeyGet, TypedAndPushedKeysAlike) {
  struct Case {
    const char* script;
    int push;  // 0 = none
    int16_t key;
    int16_t extended;
  };
  const Case cases[] = {
      {"a", 0, 'a', 0},    {"{Enter}", 0, 13, 0},      {"{Ctrl-J}", 0, 10, 0},
      {"{F4}", 0, 318, 1}, {"{Ctrl-PgUp}", 0, 388, 1}, {"{Alt-X}", 0, 301, 1},
      {"", 318, 318, 1},  // pushed back, read exactly as typed
      {"", 'z', 'z', 0},
  };
  for (const Case& c : cases) {
    int16_t key = 0;
    int16_t extended = -1;
    RunKit(
        [&] {
          ScreenInit(0);
          if (c.push != 0) {
            // A failed ASSERT leaves only this lambda. `extended` then keeps its -1, so the checks
            // after RunKit fail as well.
            ASSERT_EQ(KeyPush(c.push), 0);
          }
          // Set to the opposite of the expected value, so that a KeyGet which did not write the
          // flag would be caught.
          winkit::last_key_extended = static_cast<int16_t>(1 - c.extended);
          key = KeyGet();
          extended = winkit::last_key_extended;
        },
        c.script);
    SCOPED_TRACE(testing::Message() << "script \"" << c.script << "\" push " << c.push);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(extended, c.extended);
  }
}

TEST(KeyPush, QueueHoldsNinetyNineKeysFirstInFirstOut) {
  RunKit(
      [] {
        ScreenInit(0);
        // The values 400 to 498 are all different, which lets the reading loop prove the order,
        // and they stay clear of F1 (315) and F2 (316), which KeyGet may act on itself.
        for (int i = 0; i < 99; ++i) ASSERT_EQ(KeyPush(400 + i), 0) << i;
        EXPECT_EQ(KeyPush(1), -1);
        EXPECT_NE(KeyReady(), 0);
        for (int i = 0; i < 99; ++i) ASSERT_EQ(KeyGet(), 400 + i);
        // The refused key was lost; the keyboard comes next.
        EXPECT_EQ(KeyGet(), 'k');
        // Once the queue has been drained it accepts keys again, so the refusal above was not
        // permanent.
        EXPECT_EQ(KeyPush(2), 0);
        EXPECT_EQ(KeyGet(), 2);
      },
      "k");
}

TEST(KeyReady, SeesPushedKeysAndTheKeyboard) {
  RunKit([] {
    ScreenInit(0);
    // The -1 stands for one poll that finds no key. The first KeyReady uses it up; the second sees
    // "q" but leaves it there for KeyGet.
    KeyboardFromBytes({-1, 'q'});
    EXPECT_EQ(KeyReady(), 0);
    EXPECT_NE(KeyReady(), 0);
    EXPECT_EQ(KeyGet(), 'q');
    KeyPush('p');
    EXPECT_NE(KeyReady(), 0);
    EXPECT_EQ(KeyGet(), 'p');
  });
}

// Kept at file scope because the callback takes no arguments and captures nothing; the test resets
// it before use.
int idle_calls = 0;

TEST(KeyGet, IdleCallbackRunsWhileNothingIsTyped) {
  idle_calls = 0;
  int16_t key = 0;
  RunKit([&] {
    ScreenInit(0);
    // KeyGet runs the callback once for each empty poll, so three -1 entries give three calls
    // before "x" is returned.
    KeyboardFromBytes({-1, -1, -1, 'x'});
    EXPECT_EQ(KeySetIdle([] { ++idle_calls; }), nullptr);
    key = KeyGet();
  });
  EXPECT_EQ(key, 'x');
  EXPECT_EQ(idle_calls, 3);
}

TEST(KeySetFilter, ConsumedKeysAreSkippedAndPushedKeysComeFirst) {
  filtered.clear();
  int16_t key = 0;
  RunKit(
      [&] {
        ScreenInit(0);
        KeyPush('p');
        // A filter result of 0 makes KeyGet go on to the next key, and any other result is
        // returned in place of the key. One KeyGet therefore passes over "p", "a" and "b" and
        // returns "C" for "c". The null result means that no filter was installed before.
        EXPECT_EQ(KeySetFilter([](int16_t k) -> int16_t {
                    filtered.push_back(k);
                    return k == 'c' ? static_cast<int16_t>('C') : static_cast<int16_t>(0);
                  }),
                  nullptr);
        key = KeyGet();
        // Setting a new filter hands back the old one. With null installed, "d" is returned as
        // typed and does not appear in `filtered`.
        const KeyFilterFn previous = KeySetFilter(nullptr);
        EXPECT_NE(previous, nullptr);
        EXPECT_EQ(KeyGet(), 'd');
      },
      "abcd");
  EXPECT_EQ(key, 'C');
  EXPECT_EQ(filtered, (std::vector<int16_t>{'p', 'a', 'b', 'c'}));
}

int16_t ReturnsZero(int16_t, KeyBinding*) { return 0; }
int16_t ReturnsX(int16_t, KeyBinding*) { return 'X'; }
// The bound function receives its own binding record, so one function can serve several keys with
// different arguments. Here key 315 with argument 5 gives 320.
int16_t ReturnsKeyPlusArgument(int16_t key, KeyBinding* b) {
  return static_cast<int16_t>(key + b->argument);
}

// KeyDispatch is called directly, with no keyboard involved. What the bound function returns is
// the result; a key without a function comes back unchanged.
TEST(KeyDispatch, BoundFunctionDecides) {
  RunKit([] {
    ScreenInit(0);
    ASSERT_EQ(KeyDefine('a', ReturnsX, 0), 0);
    ASSERT_EQ(KeyDefine('b', nullptr, 0), 0);
    ASSERT_EQ(KeyDefine('c', ReturnsZero, 0), 0);
    ASSERT_EQ(KeyDefine(315, ReturnsKeyPlusArgument, 5), 0);
    EXPECT_EQ(KeyDispatch('a'), 'X');
    EXPECT_EQ(KeyDispatch('b'), 'b');  // bound without a function
    EXPECT_EQ(KeyDispatch('c'), 0);
    EXPECT_EQ(KeyDispatch('d'), 'd');  // not bound
    EXPECT_EQ(KeyDispatch(315), 320);
    EXPECT_EQ(winkit::key_bindings->key, 315);  // newest first
    EXPECT_EQ(winkit::key_bindings->check, KEY_BINDING_CHECK);
  });
}

TEST(KeyDefine, AlreadyBoundAndNotBound) {
  RunKit([] {
    ScreenInit(0);
    ASSERT_EQ(KeyDefine(9, ReturnsX, 0), 0);
    // Cleared first, so that the code checked below can only have come from the refused KeyDefine.
    KitErrno = 0;
    EXPECT_EQ(KeyDefine(9, ReturnsZero, 0), -1);
    EXPECT_EQ(KitErrno, KIT_ALREADY_DEFINED);
    EXPECT_EQ(KeyDispatch(9), 'X');  // the first binding stays
    KitErrno = 0;
    // The test above binds 315. That it is not found here relies on each run starting without
    // bindings.
    EXPECT_EQ(KeyUndefine(315), -1);
    EXPECT_EQ(KitErrno, KIT_NOT_FOUND);
    EXPECT_EQ(KeyUndefine(9), 0);
    EXPECT_EQ(KeyDispatch(9), 9);
    EXPECT_EQ(KeyUndefine(9), -1);
    // Unlinking from the middle keeps the rest.
    KeyDefine(1, ReturnsX, 0);
    KeyDefine(2, ReturnsX, 0);
    KeyDefine(3, ReturnsX, 0);
    // The newest binding is at the head, so the list is 3, 2, 1 and this removes the middle
    // record.
    EXPECT_EQ(KeyUndefine(2), 0);
    EXPECT_EQ(KeyDispatch(1), 'X');
    EXPECT_EQ(KeyDispatch(2), 2);
    EXPECT_EQ(KeyDispatch(3), 'X');
  });
}

TEST(KeyDispatch, AsFilterSwallowsOrReplacesKeys) {
  std::vector<int16_t> keys;
  RunKit(
      [&] {
        ScreenInit(0);
        // KeyDispatch has the signature of a filter, and its results mean the same to KeyGet: 0
        // swallows the key, anything else replaces it. Five typed keys thus yield three, because
        // both F1s vanish and Tab (9) becomes "X".
        KeySetFilter(KeyDispatch);
        KeyDefine(315, ReturnsZero, 0);
        KeyDefine(9, ReturnsX, 0);
        for (int i = 0; i < 3; ++i) keys.push_back(KeyGet());
      },
      "{F1}a{Tab}{F1}b");
  EXPECT_EQ(keys, (std::vector<int16_t>{'a', 'X', 'b'}));
}

int help_calls = 0;
int16_t key_read_in_help = 0;

TEST(HelpKey, RunsTheHelpFunctionOnlyWithAContext) {
  struct Case {
    const char* name;
    bool context;
    bool help_function;
    int16_t help_key;  // 0 = keep F1
    const char* script;
    int16_t expect_key;
    int expect_calls;
  };
  // Help opens only when the key, a context and a help function are all present. If one is
  // missing, F1 comes back as the ordinary key 315. When help does open, its own KeyGet takes the
  // Esc, and the outer KeyGet goes on to return "z".
  const Case cases[] = {
      {"context and function", true, true, 0, "{F1}{Esc}z", 'z', 1},
      {"no context", false, true, 0, "{F1}", 315, 0},
      {"no function", true, false, 0, "{F1}", 315, 0},
      {"another help key", true, true, 317, "{F1}", 315, 0},
      {"another help key pressed", true, true, 317, "{F3}{Esc}z", 'z', 1},
  };
  for (const Case& c : cases) {
    help_calls = 0;
    key_read_in_help = 0;
    int16_t key = 0;
    RunKit(
        [&] {
          ScreenInit(0);
          if (c.context) HelpContext("NO HELP");
          if (c.help_function) {
            KeySetHelp([] {
              ++help_calls;
              key_read_in_help = KeyGet();
            });
          }
          if (c.help_key != 0) {
            // The return value is the previous help key, 315 for F1.
            EXPECT_EQ(SetHelpKey(c.help_key), 315);
          }
          key = KeyGet();
        },
        c.script);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(key, c.expect_key);
    EXPECT_EQ(help_calls, c.expect_calls);
    // Without a call to the help function key_read_in_help is still 0, so there is nothing to
    // compare.
    if (c.expect_calls > 0) {
      EXPECT_EQ(key_read_in_help, KEY_ESC);
    }
  }
}

TEST(HelpKey, HelpInsideHelpIsAnOrdinaryKeyAndTheCursorComesBack) {
  help_calls = 0;
  key_read_in_help = 0;
  int16_t key = 0;
  int16_t row = -1;
  int16_t col = -1;
  const Screen s = RunKit(
      [&] {
        ScreenInit(0);
        const int16_t w =
            WinOpen(5, 5, 10, 30, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CURSOR, 0, 0, 1, ' ');
        // The window starts at (5, 5) and its border takes one cell, so position (2, 7) is screen
        // cell (8, 13), which is checked at the end.
        WinSetCursor(w, 2, 7);
        HelpContext("context");
        KeySetHelp([] {
          ++help_calls;
          // The help moves the cursor and reads F1 as a plain key.
          PutsAt(0, 0, "help", AttrDefault);
          key_read_in_help = KeyGet();
        });
        // The first F1 opens help from inside this call. The second is read by the help function's
        // KeyGet, which returns 315 and does not open help again. This call then returns "k", with
        // the cursor back where it was.
        key = KeyGet();
        WinGetCursor(w, &row, &col);
      },
      "{F1}{F1}k");
  EXPECT_EQ(help_calls, 1);
  EXPECT_EQ(key_read_in_help, 315);
  EXPECT_EQ(key, 'k');
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 7);
  EXPECT_EQ(s.cursor_row, 8);
  EXPECT_EQ(s.cursor_col, 13);
}

TEST(HelpKey, BoundKeyReachesItsFunctionBeforeHelp) {
  struct Case {
    KeyBoundFn bound;
    int16_t expect_key;
    int expect_calls;
  };
  // Returning 0 swallows F1, so help never opens; returning the key hands
  // it on to the help logic.
  const Case cases[] = {
      {ReturnsZero, 'z', 0},
      {[](int16_t k, KeyBinding*) { return k; }, 'z', 1},
  };
  // KeyGet passes a key through the filter before comparing it with the help key; these cases
  // depend on that order. The help function here reads no key, so "z" is left for KeyGet in both.
  for (const Case& c : cases) {
    help_calls = 0;
    int16_t key = 0;
    RunKit(
        [&] {
          ScreenInit(0);
          KeySetFilter(KeyDispatch);
          KeyDefine(KEY_F1, c.bound, 0);
          HelpContext("context");
          KeySetHelp([] { ++help_calls; });
          key = KeyGet();
        },
        "{F1}z");
    EXPECT_EQ(key, c.expect_key);
    EXPECT_EQ(help_calls, c.expect_calls);
  }
}

TEST(MoveKey, ReturnedOnlyWhenNoWindowIsOpenOrMovingIsOff) {
  struct Case {
    const char* name;
    bool window;
    int16_t move_key;  // -1 = keep F2
    const char* script;
    int16_t expect_key;
  };
  // When moving starts, the key that ends it is used up too: after F2 and Enter, KeyGet returns
  // "x" and not 13. A move key of 0 turns moving off, and F2 then arrives as 316 even with a
  // window open.
  const Case cases[] = {
      {"no window open", false, -1, "{F2}", 316},
      {"window open: F2 starts moving, Enter ends it", true, -1, "{F2}{Enter}x", 'x'},
      {"move key off", true, 0, "{F2}", 316},
      {"another move key", true, 317, "{F2}", 316},
      {"another move key pressed", true, 317, "{F3}{Esc}y", 'y'},
  };
  for (const Case& c : cases) {
    int16_t key = 0;
    RunKit(
        [&] {
          ScreenInit(0);
          if (c.window) WinOpen(5, 5, 10, 30, nullptr, WIN_BORDER | WIN_SHOWN, 0, 0, 1, ' ');
          if (c.move_key >= 0) {
            // SetMoveKey returns the key it replaces, which is F2 (316) at the start of a run.
            EXPECT_EQ(SetMoveKey(c.move_key), 316);
          }
          key = KeyGet();
        },
        c.script);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(key, c.expect_key);
  }
}

TEST(Beep, WritesBellOnlyWhileBeepingIsOn) {
  struct Case {
    std::vector<int> modes;
    std::vector<int16_t> results;
    bool beeps;
  };
  // Mode 0 turns beeping off, 1 turns it on and 2 switches it over, so {2, 2} ends with it on. The
  // modes 3 and -1 are refused with -1.
  const Case cases[] = {
      {{}, {}, true},  // on at start
      {{0}, {0}, false},        {{0, 1}, {0, 0}, true},   {{2}, {0}, false},
      {{2, 2}, {0, 0}, true},   {{0, 3}, {0, -1}, false},  // an unknown mode changes nothing
      {{1, -1}, {0, -1}, true},
  };
  for (const Case& c : cases) {
    std::string output;
    std::vector<int16_t> results;
    // Every case gets a run of its own and depends on beeping being on at its start; {2} could not
    // end up silent otherwise.
    RunKit([&] {
      ScreenInit(0);
      // Recording starts after ScreenInit, so the output can be compared as a whole: one bell
      // character or nothing at all.
      RecordDisplayOutput(&output);
      for (int mode : c.modes) results.push_back(BeepMode(mode));
      Beep();
    });
    SCOPED_TRACE(testing::Message() << "modes " << testing::PrintToString(c.modes));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(output, c.beeps ? std::string("\a") : std::string());
  }
}

}  // namespace
