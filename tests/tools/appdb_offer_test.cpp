// appdb offered and preview on described workstations: every reason an
// application is not offered, agreement with appmenu's own pick list and
// launch, and a workstation left exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/db_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/shell.h"
#include "tests/tools/appdb_run.h"

// gcc's null-dereference analysis reports paths inside the JSON library's
// inlined accessors that cannot happen.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wnull-dereference"
#endif
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using appdb_test::Bytes;
using appdb_test::Result;
using appdb_test::Scratch;
using testing_db::DbBuilder;
using testing_ws::ProgramRun;
using testing_ws::ShellQuote;

// Two Tavix servers of which TAVIX2 does not answer, four units on F to I;
// FS_MAIN attached, FS_DOCS found, FS_LOCKED refusing the attach.
const char* kNetwork = R"(
[interpreter]
environment = ['COMSPEC=C:\COMMAND.COM', 'PATH=C:\', 'TAVIXSERVERS=2']

[tavix]
units = 4

[[tavix.server]]
name = "TAVIX1"
drives = [ { volume = "ENCYC_94", id = 0x00E94A }, { volume = "PHONE_A", id = 0x1A1 },
           { volume = "PHONE_B", id = 0x1B2 }, {} ]

[[tavix.server]]
name = "TAVIX2"
answers = false
drives = [ { volume = "MEDLINE", id = 0x3E0001 } ]

[mscdex]
tavix_drives = ["F", "G", "H", "I"]

[netware]
clock = "stepped"

[[netware.server]]
name = "FS_MAIN"
address = "00000001:000000000010"
attached = true

[[netware.server.volume]]
number = 0
name = "SYS"

[[netware.server.volume]]
number = 1
name = "APPS"

[[netware.server]]
name = "FS_DOCS"
address = "00000002:000000000020"

[[netware.server.volume]]
number = 2
name = "DATA"

[[netware.server]]
name = "FS_LOCKED"
address = "00000003:000000000030"
refuses_attach = true

[[netware.server.volume]]
number = 0
name = "SYS"
)";

// The same CD side with one unit and no NetWare at all.
const char* kSmall = R"(
[interpreter]
environment = ['COMSPEC=C:\COMMAND.COM', 'PATH=C:\']

[tavix]
units = 1

[[tavix.server]]
name = "TAVIX1"
drives = [ { volume = "ENCYC_94", id = 0x00E94A }, { volume = "PHONE_A", id = 0x1A1 } ]

[mscdex]
tavix_drives = ["F"]
)";

// One application for every reason, and some that are offered.
std::vector<uint8_t> Database() {
  // The names start with the letters A to S in turn, so file order and the sorted order of the map
  // from Offered are the same. AgreesWithAppmenusPickList compares the two lists as they stand,
  // and AppmenuBatch counts rows by it, so a new application needs a name that keeps this order.
  DbBuilder b;
  b.version();
  b.app("A general", 0).map_type(0).dos_script("gen\n");
  // The blank after PHONE_A is deliberate: the volume must still be found, and the preview test
  // expects it mounted as "PHONE_A".
  b.app("B two by name", 2).map_type(0).volume_by_name("ENCYC_94").volume_by_name("PHONE_A ");
  b.dos_script("two\n");
  b.app("C by ID", 1).map_type(0).volume_by_id(0x1A1).dos_script("id\n");
  // The server is written in lower case and is still expected to match TAVIX1. Positions count
  // from 0, so 2 is the drive holding PHONE_B on the larger workstation; the smaller one has only
  // positions 0 and 1.
  b.app("D by position", 1).map_type(0).volume_by_position("tavix1", 2).dos_script("pos\n");
  b.app("E lost name", 1).map_type(0).volume_by_name("NOSUCH").dos_script("x\n");
  b.app("F lost ID", 1).map_type(0).volume_by_id(0x999999).dos_script("x\n");
  b.app("G silent server", 1).map_type(0).volume_by_name("MEDLINE").dos_script("x\n");
  b.app("H silent position", 1).map_type(0).volume_by_position("TAVIX2", 0).dos_script("x\n");
  b.app("I unknown server", 1).map_type(0).volume_by_position("NOSRV", 0).dos_script("x\n");
  // The same volume five times still counts as five: the number of entries is compared with the
  // driver's four units, not the number of different volumes.
  b.app("J five", 5).map_type(0);
  for (int i = 0; i < 5; ++i) b.volume_by_name("ENCYC_94");
  // Ten entries exceed both the driver's four units and the nine the mount language can name. The
  // expected reason is the second, so this case also fixes which limit is reported first.
  b.app("K ten", 10).map_type(0);
  for (int i = 0; i < 10; ++i) b.volume_by_name("ENCYC_94");
  // The pair L and M differs in the volume: with one, a Windows application is refused; with none,
  // it is offered under /S.
  b.app("L windows", 1).map_type(0).volume_by_name("ENCYC_94").win_command("C:\\W.EXE\n\n");
  b.app("M windows alone", 0).map_type(0).win_command("C:\\W.EXE\n\n");
  b.app("N netware", 1).map_type(1).pair("APPS", "FS_MAIN").dos_script("net\n");
  b.app("O two servers", 2).map_type(1).pair("APPS", "FS_MAIN").pair("DATA", "FS_DOCS");
  b.dos_script("two\n");
  b.app("P no server", 1).map_type(1).pair("SYS", "FS_NONE");
  b.app("Q no volume", 1).map_type(1).pair("NOVOL", "FS_MAIN");
  b.app("R refused", 1).map_type(1).pair("SYS", "FS_LOCKED");
  b.app("S map type 5", 1).map_type(5);
  return b.bytes();
}

