// The workstation description and the state file: what they accept, and
// the file, line and problem they report for what they do not.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/workstation/description.h"
#include "platform/workstation/state.h"
#include "platform/workstation/toml_text.h"
#include "tests/platform_dos/dos_fixture.h"

namespace {

using dostest::DosTest;
using dostest::ReadHost;
using dostest::WriteHost;
namespace fs = std::filesystem;

class Descriptions : public DosTest {
 protected:
  std::string Problem(const std::string& text) {
    pc::Description d;
    auto p = pc::ParseDescription(text, "ws.toml", dir_.path().string(), d);
    return p ? p->ToString() : "accepted";
  }
};

TEST_F(Descriptions, ProblemsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"[dos]\nversion = \"6.2\"\n",
       "ws.toml:2: the DOS version must look like \"6.22\" (2.00 to 9.99), not \"6.2\""},
      // Exactly a digit, a dot and two digits: no sign, blank or extra digit.
      {"[dos]\nversion = \"+6.22\"\n",
       "ws.toml:2: the DOS version must look like \"6.22\" (2.00 to 9.99), not \"+6.22\""},
      {"[dos]\nversion = \" 6.22\"\n", "ws.toml:2: the DOS version must look like"},
      {"[dos]\nversion = \"6.+2\"\n", "ws.toml:2: the DOS version must look like"},
      {"[dos]\nversion = \"6. 2\"\n", "ws.toml:2: the DOS version must look like"},
      {"[dos]\nversion = \"06.22\"\n", "ws.toml:2: the DOS version must look like"},
      {"[dos]\nversion = \"1.99\"\n", "ws.toml:2: the DOS version must look like"},
      {"[dos]\n\nverson = \"6.22\"\n", "ws.toml:3: unknown key \"verson\" in [dos]"},
      {"[dos]\ncurrent_drive = 3\n", "ws.toml:2: current_drive must be a string"},
      {"[dos]\ncurrent_drive = \"E\"\n[drives]\nC = \"root/c\"\n",
       "ws.toml:2: the current drive E: is not one of the drives"},
      {"[display]\ntype = \"vga\"\n",
       "ws.toml:2: the display type must be \"colour\", \"monochrome\", \"ega-colour\" or "
       "\"ega-monochrome\", not \"vga\""},
      {"[drives]\nC = \"root/c\"\nCC = \"root/d\"\n", "ws.toml:3: \"CC\" is not a drive letter"},
      {"[drives]\nC = \"root/c\"\nc = \"root/d\"\n", "ws.toml:3: drive C: is described twice"},
      {"[drives]\nC = { path = \"root/c\", dir = '\\' }\n",
       "ws.toml:2: unknown key \"dir\" in [drives.C]"},
      {"[drives]\nC = { path = \"root/c\", directory = 'nowhere' }\n",
       "ws.toml:2: the directory \"nowhere\" is not on drive C:"},
      {"[drives.D]\ndirectory = '\\'\n", "ws.toml:1: drive D needs a path"},
      {"[interpreter]\nenvironment_size = 8\n",
       "ws.toml:2: environment_size must be a number of bytes from 16 to 32768"},
      // Numbers of bytes are integers: a float is refused, even a whole one,
      // and one far outside every integer range is refused without harm.
      {"[interpreter]\nenvironment_size = 1024.0\n",
       "ws.toml:2: environment_size must be a number of bytes from 16 to 32768"},
      {"[interpreter]\n\nenvironment_size = 1e42\n",
       "ws.toml:3: environment_size must be a number of bytes from 16 to 32768"},
      {"[interpreter]\nenvironment_size = \"1024\"\n",
       "ws.toml:2: environment_size must be a number of bytes from 16 to 32768"},
      {"[drives]\nC = { path = \"root/c\", capacity = 1e42 }\n",
       "ws.toml:2: capacity must be a number of bytes above 0"},
      {"[drives.C]\npath = \"root/c\"\ncapacity = 1048576.0\n",
       "ws.toml:3: capacity must be a number of bytes above 0"},
      {"[drives.C]\npath = \"root/c\"\ncapacity = -1e42\n",
       "ws.toml:3: capacity must be a number of bytes above 0"},
      {"[interpreter]\nenvironment = ['PATH=C:\\', 'NOEQUALS']\n",
       "ws.toml:2: \"NOEQUALS\" is not of the form NAME=value"},
      {"[interpreter]\nenvironment_size = 32\n\nenvironment = "
       "['A=0123456789012345678901234567890']\n",
       "ws.toml:4: the environment takes 35 bytes, more than environment_size (32)"},
      {"[printer]\nport = 2\n", "ws.toml:1: unknown section [printer]"},
      {"dos = 1\n", "ws.toml:1: \"dos\" must be a section ([dos])"},
      {"[dos\n", "ws.toml:1: "},
  };
  for (const Case& c : cases) {
    const std::string got = Problem(c.text);
    EXPECT_EQ(got.substr(0, std::string(c.expected).size()), c.expected) << c.text;
  }
  // The host directory is checked too (its full name is in the message).
  EXPECT_EQ(Problem("[drives]\nC = \"nonexistent\"\n").substr(0, 13), "ws.toml:2: th");
}

