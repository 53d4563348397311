// A whole appmenu launch of CD applications: the disc it mounts on unit 0
// is at once the files of the unit's drive letter, for the next command
// (here `workstation hostpath`), a disc of host files as well as one from
// an ISO 9660 image the test makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/db_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;
using testing_db::DbBuilder;
using testing_ws::ProgramRun;
using testing_ws::RunResult;

// The two drives are described differently on purpose: the first has a volume name and a host
// folder, the second only an id and an image file. Each application can thus be matched by a
// different key. The discs/ paths are filled in under the run's root directory by SetUp.
constexpr char kNetwork[] = R"(
[tavix]
units = 2

[[tavix.server]]
name = "TAVIX1"
drives = [ { volume = "ENCYC_94", id = 0x00E94A, files = "discs/encyc" },
           { id = 0x0A1B2C, image = "discs/atlas.iso" } ]

[mscdex]
tavix_drives = ["F", "G"]
)";

// Each test gets a fresh workstation and freshly made discs, so no mount carries over from another
// test.
class CdLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = std::make_unique<ProgramRun>(kNetwork);
    const fs::path root = run_->root_dir();
    fs::create_directories(root / "atlas/MAPS");
    std::ofstream(root / "atlas/MAPS/WORLD.TXT") << "the world";
    // Creating this folder also creates discs/, which must exist before xorriso writes atlas.iso
    // into it.
    fs::create_directories(root / "discs/encyc/ENCYC");
    std::ofstream(root / "discs/encyc/ENCYC/INTRO.TXT") << "A is for aardvark.";
    const fs::path discs = root / "discs";
    // The word "made" is echoed only when xorriso exits with 0, so finding it proves the image was
    // written. Its error text is merged into the same output and shown if the assertion fails.
    const std::string made = testing_ws::ShellOutput(
        "xorriso -as mkisofs -quiet -V ATLAS_95 -o " +
        testing_ws::ShellQuote((discs / "atlas.iso").string()) + " " +
        testing_ws::ShellQuote((root / "atlas").string()) + " 2>&1 && echo made");
    ASSERT_NE(made.find("made"), std::string::npos) << made;
    // The order matters: the tests pick Atlas with Enter alone and Encyclopedia one row below it.
    // The id 0x0A1B2C and the name ENCYC_94 must stay equal to those in kNetwork.
    run_->WriteFile("APPLFILE.DAT", DbBuilder()
                                        .version()
                                        .app("Atlas", 1)
                                        .map_type(0)
                                        .volume_by_id(0x0A1B2C)
                                        .dos_script("atlas\n")
                                        .app("Encyclopedia", 1)
                                        .map_type(0)
                                        .volume_by_name("ENCYC_94")
                                        .dos_script("encyc\n")
                                        .bytes());
  }
  // Success gives the tool's output with its line end; failure gives text such as "status 1: ...".
  // Callers can therefore recognise a failure by the first 7 characters, "status ".
  std::string HostPath(const std::string& dos_path) {
    const RunResult r = run_->Tool({"hostpath", dos_path});
    return r.status == 0 ? r.out : "status " + std::to_string(r.status) + ": " + r.err;
  }

  std::unique_ptr<ProgramRun> run_;
};

TEST_F(CdLaunch, TheMountedDiscIsTheUnitsDriveAtOnce) {
  ASSERT_TRUE(fs::exists(fs::path(run_->root_dir()) / "discs/atlas.iso"));
  EXPECT_EQ(HostPath("F:\\MAPS\\WORLD.TXT").substr(0, 7), "status ");  // nothing mounted yet

  RunResult r = run_->Run("appmenu", {}, "{Enter}");  // Atlas, by its ID
  ASSERT_EQ(r.status, 0) << r.out << r.err << r.screen;
  const std::string image = (fs::path(run_->root_dir()) / "discs/atlas.iso").string();
  // A file inside an image is answered as the image's host path, a colon and the path within the
  // disc.
  EXPECT_EQ(HostPath("F:\\MAPS\\WORLD.TXT"), image + ":/MAPS/WORLD.TXT\n");

  r = run_->Run("appmenu", {}, "{Down}{Enter}");  // Encyclopedia, by its name
  ASSERT_EQ(r.status, 0) << r.out << r.err << r.screen;
  // The disc folder is expected with symbolic links resolved, so the comparison also holds where
  // the temporary directory is itself a link.
  EXPECT_EQ(
      HostPath("F:\\ENCYC\\INTRO.TXT"),
      (fs::canonical(fs::path(run_->root_dir()) / "discs/encyc") / "ENCYC/INTRO.TXT").string() +
          "\n");
  // The second launch replaced the disc on the same unit, so a path that resolved a moment ago
  // must fail again.
  EXPECT_EQ(HostPath("F:\\MAPS\\WORLD.TXT").substr(0, 7), "status ");
}

}  // namespace
