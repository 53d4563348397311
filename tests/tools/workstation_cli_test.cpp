// The workstation tool's command line as scripts use it: options before or
// after the command, both forms of --file, "--", every command's operands,
// and the exit status of each way it can end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;
using testing_ws::ShellOutput;
using testing_ws::ShellQuote;

class WorkstationCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ws_cli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "c");
    std::ofstream(dir_ / "ws.toml") << "[drives]\nC = \"c\"\n[interpreter]\n"
                                       "environment = ['PATH=C:\\', 'menufile=C:\\FNABC']\n";
    std::ofstream(dir_ / "c" / "HERE.TXT") << "x";
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Result {
    int status;
    std::string out;
    std::string err;
  };
  // Runs the tool in the scratch folder with words, and with the
  // environment assignments env (NAME=value ..., already quoted) added;
  // status and both streams.
  Result Run(const std::string& words, const std::string& env = "") {
    const std::string tool = std::string(APPMGR_BUILD_DIR) + "/tools/workstation";
    const std::string q = ShellQuote(dir_.string());
    const std::string out =
        ShellOutput("cd " + q + " && env -u WORKSTATION_FILE " + env + " " + ShellQuote(tool) +
                    " " + words + " 2>" + q + "/err; echo \"status=$?\"");
    Result r;
    const size_t at = out.rfind("status=");
    r.status = at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 7);
    r.out = out.substr(0, at);
    std::ifstream e(dir_ / "err");
    std::stringstream text;
    text << e.rdbuf();
    r.err = text.str();
    return r;
  }

  fs::path dir_;
};

TEST_F(WorkstationCli, OptionsCommandsAndStatuses) {
  struct Case {
    const char* words;
    int status;
    const char* out;  // a piece of standard output ("" for none expected)
    const char* err;  // a piece of standard error
  } cases[] = {
      {"--file=ws.toml env menufile", 0, "menufile='C:\\FNABC'", ""},
      {"--file ws.toml env menufile", 0, "menufile='C:\\FNABC'", ""},
      {"-f ws.toml env menufile", 0, "menufile='C:\\FNABC'", ""},
      {"env menufile --file=ws.toml", 0, "menufile='C:\\FNABC'", ""},
      {"env --prefix=DOS_ --file ws.toml menufile", 0, "DOS_menufile=", ""},
      {"--file ws.toml env nosuch", 1, "", "nosuch is not set"},
      {"--file ws.toml hostpath 'C:\\HERE.TXT'", 0, "/c/HERE.TXT", ""},
      {"--file ws.toml hostpath 'C:\\NOPE.TXT'", 1, "", "does not exist"},
      {"--file ws.toml hostpath --new 'C:\\NOPE.TXT'", 0, "/c/NOPE.TXT", ""},
      {"--file ws.toml hostpath --new 'C:\\NODIR\\NOPE.TXT'", 1, "",
       "not a file on this workstation"},
      {"--file ws.toml hostpath", 2, "", "hostpath needs a DOS path"},
      {"--file ws.toml show extra", 2, "", "show: unexpected argument \"extra\""},
      {"--file ws.toml shw", 2, "", "unknown command \"shw\""},
      {"--file ws.toml show --new", 2, "", "show takes no option --new"},
      {"--bogus show", 2, "", "unknown option --bogus"},
      {"--file", 2, "", "option --file needs a value"},
      {"", 2, "", "no command given"},
      {"--file missing.toml show", 2, "", "missing.toml"},
      {"-- --file", 2, "", "unknown command \"--file\""},
      {"--help", 0, "Usage: workstation", ""},
      {"show --help", 0, "Usage: workstation", ""},
      {"--version", 0, "workstation ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const Result r = Run(c.words);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

TEST_F(WorkstationCli, InitWritesAStarterThatBootsAndNeverOverwrites) {
  Result r = Run("init new");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(dir_ / "new" / "c"));
  // The starter is a description the workstation takes as it stands.
  r = Run("--file new/workstation.toml show");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("drive C:"), std::string::npos) << r.out;

  std::ofstream(dir_ / "new" / "workstation.toml") << "# mine\n";
  r = Run("init new");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("never overwrites"), std::string::npos) << r.err;
  std::ifstream kept(dir_ / "new" / "workstation.toml");
  std::stringstream text;
  text << kept.rdbuf();
  EXPECT_EQ(text.str(), "# mine\n");
}

}  // namespace

