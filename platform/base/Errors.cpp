/*
 * Adds the closing full stop to messages that need one.
 */
#include "platform/base/Errors.h"

std::string ErrorReportText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    return message + '.';
  }
  return message;
}
