#include "platform/draw/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/draw/Graphics.h"

namespace {

// Locks a surface for direct pixel access for as long as it lives.
class PixelLock {
 public:
  explicit PixelLock(SDL_Surface* surface) : surface_(surface) {
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  }
  ~PixelLock() {
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  }
  PixelLock(const PixelLock&) = delete;
  PixelLock& operator=(const PixelLock&) = delete;

 private:
  SDL_Surface* surface_;
};

bool InClip(const SDL_Surface* target, int x, int y) {
  const SDL_Rect& clip = target->clip_rect;
  return x >= clip.x && y >= clip.y && x < clip.x + clip.w && y < clip.y + clip.h;
}

}  // namespace

void FillBox(SDL_Surface* target, const SDL_Rect& box, std::uint32_t pixel) {
  SDL_Rect area;
  if (!SDL_IntersectRect(&box, &target->clip_rect, &area)) return;
  // The direct path below writes 32-bit pixels without locking, so other surfaces go to SDL.
  if (target->format->BytesPerPixel != 4 || SDL_MUSTLOCK(target)) {
    SDL_FillRect(target, &area, pixel);
    return;
  }
  auto* row = static_cast<Uint8*>(target->pixels) +
              static_cast<std::ptrdiff_t>(area.y) * target->pitch + area.x * 4;
  // Holds for 0x00000000 and 0xFFFFFFFF, but not for 0x00FFFFFF, whose top byte differs; memset
  // can only repeat one byte.
  const bool bytesAlike = pixel == (pixel & 0xff) * 0x01010101u;  // black, above all
  for (int y = 0; y < area.h; ++y, row += target->pitch) {
    if (bytesAlike) {
      std::memset(row, static_cast<int>(pixel & 0xff), static_cast<std::size_t>(area.w) * 4);
    } else {
      std::fill_n(reinterpret_cast<std::uint32_t*>(row), area.w, pixel);
    }
  }
}

void DrawLine(SDL_Surface* target, SDL_Point from, SDL_Point to, std::uint32_t pixel) {
  PixelLock lock(target);
  int cx = from.x;
  int cy = from.y;
  const int dx = std::abs(to.x - cx);
  const int dy = -std::abs(to.y - cy);
  const int sx = cx < to.x ? 1 : -1;
  const int sy = cy < to.y ? 1 : -1;
  int err = dx + dy;
  // Tested before the pixel is set, which leaves out the end point. From (0, 0) to (4, 2), err
  // starts at 2 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2).
  while (cx != to.x || cy != to.y) {
    // The walk goes on outside the clip, so err is the same on entering it as in an unclipped
    // line.
    if (InClip(target, cx, cy)) WritePixel(target, cx, cy, pixel);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      cx += sx;
    }
    if (e2 <= dx) {
      err += dx;
      cy += sy;
    }
  }
}

void DrawEllipse(SDL_Surface* target, int left, int top, int right, int bottom, int penWidth,
                 std::uint32_t ink, bool filled, std::uint32_t fill) {
  if (right - left < 1 || bottom - top < 1) return;
  // The path runs through the centres of the box's outermost pixels.
  const double cx = (left + right - 1) / 2.0;
  const double cy = (top + bottom - 1) / 2.0;
  const double rx = (right - 1 - left) / 2.0;
  const double ry = (bottom - 1 - top) / 2.0;
  const double half = penWidth / 2.0;
  const SDL_Rect& clip = target->clip_rect;
  const int x0 = std::max(clip.x, static_cast<int>(std::floor(cx - rx - half)));
  const int x1 = std::min(clip.x + clip.w - 1, static_cast<int>(std::ceil(cx + rx + half)));
  const int y0 = std::max(clip.y, static_cast<int>(std::floor(cy - ry - half)));
  const int y1 = std::min(clip.y + clip.h - 1, static_cast<int>(std::ceil(cy + ry + half)));
  PixelLock lock(target);
  // A pixel is inked where its centre lies less than half the pen's width
  // from the path, and filled inside it.
  const auto look = [&](int px, int py) {
    const double dx = px - cx;
    const double dy = py - cy;
    // Signed distance from the path: exact for circles, first-order otherwise.
    double distance;
    if (rx == ry) {
      distance = std::sqrt(dx * dx + dy * dy) - rx;
    } else {
      const double g = dx * dx / (rx * rx) + dy * dy / (ry * ry) - 1.0;
      const double gradient = 2.0 * std::hypot(dx / (rx * rx), dy / (ry * ry));
      distance = gradient > 0 ? g / gradient : -std::min(rx, ry);
    }
    if (std::abs(distance) < half) {
      WritePixel(target, px, py, ink);
    } else if (distance < 0 && filled) {
      WritePixel(target, px, py, fill);
    }
  };
  if (rx != ry) {
    for (int py = y0; py <= y1; ++py) {
      for (int px = x0; px <= x1; ++px) look(px, py);
    }
    return;
  }
  // A circle (every ring of a ball's sprite): in each row only the pixels
  // near the ring are looked at. Those farther than a pixel beyond its outer
  // edge get nothing, and those more than a pixel inside its inner edge get
  // the fill, or nothing: the pixel's margin keeps rounding from moving any
  // pixel the rule decides across.
  const double outer = rx + half + 1;
  const double inner = rx - half - 1;
  for (int py = y0; py <= y1; ++py) {
    const double dy = py - cy;
    const double reach2 = outer * outer - dy * dy;
    if (reach2 < 0) continue;
    const double reach = std::sqrt(reach2);
    const int from = std::max(x0, static_cast<int>(std::floor(cx - reach)));
    const int to = std::min(x1, static_cast<int>(std::ceil(cx + reach)));
    int coreFrom = to + 1;  // none
    int coreTo = to;
    const double core2 = inner > 0 ? inner * inner - dy * dy : -1;
    if (core2 > 0) {
      const double core = std::sqrt(core2);
      coreFrom = std::max(from, static_cast<int>(std::ceil(cx - core)));
      coreTo = std::min(to, static_cast<int>(std::floor(cx + core)));
    }
    for (int px = from; px <= to; ++px) {
      if (px < coreFrom || px > coreTo) {
        look(px, py);
      } else if (filled) {
        WritePixel(target, px, py, fill);
      } else {
        px = coreTo;
      }
    }
  }
}
