/*
 * Works out what a terminal can show from its terminfo entry, the locale's character set and
 * NO_COLOR. TerminalCapsFromEnvironment gathers the three inputs and ChooseTerminalCaps turns them
 * into one TerminalCaps. The lookups through Cap, Flag and Number read curses' global current
 * terminal, so they are valid just between setupterm and the cleanup at the end of
 * ChooseTerminalCaps. Results are copied into strings and flags and outlive the entry.
 */
#include "platform/terminal/terminal_caps.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <term.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

// term.h defines macros named like capabilities; none may leak further.
#undef lines
#undef columns
#undef bell

namespace pc {

namespace {

// A capability string without its padding ("$<5>"), or empty when the
// entry has none.
std::string Cap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  // tigetstr returns null for a capability the entry lacks and -1 for a name that is no string
  // capability; both become empty.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p != 0; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      while (*p != 0 && *p != '>') ++p;
      // An unclosed "$<" leaves p on the final zero, and the loop's own ++p would step past it.
      if (*p == 0) break;
      continue;
    }
    out.push_back(*p);
  }
  return out;
}

// tigetflag gives -1 for a name that is not a boolean, so testing for nonzero would be wrong.
bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

// Negative when the entry has no such number, which the caller's "below 8" test also covers.
int Number(const char* name) { return tigetnum(const_cast<char*>(name)); }

// Ignores case, hyphens and underscores, so "utf8" and "UTF-8" both match.
bool IsUtf8(const std::string& codeset) {
  std::string c;
  for (const char ch : codeset) {
    if (ch != '-' && ch != '_') c.push_back(static_cast<char>(std::toupper(ch)));
  }
  return c == "UTF8";
}

bool IsLatin1(const std::string& codeset) {
  std::string c;
  for (const char ch : codeset) {
    if (ch != '-' && ch != '_') c.push_back(static_cast<char>(std::toupper(ch)));
  }
  return c == "ISO88591" || c == "ISO885915";
}

}  // namespace