namespace {

// A drive that appmenu mapped to a NetWare volume is a drive like any
// other for hostpath: scripts find a /T: directory or a file there.
TEST_F(WorkstationCli, HostPathReachesNetWareMappedDrives) {
  fs::create_directories(dir_ / "vol" / "apps" / "WP");
  std::ofstream(dir_ / "vol" / "apps" / "WP" / "WP.TXT") << "x";
  std::ofstream(dir_ / "net.toml") << "[drives]\nC = \"c\"\n"
                                      "[netware]\nlocal_drives = 5\n"
                                      "[[netware.server]]\nname = \"FS1\"\n"
                                      "address = \"00000001:000000000010\"\nattached = true\n"
                                      "[[netware.server.volume]]\nnumber = 1\nname = \"APPS\"\n"
                                      "host = \"vol/apps\"\n";
  std::ofstream(dir_ / "net.state.toml") << "[netware]\npreferred = 1\nsearch = []\n"
                                            "[[netware.connections]]\nconnection = 1\n"
                                            "server = 'FS1'\n"
                                            "[[netware.drives]]\nconnection = 1\ndrive = 'M'\n"
                                            "path = 'APPS:'\n";
  const std::string before = ShellOutput("cat " + ShellQuote((dir_ / "net.state.toml").string()));
  Result r = Run("--file net.toml hostpath 'M:\\WP\\WP.TXT'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, (dir_ / "vol" / "apps" / "WP" / "WP.TXT").string() + "\n");
  r = Run("--file net.toml hostpath 'N:\\X.TXT'");
  EXPECT_EQ(r.status, 1);
  // Looking changes nothing of the state.
  EXPECT_EQ(ShellOutput("cat " + ShellQuote((dir_ / "net.state.toml").string())), before);
}

}  // namespace

namespace {

// show lists every letter with what it reaches, as text lines added after
// the ones scripts already read and as JSON: the CD-ROM letter of a mounted
// unit names its disc, an unassigned one none, a mapped letter its server.
TEST_F(WorkstationCli, ShowListsWhatEveryLetterReaches) {
  fs::create_directories(dir_ / "vol");
  std::ofstream(dir_ / "full.toml")
      << "[drives]\nC = \"c\"\n"
         "[tavix]\nunits = 2\n"
         "[[tavix.server]]\nname = \"CD1\"\n"
         "drives = [{ volume = \"ENCYC_94\", id = 0x00E94A }]\n"
         "[mscdex]\ntavix_drives = [\"F\", \"G\"]\n"
         "[netware]\nlocal_drives = 7\n"
         "[[netware.server]]\nname = \"FS1\"\naddress = \"00000001:000000000010\"\n"
         "attached = true\n"
         "[[netware.server.volume]]\nnumber = 1\nname = \"APPS\"\nhost = \"vol\"\n";
  std::ofstream(dir_ / "full.state.toml")
      << "[[tavix.units]]\ndrive = 0\nid = 59722\nname = 'ENCYC_94'\nserver = 0\n"
         "[[tavix.units]]\ndrive = -1\nid = 4294967295\nname = ''\nserver = -1\n"
         "[netware]\npreferred = 1\nsearch = []\n"
         "[[netware.connections]]\nconnection = 1\nserver = 'FS1'\n"
         "[[netware.drives]]\nconnection = 1\ndrive = 'M'\npath = 'APPS:'\n";

  Result r = Run("show --json --file full.toml");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  std::map<std::string, nlohmann::json> by_letter;
  for (const auto& d : j["drives"]) by_letter[d["letter"].get<std::string>()] = d;
  ASSERT_EQ(by_letter.count("F"), 1u) << r.out;
  EXPECT_EQ(by_letter["F"]["kind"], "cd-rom");
  EXPECT_EQ(by_letter["F"]["tavix_unit"], 0);
  EXPECT_EQ(by_letter["F"]["disc"]["volume"], "ENCYC_94");
  EXPECT_EQ(by_letter["F"]["disc"]["id"], "00E94A");
  EXPECT_TRUE(by_letter["G"]["disc"].is_null());
  EXPECT_EQ(by_letter["M"]["kind"], "netware");
  EXPECT_EQ(by_letter["M"]["server"], "FS1");
  EXPECT_EQ(by_letter["M"]["path"], "APPS:");
  EXPECT_EQ(by_letter["C"]["kind"], "local");
  EXPECT_EQ(j["tavix"]["units"][0]["letter"], "F");
  EXPECT_EQ(j["tavix"]["units"][1]["assigned"], false);
  EXPECT_EQ(j["netware"]["attachments"][0]["server"], "FS1");
  EXPECT_EQ(j["environment"]["from"], "description");

  r = Run("--file full.toml show");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"\ndrive C:    ",
                           "\ncd-rom F:   Tavix unit 0 (TAVIXROM): CD1 drive 0, "
                           "ENCYC_94 (00E94Ah)",
                           "\ncd-rom G:   Tavix unit 1 (TAVIXROM): no disc",
                           "\nnetwork M:  FS1 APPS: (connection 1, permanent)"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

// A program whose x86 code cannot run, because the CPU emulator library
// cannot be loaded, is stopped with the reason; the batch file goes on.
TEST_F(WorkstationCli, AProgramIsStoppedWhenTheCpuEmulatorCannotBeLoaded) {
  std::ifstream program(fs::path(APPMGR_BUILD_DIR) / "dosprogs" / "RET.COM", std::ios::binary);
  std::stringstream bytes;
  bytes << program.rdbuf();
  ASSERT_FALSE(bytes.str().empty()) << "RET.COM was not built";
  std::ofstream(dir_ / "c" / "RET.COM", std::ios::binary) << bytes.str();
  std::ofstream(dir_ / "c" / "T.BAT", std::ios::binary) << "@ECHO OFF\r\nRET 7\r\nECHO after\r\n";
  // A library of the emulator's name that is no library, found first.
  fs::create_directories(dir_ / "lib");
  std::ofstream(dir_ / "lib" / APPMGR_UNICORN_LIBRARY) << "not a library\n";

  Result r = Run("--file ws.toml batch 'C:\\T.BAT'");
  EXPECT_EQ(r.status, 7) << r.err;
  EXPECT_EQ(r.out, "after\n");
  r = Run("--file ws.toml batch 'C:\\T.BAT'",
          "LD_LIBRARY_PATH=" + ShellQuote((dir_ / "lib").string()));
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "after\n");
  EXPECT_NE(r.err.find("C:\\RET.COM was stopped: the CPU emulator could not be started: the CPU "
                       "emulator library could not be loaded: "),
            std::string::npos)
      << r.err;
}

}  // namespace
