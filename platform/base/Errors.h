// Failures of the platform layer, and the text the error report shows for them.
//
// Platform failures are C++ exceptions carrying the exact message text; the
// application loop catches them and reports them (Application.h).
#pragma once

#include <stdexcept>
#include <string>

class EPlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure that leaves nothing to show: the loop ends the run with
// "zorvane: <message>" on stderr and exit status 1, no error box.
class EFatalError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// Text conversion failures ("'x' is not a valid integer value").
class EConvertError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// A value outside the range its target can hold ("Range check error").
class ERangeError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// The report shows a message with a full stop appended when the message is not
// empty and its last character sorts after '.', so "... (800x600 32bit)" and
// "Done." stay as they are while "Range check error" gains one.
std::string ErrorReportText(const std::string& message);
