#include "platform/command/interpreter.h"

#include <cstdio>

#include "platform/command/commands.h"
#include "platform/command/dos_calls.h"
#include "platform/dos/dos.h"

namespace pc::command {

namespace {

// DOS reads batch files a line at a time; longer lines are cut.
constexpr size_t kMaxLine = 1024;
constexpr char kCtrlZ = 0x1A;

// %0-%9, %NAME% and %% in a batch line. A % with no closing % is dropped,
// as DOS drops it.
std::string Expand(const std::string& line, const Interpreter::Batch& b) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    if (i + 1 == line.size()) break;
    const char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (next >= '0' && next <= '9') {
      const size_t n = b.shift + static_cast<size_t>(next - '0');
      if (n < b.params.size()) out += b.params[n];
      ++i;
      continue;
    }
    const size_t end = line.find('%', i + 1);
    if (end == std::string::npos) continue;
    out += Variable(line.substr(i + 1, end - i - 1));
    i = end;
  }
  return out;
}

// Takes the redirections off one stage of a command line.
std::string TakeRedirections(const std::string& stage, Interpreter::Redirection& r) {
  std::string command;
  for (size_t i = 0; i < stage.size();) {
    const char c = stage[i];
    if (c != '<' && c != '>') {
      command += c;
      ++i;
      continue;
    }
    bool append = false;
    ++i;
    if (c == '>' && i < stage.size() && stage[i] == '>') {
      append = true;
      ++i;
    }
    while (i < stage.size() && (stage[i] == ' ' || stage[i] == '\t')) ++i;
    std::string name;
    while (i < stage.size() && stage[i] != ' ' && stage[i] != '\t' && stage[i] != '<' &&
           stage[i] != '>' && stage[i] != '|') {
      name += stage[i++];
    }
    if (c == '<') {
      r.input = name;
    } else {
      r.output = name;
      r.append = append;
    }
  }
  return command;
}

// A name for the file between two stages of a pipe: in the TEMP directory
// when it names one, else in the root of the current drive.
std::string PipeFileName(int n) {
  std::string dir = Variable("TEMP");
  uint16_t attributes = 0;
  if (dir.empty() || DosAttributes(dir, attributes) != 0 || (attributes & 0x10) == 0) {
    dir = std::string(1, static_cast<char>('A' + DosCurrentDrive())) + ":\\";
  }
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  for (int i = 0; i < 0x10000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "PIP%u%04X.$$$", static_cast<unsigned>(n % 10),
                  static_cast<unsigned>(i));
    if (DosAttributes(dir + name, attributes) != 0) return dir + name;
  }
  return dir + "PIPE.$$$";
}

// Standard input and output pointed at files for one command, put back
// afterwards. DOS's handle duplication (45h/46h) does it, as COMMAND.COM
// does; a workstation restarted meanwhile has its own handles already.
class Redirected {
 public:
  bool Apply(const Interpreter::Redirection& r) {
    boot_ = BootsSoFar();
    if (!r.input.empty() && !Point(0, r.input, false, false, saved_in_)) return false;
    if (!r.output.empty() && !Point(1, r.output, true, r.append, saved_out_)) return false;
    return true;
  }
  ~Redirected() {
    if (BootsSoFar() != boot_) return;
    Restore(0, saved_in_);
    Restore(1, saved_out_);
  }

 private:
  bool Point(uint16_t target, const std::string& path, bool output, bool append, int& saved) {
    uint16_t handle = 0;
    uint16_t e = 0;
    if (!output) {
      e = DosOpen(path, 0x00, handle);
    } else if (append) {
      e = DosOpen(path, 0x01, handle);
      if (e == dos::kFileNotFound) e = DosCreate(path, handle);
      if (e == 0) DosSeekEnd(handle);
    } else {
      e = DosCreate(path, handle);
    }
    if (e != 0) {
      PrintLine(output ? "File creation error" : "File not found");
      return false;
    }
    Regs dup;
    dup.ax = 0x4500;
    dup.bx = target;
    Int86(0x21, dup);
    saved = dup.carry ? -1 : dup.ax;
    Regs force;
    force.ax = 0x4600;
    force.bx = handle;
    force.cx = target;
    Int86(0x21, force);
    DosClose(handle);
    return true;
  }
  static void Restore(uint16_t target, int saved) {
    if (saved < 0) return;
    Regs force;
    force.ax = 0x4600;
    force.bx = static_cast<uint16_t>(saved);
    force.cx = target;
    Int86(0x21, force);
    DosClose(static_cast<uint16_t>(saved));
  }

  uint64_t boot_ = 0;
  int saved_in_ = -1;
  int saved_out_ = -1;
};

}  // namespace

void Interpreter::set_errorlevel(uint8_t level) {
  errorlevel_ = level;
  if (Dos* d = CurrentDos()) d->set_return_code(level);
}

int Interpreter::RunBatch(const std::string& path, const std::vector<std::string>& args,
                          bool& found) {
  uint16_t handle = 0;
  found = DosOpen(path, 0x00, handle) == 0;
  if (!found) return errorlevel_;
  DosClose(handle);
  exit_ = false;
  std::vector<std::string> params = {path};
  params.insert(params.end(), args.begin(), args.end());
  const size_t depth = stack_.size();
  StartBatch(path, params, true);
  RunBatchesDownTo(depth);
  return errorlevel_;
}

int Interpreter::RunLine(const std::string& line) {
  exit_ = false;
  not_found_ = false;
  const size_t depth = stack_.size();
  ExecuteLine(line, false);
  RunBatchesDownTo(depth);
  return not_found_ ? 1 : errorlevel_;
}