TEST_F(Descriptions, AFullDescriptionAndTheDefaults) {
  fs::create_directories(D() / "Apps");
  pc::Description d;
  ASSERT_FALSE(pc::ParseDescription(
      "[dos]\nversion = \"3.30\"\ncurrent_drive = \"d:\"\n"
      "[display]\ntype = \"ega-monochrome\"\n"
      "[drives]\nc = \"root/c\"\nD = { path = \"root/d\", directory = '\\apps' }\n"
      "[interpreter]\nenvironment_size = 2048\nenvironment = ['TAVIXDVR =TAVIX2', "
      "'caf\u00e9=ok']\n",
      "ws.toml", dir_.path().string(), d));
  EXPECT_EQ(d.dos_major, 3);
  EXPECT_EQ(d.dos_minor, 30);
  EXPECT_EQ(d.current_drive, 3);
  EXPECT_EQ(d.display, pc::DisplayType::kEgaMonochrome);
  ASSERT_EQ(d.drives.size(), 2u);
  EXPECT_EQ(d.drives[1].current_directory, std::vector<std::string>{"APPS"});
  EXPECT_EQ(d.environment_size, 2048);
  // Names are kept as written, trailing blank included; U+00E9 is byte E9h.
  EXPECT_EQ(d.environment, (std::vector<std::string>{"TAVIXDVR =TAVIX2", "caf\xE9=ok"}));

  // What is left out takes the built-in values; drive C: is the
  // description's own directory.
  pc::Description e;
  ASSERT_FALSE(pc::ParseDescription("", "ws.toml", C().string(), e));
  const pc::Description def = pc::DefaultDescription(C().string());
  EXPECT_EQ(e.dos_major, 6);
  EXPECT_EQ(e.dos_minor, 22);
  EXPECT_EQ(e.display, pc::DisplayType::kColour);
  EXPECT_EQ(e.environment_size, 1024);
  EXPECT_EQ(e.environment, def.environment);
  ASSERT_EQ(e.drives.size(), 1u);
  EXPECT_EQ(e.drives[0].drive, 2);
  EXPECT_EQ(e.current_drive, 2);
  EXPECT_TRUE(e.drives[0].current_directory.empty());
}

