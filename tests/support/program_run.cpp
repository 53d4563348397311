/*
 * Runs a built program in a child process and gathers what it leaves behind in files. The
 * constructor makes a temporary directory with a description and a drive C:, and the destructor
 * deletes it. Run and Tool only work out a path and arguments for RunPath, which forks, passes the
 * settings in environment variables, waits and splits the screen dump into a RunResult. The output
 * files have fixed names, so runs on one object must follow one another.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_ws {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string RunResult::Row(int row) const {
  std::istringstream lines(screen);
  std::string line;
  // Reading row + 1 lines leaves the wanted one in line. A row past the end gives an empty string,
  // because each line of screen ends in a newline.
  for (int i = 0; i <= row && std::getline(lines, line); ++i) {
  }
  return line;
}

ProgramRun::ProgramRun(const std::string& extra_toml) {
  // mkdtemp replaces the six X's in place, so it needs a writable buffer, and root_ is taken from
  // it only afterwards.
  std::string pattern = (fs::temp_directory_path() / "appmgr-run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  drive_ = root_ + "/c";
  fs::create_directories(drive_);
  description_ = root_ + "/workstation.toml";
  std::ofstream out(description_);
  // The relative path "c" stands for root_/c. The extra text follows the [drives] table, so keys
  // placed before its first section header would count as drives.
  out << "[dos]\nversion = \"6.22\"\ncurrent_drive = \"C\"\n\n[drives]\nC = \"c\"\n\n"
      << extra_toml;
}

ProgramRun::~ProgramRun() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

void ProgramRun::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
  const fs::path p = fs::path(drive_) / name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void ProgramRun::WriteFile(const std::string& name, const std::string& bytes) const {
  WriteFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> ProgramRun::ReadFile(const std::string& name) const {
  const std::string text = slurp((fs::path(drive_) / name).string());
  return std::vector<uint8_t>(text.begin(), text.end());
}

bool ProgramRun::Exists(const std::string& name) const {
  return fs::exists(fs::path(drive_) / name);
}

std::string ProgramRun::ProgramPath(const std::string& program) {
  // The environment variable wins over the directory compiled in.
  const char* build = std::getenv("APPMGR_BUILD_DIR");
  const std::string dir = build != nullptr ? build : APPMGR_BUILD_DIR;
  return dir + "/workstn/utils/manager/" + program;
}

RunResult ProgramRun::Tool(const std::vector<std::string>& args) const {
  const char* build = std::getenv("APPMGR_BUILD_DIR");
  const std::string tool =
      std::string(build != nullptr ? build : APPMGR_BUILD_DIR) + "/tools/workstation";
  std::vector<std::string> all = {"--file", description_};
  all.insert(all.end(), args.begin(), args.end());
  return RunPath(tool, all);
}

RunResult ProgramRun::Run(const std::string& program, const std::vector<std::string>& args,
                          const std::string& keys,
                          const std::map<std::string, std::string>& env) const {
  return RunPath(ProgramPath(program), args, keys, env);
}

RunResult ProgramRun::RunPath(const std::string& path, const std::vector<std::string>& args,
                              const std::string& keys,
                              const std::map<std::string, std::string>& env) const {
  RunResult result;
  const std::string out_path = root_ + "/stdout.txt";
  const std::string err_path = root_ + "/stderr.txt";
  const std::string dump_path = root_ + "/screen.txt";
  // Without this, a program that ends before writing a dump would appear to show the screen of the
  // run before. The other two files are truncated when the child opens them.
  std::remove(dump_path.c_str());
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // No controlling terminal: the program runs headless whatever ran the
    // tests.
    ::setsid();
    ::setenv("WORKSTATION_FILE", description_.c_str(), 1);
    ::setenv("WORKSTATION_HEADLESS", "1", 1);
    ::setenv("WORKSTATION_SCREEN_DUMP", dump_path.c_str(), 1);
    ::setenv("WORKSTATION_KEYS", keys.c_str(), 1);
    ::unsetenv("DATAFILE");
    // These come after the settings above, so a test can replace or remove any of them, or set
    // DATAFILE again.
    for (const auto& [name, value] : env) {
      if (value.empty()) {
        ::unsetenv(name.c_str());
      } else {
        ::setenv(name.c_str(), value.c_str(), 1);
      }
    }
    // The child leaves by _exit so that it neither runs the test process's exit handlers nor
    // flushes its copied stdio buffers. Status 126 means the directory change failed, 127 that the
    // program could not be started.
    if (::chdir(root_.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = slurp(out_path);
  result.err = slurp(err_path);
  const std::string dump = slurp(dump_path);
  // The dump: 25 screen rows, a blank line, 25 attribute rows, a blank
  // line, the cursor line.
  std::istringstream lines(dump);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    if (n < 25) {
      result.screen += line + "\n";
    } else if (n > 25 && n < 51) {
      result.attributes += line + "\n";
    } else if (n == 52) {
      result.cursor = line;
    }
    ++n;
  }
  return result;
}

}  // namespace testing_ws
