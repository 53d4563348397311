#include "platform/workstation/state.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/host_file.h"
#include "platform/workstation/toml_text.h"

namespace pc {

namespace {

std::vector<StateSection>& Registry() {
  static std::vector<StateSection> sections;
  return sections;
}

// Directories made for the state are the user's alone. A directory that
// is there already is only looked at: making it again would take the lock
// of the directory above it, which a busy shared directory (/tmp) holds
// for many milliseconds at a time.
bool MakeDirectories(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return true;
  std::string partial;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || (dir[i] == '/' && i != 0)) {
      partial = dir.substr(0, i);
      if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return path;
  return std::string(buf) + "/" + path;
}

// The directory for the state files that do not live beside their
// description, made on first use.
std::string UserStateDirectory() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    base = std::string(home) + "/.local/state";
  } else if (const struct passwd* pw = ::getpwuid(::geteuid());
             pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
    base = std::string(pw->pw_dir) + "/.local/state";
  } else {
    // No home at all: a directory of this user's own in the shared
    // temporary directory; one that someone else made first is refused
    // when the state is written (CheckStateDirectory).
    const char* tmp = std::getenv("TMPDIR");
    base = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/appmanager-" +
           std::to_string(::geteuid());
  }
  return base + "/appmanager";
}

// A state file name under the user's state directory for a host path:
// the path's last component (readable), then a hash of the whole path, so
// that two paths never share a state.
std::string KeyedName(const std::string& path) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char ch : path) {
    hash ^= static_cast<unsigned char>(ch);
    hash *= 1099511628211ull;
  }
  std::string leaf = path.substr(path.find_last_of('/') + 1);
  if (leaf.size() > 5 && leaf.compare(leaf.size() - 5, 5, ".toml") == 0)
    leaf.resize(leaf.size() - 5);
  std::string readable;
  for (const char ch : leaf) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' || ch == '.';
    if (readable.size() < 40) readable.push_back(plain ? ch : '_');
  }
  if (readable.empty() || readable.front() == '.') readable.insert(readable.begin(), 'd');
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return readable + "-" + digits + ".state.toml";
}

// True when dir is a directory that the user owns and no one else may
// write in, below directories where no one else can move or replace it
// (each the user's or the system's, and writable by others only with the
// sticky bit, as /tmp is): nobody else can put a file or a link there.
bool OwnedByUser(const std::string& dir) {
  const std::string absolute = Absolute(dir);
  struct stat st;
  if (::stat(absolute.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return false;
  }
  for (std::string up = DirectoryOf(absolute); up != "/" && up != "."; up = DirectoryOf(up)) {
    if (::stat(up.c_str(), &st) != 0) return false;
    const bool owner_ok = st.st_uid == ::geteuid() || st.st_uid == 0;
    const bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!owner_ok || (others_write && (st.st_mode & S_ISVTX) == 0)) return false;
  }
  return true;
}

bool CheckStateDirectory(const std::string& dir, std::string& error) {
  if (!MakeDirectories(dir)) {
    error = "cannot make " + dir + ": " + std::strerror(errno);
    return false;
  }
  if (!OwnedByUser(dir)) {
    error = "the state directory " + dir + " is not yours alone (others may write in it)";
    return false;
  }
  return true;
}

// Reads a whole file without following a link; false when there is none.
bool ReadExisting(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buf[8192];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return n == 0;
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
  if (description.built_in) {
    // The built-in workstation is its drive C: directory.
    std::string c_directory = ".";
    for (const DriveDescription& d : description.drives) {
      if (d.drive == 2) c_directory = d.host_directory;
    }
    return UserStateDirectory() + "/built-in/" + KeyedName(Absolute(c_directory));
  }
  // A description given as text stands for workstation.toml in its folder.
  const std::string path =
      description_path.empty()
          ? (description.base_dir.empty() ? std::string(".") : description.base_dir) +
                "/workstation.toml"
          : description_path;
  if (!OwnedByUser(DirectoryOf(Absolute(path)))) {
    return UserStateDirectory() + "/descriptions/" + KeyedName(Absolute(path));
  }
  std::string stem = path;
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
  if (const int line = NonAsciiOutsideStrings(text.str()); line != 0) {
    return FileProblem{path, line, kNonAsciiOutsideStrings};
  }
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
  if (!CheckStateDirectory(dir, error)) return false;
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
  // An unchanged state stays as it is: no write, no flush to the disc.
  std::string existing;
  if (ReadExisting(path, existing) && existing == body) return true;

  // Only the user may read the state: it holds the interpreter's environment.
  return ReplaceHostFile(path, body, error, 0600);
}

bool RemoveState(const std::string& path, std::string& error) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    error = "cannot remove " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// A program started by `workstation batch` runs under the lock the batch
// run holds: it inherits the locked descriptor and is told its number. The
// descriptor counts only when it is that very lock file and the lock on it
// is (or can be made) ours.
bool StateLock::AdoptInherited(const std::string& lock) {
  const char* text = std::getenv("WORKSTATION_LOCK_FD");
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long fd = std::strtol(text, &end, 10);
  if (*end != '\0' || fd < 3 || fd > 65535) return false;
  struct stat held;
  struct stat named;
  if (::fstat(static_cast<int>(fd), &held) != 0 || ::stat(lock.c_str(), &named) != 0 ||
      held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
    return false;
  }
  if (::flock(static_cast<int>(fd), LOCK_EX | LOCK_NB) != 0) return false;
  fd_ = static_cast<int>(fd);
  inherited_ = true;
  return true;
}

bool StateLock::Acquire(const std::string& state_path, std::string& error) {
  Release();
  if (AdoptInherited(state_path + ".lock")) return true;
  const std::string dir = DirectoryOf(state_path);
  if (!CheckStateDirectory(dir, error)) return false;
  return Take(state_path + ".lock", true, error);
}

bool StateLock::AcquireExisting(const std::string& state_path, std::string& error) {
  Release();
  if (AdoptInherited(state_path + ".lock")) return true;
  return Take(state_path + ".lock", false, error);
}

bool StateLock::Take(const std::string& lock, bool create, std::string& error) {
  // The lock file is made exclusively or, when it is there already, opened
  // without following a link and taken only as a plain file of the user's
  // with no other name.
  if (create) fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (!create || (fd_ < 0 && errno == EEXIST)) {
    fd_ = ::open(lock.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd_ < 0 && !create && errno == ENOENT) return true;
  if (fd_ < 0) {
    error = "cannot open " + lock + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      st.st_nlink != 1) {
    error = "the lock file " + lock + " is not a plain file of yours";
    ::close(fd_);
    fd_ = -1;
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
  if (fd_ >= 0 && inherited_) {
    // The lock stays with the batch run that lent it.
    ::close(fd_);
    fd_ = -1;
    inherited_ = false;
    return;
  }
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace pc
