// Runs one of the built programs as a whole, headless, on a workstation
// described for the test: command line and keys in; exit status, standard
// output, the final screen and the files out.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_ws {

struct RunResult {
  int status = -1;         // exit status, or -1 when killed by a signal
  std::string out;         // standard output
  std::string err;         // standard error
  std::string screen;      // the final screen, 25 lines of 80 characters
  std::string attributes;  // its attributes, 25 lines of 160 hex digits
  std::string cursor;      // "cursor ROW COL shown|hidden"
  // One row of the final screen.
  std::string Row(int row) const;
};

class ProgramRun {
 public:
  // A workstation whose drive C: is a fresh directory; extra_toml is
  // added to its description.
  explicit ProgramRun(const std::string& extra_toml = "");
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Files of drive C:, by host name relative to its root.
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::vector<uint8_t> ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;
  const std::string& drive_dir() const { return drive_; }
  // The directory of the description; relative host directories in
  // extra_toml start here.
  const std::string& root_dir() const { return root_; }
  const std::string& description_path() const { return description_; }

  // Runs the program (appmenu, appadmin) with args and keys (key-script
  // notation); env adds host environment variables (an empty value
  // removes one).
  RunResult Run(const std::string& program, const std::vector<std::string>& args,
                const std::string& keys = "",
                const std::map<std::string, std::string>& env = {}) const;

  // Runs the program by this exact host path (to see what it makes of a
  // host path in argv[0]).
  RunResult RunPath(const std::string& path, const std::vector<std::string>& args,
                    const std::string& keys = "",
                    const std::map<std::string, std::string>& env = {}) const;

  // Runs the workstation tool on this workstation's description.
  RunResult Tool(const std::vector<std::string>& args) const;

  // Where a program of the build lives.
  static std::string ProgramPath(const std::string& program);

 private:
  std::string root_;
  std::string drive_;
  std::string description_;
};

}  // namespace testing_ws
