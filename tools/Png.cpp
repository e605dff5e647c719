#include "tools/Png.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/draw/Graphics.h"

namespace {

bool WritePngTo(std::FILE* file, const SDL_Surface* image, const std::string& path,
                std::string& error);

}  // namespace

namespace {

std::string CannotWrite(const std::string& path) {
  return "cannot write " + path + ": " + std::strerror(errno);
}

bool WriteThrough(int fd, const SDL_Surface* image, const std::string& path, std::string& error) {
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = CannotWrite(path);
    close(fd);
    return false;
  }
  bool written = WritePngTo(file, image, path, error);
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = CannotWrite(path);
  }
  return written;
}

// Into the file itself: a device, a FIFO, a file with several names, or one in
// a folder where no new file can be made.
bool WriteInPlace(const SDL_Surface* image, const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = CannotWrite(path);
    return false;
  }
  return WriteThrough(fd, image, path, error);
}

// The name a link points at, however many links lead there; the name itself
// when it is no link, or a link to nothing yet.
std::string FinalName(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string name = resolved;
  std::free(resolved);
  return name;
}

}  // namespace

// A regular file is written to a new file beside it and renamed over it once
// complete, so a failure (a full disk) leaves the old picture as it was; it
// keeps its permission bits. A link is followed and what it points at is
// written, the link stays. What is no regular file (a device, a FIFO) is written
// into, never replaced.
bool WritePng(const SDL_Surface* image, const std::string& path, std::string& error) {
  struct stat target {};
  const bool exists = stat(path.c_str(), &target) == 0;
  if (!exists && errno != ENOENT) {
    error = CannotWrite(path);
    return false;
  }
  if (exists && S_ISDIR(target.st_mode)) {
    error = path + " is a directory";
    return false;
  }
  // A dangling link is written through, which makes the file it names.
  struct stat name {};
  const bool danglingLink = !exists && lstat(path.c_str(), &name) == 0 && S_ISLNK(name.st_mode);
  if (danglingLink || (exists && (!S_ISREG(target.st_mode) || target.st_nlink > 1))) {
    return WriteInPlace(image, path, error);
  }
  const std::string final = FinalName(path);
  std::string temporary = final + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return WriteInPlace(image, path, error);  // no room for a new name beside it
  // mkstemp makes the file for its owner only: give it the old file's bits, or
  // what a new file would get.
  mode_t mode = 0;
  if (exists) {
    mode = target.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  bool written = WriteThrough(fd, image, path, error);
  if (written && std::rename(temporary.c_str(), final.c_str()) != 0) {
    written = false;
    error = CannotWrite(path);
  }
  if (!written) std::remove(temporary.c_str());
  return written;
}

namespace {

bool WritePngTo(std::FILE* file, const SDL_Surface* image, const std::string& path,
                std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(image->w) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot write " + path;
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image->w, image->h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image->h; ++y) {
    for (int x = 0; x < image->w; ++x) {
      const TColor c = PixelColor(image, x, y);
      row[x * 3] = c.R;
      row[x * 3 + 1] = c.G;
      row[x * 3 + 2] = c.B;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace
