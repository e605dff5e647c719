/*
 * Reads and writes single pixels of an SDL surface at one to four bytes a pixel, and averages a
 * whole surface down into a rectangle of another. ShrinkInto picks one of three routes: packed
 * 16-bit lanes, shifts per channel, or PixelColor and MapColor pixel by pixel. All three cut the
 * source into the same blocks with the same rounding down, so the choice changes the speed and not
 * the colours. Pixel memory is touched directly and coordinates are not checked: callers keep both
 * in range, and lock a surface that SDL requires to be locked.
 */
#include "platform/Graphics.h"

#include <algorithm>
#include <cstddef>
#include <vector>
#include <cstring>

// Asks only display 0, and only once SDL's video is up. A failed query, an unknown format or a
// palette format falls through to the 32-bit default, so callers get a format with real colour
// channels.
std::uint32_t ScreenPixelFormat() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.format != SDL_PIXELFORMAT_UNKNOWN &&
        !SDL_ISPIXELFORMAT_INDEXED(mode.format)) {
      return mode.format;
    }
  }
  return SDL_PIXELFORMAT_RGB888;
}

namespace {
std::uint8_t* PixelAddress(const SDL_Surface* surface, int x, int y) {
  // Rows are stepped by pitch, because a row may be padded beyond its width times the bytes of a
  // pixel.
  return static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch +
         x * surface->format->BytesPerPixel;
}
}  // namespace

