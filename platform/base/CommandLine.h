// The command line: the arguments after the program's own name.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A Windows command line (UTF-8) split into the arguments after the program's
// own name, each as the C run-time splits them. Launchers do not always quote
// that name: one that writes "%s /s" with "C:\My Savers\zorvane.scr" gives
// a name with blanks in it. The shortest stretch from the start up to a blank
// (or the whole line) that `namesThisProgram` accepts is the name then; where
// none is, the run-time's rule holds: up to the first blank, or the quoted
// part.
std::vector<std::string> ArgumentsAfterProgram(
    const std::string& line, const std::function<bool(const std::string&)>& namesThisProgram);

void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(std::vector<std::string> arguments);  // tests
int ParamCount();
std::string ParamStr(int index);  // 1-based, as ParamCount counts; "" beyond

// Text to a signed 32-bit integer: optional leading spaces and sign, then
// decimal digits, or hexadecimal ones after "$" or "0x", and nothing after them.
// Hexadecimal values above 7FFFFFFF wrap to negative, as 32-bit words do.
// Throws EConvertError "'text' is not a valid integer value" otherwise.
int StrToInt(const std::string& text);