// One application's entry in the JSON of the offered command. The reason is empty exactly when the
// application is offered, which Offered checks for each entry.
struct Offer {
  bool offered = false;
  std::string reason;
};

// Runs appdb offered through the shell and returns its answers by application name. The options
// travel as one quoted string, while appmenu takes them as separate words. The map iterates in
// name order, which the pick list comparison relies on, and two applications of equal name would
// leave just the later one.
std::map<std::string, Offer> Offered(const ProgramRun& run, const std::string& options) {
  Scratch s;
  const Result r =
      s.Run("offered " + ShellQuote(run.drive_dir() + "/APPLFILE.DAT") + " --workstation " +
            ShellQuote(run.description_path()) + " --options " + ShellQuote(options) + " --json");
  // Applications that are not offered do not make the command fail: status 0 is expected whatever
  // the answers are.
  EXPECT_EQ(r.status, 0) << options << "\n" << r.err;
  std::map<std::string, Offer> out;
  for (const auto& item : nlohmann::json::parse(r.out)) {
    Offer o;
    o.offered = item["offered"].get<bool>();
    // The key is absent for an offered application, so the reason then stays empty.
    if (item.contains("reason")) o.reason = item["reason"].get<std::string>();
    EXPECT_EQ(o.offered, o.reason.empty()) << item.dump();
    out[item["name"].get<std::string>()] = o;
  }
  return out;
}

TEST(AppdbOffered, EveryReasonNamesTheThing) {
  ProgramRun run(kNetwork);
  run.WriteFile("APPLFILE.DAT", Database());
  struct Case {
    const char* options;
    const char* name;
    const char* reason;  // "" for offered
  } cases[] = {
      {"", "A general", "a general script: offered only with /S"},
      {"/S", "A general", ""},
      {"", "B two by name", ""},
      {"", "C by ID", ""},
      {"", "D by position", ""},
      {"", "E lost name",
       "volume \"NOSUCH\" (by name) not found on the Tavix servers that answered (TAVIX1)"},
      {"", "F lost ID", "volume ID 999999 not found on the Tavix servers that answered (TAVIX1)"},
      {"", "G silent server", "volume \"MEDLINE\" is on Tavix server TAVIX2, which did not answer"},
      {"", "H silent position", "Tavix server TAVIX2 (drive position 0) did not answer"},
      {"", "I unknown server",
       "Tavix server \"NOSRV\" (drive position 0) is not among the configured servers (TAVIX1)"},
      {"", "J five", "needs 5 volumes: the Tavix driver has 4 units"},
      {"", "K ten", "needs 10 volumes: the mount language names at most nine units"},
      {"", "L windows", "a Windows application: appmenu never offers one with volumes"},
      {"/S", "M windows alone", ""},
      {"", "N netware", ""},
      {"", "O two servers", ""},
      {"", "P no server", "NetWare file server FS_NONE not found (found: FS_MAIN, FS_DOCS)"},
      {"", "Q no volume", "NetWare volume NOVOL missing on file server FS_MAIN (it has SYS, APPS)"},
      {"", "R refused", "file server FS_LOCKED refused the attach"},
      {"", "S map type 5", "map type 5: offered only as 0 (CD) or 1 (NetWare)"},
      {"/N", "N netware", "NetWare is switched off by /N"},
      {"/O", "B two by name", "the Tavix CD network is switched off by /O"},
  };
  // Answers are kept by options string, so the tool runs once for each different string: four runs
  // ("", /S, /N and /O) serve all the cases.
  std::map<std::string, std::map<std::string, Offer>> by_options;
  for (const Case& c : cases) {
    if (by_options.count(c.options) == 0) by_options[c.options] = Offered(run, c.options);
    const auto& offers = by_options[c.options];
    // This has to be an ASSERT: at() below would throw for a name the tool left out.
    ASSERT_EQ(offers.count(c.name), 1u) << c.name;
    const Offer& o = offers.at(c.name);
    EXPECT_EQ(o.offered, std::string(c.reason).empty()) << c.options << " " << c.name;
    EXPECT_EQ(o.reason, c.reason) << c.options << " " << c.name;
  }
}