// The result is the raw value in the surface's own format, not a colour; PixelColor turns it into
// one. The copies through memcpy keep 2-byte and 4-byte reads free of alignment demands.
std::uint32_t ReadPixel(const SDL_Surface* surface, int x, int y) {
  const std::uint8_t* p = PixelAddress(surface, x, y);
  switch (surface->format->BytesPerPixel) {
    case 1:
      return *p;
    case 2: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 3:
      // No integer type has three bytes, so the value is put together in the machine's byte order
      // to agree with the format's masks: bytes 11 22 33 (hex) give 332211 on a little-endian
      // machine and 112233 on a big-endian one.
      if (SDL_BYTEORDER == SDL_LIL_ENDIAN) return p[0] | (p[1] << 8) | (p[2] << 16);
      return (p[0] << 16) | (p[1] << 8) | p[2];
    default: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

// The exact reverse of ReadPixel: `pixel` is already in the surface's format (see MapColor), and
// bits beyond its pixel size are dropped.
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
  // SDL widens narrow channels to the full range, so a 5-bit 31 comes back as 255. Alpha is
  // dropped.
  SDL_GetRGB(ReadPixel(surface, x, y), surface->format, &c.R, &c.G, &c.B);
  return c;
}

std::uint32_t MapColor(const SDL_Surface* surface, TColor color) {
  return SDL_MapRGB(surface->format, color.R, color.G, color.B);
}

namespace {

// Dividing each sum by its pixel count is most of a shrink's work; a
// multiplication by ceil(2^32 / n) and a shift gives exactly the same quotient
// for every sum below 2^16 and n below 2^16, which covers up to 257 pixels of
// 8-bit channels.
constexpr std::uint32_t kMostByReciprocal = 257;

class TDivider {
 public:
  TDivider() {
    for (std::uint32_t n = 1; n <= kMostByReciprocal; ++n) {
      // Adding n - 1 rounds the reciprocal up. For n = 3 it is 1431655766, and a sum of 765 gives
      // 255; rounded down it would give 254. For n = 1 it is 2^32 itself, which is why the table
      // holds 64-bit values.
      reciprocal_[n] = ((std::uint64_t{1} << 32) + n - 1) / n;
    }
  }
  std::uint32_t operator()(std::uint32_t sum, std::uint32_t n) const {
    // Larger blocks have no table entry, and their sums may pass 2^16, where the multiplication is
    // no longer proven exact.
    if (n > kMostByReciprocal) return sum / n;
    return static_cast<std::uint32_t>((sum * reciprocal_[n]) >> 32);
  }

 private:
  std::uint64_t reciprocal_[kMostByReciprocal + 1] = {};
};

// Filled while the program's static objects are set up, so no other file's static initializer may
// count on ShrinkInto.
const TDivider Divide;

// 32 bits a pixel with 8-bit red, green and blue: channels are read and
// written by shifts, not through the format's general conversion.
bool HasByteChannels(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  return f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
}

// The same averages as the general path below, a row of sums at a time: every
// source pixel is read once, straight from memory. What a host's preview pane
// costs each frame rests on this.
void ShrinkByteChannels(const SDL_Surface* source, SDL_Surface* target, const SDL_Rect& area) {
  const SDL_PixelFormat* in = source->format;
  const SDL_PixelFormat* out = target->format;
  // One entry more than there are columns: left[x + 1] ends column x, and the last entry is the
  // source's width. Ten source columns into four give 0, 2, 5, 7, 10, so blocks are 2, 3, 2 and 3
  // wide and each source column is used once.
  std::vector<int> left(static_cast<std::size_t>(area.w) + 1);
  for (int x = 0; x <= area.w; ++x) {
    left[x] = static_cast<int>(static_cast<long long>(x) * source->w / area.w);
  }
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(area.w) * 3);
  for (int y = 0; y < area.h; ++y) {
    const int top = static_cast<int>(static_cast<long long>(y) * source->h / area.h);
    const int bottom =
        std::max(top + 1, static_cast<int>(static_cast<long long>(y + 1) * source->h / area.h));
    // The sums belong to one target row and must start from zero for the next.
    std::fill(sums.begin(), sums.end(), 0u);
    for (int sy = top; sy < bottom; ++sy) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(source->pixels) + static_cast<std::ptrdiff_t>(sy) * source->pitch);
      for (int x = 0; x < area.w; ++x) {
        std::uint32_t r = 0;
        std::uint32_t g = 0;
        std::uint32_t b = 0;
        for (int sx = left[x]; sx < std::max(left[x] + 1, left[x + 1]); ++sx) {
          const std::uint32_t pixel = row[sx];
          r += (pixel >> in->Rshift) & 0xFF;
          g += (pixel >> in->Gshift) & 0xFF;
          b += (pixel >> in->Bshift) & 0xFF;
        }
        sums[x * 3] += r;
        sums[x * 3 + 1] += g;
        sums[x * 3 + 2] += b;
      }
    }
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) +
                                                 static_cast<std::ptrdiff_t>(area.y + y) * target->pitch) +
                area.x;
    for (int x = 0; x < area.w; ++x) {
      // Counts the block with the same bounds as the summing loops; a different count would
      // brighten or darken the picture.
      const auto n = static_cast<std::uint32_t>((bottom - top) *
                                                (std::max(left[x] + 1, left[x + 1]) - left[x]));
      // An average is at most 255, so no channel spills into its neighbour. Amask makes the pixel
      // opaque where the target has alpha, and is 0 where it has none.
      row[x] = (Divide(sums[x * 3], n) << out->Rshift) |
               (Divide(sums[x * 3 + 1], n) << out->Gshift) |
               (Divide(sums[x * 3 + 2], n) << out->Bshift) | out->Amask;
    }
  }
}

