// The command line: the arguments after the program's own name.
#pragma once

#include <string>
#include <vector>

void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(std::vector<std::string> arguments);  // tests
int ParamCount();
std::string ParamStr(int index);  // 1-based, as ParamCount counts; "" beyond

// Text to a signed 32-bit integer: optional leading spaces and sign, then
// decimal digits, or hexadecimal ones after "$" or "0x", and nothing after them.
// Hexadecimal values above 7FFFFFFF wrap to negative, as 32-bit words do.
// Throws EConvertError "'text' is not a valid integer value" otherwise.
int StrToInt(const std::string& text);