TerminalCaps ChooseTerminalCaps(const std::string& term, const std::string& codeset,
                                bool no_color) {
  TerminalCaps caps;
  // Starts as unusable so that the early returns below need to add just the reason.
  caps.usable = false;
  const std::string quoted = "\"" + term + "\"";
  if (term.empty()) {
    caps.why_unusable = "TERM is not set, so the screen cannot be shown";
    return caps;
  }
  // setupterm wants a descriptor to ask for the window size; /dev/null
  // keeps it from touching the real terminal.
  const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // Given a place for the error code, setupterm returns on failure; with a null pointer it would
  // print a message and end the process.
  int err = 0;
  // cur_term is shared by the whole process, so the earlier value is kept and put back at the end.
  TERMINAL* previous = cur_term;
  if (setupterm(term.c_str(), fd >= 0 ? fd : 1, &err) != 0) {
    if (fd >= 0) ::close(fd);
    caps.why_unusable = "no terminfo entry for the terminal type " + quoted;
    return caps;
  }
  const std::string cup = Cap("cup");
  // hc marks a hard-copy terminal and gn a generic entry; neither can show a screen, even with a
  // cup string.
  caps.usable = !cup.empty() && !Flag("hc") && !Flag("gn");
  if (!caps.usable) caps.why_unusable = "the terminal type " + quoted + " cannot place the cursor";

  const int colours = Number("colors");
  const bool has_setaf = !Cap("setaf").empty() || !Cap("setf").empty();
  // Needs a count and a way to set colours: 256 colours count as sixteen, 8 as eight, and a
  // missing count (-1) as none.
  if (no_color || colours < 8 || !has_setaf) {
    caps.colours = ColourDepth::kNone;
  } else {
    caps.colours = colours >= 16 ? ColourDepth::kSixteen : ColourDepth::kEight;
  }
  caps.bold = !Cap("bold").empty();
  caps.underline = !Cap("smul").empty();
  caps.reverse = !Cap("rev").empty();
  caps.blink = !Cap("blink").empty();

  // With UTF-8 the switch strings stay empty, so the renderer never leaves the normal character
  // set.
  if (IsUtf8(codeset)) {
    caps.charset = Charset::kUtf8;
  } else {
    caps.charset = IsLatin1(codeset) ? Charset::kLatin1 : Charset::kAscii;
    caps.enter_acs = Cap("smacs");
    caps.exit_acs = Cap("rmacs");
    caps.acs_pairs = Cap("acsc");
    caps.enable_acs = Cap("enacs");
    // The set is kept whole or not at all: without both switches or without pairs, all four
    // strings end up empty. Renderer::Render relies on this when it tests enter_acs alone.
    if (caps.enter_acs.empty() || caps.exit_acs.empty()) caps.acs_pairs.clear();
    if (caps.acs_pairs.empty())
      caps.enter_acs.clear(), caps.exit_acs.clear(), caps.enable_acs.clear();
  }

  // The renderer writes ECMA-48 forms; each is used only where the entry
  // has that very form.
  caps.relative_moves = Cap("cuf") == "\x1b[%p1%dC" && Cap("cub") == "\x1b[%p1%dD" &&
                        Cap("cuu") == "\x1b[%p1%dA" && Cap("cud") == "\x1b[%p1%dB";
  // %i makes the parameter count from 1, which matches the col + 1 that the renderer writes.
  caps.moves_to_column = Cap("hpa") == "\x1b[%i%p1%dG";
  caps.moves_to_row = Cap("vpa") == "\x1b[%i%p1%dd";
  // With bw a backspace at the left edge wraps to the line above, so such entries don't get it.
  caps.backspace_left = Cap("cub1") == "\b" && !Flag("bw");
  // Tested just while still usable, so an earlier reason isn't replaced. Cap has removed any
  // padding, which would otherwise spoil the comparison.
  if (caps.usable && cup != "\x1b[%i%p1%d;%p2%dH") {
    caps.usable = false;
    caps.why_unusable =
        "the terminal type " + quoted + " does not place the cursor as ANSI terminals do";
  }

  TERMINAL* ours = cur_term;
  // The old terminal is made current before ours is freed, so cur_term doesn't point at freed
  // memory.
  set_curterm(previous);
  del_curterm(ours);
  if (fd >= 0) ::close(fd);
  return caps;
}

std::string LocaleCodeset() {
  // A separate locale object leaves the process's own locale unchanged.
  locale_t l = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (l == static_cast<locale_t>(nullptr)) {
    // A locale that is not installed: its name still says the character
    // set ("de_DE.UTF-8"), which is what the terminal was set up for.
    std::string name;
    // The order is the locale's own precedence, and a variable that is set but empty counts as
    // unset.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* v = std::getenv(var);
      if (v != nullptr && v[0] != 0) {
        name = v;
        break;
      }
    }
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return "ANSI_X3.4-1968";
    // Takes what lies between the dot and any "@": "de_DE.UTF-8@euro" gives "UTF-8".
    return name.substr(dot + 1, name.find('@') == std::string::npos ? std::string::npos
                                                                    : name.find('@') - dot - 1);
  }
  // Copied before freelocale, as the returned text may belong to the locale object.
  const std::string codeset = ::nl_langinfo_l(CODESET, l);
  ::freelocale(l);
  return codeset;
}

TerminalCaps TerminalCapsFromEnvironment() {
  const char* term = std::getenv("TERM");
  const char* no_color = std::getenv("NO_COLOR");
  // A missing TERM becomes an empty name, which ChooseTerminalCaps refuses with its own message.
  return ChooseTerminalCaps(term != nullptr ? term : "", LocaleCodeset(),
                            no_color != nullptr && no_color[0] != 0);
}

}  // namespace pc