// Source and target of one and the same 32-bit layout, and at most 257 source
// pixels to a target pixel: the four bytes of a pixel are summed two at a time
// in 16-bit lanes (255 x 257 still fits), whatever channel each byte holds.
void ShrinkSameLayout(const SDL_Surface* source, SDL_Surface* target, const SDL_Rect& area) {
  std::vector<int> left(static_cast<std::size_t>(area.w) + 1);
  for (int x = 0; x <= area.w; ++x) {
    left[x] = static_cast<int>(static_cast<long long>(x) * source->w / area.w);
  }
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(area.w) * 2);
  const std::uint32_t alpha = target->format->Amask;
  for (int y = 0; y < area.h; ++y) {
    const int top = static_cast<int>(static_cast<long long>(y) * source->h / area.h);
    const int bottom =
        std::max(top + 1, static_cast<int>(static_cast<long long>(y + 1) * source->h / area.h));
    std::fill(sums.begin(), sums.end(), 0u);
    for (int sy = top; sy < bottom; ++sy) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(source->pixels) +
          static_cast<std::ptrdiff_t>(sy) * source->pitch);
      for (int x = 0; x < area.w; ++x) {
        std::uint32_t even = 0;  // bytes 0 and 2
        std::uint32_t odd = 0;   // bytes 1 and 3
        // Needs no lower limit of one column: ShrinkInto comes here only when the area is no wider
        // than the source, so left[x + 1] is always greater than left[x] and n below is never 0.
        for (int sx = left[x]; sx < left[x + 1]; ++sx) {
          even += row[sx] & 0x00FF00FFu;
          odd += (row[sx] >> 8) & 0x00FF00FFu;
        }
        sums[x * 2] += even;
        sums[x * 2 + 1] += odd;
      }
    }
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) +
                                                 static_cast<std::ptrdiff_t>(area.y + y) *
                                                     target->pitch) +
                area.x;
    for (int x = 0; x < area.w; ++x) {
      const auto n = static_cast<std::uint32_t>((bottom - top) * (left[x + 1] - left[x]));
      const std::uint32_t even = sums[x * 2];
      const std::uint32_t odd = sums[x * 2 + 1];
      // Each lane is averaged by itself and put back at the byte it came from. The alpha byte is
      // averaged like the others, then forced to full by the mask.
      row[x] = Divide(even & 0xFFFF, n) | (Divide(even >> 16, n) << 16) |
               (Divide(odd & 0xFFFF, n) << 8) | (Divide(odd >> 16, n) << 24) | alpha;
    }
  }
}

}  // namespace

void ShrinkInto(const SDL_Surface* source, SDL_Surface* target, const SDL_Rect& area) {
  // An upper bound on the source pixels in one block, since a side can be one longer than the
  // rounded-down ratio. Both sides of `area` divide here, so neither may be 0.
  const long long mostPerPixel = (static_cast<long long>(source->w) / area.w + 1) *
                                 (static_cast<long long>(source->h) / area.h + 1);
  // The fast paths take every target pixel to cover at least one source pixel.
  const bool shrinks = area.w <= source->w && area.h <= source->h;
  // 1920x1080 into 100x100 is bounded by 20 x 11 = 220 and fits the lanes; into 80x60 the bound is
  // 25 x 19 = 475, and the per-channel route takes it. An equal format makes a check of the
  // target's channels needless.
  if (shrinks && HasByteChannels(source) && source->format->format == target->format->format &&
      mostPerPixel <= kMostByReciprocal) {
    ShrinkSameLayout(source, target, area);
    return;
  }
  if (shrinks && HasByteChannels(source) && HasByteChannels(target)) {
    ShrinkByteChannels(source, target, area);
    return;
  }
  // Takes other pixel sizes and also enlarging, where the limit of at least one row and column
  // repeats source pixels: two columns into four read 0, 0, 1, 1.
  for (int y = 0; y < area.h; ++y) {
    const int top = static_cast<int>(static_cast<long long>(y) * source->h / area.h);
    const int bottom =
        std::max(top + 1, static_cast<int>(static_cast<long long>(y + 1) * source->h / area.h));
    for (int x = 0; x < area.w; ++x) {
      const int left = static_cast<int>(static_cast<long long>(x) * source->w / area.w);
      const int right =
          std::max(left + 1, static_cast<int>(static_cast<long long>(x + 1) * source->w / area.w));
      unsigned r = 0;
      unsigned g = 0;
      unsigned b = 0;
      for (int sy = top; sy < bottom; ++sy) {
        for (int sx = left; sx < right; ++sx) {
          const TColor c = PixelColor(source, sx, sy);
          r += c.R;
          g += c.G;
          b += c.B;
        }
      }
      const unsigned n = static_cast<unsigned>((bottom - top) * (right - left));
      WritePixel(target, area.x + x, area.y + y,
                 MapColor(target, RGB(static_cast<int>(r / n), static_cast<int>(g / n),
                                      static_cast<int>(b / n))));
    }
  }
}
