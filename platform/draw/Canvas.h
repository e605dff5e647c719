// TCanvas: pen, brush, font and a current position over a surface's pixels.
//
// A canvas draws only while it holds a drawing context. The first call that
// draws (MoveTo included) takes one from the surface; Release() gives it back.
// When the surface refuses, that call throws "Canvas does not allow drawing".
// Settings and the current position survive Release(), so what one frame set
// is still in force in the next.
//
// Drawing rules:
//   LineTo      1-pixel pen line from the current position, end point excluded
//   Draw        a bitmap copied unscaled; with a transparent bitmap its pixels of
//               the transparent colour are skipped
//   TextOut     one line; each character cell filled with the brush colour, the
//               glyphs in the font colour, not antialiased
//   Ellipse     outline inscribed in [L, R) x [T, B), pen width centred on the
//               path, every covered pixel in the pen colour (no blending); the
//               inside is filled only with a solid brush
// Everything is clipped to the surface.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/draw/Graphics.h"

class TBitmap;
class TDrawRecord;

enum class TBrushStyle { Solid, Clear };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;  // pixels
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::Solid;
};

struct TFont {
  TColor Color = clWindowText;
  int Size = 8;  // points, at kLogicalPixelsPerInch
  bool Bold = false;
};

class TCanvas {
 public:
  // `takeContext` answers whether the surface gives a drawing context now.
  explicit TCanvas(SDL_Surface* target, std::function<bool()> takeContext = nullptr);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;
  TFont Font;

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Draw(int x, int y, TBitmap& bitmap);
  void TextOut(int x, int y, const std::string& text);
  void Ellipse(int left, int top, int right, int bottom);
  void Release();

  bool HoldsContext() const { return holdsContext_; }
  // The surface's memory moved (it was lost and made anew); settings stay.
  void SetTarget(SDL_Surface* target) { target_ = target; }
  SDL_Point PenPos() const { return position_; }
  // While set, what the canvas draws is written into `record` instead of
  // onto the pixels (the back buffer draws a frame's record at its end).
  void SetRecord(TDrawRecord* record) { record_ = record; }
  // Changes with everything the canvas draws: a bitmap's stamp.
  std::uint64_t Stamp() const { return stamp_; }

 private:
  void RequireContext();
  bool ClipToTarget(int x, int y, int width, int height, SDL_Rect& part, SDL_Rect& where) const;
  void Fill(const SDL_Rect& box, std::uint32_t pixel);
  void Copy(SDL_Surface* source, const void* sourceId, std::uint64_t stamp, int x, int y);

  SDL_Surface* target_;
  std::function<bool()> takeContext_;
  bool holdsContext_ = false;
  SDL_Point position_{0, 0};
  // The last line of text rendered, kept for the next TextOut of the same line.
  SDL_Surface* glyphs_ = nullptr;
  std::string glyphsText_;
  int glyphsPixels_ = 0;
  TColor glyphsInk_;
  std::uint64_t glyphsStamp_ = 0;
  TDrawRecord* record_ = nullptr;
  std::uint64_t stamp_ = 0;
};

// A font's pixel size from its point size: rounded to the nearest pixel at
// kLogicalPixelsPerInch (8 points -> 11 pixels).
constexpr int FontPixelSize(int points) { return (points * kLogicalPixelsPerInch + 36) / 72; }