TEST(AppdbOffered, WithoutAnyServerTheReasonSaysNoneAnswered) {
  ProgramRun run(kSmall);
  run.WriteFile("APPLFILE.DAT", Database());
  const auto offers = Offered(run, "");
  // With no NetWare at all the reason is a general one and does not name FS_MAIN, unlike the
  // reasons on the larger workstation where some server answers.
  EXPECT_EQ(offers.at("N netware").reason, "no NetWare volume was found (no file server answered)");
  EXPECT_EQ(offers.at("B two by name").reason, "needs 2 volumes: the Tavix driver has 1 units");
  // One volume fits the single unit, so the application is offered where the one with two volumes
  // is not.
  EXPECT_TRUE(offers.at("C by ID").offered);
}

// The names of appmenu's pick list: rows 3 to 19 between the window's
// borders, without the marker (the screen is UTF-8 text).
std::vector<std::string> PickList(const testing_ws::RunResult& r) {
  // Border and marker take several bytes each in UTF-8, so the code below steps by their size()
  // and never by 1.
  const std::string border = "\u2551";
  const std::string marker = "\u25BA";
  std::vector<std::string> names;
  // These 17 rows are all that is read: a list longer than that would be cut short here. The
  // longest expected list has seven names.
  for (int row = 3; row <= 19; ++row) {
    const std::string line = r.Row(row);
    const size_t left = line.find(border);
    const size_t right = line.rfind(border);
    // A row without a border, or with just one, where find and rfind give the same place, is no
    // row of the list.
    if (left == std::string::npos || right == left) continue;
    std::string name = line.substr(left + border.size(), right - left - border.size());
    // The marker stands on the selected row only. It becomes a blank so that the trimming below
    // removes it like any other padding.
    if (const size_t m = name.find(marker); m != std::string::npos)
      name.replace(m, marker.size(), " ");
    // On a row of nothing but blanks find_first_not_of gives npos, and the erase then empties the
    // name, so the row is not listed.
    name.erase(0, name.find_first_not_of(' '));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

TEST(AppdbOffered, AgreesWithAppmenusPickList) {
  struct Case {
    const char* workstation;
    std::vector<std::string> options;
  } cases[] = {
      {kNetwork, {}},           {kNetwork, {"/S"}}, {kNetwork, {"/N"}}, {kNetwork, {"/O", "/S"}},
      {kNetwork, {"/N", "/O"}}, {kSmall, {}},       {kSmall, {"/S"}},
  };
  // Counts the cases in which a menu was really compared, so that the test cannot pass by finding
  // nothing offered everywhere. Of the seven cases at most two may take the empty branch.
  int compared = 0;
  for (const Case& c : cases) {
    // A workstation of its own for each case keeps what one appmenu run leaves in the state from
    // reaching the next.
    ProgramRun run(c.workstation);
    run.WriteFile("APPLFILE.DAT", Database());
    std::string options;
    // Joins the words for appdb, so {"/O", "/S"} becomes "/O /S " with a blank at the end.
    for (const std::string& o : c.options) options += o + " ";
    std::vector<std::string> expected;
    for (const auto& [name, offer] : Offered(run, options)) {
      if (offer.offered) expected.push_back(name);
    }
    const testing_ws::RunResult menu = run.Run("appmenu", c.options);
    // With nothing to offer appmenu shows no list: it ends with status 4 and a message, and there
    // are no rows to read.
    if (expected.empty()) {
      EXPECT_EQ(menu.status, 4) << options;
      EXPECT_NE(menu.out.find("No accessible applications"), std::string::npos) << menu.out;
      continue;
    }
    // No keys are sent to this run, unlike in AppmenuBatch, so the list is still on the screen
    // when it ends; 65 is the status expected then.
    EXPECT_EQ(menu.status, 65) << options << "\n" << menu.screen << menu.err;
    EXPECT_EQ(PickList(menu), expected) << options << "\n" << menu.screen;
    ++compared;
  }
  EXPECT_GE(compared, 5);
}

// Every file under dir, by relative path, with its bytes (the state's lock
// file included: appdb takes the lock only where a program made it).
std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = fs::relative(e.path(), dir).string();
    // A directory gets an entry too, so that even an empty one made or removed shows up as a
    // difference.
    out[rel] = e.is_regular_file() ? appdb_test::ReadAll(e.path()) : std::string("<dir>");
  }
  return out;
}