void Interpreter::StartBatch(const std::string& path, const std::vector<std::string>& params,
                             bool call) {
  Batch b;
  std::string canonical = path;
  if (Dos* d = CurrentDos()) {
    dos::DosName name;
    if (d->Canonicalize(path, name) == dos::kOk) canonical = name.ToString();
  }
  b.path = canonical;
  b.params = params;
  b.echo_before = echo_;
  if (!call && !stack_.empty()) {
    b.echo_before = stack_.back().echo_before;
    stack_.back() = b;
  } else {
    stack_.push_back(b);
  }
}

void Interpreter::EndAllBatches() {
  if (!stack_.empty()) echo_ = stack_.front().echo_before;
  stack_.clear();
}

void Interpreter::RunBatchesDownTo(size_t depth) {
  while (stack_.size() > depth) {
    if (exit_) {
      EndAllBatches();
      return;
    }
    if (line_budget_ != 0 && ++lines_run_ > line_budget_) {
      EndAllBatches();
      return;
    }
    std::string line;
    if (!ReadBatchLine(line)) {
      echo_ = stack_.back().echo_before;
      stack_.pop_back();
      continue;
    }
    ExecuteLine(line, true);
  }
}

// The next line of the running batch file, read through DOS from where
// the last one ended; the file is opened for each line, as DOS does, so a
// batch file that deletes or rewrites itself behaves as it would there.
bool Interpreter::ReadBatchLine(std::string& line) {
  Batch& b = stack_.back();
  uint16_t handle = 0;
  if (DosOpen(b.path, 0x00, handle) != 0) return false;
  Regs seek;
  seek.ax = 0x4200;
  seek.bx = handle;
  seek.cx = static_cast<uint16_t>(b.offset >> 16);
  seek.dx = static_cast<uint16_t>(b.offset);
  Int86(0x21, seek);
  char buf[kMaxLine];
  size_t got = 0;
  DosRead(handle, buf, sizeof buf, got);
  DosClose(handle);
  if (got == 0 || buf[0] == kCtrlZ) return false;
  size_t end = 0;
  while (end < got && buf[end] != '\n' && buf[end] != kCtrlZ) ++end;
  line.assign(buf, end);
  b.offset += static_cast<uint32_t>(end < got && buf[end] == '\n' ? end + 1 : end);
  if (end < got && buf[end] == kCtrlZ) b.offset = UINT32_MAX;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return true;
}

void Interpreter::ExecuteLine(const std::string& raw, bool from_batch) {
  std::string line = from_batch ? Expand(raw, stack_.back()) : raw;
  size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  if (start < line.size() && line[start] == ':') return;  // a label
  bool quiet = false;
  if (start < line.size() && line[start] == '@') {
    quiet = true;
    ++start;
  }
  line = line.substr(start);
  if (from_batch && echo_ && !quiet && !Trim(line).empty()) {
    Print("\r\n" + PromptText() + line + "\r\n");
  }
  std::string name;
  std::string rest;
  SplitCommand(line, name, rest);
  if (Trim(line).empty()) return;
  // REM takes its line as it is: nothing in it is redirected.
  if (Upper(name) == "REM") return;

  // The stages of a pipe run one after the other, each reading what the
  // one before wrote into a file between them.
  std::vector<std::string> stages;
  size_t from = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '|') {
      stages.push_back(line.substr(from, i - from));
      from = i + 1;
    }
  }
  std::string previous;
  for (size_t s = 0; s < stages.size(); ++s) {
    Redirection r;
    const std::string command = TakeRedirections(stages[s], r);
    std::string between;
    if (s > 0 && r.input.empty()) r.input = previous;
    if (s + 1 < stages.size() && r.output.empty()) {
      between = PipeFileName(static_cast<int>(s));
      r.output = between;
      r.append = false;
    }
    ExecuteRedirected(command, r);
    if (!previous.empty()) DosDelete(previous);
    previous = between;
    if (exit_) break;
  }
  if (!previous.empty()) DosDelete(previous);
}

void Interpreter::ExecuteRedirected(const std::string& command, const Redirection& r) {
  const Redirection outer = redirection_;
  {
    Redirected applied;
    if (!applied.Apply(r)) return;
    if (!r.input.empty()) redirection_.input = r.input;
    if (!r.output.empty()) {
      redirection_.output = r.output;
      redirection_.append = r.append;
    }
    Execute(command);
  }
  redirection_ = outer;
}

void Interpreter::Execute(const std::string& command) {
  std::string name;
  std::string rest;
  SplitCommand(command, name, rest);
  if (name.empty()) {
    // A line that starts with a separator ("/x", "=x") names no command.
    if (!Trim(rest).empty()) {
      not_found_ = true;
      PrintLine("Bad command or file name");
    }
    return;
  }
  const std::string upper = Upper(name);
  // A drive change: a letter and a colon alone.
  if (upper.size() == 2 && upper[1] == ':' && Trim(rest).empty()) {
    const char letter = upper[0];
    if (letter < 'A' || letter > 'Z' || !DosSelectDrive(static_cast<uint8_t>(letter - 'A'))) {
      PrintLine("Invalid drive specification");
    }
    return;
  }
  if (Builtin b = FindBuiltin(upper)) {
    b(*this, rest);
    return;
  }
  StartExternal(*this, name, rest, false);
}

Interpreter& SystemInterpreter() {
  static Interpreter interpreter;
  return interpreter;
}

}  // namespace pc::command
