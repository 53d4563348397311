/*
 * Starts a DOS program through EXEC and holds the FCB parsing it needs. RunDosProgram lays out the
 * path, command tail, two FCBs and parameter block in the transfer buffer, raises int 21h, and
 * then asks DOS for the return code. The parameter block points at the other pieces, so they must
 * all stay in place until EXEC has read them.
 */
#include "platform/command/dos_program.h"

#include <cctype>

#include "platform/command/commands.h"
#include "platform/dosmem.h"
#include "platform/machine.h"

namespace pc::command {

namespace {

// Where EXEC's request is built in the transfer buffer: the program's
// name, the tail (length, text, CR), the two FCBs and the block.
constexpr uint16_t kName = 0xF000;
constexpr uint16_t kTail = 0xF100;
constexpr uint16_t kFcb1 = 0xF200;
constexpr uint16_t kFcb2 = 0xF220;
constexpr uint16_t kBlock = 0xF240;

// One name part of an FCB: up to width characters, "*" as "?" to the end.
std::string FcbPart(const std::string& text, size_t width) {
  std::string out;
  for (char c : text) {
    if (out.size() == width) break;
    if (c == '*') {
      out.resize(width, '?');
      break;
    }
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  out.resize(width, ' ');
  return out;
}

std::string Message(uint16_t error) {
  switch (error) {
    case 0x08:
      return "Program too big to fit in memory";
    case 0x0A:
      return "Out of environment space";
    case 0x0B:
      return "Error in EXE file";
    case 0x05:
      return "Access denied";
    default:
      return "Cannot execute the program (DOS error " + std::to_string(error) + ")";
  }
}

}  // namespace

std::string FcbOfWord(const std::string& word) {
  std::string fcb(16, '\0');
  std::string rest = word;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    fcb[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])) - 'A' + 1);
    rest = rest.substr(2);
  }
  // A path has no place in an FCB: only a plain name is parsed.
  if (rest.find_first_of("\\/") != std::string::npos) rest.clear();
  const size_t dot = rest.find('.');
  const std::string base = rest.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : rest.substr(dot + 1);
  fcb.replace(1, 8, FcbPart(base, 8));
  fcb.replace(9, 3, FcbPart(ext, 3));
  return fcb;
}

bool RunDosProgram(const std::string& path, const std::string& tail, uint8_t& errorlevel) {
  const FarBuffer t = TransferBuffer();
  const uint16_t seg = RealSegment(t.address);
  Memory& m = Mem();
  m.WriteString(PhysicalMake(seg, kName), path);
  // The tail area of a program's PSP has 128 bytes: the length, up to 126 characters and the CR,
  // which the length does not count.
  const std::string text = tail.substr(0, 126);
  m.Write8(PhysicalMake(seg, kTail), static_cast<uint8_t>(text.size()));
  m.WriteBlock(PhysicalMake(seg, kTail + 1), text.data(), text.size());
  m.Write8(PhysicalMake(seg, static_cast<uint16_t>(kTail + 1 + text.size())), '\r');
  const std::vector<std::string> words = Words(text);
  const std::string fcb1 = FcbOfWord(words.size() > 0 ? words[0] : "");
  const std::string fcb2 = FcbOfWord(words.size() > 1 ? words[1] : "");
  m.WriteBlock(PhysicalMake(seg, kFcb1), fcb1.data(), fcb1.size());
  m.WriteBlock(PhysicalMake(seg, kFcb2), fcb2.data(), fcb2.size());
  m.Write16(PhysicalMake(seg, kBlock), 0);  // the interpreter's environment
  m.Write32(PhysicalMake(seg, kBlock + 2), RealMake(seg, kTail));
  m.Write32(PhysicalMake(seg, kBlock + 6), RealMake(seg, kFcb1));
  m.Write32(PhysicalMake(seg, kBlock + 10), RealMake(seg, kFcb2));
  Regs r;
  r.ax = 0x4B00;
  r.ds = seg;
  r.dx = kName;
  r.es = seg;
  r.bx = kBlock;
  Int86(0x21, r);
  if (r.carry) {
    // File or path not found returns false without a message, leaving the caller to report a bad
    // command. Other failures print here and return true, with errorlevel unchanged.
    if (r.ax == 0x02 || r.ax == 0x03) return false;
    PrintLine(Message(r.ax));
    return true;
  }
  Regs code;
  // Function 4Dh must follow the EXEC, as DOS hands out a return code only once.
  code.ax = 0x4D00;
  Int86(0x21, code);
  errorlevel = code.al();
  return true;
}

}  // namespace pc::command