// The outcome of one preview. The json stays null unless the status is 0, so a test has to assert
// the status before it looks inside.
struct Preview {
  int status = -1;
  nlohmann::json json;
  std::string err;
};

Preview RunPreview(const ProgramRun& run, const std::string& name, const std::string& options) {
  Scratch s;
  const Result r = s.Run("preview " + ShellQuote(run.drive_dir() + "/APPLFILE.DAT") + " " +
                         ShellQuote(name) + " --workstation " + ShellQuote(run.description_path()) +
                         " --options " + ShellQuote(options) + " --json");
  Preview p;
  p.status = r.status;
  p.err = r.err;
  // A refused preview is not parsed: its explanation is read from err.
  if (r.status == 0) p.json = nlohmann::json::parse(r.out);
  return p;
}

// The batch file appmenu leaves when the application at row `row` of its
// pick list is chosen, with the same options.
std::string AppmenuBatch(const ProgramRun& run, int row, const std::vector<std::string>& options) {
  // Row 0 is the first application, selected at the start, so row 6 takes six presses of Down
  // before Enter. The run changes the workstation's state, so the order of calls matters to later
  // previews and runs.
  std::string keys;
  for (int i = 0; i < row; ++i) keys += "{Down}";
  const testing_ws::RunResult menu = run.Run("appmenu", options, keys + "{Enter}");
  EXPECT_EQ(menu.status, 0) << menu.screen << menu.err;
  // The batch file's name varies, so it is read back from the variable menufile. The tool prints
  // the value between single quotes, and the text between the first and the last quote is taken.
  const testing_ws::RunResult env = run.Tool({"env", "menufile"});
  const size_t q = env.out.find('\'');
  const std::string menufile = env.out.substr(q + 1, env.out.rfind('\'') - q - 1);
  // The variable holds a DOS path without extension; with .BAT added, hostpath turns it into the
  // path of the host file.
  const testing_ws::RunResult host = run.Tool({"hostpath", menufile + ".BAT"});
  std::string path = host.out;
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return appdb_test::ReadAll(path);
}

