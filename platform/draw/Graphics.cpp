/*
 * Chooses a pixel format for new surfaces and reads, writes and converts single pixels in a
 * surface's own format. ReadPixel and WritePixel share one address calculation and then go by
 * bytes per pixel; PixelColor and MapColor translate between those raw values and RGB. A raw value
 * means something only together with the format it was read from or mapped for.
 */
#include "platform/draw/Graphics.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

std::uint32_t ScreenPixelFormat() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    SDL_DisplayMode mode;
    // Indexed formats are passed over because their pixels are palette indices, not colours.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.format != SDL_PIXELFORMAT_UNKNOWN &&
        !SDL_ISPIXELFORMAT_INDEXED(mode.format)) {
      return mode.format;
    }
  }
  return SDL_PIXELFORMAT_RGB888;
}

namespace {
std::uint8_t* PixelAddress(const SDL_Surface* surface, int x, int y) {
  // The pitch is in bytes and may exceed width times pixel size, hence the byte pointer.
  return static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch +
         x * surface->format->BytesPerPixel;
}
}  // namespace

std::uint32_t ReadPixel(const SDL_Surface* surface, int x, int y) {
  const std::uint8_t* p = PixelAddress(surface, x, y);
  switch (surface->format->BytesPerPixel) {
    case 1:
      return *p;
    case 2: {
      std::uint16_t v;
      // memcpy avoids an access through a wrongly typed or misaligned pointer.
      std::memcpy(&v, p, 2);
      return v;
    }
    case 3:
      // Bytes 0x11, 0x22, 0x33 read as 0x332211 here and as 0x112233 on a big-endian machine;
      // WritePixel splits them the same way.
      if (SDL_BYTEORDER == SDL_LIL_ENDIAN) return p[0] | (p[1] << 8) | (p[2] << 16);
      return (p[0] << 16) | (p[1] << 8) | p[2];
    default: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

void WritePixel(SDL_Surface* surface, int x, int y, std::uint32_t pixel) {
  std::uint8_t* p = PixelAddress(surface, x, y);
  switch (surface->format->BytesPerPixel) {
    case 1:
      *p = static_cast<std::uint8_t>(pixel);
      break;
    case 2: {
      const auto v = static_cast<std::uint16_t>(pixel);
      std::memcpy(p, &v, 2);
      break;
    }
    case 3:
      if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        p[0] = pixel & 0xff;
        p[1] = (pixel >> 8) & 0xff;
        p[2] = (pixel >> 16) & 0xff;
      } else {
        p[0] = (pixel >> 16) & 0xff;
        p[1] = (pixel >> 8) & 0xff;
        p[2] = pixel & 0xff;
      }
      break;
    default:
      std::memcpy(p, &pixel, 4);
      break;
  }
}

TColor PixelColor(const SDL_Surface* surface, int x, int y) {
  TColor c;
  SDL_GetRGB(ReadPixel(surface, x, y), surface->format, &c.R, &c.G, &c.B);
  return c;
}

std::uint32_t MapColor(const SDL_Surface* surface, TColor color) {
  return SDL_MapRGB(surface->format, color.R, color.G, color.B);
}
