// Writing a variable into the parent's environment block, in place, as
// the command interpreter keeps it: NAME=value strings, an empty string
// ending the list, and (DOS 3 and later) the word 1 and a program path.

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/structures.h"
#include "platform/machine.h"
#include "winkit/screen.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appmenu_launch.h"

namespace appmenu {

namespace {

bool same_name_ignoring_case(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

[[noreturn]] void no_room() {
  const int16_t w =
      WinOpen(7, 6, 12, 76, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CONTROL, 0, 0, 1, ' ');
  if (w == -1) TerminalError("Unable to open message window.  Aborting");
  PutsAt(1, 3, "QVX9005:ERROR - not enough environment space to add variable.", AttrDefault);
  crt::exit(4);
}

// The parent's environment block: where it is, and how big from the memory
// control block in front of it.
struct parent_block {
  uint32_t base = 0;
  uint32_t size = 0;
};

parent_block find_parent_block() {
  pc::Memory& mem = pc::Mem();
  pc::Regs r;
  r.ax = 0x6200;  // the program's own PSP
  pc::Int86(0x21, r);
  using pc::dos::McbLayout;
  using pc::dos::PspLayout;
  const uint16_t parent_psp = pc::dos::PspView(mem, r.bx).Get<PspLayout::ParentPsp>();
  const uint16_t env = pc::dos::PspView(mem, parent_psp).Get<PspLayout::Environment>();
  const pc::dos::McbView mcb(mem, static_cast<uint16_t>(env - 1));
  return {pc::PhysicalMake(env, 0), 16u * mcb.Get<McbLayout::Size>()};
}

}  // namespace

void remove_parent_variable(const char* name) {
  pc::Memory& mem = pc::Mem();
  const parent_block p = find_parent_block();
  std::vector<uint8_t> block(p.size);
  mem.ReadBlock(p.base, block.data(), p.size);
  auto string_end = [&](uint32_t at) {
    while (at < p.size && block[at] != 0) ++at;
    return at;
  };
  uint32_t at = 0;
  uint32_t match = p.size;
  uint32_t match_end = p.size;
  while (at < p.size && block[at] != 0) {
    const uint32_t end = string_end(at);
    const std::string text(reinterpret_cast<const char*>(&block[at]), end - at);
    const size_t eq = text.find('=');
    if (match == p.size && eq != std::string::npos &&
        same_name_ignoring_case(text.substr(0, eq), name)) {
      match = at;
      match_end = end + 1;
    }
    at = end + 1;
  }
  if (match == p.size || at >= p.size) return;  // not set, or a list with no end
  uint32_t used = at + 1;
  if (used + 1 < p.size && block[used] == 1 && block[used + 1] == 0) {
    used = string_end(used + 2) + 1;
    if (used > p.size) used = p.size;
  }
  // Everything behind the string moves up over it.
  std::vector<uint8_t> rebuilt(block.begin(), block.begin() + match);
  rebuilt.insert(rebuilt.end(), block.begin() + match_end, block.begin() + used);
  mem.WriteBlock(p.base, rebuilt.data(), rebuilt.size());
  mem.Fill(static_cast<uint32_t>(p.base + rebuilt.size()), 0, used - rebuilt.size());
}

void set_parent_variable(const char* name, const char* value) {
  pc::Memory& mem = pc::Mem();
  const parent_block parent = find_parent_block();
  const uint32_t size = parent.size;
  const uint32_t base = parent.base;

  // A copy of the block to work on; every position below stays inside it.
  std::vector<uint8_t> block(size);
  mem.ReadBlock(base, block.data(), size);
  auto string_end = [&](uint32_t at) {
    while (at < size && block[at] != 0) ++at;
    return at;  // the NUL, or size when the block holds none
  };

  // Walk to the match or to the empty string that ends the list.
  uint32_t at = 0;
  uint32_t match = size;
  while (at < size && block[at] != 0) {
    const uint32_t end = string_end(at);
    const std::string text(reinterpret_cast<const char*>(&block[at]), end - at);
    const size_t eq = text.find('=');
    if (eq != std::string::npos && same_name_ignoring_case(text.substr(0, eq), name)) {
      match = at;
      break;
    }
    at = end + 1;
  }
  uint32_t list_end = match;  // the empty string that ends the list
  if (match == size) {
    list_end = at;
  } else {
    uint32_t p = match;
    while (p < size && block[p] != 0) p = string_end(p) + 1;
    list_end = p;
  }
  if (list_end >= size) no_room();  // a block with no end to its list
  uint32_t used = list_end + 1;
  if (used + 1 < size && block[used] == 1 && block[used + 1] == 0) {
    used = string_end(used + 2) + 1;
    if (used > size) used = size;
  }
  const uint32_t free_room = size - used;

  std::string entry;
  uint32_t old_length = 0;
  if (match != size) {
    const uint32_t end = string_end(match);
    const std::string text(reinterpret_cast<const char*>(&block[match]), end - match);
    entry = text.substr(0, text.find('=')) + "=" + value;
    old_length = end - match + 1;
    const uint32_t new_length = static_cast<uint32_t>(entry.size()) + 1;
    if (new_length > old_length && new_length - old_length > free_room) no_room();
  } else {
    const uint32_t name_length = static_cast<uint32_t>(std::strlen(name));
    const uint32_t value_room = static_cast<uint32_t>(std::strlen(value)) + 1;
    if (free_room < name_length + 1 || free_room - name_length - 1 < 4 ||
        free_room - name_length - 1 < value_room) {
      no_room();
    }
    for (const char* c = name; *c != 0; ++c) {
      entry += (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - 32) : *c;
    }
    entry += "=";
    entry += value;
  }

  // The new string at the matched place (or the end of the list), and
  // behind it everything that followed, moved by the change in length.
  const uint32_t at_place = match != size ? match : list_end;
  const uint32_t rest_from = at_place + old_length;
  std::vector<uint8_t> rebuilt(block.begin(), block.begin() + at_place);
  rebuilt.insert(rebuilt.end(), entry.begin(), entry.end());
  rebuilt.push_back(0);
  rebuilt.insert(rebuilt.end(), block.begin() + rest_from, block.begin() + used);
  mem.WriteBlock(base, rebuilt.data(), rebuilt.size());
  if (rebuilt.size() < used)
    mem.Fill(static_cast<uint32_t>(base + rebuilt.size()), 0, used - rebuilt.size());
}

}  // namespace appmenu
