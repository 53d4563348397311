// Command-line words of the host tools, read the way getopt_long reads
// them: options before or after the operands, "--name=value" and
// "--name value", "-x value" and "-xvalue", and "--" ending the options.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tools {

struct OptionSpec {
  std::string long_name;  // without the leading "--"
  char short_name = 0;    // 0: no short form
  bool takes_value = false;
};

struct ParsedCommandLine {
  // Options seen, by long name; a flag's value is empty. A repeated option
  // keeps its last value.
  std::map<std::string, std::string> options;
  std::vector<std::string> operands;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::string Value(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
  }
};

// Reads words against specs. stop_after_operands > 0 makes every word after
// that many operands an operand too (a command's own arguments that are
// passed on untouched). A lone "-" is an operand (standard input or output).
// False, with a message that names the word, for an unknown option, a
// missing value or a value given to a flag.
bool ParseCommandLine(const std::vector<std::string>& words, const std::vector<OptionSpec>& specs,
                      ParsedCommandLine& out, std::string& error, size_t stop_after_operands = 0);

}  // namespace tools
