/*
 * Sorts command-line words into options and operands in one pass from left to right. The caller's
 * specs decide whether an option also consumes the word after it, and either spelling is stored
 * under the long name. The first bad word ends the pass, with what was gathered before it left in
 * out.
 */
#include "tools/common/command_line.h"

namespace tools {

namespace {

// The pointer leads into specs and is valid only as long as that vector is unchanged.
const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, const std::string& name) {
  for (const OptionSpec& s : specs) {
    if (s.long_name == name) return &s;
  }
  return nullptr;
}

const OptionSpec* FindShort(const std::vector<OptionSpec>& specs, char name) {
  for (const OptionSpec& s : specs) {
    if (s.short_name != 0 && s.short_name == name) return &s;
  }
  return nullptr;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& words, const std::vector<OptionSpec>& specs,
                      ParsedCommandLine& out, std::string& error, size_t stop_after_operands) {
  bool options_ended = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // Tested before "--" is recognised, so with a limit of 1 the words "run -- -x" all become
    // operands.
    const bool passing_on = stop_after_operands > 0 && out.operands.size() >= stop_after_operands;
    if (options_ended || passing_on || w == "-" || w.size() < 2 || w[0] != '-') {
      out.operands.push_back(w);
      continue;
    }
    if (w == "--") {
      options_ended = true;
      continue;
    }
    if (w[1] == '-') {
      const size_t eq = w.find('=');
      // For "--name=value" eq is 6, so four characters are taken from position 2.
      const std::string name = w.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const OptionSpec* spec = FindLong(specs, name);
      if (spec == nullptr) {
        error = "unknown option --" + name;
        return false;
      }
      if (!spec->takes_value) {
        if (eq != std::string::npos) {
          error = "option --" + name + " takes no value";
          return false;
        }
        out.options[name].clear();
      } else if (eq != std::string::npos) {
        out.options[name] = w.substr(eq + 1);
      } else if (i + 1 < words.size()) {
        // The next word is taken whatever it looks like, even with a leading dash.
        out.options[name] = words[++i];
      } else {
        error = "option --" + name + " needs a value";
        return false;
      }
      continue;
    }
    // One or more short options in one word: -ab, -fVALUE, -f VALUE.
    for (size_t k = 1; k < w.size(); ++k) {
      const OptionSpec* spec = FindShort(specs, w[k]);
      if (spec == nullptr) {
        error = std::string("unknown option -") + w[k];
        return false;
      }
      if (!spec->takes_value) {
        out.options[spec->long_name].clear();
        continue;
      }
      if (k + 1 < w.size()) {
        out.options[spec->long_name] = w.substr(k + 1);
      } else if (i + 1 < words.size()) {
        out.options[spec->long_name] = words[++i];
      } else {
        error = std::string("option -") + w[k] + " needs a value";
        return false;
      }
      // The rest of the word was the value; going on would read its letters as options.
      break;
    }
  }
  return true;
}

}  // namespace tools
