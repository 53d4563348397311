// Where the state is kept and how it is written: never through a link,
// only in a directory that is the user's alone, one state per workstation
// folder, and an unchanged state left as it is.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/workstation/description.h"
#include "platform/workstation/state.h"
#include "tests/platform_dos/dos_fixture.h"

namespace {

using dostest::ReadHost;
using dostest::ScratchDir;
using dostest::WriteHost;
namespace fs = std::filesystem;

// Sets an environment variable for the life of the object (unset: null).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

ino_t InodeOf(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool Write(const fs::path& state, const std::string& variable, std::string* error = nullptr) {
  std::string why;
  const bool ok = pc::WriteState(state.string(), {variable}, toml::table{}, why);
  if (error != nullptr) *error = why;
  return ok;
}

class StateFile : public ::testing::Test {
 protected:
  fs::path Path(const char* name) const { return dir_.path() / name; }
  ScratchDir dir_;
};

// A link planted where the temporary file or the lock goes (for every
// process id, or for this one) must not make the program write through it.
TEST_F(StateFile, NeverWritesThroughAPlantedLink) {
  const fs::path victim = Path("victim.txt");
  WriteHost(victim, "precious");
  const fs::path state = Path("ws.state.toml");

  fs::create_symlink(victim, state.string() + ".tmp." + std::to_string(::getpid()));
  std::string error;
  ASSERT_TRUE(Write(state, "A=1", &error)) << error;
  EXPECT_EQ(ReadHost(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(state));
  EXPECT_NE(ReadHost(state).find("'A=1'"), std::string::npos) << ReadHost(state);

  struct Case {
    const char* what;
    void (*plant)(const fs::path& lock, const fs::path& target);
  } cases[] = {
      {"a link to an existing file",
       [](const fs::path& lock, const fs::path& target) { fs::create_symlink(target, lock); }},
      {"a link to a file that does not exist yet",
       [](const fs::path& lock, const fs::path& target) {
         fs::create_symlink(target.string() + ".new", lock);
       }},
      {"a second name of another file",
       [](const fs::path& lock, const fs::path& target) { fs::create_hard_link(target, lock); }},
  };
  for (const Case& c : cases) {
    const fs::path lock = state.string() + ".lock";
    fs::remove(lock);
    c.plant(lock, victim);
    pc::StateLock held;
    EXPECT_FALSE(held.Acquire(state.string(), error)) << c.what;
    EXPECT_NE(error.find(lock.string()), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(ReadHost(victim), "precious") << c.what;
    EXPECT_FALSE(fs::exists(victim.string() + ".new")) << c.what;
  }
  fs::remove(state.string() + ".lock");
  pc::StateLock held;
  EXPECT_TRUE(held.Acquire(state.string(), error)) << error;
}

// Where others may write, they could plant such links between two calls:
// the state is not written there at all.
TEST_F(StateFile, ADirectoryOthersMayWriteInIsRefused) {
  const fs::path shared = Path("shared");
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all);
  std::string error;
  EXPECT_FALSE(Write(shared / "ws.state.toml", "A=1", &error));
  EXPECT_NE(error.find("is not yours alone"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(shared / "ws.state.toml"));
  pc::StateLock held;
  EXPECT_FALSE(held.Acquire((shared / "ws.state.toml").string(), error));
  EXPECT_FALSE(fs::exists(shared / "ws.state.toml.lock"));
}

TEST_F(StateFile, WithoutAHomeTheStateStaysOutOfTheSharedTemporaryDirectory) {
  const ScopedEnv no_xdg("XDG_STATE_HOME", nullptr);
  const ScopedEnv no_home("HOME", nullptr);
  const std::string path =
      pc::StatePathFor(pc::DefaultDescription(dir_.path().string()), std::string());
  const struct passwd* pw = ::getpwuid(::geteuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(path.rfind(std::string(pw->pw_dir) + "/.local/state/appmanager/", 0), 0u) << path;
}

// The built-in workstation is the folder that is its drive C:; a
// description in a folder that is not the user's alone keeps its state in
// the user's state directory; both keyed by their path.
TEST_F(StateFile, EachWorkstationFolderHasAStateOfItsOwn) {
  const fs::path states = Path("states");
  const ScopedEnv xdg("XDG_STATE_HOME", states.c_str());
  const std::string user_dir = states.string() + "/appmanager/";
  for (const char* d : {"a", "b", "shared1", "shared2"}) fs::create_directories(Path(d));
  for (const char* d : {"shared1", "shared2"}) fs::permissions(Path(d), fs::perms::all);

  const auto built_in = [](const fs::path& c) {
    return pc::StatePathFor(pc::DefaultDescription(c.string()), std::string());
  };
  EXPECT_EQ(built_in(Path("a")).rfind(user_dir + "built-in/a-", 0), 0u) << built_in(Path("a"));
  EXPECT_NE(built_in(Path("a")), built_in(Path("b")));
  EXPECT_EQ(built_in(Path("a")), built_in(Path("a")));

  pc::Description described;
  const auto from_file = [&described](const fs::path& file) {
    return pc::StatePathFor(described, file.string());
  };
  EXPECT_EQ(from_file(Path("a") / "ws.toml"), (Path("a") / "ws.state.toml").string());
  const std::string one = from_file(Path("shared1") / "ws.toml");
  EXPECT_EQ(one.rfind(user_dir + "descriptions/ws-", 0), 0u) << one;
  EXPECT_NE(one, from_file(Path("shared2") / "ws.toml"));
  EXPECT_EQ(one, from_file(Path("shared1") / "ws.toml"));

  // And the state goes there: a program's run writes it and the lock.
  pc::BootConfig config;
  config.description_text = "[drives]\nC = \".\"\n";
  config.base_dir = Path("shared1").string();
  config.console.headless = true;
  std::string error;
  auto ws = pc::Workstation::TryBoot(config, error);
  ASSERT_NE(ws, nullptr) << error;
  EXPECT_EQ(ws->state_path(), from_file(Path("shared1") / "workstation.toml"));
  ws->Shutdown();
  EXPECT_TRUE(fs::exists(ws->state_path()));
  EXPECT_FALSE(fs::exists(Path("shared1") / "workstation.state.toml"));
}

TEST_F(StateFile, AnUnchangedStateIsNotWrittenAgain) {
  const fs::path state = Path("ws.state.toml");
  ASSERT_TRUE(Write(state, "A=1"));
  const ino_t first = InodeOf(state);
  ASSERT_TRUE(Write(state, "A=1"));
  EXPECT_EQ(InodeOf(state), first) << "rewritten although unchanged";
  ASSERT_TRUE(Write(state, "A=2"));
  EXPECT_NE(InodeOf(state), first) << "a change is written as a new file, renamed over the old";
  EXPECT_NE(ReadHost(state).find("'A=2'"), std::string::npos);

  // A program run that changes nothing leaves the state as it was.
  pc::BootConfig config;
  config.description_text = "[drives]\nC = \".\"\n";
  config.base_dir = dir_.path().string();
  config.state_path = state.string();
  config.console.headless = true;
  ino_t before = 0;
  for (int run = 0; run < 3; ++run) {
    std::string error;
    auto ws = pc::Workstation::TryBoot(config, error);
    ASSERT_NE(ws, nullptr) << error;
    ws->Shutdown();
    if (run == 0) before = InodeOf(state);  // the first run stores its own sections
  }
  EXPECT_EQ(InodeOf(state), before);
}

}  // namespace