TEST_F(Descriptions, ModulesAddSectionsAndStateOfTheirOwn) {
  static int installed_units = 0;
  pc::RegisterDescriptionSection(
      {"scanner",
       [](const toml::table& t, const std::string&,
          std::any& kept) -> std::optional<pc::SectionProblem> {
         for (auto&& [k, v] : t) {
           if (k != "units")
             return pc::SectionProblem{static_cast<int>(k.source().begin.line), "unknown key"};
           kept = static_cast<int>(v.value_or(0));
         }
         return std::nullopt;
       },
       [](pc::Machine&, pc::Dos&, const std::any& kept) {
         installed_units = std::any_cast<int>(kept);
       }});
  static std::string loaded;
  pc::RegisterStateSection(
      {"mounts",
       [](const toml::table* t, pc::Machine&, pc::Dos&) -> std::optional<pc::SectionProblem> {
         loaded = t == nullptr ? "none" : t->get("unit0")->value_or(std::string("?"));
         return std::nullopt;
       },
       [](toml::table& t, pc::Machine&, pc::Dos&) { t.insert("unit0", "DISC1"); }});

  EXPECT_EQ(Problem("[scanner]\nunit = 2\n"), "ws.toml:2: unknown key");
  const std::string desc = "[drives]\nC = \"root/c\"\n[scanner]\nunits = 2\n";
  const std::string state = (dir_.path() / "s.state.toml").string();
  for (const char* expected : {"none", "DISC1"}) {
    ws_.reset();
    pc::BootConfig config;
    config.description_text = desc;
    config.base_dir = dir_.path().string();
    config.state_path = state;
    config.console.headless = true;
    std::string error;
    ws_ = pc::Workstation::TryBoot(config, error);
    ASSERT_NE(ws_, nullptr) << error;
    EXPECT_EQ(installed_units, 2);
    EXPECT_EQ(loaded, expected);
    ws_->Shutdown();
  }
  EXPECT_NE(ReadHost(state).find("unit0 = 'DISC1'"), std::string::npos) << ReadHost(state);
}

TEST_F(Descriptions, ABadStateFileIsReportedWithItsLine) {
  const std::string state = (dir_.path() / "bad.state.toml").string();
  struct Case {
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"[environment]\nvariables = ['A=1',\n  2]\n",
       ":3: a variable must be a \"NAME=value\" string"},
      {"[environment]\nvars = []\n", ":2: unknown key \"vars\" in [environment]"},
      {"# comment\n[bogus]\n", ":2: unknown section [bogus]"},
      {"[environment]\nvariables = ['A=" + std::string(300, 'x') + "']\n",
       ":2: the environment variables take"},
  };
  for (const Case& c : cases) {
    WriteHost(state, c.text);
    pc::BootConfig config;
    config.description_text = dostest::StandardDescription();
    config.base_dir = dir_.path().string();
    config.state_path = state;
    config.console.headless = true;
    std::string error;
    EXPECT_EQ(pc::Workstation::TryBoot(config, error), nullptr) << c.text;
    EXPECT_EQ(error.substr(0, state.size()), state);
    EXPECT_EQ(error.substr(state.size(), std::string(c.expected).size()), c.expected) << error;
    EXPECT_EQ(ReadHost(state), c.text) << "a failed boot leaves the state alone";
  }
}

TEST_F(Descriptions, BootFindsTheDescriptionThroughTheEnvironment) {
  fs::create_directories(dir_.path() / "site/disk");
  WriteHost(dir_.path() / "site/disk/HELLO.TXT", "hi");
  const fs::path file = dir_.path() / "site/pc.toml";
  WriteHost(file, "[drives]\nC = \"disk\"\n");
  ::setenv("WORKSTATION_FILE", file.c_str(), 1);
  pc::BootConfig config;
  config.console.headless = true;
  config.use_state = false;
  std::string error;
  ws_ = pc::Workstation::TryBoot(config, error);
  ::unsetenv("WORKSTATION_FILE");
  ASSERT_NE(ws_, nullptr) << error;
  // Relative to the description file, not to the current directory.
  EXPECT_FALSE(CallWithName(0x3D00, "C:\\HELLO.TXT").carry);
  EXPECT_EQ(pc::StatePathFor(pc::Description{}, file.string()),
            (dir_.path() / "site/pc.state.toml").string());
}

using BootDeath = Descriptions;