TEST(AppdbPreview, SaysWhatAppmenuDoesAndLeavesTheWorkstationAsItWas) {
  ProgramRun run(kNetwork);
  run.WriteFile("APPLFILE.DAT", Database());
  // The directory that /T names has to exist before the snapshot below, or making it would count
  // as a change.
  fs::create_directories(run.drive_dir() + "/TEMP");
  const std::string options = "/S /T:C:\\TEMP";
  const auto before = Tree(run.root_dir());

  const Preview cd = RunPreview(run, "B two by name", options);
  ASSERT_EQ(cd.status, 0) << cd.err;
  // The IDs come out in decimal: 0x00E94A is 59722 and 0x1A1 is 417. Units and drives both count
  // from 0, in the order of the application's volumes.
  EXPECT_EQ(cd.json["mounts"], nlohmann::json::parse(
                                   R"([{"unit": 0, "server": "TAVIX1", "drive": 0, "volume":
                                   "ENCYC_94", "id": 59722}, {"unit": 1, "server": "TAVIX1",
                                   "drive": 1, "volume": "PHONE_A", "id": 417}])"));
  // The script was stored with a bare line feed; the batch text ends its lines with CR LF.
  EXPECT_EQ(cd.json["batch"], "two\r\n");
  // Unit 0 is on F, the first of the drives the description gives the Tavix units.
  EXPECT_EQ(cd.json["environment"]["DRVLETTER"], "F");
  // rfind with position 0 tests for a prefix: the rest of the file's name is not fixed.
  EXPECT_EQ(cd.json["environment"]["MENUFILE"].get<std::string>().rfind("C:\\TEMP\\fn", 0), 0u)
      << cd.json.dump();

  const Preview net = RunPreview(run, "O two servers", options);
  ASSERT_EQ(net.status, 0) << net.err;
  // Neither J: nor K: was mapped before, so undoing each mapping takes a single "map del".
  EXPECT_EQ(net.json["mappings"],
            nlohmann::json::parse(R"([{"drive": "J", "server": "FS_MAIN", "volume": "APPS",
                                  "restore": ["map del J:"]}, {"drive": "K", "server": "FS_DOCS",
                                  "volume": "DATA", "restore": ["map del K:"]}])"));
  // The first mapped drive follows the local drives (A to I here).
  EXPECT_EQ(net.json["batch"], "two\r\n\r\nECHO OFF\r\nmap del J:\r\nECHO OFF\r\nmap del K:");
  EXPECT_EQ(net.json["environment"]["DRVLETTER"], "J");

  const Preview general = RunPreview(run, "A general", options);
  ASSERT_EQ(general.status, 0) << general.err;
  EXPECT_TRUE(general.json["mounts"].empty());
  EXPECT_TRUE(general.json["mappings"].empty());
  EXPECT_EQ(general.json["batch"], "gen\r\n");

  const Preview gone = RunPreview(run, "E lost name", options);
  // A preview of an application that is not offered ends with status 1 and gives the same reason
  // as the offered command.
  EXPECT_EQ(gone.status, 1);
  EXPECT_NE(gone.err.find("\"E lost name\" is not offered there: volume \"NOSUCH\""),
            std::string::npos)
      << gone.err;
  EXPECT_EQ(RunPreview(run, "No such app", options).status, 1);
  Scratch s;
  // Run here so that the comparison of the tree below covers the offered command as well as the
  // previews, refused ones included.
  EXPECT_EQ(s.Run("offered " + ShellQuote(run.drive_dir() + "/APPLFILE.DAT") + " --workstation " +
                  ShellQuote(run.description_path()))
                .status,
            0);

  EXPECT_EQ(Tree(run.root_dir()), before) << "no file of the workstation changed, none was made";

  // appmenu itself, choosing the same applications, writes the same text:
  // with /S its list is A, B, C, D, M, N, O.
  const std::vector<std::string> words = {"/S", "/T:C:\\TEMP"};
  EXPECT_EQ(AppmenuBatch(run, 1, words), cd.json["batch"].get<std::string>());
  EXPECT_EQ(AppmenuBatch(run, 0, words), general.json["batch"].get<std::string>());
  // This must be the first choice of this application: net was previewed with J: and K: unmapped,
  // and once this run has mapped them the batch text is different.
  EXPECT_EQ(AppmenuBatch(run, 6, words), net.json["batch"].get<std::string>());

  // appmenu's run left J: and K: mapped (in the state): a preview now
  // restores those mappings, as appmenu's next batch file does. appmenu
  // made the lock file; appdb takes it and leaves it as it was.
  const auto after_appmenu = Tree(run.root_dir());
  // Without the lock file the next comparison would not show that appdb leaves an existing one
  // alone, so its presence is asserted first.
  ASSERT_TRUE(std::any_of(after_appmenu.begin(), after_appmenu.end(), [](const auto& file) {
    return file.first.ends_with(".state.toml.lock");
  }));
  const Preview again = RunPreview(run, "O two servers", options);
  EXPECT_EQ(Tree(run.root_dir()), after_appmenu);
  ASSERT_EQ(again.status, 0) << again.err;
  // The first preview had one command here. Now there are two, and the second maps J: again to
  // what it was.
  ASSERT_EQ(again.json["mappings"][0]["restore"].size(), 2u) << again.json.dump();
  EXPECT_EQ(again.json["mappings"][0]["restore"][1].get<std::string>().rfind("map J:=", 0), 0u)
      << again.json.dump();
  // drvLetter already held J from that run: the launch sets it again all
  // the same.
  EXPECT_EQ(again.json["environment"]["DRVLETTER"], "J") << again.json.dump();
  // Both sides start from the state left by the previous choice of this application, as the
  // preview changed nothing in between.
  EXPECT_EQ(AppmenuBatch(run, 6, words), again.json["batch"].get<std::string>());
}

}  // namespace

