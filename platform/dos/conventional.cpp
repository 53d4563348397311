/*
 * Lays out a simulated DOS machine's first 640 KiB as a chain of memory blocks, fills in the
 * program prefixes and environments inside them, and reads those environments back. BuildLayout
 * drives the work: it checks the configuration, places each block directly after the one before,
 * then writes the environments and lastly the PSPs. The sizing function and the writer must agree
 * byte for byte, because block sizes and the position of the program path both come from the
 * computed size. StaticArea later hands out the inside of the first block without adding to the
 * chain.
 */
#include "platform/dos/conventional.h"

#include "platform/dos/names.h"
#include "platform/dos/structures.h"

namespace pc::dos {

namespace {

// Rounds up: 16 bytes take 1 paragraph, 17 take 2.
uint16_t Paragraphs(size_t bytes) { return static_cast<uint16_t>((bytes + 15) / 16); }

// Writes the MCB at mcb and returns the segment of its block.
uint16_t MakeBlock(Memory& m, uint16_t mcb, uint8_t type, uint16_t owner, uint16_t paragraphs,
                   std::string_view name) {
  // The paragraphs count leaves out the MCB itself, so the next MCB in the chain belongs at mcb +
  // 1 + paragraphs.
  McbView v(m, mcb);
  m.Fill(PhysicalMake(mcb, 0), 0, McbLayout::kSize);
  v.Set<McbLayout::Type>(type);
  v.Set<McbLayout::Owner>(owner);
  v.Set<McbLayout::Size>(paragraphs);
  v.SetBytes<McbLayout::Name>(name, '\0');
  return static_cast<uint16_t>(mcb + 1);
}

// The program name as DOS 4 and later keep it in the MCB: the file name
// without directory and extension.
std::string ProgramName(std::string_view path) {
  // The colon counts as a separator too, so "C:TOOL.EXE" gives "TOOL" just as "C:\TOOL.EXE" does.
  const size_t slash = path.find_last_of("\\/:");
  std::string_view leaf = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = leaf.find('.');
  if (dot != std::string_view::npos) leaf = leaf.substr(0, dot);
  return UpperName(leaf.substr(0, 8));
}

}  // namespace

void FillPsp(Memory& m, uint16_t psp, uint16_t parent, uint16_t environment, uint16_t top,
             std::string_view tail) {
  m.Fill(PhysicalMake(psp, 0), 0, PspLayout::kSize);
  PspView v(m, psp);
  // Stored low byte first, this is CD 20, the INT 20h instruction that ends a program jumping to
  // offset 0 of its PSP.
  v.Set<PspLayout::Int20>(0x20CD);
  v.Set<PspLayout::MemoryTop>(top);
  v.Set<PspLayout::ParentPsp>(parent);
  // Handles 0-4 (standard input, output, error, auxiliary, printer) are the
  // first five system file entries; the rest are free.
  std::string table(PspLayout::HandleTable::kLength, '\xFF');
  // FFh marks a free handle, so only entries 0 to 4 are open.
  for (int i = 0; i < 5; ++i) table[static_cast<size_t>(i)] = static_cast<char>(i);
  v.SetBytes<PspLayout::HandleTable>(table, '\xFF');
  v.Set<PspLayout::Environment>(environment);
  v.Set<PspLayout::HandleCount>(PspLayout::HandleTable::kLength);
  v.Set<PspLayout::HandlePointer>(RealMake(psp, PspLayout::HandleTable::kOffset));
  // INT 21h followed by a far return.
  v.SetBytes<PspLayout::DosCall>("\xCD\x21\xCB", '\0');
  // Empty FCBs: drive 0 (default) and a blank name.
  v.SetBytes<PspLayout::Fcb1>(std::string("\0           ", 12), '\0');
  // The explicit length 12 is needed because the text starts with a NUL; without it the string
  // would be empty and the blanks lost.
  v.SetBytes<PspLayout::Fcb2>(std::string("\0           ", 12), '\0');
  // A longer tail is cut without an error. The length byte leaves out the CR that is added
  // afterwards.
  const std::string_view t = tail.substr(0, 126);
  v.Set<PspLayout::TailLength>(static_cast<uint8_t>(t.size()));
  std::string text(t);
  text.push_back('\r');
  v.SetBytes<PspLayout::Tail>(text, '\0');
}

size_t EnvironmentBytes(const std::vector<std::string>& variables) {
  // Starts at 1 for the closing empty string: "A=1" and "B=22" take 1 + 4 + 5 = 10 bytes.
  size_t n = 1;
  for (const std::string& v : variables) n += v.size() + 1;
  return n;
}

bool WriteEnvironment(Memory& memory, uint16_t segment, size_t size,
                      const std::vector<std::string>& variables) {
  // Checked before the fill, so a refused list leaves the old block as it was.
  if (EnvironmentBytes(variables) > size) return false;
  const uint32_t base = PhysicalMake(segment, 0);
  // This fill also supplies the closing empty string, as the size check left at least one byte
  // after the last variable.
  memory.Fill(base, 0, size);
  uint32_t at = base;
  for (const std::string& v : variables) {
    memory.WriteString(at, v);
    at += static_cast<uint32_t>(v.size() + 1);
  }
  return true;
}

std::vector<std::string> ReadEnvironment(const Memory& memory, uint16_t segment, size_t size) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < size) {
    const uint32_t a = PhysicalMake(segment, static_cast<uint16_t>(at));
    if (memory.Read8(a) == 0) break;
    std::string s = memory.ReadString(a, size - at);
    // A string cut off by the end of the block moves at past size, which ends the loop.
    at += s.size() + 1;
    out.push_back(std::move(s));
  }
  return out;
}

