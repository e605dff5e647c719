/*
 * Loads the starting balls from a text file into the simulation's global arrays, one ball a line.
 * The file is first read whole under limits on its kind, size and content, then parsed row by row,
 * and the first problem ends the work with a message in the caller's error string. Rows are stored
 * as they are accepted, so after a failure the arrays may already hold the earlier rows of the new
 * table.
 */
#include "tools/BallTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>
#include <vector>

#include "sim/Balls.h"

namespace {

// The whole field must be consumed: "1.5" stops at the dot and fails. A leading plus sign or a
// number outside int fails too, and value is then not to be used.
bool ParseInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// The table file's text: a regular file of at most kLargestTable bytes, with
// no NUL byte. On failure says why in `error`.
bool ReadTable(const std::string& path, std::string& text, std::string& error) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer before its type could be checked.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    // The message is built before close, which may change errno.
    error = "cannot read " + path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = path + (S_ISDIR(info.st_mode) ? " is a directory" : " is not a regular file");
    close(fd);
    return false;
  }
  // Read one byte past the limit: a file that grows meanwhile is caught too.
  text.assign(kLargestTable + 1, '\0');
  std::size_t have = 0;
  // read may deliver less than asked, so it is repeated until the end of the file or a full
  // buffer.
  while (have < text.size()) {
    const ssize_t got = read(fd, text.data() + have, text.size() - have);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    have += static_cast<std::size_t>(got);
  }
  close(fd);
  text.resize(have);
  if (have > kLargestTable) {
    error = path + " is larger than 64 KiB";
    return false;
  }
  if (text.find('\0') != std::string::npos) {
    error = path + " contains a NUL byte";
    return false;
  }
  return true;
}

}  // namespace

bool ParseBallTable(const std::string& text, const std::string& name, std::string& error) {
  const std::string& path = name;
  std::istringstream file(text);
  std::string line;
  int count = 0;
  while (std::getline(file, line)) {
    // Checked before the row is parsed, which keeps count a valid index and makes even a blank
    // extra line an error.
    if (count == BallCount) {
      error = path + ": more than " + std::to_string(BallCount) + " lines";
      return false;
    }
    std::istringstream fields(line);
    std::vector<int> values;
    std::string field;
    while (fields >> field) {
      int value;
      if (!ParseInt(field, value)) {
        error = path + ":" + std::to_string(count + 1) + ": '" + field + "' is not an integer";
        return false;
      }
      values.push_back(value);
    }
    const std::string where = path + ":" + std::to_string(count + 1) + ": ";
    // A blank line yields no values and is rejected here, not skipped.
    if (values.size() != 5) {
      error = where + "expected five integers: x y vx vy color";
      return false;
    }
    if (values[2] < -9 || values[2] > 9 || values[3] < -9 || values[3] > 9) {
      error = where + "velocity components must lie in -9..9";
      return false;
    }
    if (values[4] < 0 || values[4] > 2) {
      error = where + "color must be 0, 1 or 2";
      return false;
    }
    BallX[count] = values[0];
    BallY[count] = values[1];
    BallVX[count] = values[2];
    BallVY[count] = values[3];
    BallColor[count] = values[4];
    ++count;
  }
  // Catches short tables only, as longer ones ended in the loop. A newline after the last row adds
  // no line.
  if (count != BallCount) {
    error =
        path + ": expected " + std::to_string(BallCount) + " lines, found " + std::to_string(count);
    return false;
  }
  return true;
}

bool LoadBalls(const std::string& path, std::string& error) {
  std::string text;
  return ReadTable(path, text, error) && ParseBallTable(text, path, error);
}
