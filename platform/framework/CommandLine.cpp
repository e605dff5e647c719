/*
 * Keeps one process-wide list of arguments and turns text into 32-bit integers. Both
 * SetCommandLine forms replace the list that ParamCount and ParamStr read, so until one has run
 * there are no arguments. StrToInt does not touch the list and reports bad text by throwing.
 */
#include "platform/framework/CommandLine.h"

#include <cstdint>

#include "platform/framework/Errors.h"

namespace {
std::vector<std::string> commandLine;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  // With argc 0 nothing is skipped, so the range is empty instead of running backwards.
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
  // Catches empty text, a lone sign and a bare "$" or "0x", which the loop would otherwise let
  // through as 0.
  if (i == text.size()) throw invalid();
  // Decimal: up to 2^31 - 1, or 2^31 with a minus. Hexadecimal: a 32-bit word.
  const std::uint64_t limit =
      base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0 || digit >= base) throw invalid();
    value = value * base + digit;
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > limit) throw invalid();
  }
  auto word = static_cast<std::uint32_t>(value);
  // Unsigned negation is defined for every word: for "-2147483648", 0x80000000 negates to itself
  // and converts to the lowest int.
  if (negative) word = 0u - word;
  return static_cast<std::int32_t>(word);
}