size_t BlockBytes(const Memory& memory, uint16_t segment) {
  // Holds only for the first segment of a block, since the MCB is looked up one paragraph below
  // it.
  return static_cast<size_t>(memory.Read16(
             PhysicalMake(static_cast<uint16_t>(segment - 1), McbLayout::Size::kOffset))) *
         16;
}

const char* FindVariable(const Memory& memory, uint16_t segment, size_t size,
                         std::string_view name) {
  size_t at = 0;
  while (at < size) {
    const uint32_t a = PhysicalMake(segment, static_cast<uint16_t>(at));
    if (memory.Read8(a) == 0) return nullptr;
    const std::string s = memory.ReadString(a, size - at);
    const size_t eq = s.find('=');
    if (eq != std::string::npos && SameName(std::string_view(s).substr(0, eq), name)) {
      // Points into the emulated memory, not into the local copy s, so it shows later changes to
      // the block. An entry without '=' is passed over, and the first match wins.
      return reinterpret_cast<const char*>(memory.Raw(a + static_cast<uint32_t>(eq + 1)));
    }
    at += s.size() + 1;
  }
  return nullptr;
}

bool BuildLayout(Memory& m, const LayoutConfig& config, Layout& out, std::string& error) {
  const size_t env_bytes = EnvironmentBytes(config.environment);
  // Both checks come before the first write, so a failure leaves memory and out untouched.
  if (config.environment_size < 16 || config.environment_size > kMaxEnvironmentBytes) {
    error = "the environment size must be between 16 and 32768 bytes";
    return false;
  }
  if (env_bytes > config.environment_size) {
    error = "the environment variables take " + std::to_string(env_bytes) +
            " bytes, more than the environment size of " + std::to_string(config.environment_size);
    return false;
  }

  // The fixed blocks must abut: 0100h + 1 + 1000h = 1101h, the MCB below the transfer buffer, and
  // 1101h + 1 + 0FFFh = 2101h, the one below the runtime's. Changing one constant alone breaks the
  // chain.
  MakeBlock(m, kFirstMcb, McbLayout::kMiddle, McbLayout::kOwnerDos, kStaticParagraphs, "SD");
  // The static area is handed out zero-filled piece by piece
  // (StaticArea::Allocate); its untouched rest costs nothing.
  MakeBlock(m, kTransferSegment - 1, McbLayout::kMiddle, McbLayout::kOwnerDos, kTransferParagraphs,
            "SD");
  MakeBlock(m, kRuntimeSegment - 1, McbLayout::kMiddle, McbLayout::kOwnerDos, kTransferParagraphs,
            "SD");

  Layout l;
  l.interpreter_psp = MakeBlock(m, kInterpreterPsp - 1, McbLayout::kMiddle, kInterpreterPsp,
                                PspLayout::kParagraphs, "COMMAND");
  const uint16_t env_paragraphs = Paragraphs(config.environment_size);
  l.interpreter_environment =
      MakeBlock(m, static_cast<uint16_t>(l.interpreter_psp + PspLayout::kParagraphs),
                McbLayout::kMiddle, l.interpreter_psp, env_paragraphs, "COMMAND");
  // The result can be ignored because the fit was checked above and rounding up only adds room.
  WriteEnvironment(m, l.interpreter_environment, env_paragraphs * 16u, config.environment);

  // The program's copy: the interpreter's variables, then (DOS 3 and later)
  // the word 1 and the program's path.
  const bool trailer = config.dos_major >= 3;
  // Sized by the contents, not by environment_size, so the interpreter's spare room is not copied.
  // With no variables and the default path this is 1 + 2 + 14 + 1 = 18 bytes, or 2 paragraphs.
  const size_t child_bytes = env_bytes + (trailer ? 2 + config.program_path.size() + 1 : 0);
  const uint16_t child_paragraphs = Paragraphs(child_bytes);
  const uint16_t child_mcb = static_cast<uint16_t>(l.interpreter_environment + env_paragraphs);
  const uint16_t psp_mcb = static_cast<uint16_t>(child_mcb + 1 + child_paragraphs);
  // Worked out before either block is made, because the environment's MCB already names this PSP
  // as its owner.
  l.program_psp = static_cast<uint16_t>(psp_mcb + 1);
  const std::string name = ProgramName(config.program_path);
  l.program_environment =
      MakeBlock(m, child_mcb, McbLayout::kMiddle, l.program_psp, child_paragraphs, name);
  // Must come before the trailer, which its zero fill would wipe out.
  WriteEnvironment(m, l.program_environment, child_paragraphs * 16u, config.environment);
  if (trailer) {
    // env_bytes includes the closing empty string, so the word 1 lands right behind it.
    const uint32_t at = PhysicalMake(l.program_environment, static_cast<uint16_t>(env_bytes));
    m.Write16(at, 1);
    m.WriteString(at + 2, config.program_path);
  }
  MakeBlock(m, psp_mcb, McbLayout::kLast, l.program_psp,
            static_cast<uint16_t>(kMemoryEnd - l.program_psp), name);

  // The interpreter's top is the end of its environment, which directly follows its PSP block; the
  // program's environment MCB sits there.
  FillPsp(m, l.interpreter_psp, l.interpreter_psp, l.interpreter_environment,
          static_cast<uint16_t>(l.interpreter_environment + env_paragraphs), "");
  FillPsp(m, l.program_psp, l.interpreter_psp, l.program_environment, kMemoryEnd,
          config.command_tail);
  out = l;
  return true;
}

RealPtr StaticArea::Allocate(size_t bytes) {
  // A request for 0 bytes still takes a paragraph, so no two allocations share an address.
  const uint32_t paragraphs = bytes == 0 ? 1 : static_cast<uint32_t>((bytes + 15) / 16);
  if (used_paragraphs_ + paragraphs > kStaticParagraphs) return 0;
  const uint16_t segment = static_cast<uint16_t>(kStaticSegment + used_paragraphs_);
  used_paragraphs_ += paragraphs;
  // Cleared on each allocation because Reset only rewinds the counter and the same paragraphs are
  // then handed out again.
  memory_->Fill(PhysicalMake(segment, 0), 0, paragraphs * 16);
  return RealMake(segment, 0);
}

}  // namespace pc::dos