TEST_F(BootDeath, ABadDescriptionEndsTheProcessWithStatus78) {
  const fs::path file = dir_.path() / "broken.toml";
  WriteHost(file, "[dos]\nversion = \"6.22\"\ntypo = 1\n");
  pc::BootConfig config;
  config.description_path = file.string();
  config.use_state = false;
  config.console.headless = true;
  EXPECT_EXIT(pc::Workstation::Boot(config), testing::ExitedWithCode(78),
              "broken.toml:3: unknown key \"typo\" in \\[dos\\]");
}

}  // namespace

namespace {

// Characters beyond ASCII stand only inside strings and comments; anywhere
// else the text is refused, with its line, before the TOML library sees it.
TEST(TomlText, CharactersBeyondAsciiOnlyInsideStringsAndComments) {
  const struct {
    const char* text;
    int line;  // of the first one outside, 0 for none
  } cases[] = {
      // In strings that are values and in comments: allowed.
      {"a = \"\xC3\xA9\"\n# \xC3\xA9\nb = '\xC3\xA9'\n", 0},
      {"a = \"\"\"\n\xC3\xA9\n\"\"\"\nb = '''\n\xC3\xA9'''\n", 0},
      {"a = \"\"\"x\"\"\"\"\"\nb = \"\xC3\xA9\"\n", 0},  // two quotes of its own
      {"a = \"x\\\"\xC3\xA9\"\n", 0},                    // an escaped quote does not end it
      {"a = \"\"\"x\\\n \"\xC3\xA9\"\"\"\n", 0},         // nor a line-ending backslash
      {"a = [ 1, \"\xC3\xA9\" ,\n  '\xC3\xA9' ]\nt = { k=\"\xC3\xA9\" }\nb=\"\xC3\xA9\"\n", 0},
      {"\xEF\xBB\xBF[dos]\n", 0},  // a byte-order mark at the start
      // Anywhere else: refused, with the line.
      {"[\xCB\x96", 1},
      {"a = 1\n\xC3\xA9 = 2\n", 2},
      {"a = 'x'\xC3\xA9\n", 1},
      {"a = \"open\n\xC3\xA9 = 1\n", 2},  // an unclosed string ends with its line
      {"a = '''x'''\n\n[t.\xC3\xA9]\n", 3},
      {"a = 1 # c\n\xEF\xBB\xBF", 2},
      // A quote inside a value that is no string starts no string: the
      // parser reads on past it as part of that value.
      {"a = 1\"\xC3\xA9\"\n", 1},
      {"n =+\"&\xD8\x96\"\n", 1},
      {"O=41A['r=4\xCE\xAC S", 1},
      // Keys hold none, quoted or not; nor does what the parser looks at
      // in a multi-line string: the character after a backslash, and the
      // first one after a line-ending backslash.
      {"[x]\n\"\xC3\xA9\" = 1\n", 2},
      {"a.'#'.\"\xC3\xA9\" = 1\n", 1},  // a quoted part of a dotted key is a key
      {"a.'#'.b = 1\xEF\xBB\x9F\n", 1},
      {"[\"\xC3\xA9\"]\n", 1},
      {"t = { \"\xC3\xA9\" = 1 }\n", 1},
      {"a = \"\"\"\\\xC3\xA9\"\"\"\n", 1},
      {"a = \"\"\"x\\\n\n  \xC3\xA9\"\"\"\n", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::NonAsciiOutsideStrings(c.text), c.line) << c.text;
  }
}

TEST_F(Descriptions, ACharacterBeyondAsciiOutsideAStringIsRefusedWithItsLine) {
  EXPECT_EQ(Problem("[dos]\n[\xCB\x96"),
            "ws.toml:2: a character beyond ASCII outside a string or comment");
  EXPECT_EQ(Problem("# \xC3\xA9\n[dos]\nversion = \"6.22\"\n"), "accepted");
  const fs::path state = dir_.path() / "ws.state.toml";
  WriteHost(state, "[environment]\nvariables = ['A=1']\n\xCB\x96 = 1\n");
  pc::State s;
  const auto p = pc::ReadState(state.string(), s);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->ToString(),
            state.string() + ":3: a character beyond ASCII outside a string or comment");
}

}  // namespace
