#include "tools/Png.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Graphics.h"

namespace {

bool WritePngTo(std::FILE* file, const SDL_Surface* image, const std::string& path,
                std::string& error);

}  // namespace

// Written to a new file beside the target and renamed over it once complete,
// so a failure (a full disk) leaves the old picture as it was.
bool WritePng(const SDL_Surface* image, const std::string& path, std::string& error) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::FILE* file = fdopen(fd, "wb");
  bool written = file != nullptr && WritePngTo(file, image, path, error);
  if (file == nullptr) {
    close(fd);
    error = "cannot write " + path + ": " + std::strerror(errno);
  } else if (std::fclose(file) != 0 && written) {
    written = false;
    error = "cannot write " + path + ": " + std::strerror(errno);
  }
  // mkstemp makes the file for its owner only; give it what fopen would have.
  const mode_t mask = umask(0);
  umask(mask);
  if (written) chmod(temporary.c_str(), 0666 & ~mask);
  if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    error = "cannot write " + path + ": " + std::strerror(errno);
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
