/*
 * Splits a raw command line into arguments, keeps the run's argument list and turns text into
 * integers. ArgumentsAfterProgram skips the program's name, then reads the rest in one pass and
 * returns the list without storing it. Both SetCommandLine overloads replace the one shared list,
 * which ParamCount and ParamStr read, so until one has run there are no parameters.
 */
#include "platform/base/CommandLine.h"

#include <cstdint>

#include "platform/base/Errors.h"

namespace {
std::vector<std::string> commandLine;

// Gives 0 to 15, or -1 for any other character; StrToInt checks the result against its base.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where the program's name ends in `line`, and so its arguments begin.
std::size_t ProgramNameEnd(const std::string& line,
                           const std::function<bool(const std::string&)>& namesThisProgram) {
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    return close == std::string::npos ? line.size() : close + 1;
  }
  const std::size_t first = line.find_first_of(" \t");
  if (first == std::string::npos) return line.size();
  for (std::size_t blank = first; blank != std::string::npos;
       blank = line.find_first_of(" \t", blank + 1)) {
    // A blank that follows another is skipped, so no candidate name ends in a blank.
    if (blank > 0 && !IsBlank(line[blank - 1]) && namesThisProgram(line.substr(0, blank))) {
      return blank;
    }
  }
  return namesThisProgram(line) ? line.size() : first;
}

}  // namespace

// After the name: blanks part arguments outside quotes; 2n backslashes and a
// quote give n backslashes and open or close a quoted part, 2n + 1 give n and
// a quote; other backslashes are themselves; "" in a quoted part is a quote.
std::vector<std::string> ArgumentsAfterProgram(
    const std::string& line, const std::function<bool(const std::string&)>& namesThisProgram) {
  std::size_t i = ProgramNameEnd(line, namesThisProgram);
  std::vector<std::string> arguments;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    // Blanks at the end of the line add no empty argument.
    if (i >= line.size()) break;
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      if (line[i] == '\\') {
        std::size_t slashes = 0;
        while (i < line.size() && line[i] == '\\') ++slashes, ++i;
        if (i < line.size() && line[i] == '"') {
          // Three backslashes and a quote give one backslash and a literal quote. After an even
          // run the quote stays unread, and the next turn of the loop treats it as a delimiter.
          argument.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(slashes, '\\');
        }
      } else if (line[i] == '"') {
        // The quoted part stays open after a doubled quote.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += line[i++];
      }
    }
    // Reached for "" too, which gives an empty argument; an unclosed quote runs to the line's end.
    arguments.push_back(argument);
  }
  return arguments;
}

void SetCommandLine(int argc, const char* const* argv) {
  // With argc 0 the range is empty, as there is no name to skip.
  commandLine.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void SetCommandLine(std::vector<std::string> arguments) { commandLine = std::move(arguments); }

int ParamCount() { return static_cast<int>(commandLine.size()); }

std::string ParamStr(int index) {
  return index >= 1 && index <= ParamCount() ? commandLine[index - 1] : std::string();
}

int StrToInt(const std::string& text) {
  const auto invalid = [&text] {
    return EConvertError("'" + text + "' is not a valid integer value");
  };
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Nothing is left after the spaces, sign or prefix: "", "-" and "$" all end here.
  if (i == text.size()) throw invalid();
  // Decimal: up to 2^31 - 1, or 2^31 with a minus. Hexadecimal: a 32-bit word.
  const std::uint64_t limit =
      base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0 || digit >= base) throw invalid();
    value = value * base + digit;
    // Checked at each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > limit) throw invalid();
  }
  auto word = static_cast<std::uint32_t>(value);
  // Negated as an unsigned word, where 2^31 stays 80000000 and reads back as -2147483648;
  // "-$FFFFFFFF" gives 1.
  if (negative) word = 0u - word;
  return static_cast<std::int32_t>(word);
}
