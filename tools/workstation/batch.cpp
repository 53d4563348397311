#include "tools/workstation/batch.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "netware/drive_map.h"
#include "netware/nwconnect.h"
#include "platform/crt.h"
#include "platform/dos/conventional.h"
#include "platform/dos/dos.h"
#include "platform/dosmem.h"
#include "platform/machine.h"
#include "platform/workstation.h"

namespace workstation_tool {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// The command interpreter's environment block.
struct Environment {
  uint16_t segment = 0;
  size_t size = 0;
};

Environment interpreter_environment() {
  pc::Memory& mem = pc::Mem();
  pc::Regs r;
  r.ax = 0x6200;
  pc::Int86(0x21, r);
  Environment e;
  e.segment = mem.RealRead16(mem.RealRead16(r.bx, 0x16), 0x2C);
  e.size = pc::dos::BlockBytes(mem, e.segment);
  return e;
}

std::string variable(const std::string& name) {
  const Environment e = interpreter_environment();
  const char* v = pc::dos::FindVariable(pc::Mem(), e.segment, e.size, name.c_str());
  return v != nullptr ? v : "";
}

// %NAME% becomes the variable's value, %% a single %.
std::string expand(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    const size_t end = line.find('%', i + 1);
    if (end == std::string::npos) {
      out += line.substr(i);
      break;
    }
    out += end == i + 1 ? "%" : variable(line.substr(i + 1, end - i - 1));
    i = end;
  }
  return out;
}

bool set_variable(const std::string& name, const std::string& value) {
  const Environment e = interpreter_environment();
  std::vector<std::string> vars = pc::dos::ReadEnvironment(pc::Mem(), e.segment, e.size);
  const std::string key = upper(name);
  bool found = false;
  for (auto it = vars.begin(); it != vars.end(); ++it) {
    if (upper(it->substr(0, it->find('='))) == key) {
      if (value.empty()) {
        vars.erase(it);
      } else {
        *it = key + "=" + value;
      }
      found = true;
      break;
    }
  }
  if (!found && !value.empty()) vars.push_back(key + "=" + value);
  return pc::dos::WriteEnvironment(pc::Mem(), e.segment, e.size, vars);
}

// DOS change directory (3Bh); false when DOS refuses.
bool change_directory(const std::string& dir) {
  const pc::FarBuffer tb = pc::TransferBuffer();
  pc::Mem().WriteString(pc::RealToPhysical(tb.address), dir.substr(0, 127));
  pc::Regs r;
  r.ax = 0x3B00;
  r.ds = pc::RealSegment(tb.address);
  r.dx = pc::RealOffset(tb.address);
  pc::Int86(0x21, r);
  return !r.carry;
}

// One line of the batch file; what it did is printed.
void run_line(const std::string& raw) {
  std::string line = trim(expand(raw));
  if (!line.empty() && line[0] == '@') line = trim(line.substr(1));
  if (line.empty()) return;
  const std::string u = upper(line);
  if (u == "ECHO OFF" || u == "ECHO ON" || u.rfind("REM", 0) == 0) return;
  if (u.rfind("ECHO ", 0) == 0) {
    std::printf("%s\n", line.substr(5).c_str());
    return;
  }
  if (u.size() == 2 && u[1] == ':' && u[0] >= 'A' && u[0] <= 'Z') {
    pc::Regs r;
    r.ax = 0x0E00;
    r.dx = static_cast<uint16_t>(u[0] - 'A');
    pc::Int86(0x21, r);
    std::printf("drive %s\n", u.c_str());
    return;
  }
  if (u.rfind("CD ", 0) == 0 || u.rfind("CHDIR ", 0) == 0) {
    const std::string dir = trim(line.substr(line.find(' ') + 1));
    const bool ok = change_directory(dir);
    std::printf("cd %s%s\n", dir.c_str(), ok ? "" : ": no such directory");
    return;
  }
  if (u.rfind("SET ", 0) == 0) {
    const std::string rest = trim(line.substr(4));
    const size_t eq = rest.find('=');
    if (eq == std::string::npos) return;
    const bool ok = set_variable(rest.substr(0, eq), rest.substr(eq + 1));
    std::printf("set %s%s\n", rest.c_str(), ok ? "" : ": no room in the environment");
    return;
  }
  if (u.rfind("MAP ", 0) == 0) {
    const std::string rest = trim(line.substr(4));
    const std::string ur = upper(rest);
    if (ur.rfind("DEL ", 0) == 0) {
      char letter =
          static_cast<char>(std::toupper(static_cast<unsigned char>(trim(rest.substr(4))[0])));
      // The drive is freed on the connection it belongs to, with its own
      // mapping as the path.
      uint16_t connection = 0;
      NwDriveInfo(static_cast<uint8_t>(letter - 'A'), &connection, nullptr);
      char mapping[NW_DRIVE_PATH_SIZE] = "";
      NwDrivePath(static_cast<uint8_t>(letter - 'A'), mapping);
      const int16_t code = NwDriveMap(connection, 0xFF, mapping, NW_MAP_DELETE, 0, &letter);
      if (code == 0) {
        std::printf("map del %c:\n", letter);
      } else {
        std::printf("map del %c: not done (%X)\n", letter,
                    static_cast<unsigned>(static_cast<uint16_t>(code)));
      }
      return;
    }
    const size_t eq = rest.find('=');
    if (eq == 2 && rest[1] == ':') {
      char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
      const std::string path = trim(rest.substr(eq + 1));
      if (path.empty()) return;
      const int16_t code = NwDriveMap(0, 0xFF, path.c_str(), NW_MAP_REPLACE, 0, &letter);
      std::printf("map %c:=%s%s\n", letter, path.c_str(),
                  code == 0 ? "" : " (could not be mapped)");
      return;
    }
  }
  std::printf("would start: %s\n", line.c_str());
}

}  // namespace

int RunBatch(const std::string& description_path, const std::string& dos_path) {
  pc::BootConfig config;
  config.description_path = description_path;
  config.console.headless = true;
  config.program_path = "C:\\COMMAND.COM";
  std::string error;
  std::unique_ptr<pc::Workstation> ws = pc::Workstation::TryBoot(config, error);
  if (!ws) {
    std::fprintf(stderr, "workstation: %s\n", error.c_str());
    return 2;
  }
  crt::File* f = crt::fopen(dos_path.c_str(), "r");
  if (f == nullptr) {
    std::fprintf(stderr, "workstation: cannot read the batch file %s\n", dos_path.c_str());
    return 1;
  }
  char buf[512];
  while (crt::fgets(buf, sizeof buf, f) != nullptr) {
    std::string line = buf;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    run_line(line);
  }
  crt::fclose(f);
  ws->Shutdown();
  return 0;
}

}  // namespace workstation_tool
