#include "platform/workstation/state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pc {

namespace {

std::vector<StateSection>& Registry() {
  static std::vector<StateSection> sections;
  return sections;
}

bool MakeDirectories(const std::string& dir) {
  std::string partial;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || (dir[i] == '/' && i != 0)) {
      partial = dir.substr(0, i);
      if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void RegisterStateSection(StateSection section) {
  for (StateSection& s : Registry()) {
    if (s.name == section.name) {
      s = std::move(section);
      return;
    }
  }
  Registry().push_back(std::move(section));
}

const std::vector<StateSection>& StateSections() { return Registry(); }

std::string StatePathFor(const Description& description, const std::string& description_path) {
  if (description.built_in || description_path.empty()) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg == '/') {
      base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
      base = std::string(home) + "/.local/state";
    } else {
      base = "/tmp";
    }
    return base + "/appmanager/workstation.state.toml";
  }
  std::string stem = description_path;
  if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".toml") == 0)
    stem.resize(stem.size() - 5);
  return stem + ".state.toml";
}

std::optional<FileProblem> ReadState(const std::string& path, State& out) {
  out = State{};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return std::nullopt;
    return FileProblem{path, 0, std::string("cannot read the state: ") + std::strerror(errno)};
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    out.root = toml::parse(text.str(), path);
  } catch (const toml::parse_error& e) {
    return FileProblem{path, static_cast<int>(e.source().begin.line), std::string(e.description())};
  }
  out.present = true;
  for (auto&& [key, node] : out.root) {
    const std::string name(key.str());
    const int line = static_cast<int>(key.source().begin.line);
    const toml::table* t = node.as_table();
    if (t == nullptr) return FileProblem{path, line, "\"" + name + "\" must be a section"};
    if (name == "environment") {
      for (auto&& [k, v] : *t) {
        if (k != "variables") {
          return FileProblem{path, static_cast<int>(k.source().begin.line),
                             "unknown key \"" + std::string(k.str()) + "\" in [environment]"};
        }
        const toml::array* a = v.as_array();
        if (a == nullptr) {
          return FileProblem{path, static_cast<int>(v.source().begin.line),
                             "variables must be a list of \"NAME=value\" strings"};
        }
        std::vector<std::string> vars;
        for (const toml::node& e : *a) {
          std::optional<std::string> s = e.value<std::string>();
          std::string bytes;
          if (!s || !Utf8ToBytes(*s, bytes) || bytes.find('\0') != std::string::npos ||
              bytes.find('=') == std::string::npos || bytes.front() == '=') {
            return FileProblem{path, static_cast<int>(e.source().begin.line),
                               "a variable must be a \"NAME=value\" string"};
          }
          vars.push_back(bytes);
        }
        out.environment = std::move(vars);
        out.environment_line = static_cast<int>(v.source().begin.line);
      }
      continue;
    }
    bool known = false;
    for (const StateSection& s : Registry()) known = known || s.name == name;
    if (!known) return FileProblem{path, line, "unknown section [" + name + "]"};
  }
  return std::nullopt;
}

bool WriteState(const std::string& path, const std::vector<std::string>& environment,
                const toml::table& sections, std::string& error) {
  const std::string dir = DirectoryOf(path);
  if (!MakeDirectories(dir)) {
    error = "cannot make " + dir + ": " + std::strerror(errno);
    return false;
  }
  toml::table root = sections;
  toml::array vars;
  for (const std::string& v : environment) vars.push_back(BytesToUtf8(v));
  toml::table env;
  env.insert("variables", std::move(vars));
  root.insert_or_assign("environment", std::move(env));
  std::ostringstream text;
  text << "# The state of a simulated workstation, kept between program runs.\n"
          "# Written by the programs; `workstation reset` removes it.\n\n"
       << root << "\n";
  const std::string body = text.str();

  const std::string temp = path + ".tmp." + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < body.size()) {
    const ssize_t w = ::write(fd, body.data() + done, body.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(w);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disc with the directory.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool RemoveState(const std::string& path, std::string& error) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    error = "cannot remove " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool StateLock::Acquire(const std::string& state_path, std::string& error) {
  Release();
  const std::string dir = DirectoryOf(state_path);
  if (!MakeDirectories(dir)) {
    error = "cannot make " + dir + ": " + std::strerror(errno);
    return false;
  }
  const std::string lock = state_path + ".lock";
  fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = "cannot open " + lock + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno == EWOULDBLOCK) {
    std::fprintf(stderr, "workstation: waiting for another program on this workstation (%s)\n",
                 lock.c_str());
    int r;
    do {
      r = ::flock(fd_, LOCK_EX);
    } while (r != 0 && errno == EINTR);
    if (r == 0) return true;
  }
  error = "cannot lock " + lock + ": " + std::strerror(errno);
  ::close(fd_);
  fd_ = -1;
  return false;
}

void StateLock::Release() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace pc