namespace {

// What a terminal would act on in a text: any byte below 20h, or 7Fh,
// besides those the text's layout uses.
std::string ControlBytesIn(const std::string& text, const std::string& layout) {
  // Returns the offending bytes themselves, so that a failed comparison with "" shows which ones
  // got through.
  std::string found;
  for (const char ch : text) {
    // Without the conversion a byte of 80h or above could be negative where char is signed, and
    // would wrongly count as below 20h.
    const auto b = static_cast<unsigned char>(ch);
    if ((b < 0x20 || b == 0x7F) && layout.find(ch) == std::string::npos) found += ch;
  }
  return found;
}

TEST(AppdbOffered, TextsOfTheDatabaseReachTheTerminalWithoutControlBytes) {
  ProgramRun run(kSmall);
  DbBuilder b;
  b.version();
  // Two escape sequences in two places: the application's name, and the name of a volume that does
  // not exist, which the reason for the refusal quotes.
  b.app("T\x1B]0;x\a", 1).map_type(0).volume_by_name("ENC\x1B[2J").dos_script("x\n");
  // This one is offered, since its volume exists, so that preview gets as far as printing a script
  // with control bytes in it.
  b.app("U\x1B[31m", 1).map_type(0).volume_by_name("ENCYC_94").dos_script("echo \x1B[2J\x07\n");
  run.WriteFile("APPLFILE.DAT", b.bytes());
  Scratch s;
  const std::string db = ShellQuote(run.drive_dir() + "/APPLFILE.DAT");
  const std::string ws = " --workstation " + ShellQuote(run.description_path());

  const Result offered = s.Run("offered " + db + ws);
  EXPECT_EQ(offered.status, 0) << offered.err;
  EXPECT_EQ(ControlBytesIn(offered.out + offered.err, "\t\n"), "") << offered.out;
  // Control bytes are written out as visible text, \x1B for the escape byte and \x07 for the bell;
  // the tab between name and answer is the command's own layout.
  EXPECT_NE(offered.out.find("T\\x1B]0;x\\x07\tnot offered: volume \"ENC\\x1B[2J\""),
            std::string::npos)
      << offered.out;

  const Result list = s.Run("list " + db);
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(ControlBytesIn(list.out + list.err, "\t\n"), "") << list.out;
  EXPECT_NE(list.out.find("U\\x1B[31m\tCD by name\tENCYC_94"), std::string::npos) << list.out;

  // The name is given on the command line with its raw escape byte, as the database holds it, not
  // in the written-out form that list prints.
  const Result preview = s.Run("preview " + db + " " + ShellQuote("U\x1B[31m") + ws);
  EXPECT_EQ(preview.status, 0) << preview.err;
  // Carriage returns are allowed here because the batch text is printed with its CR LF line ends.
  EXPECT_EQ(ControlBytesIn(preview.out + preview.err, "\r\n"), "") << preview.out;
  EXPECT_NE(preview.out.find("echo \\x1B[2J\\x07\r\n"), std::string::npos) << preview.out;

  // The error text is the last way out: it concerns a name and a volume that both hold control
  // bytes, and only line feeds may remain.
  const Result refused = s.Run("preview " + db + " " + ShellQuote("T\x1B]0;x\a") + ws);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(ControlBytesIn(refused.out + refused.err, "\n"), "") << refused.err;
}

}  // namespace
