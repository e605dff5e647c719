/*
 * Turns a line of text into a new 8-bit surface. RenderLine first looks for stored bits of that
 * exact text and size; only a miss reaches the font cache, which opens the embedded face once for
 * each size. Both paths give the same kind of surface, so callers need not know which one ran.
 */
#include "platform/draw/Face.h"

#include <cstring>
#include <map>

#include "platform/base/Errors.h"
#include "platform/draw/BuiltInText.h"
#include "platform/draw/FaceLibrary.h"

// The face, embedded in the executable (res/Font.S).
extern "C" const unsigned char zorvane_font_data[];
extern "C" const unsigned long long zorvane_font_size;

namespace {

// Opened once per pixel size and kept until the process ends.
class FontCache {
 public:
  ~FontCache() {
    // With no font opened, return before FaceLibrary(), which could otherwise load the library
    // just to quit it.
    if (fonts_.empty()) return;
    const TFaceLibrary& library = FaceLibrary();
    for (auto& [pixels, font] : fonts_) library.CloseFont(font);
    library.Quit();
  }

  TTF_Font* OfSize(int pixels) {
    if (auto it = fonts_.find(pixels); it != fonts_.end()) return it->second;
    const TFaceLibrary& library = FaceLibrary();
    // SDL_ttf counts Init calls, so later sizes skip it and the destructor's single Quit is
    // enough.
    if (library.WasInit() == 0 && library.Init() != 0) {
      throw EPlatformError(std::string("Font cannot be loaded: ") + SDL_GetError());
    }
    SDL_RWops* data = SDL_RWFromConstMem(zorvane_font_data, static_cast<int>(zorvane_font_size));
    // The 1 hands `data` to SDL_ttf, which closes it even when opening fails.
    TTF_Font* font = data != nullptr ? library.OpenFontRW(data, 1, pixels) : nullptr;
    if (font == nullptr) {
      throw EPlatformError(std::string("Font cannot be loaded: ") + SDL_GetError());
    }
    library.SetFontHinting(font, TTF_HINTING_MONO);  // crisp one-bit glyphs at 11 pixels
    fonts_.emplace(pixels, font);
    return font;
  }

 private:
  std::map<int, TTF_Font*> fonts_;
};

// The surface SDL_ttf's solid rendering makes: its palette too, though only
// index 1 ever shows.
SDL_Surface* FromBuiltIn(const TBuiltInLine& line, SDL_Color ink) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, line.width, line.height, 8, SDL_PIXELFORMAT_INDEX8);
  if (surface == nullptr) {
    throw EPlatformError(std::string("Text cannot be drawn: ") + SDL_GetError());
  }
  const SDL_Color colours[2] = {{static_cast<Uint8>(255 - ink.r), static_cast<Uint8>(255 - ink.g),
                                 static_cast<Uint8>(255 - ink.b), 255},
                                ink};
  SDL_SetPaletteColors(surface->format->palette, colours, 0, 2);
  SDL_SetColorKey(surface, SDL_TRUE, 0);
  const int rowBytes = (line.width + 7) / 8;
  for (int y = 0; y < line.height; ++y) {
    // Surface rows are stepped by pitch, which SDL may pad beyond the width; the stored rows are
    // not padded that way.
    auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
    const unsigned char* bits = line.ink + y * rowBytes;
    // Pixel 10 is in byte 1, shifted right by 5; the resulting 0 or 1 is the palette index.
    for (int x = 0; x < line.width; ++x) row[x] = (bits[x / 8] >> (7 - x % 8)) & 1;
  }
  return surface;
}

}  // namespace

SDL_Surface* RenderLineFromFace(const std::string& text, int pixels, SDL_Color ink) {
  static FontCache cache;
  TTF_Font* font = cache.OfSize(pixels);
  SDL_Surface* line = FaceLibrary().RenderUTF8_Solid(font, text.c_str(), ink);
  if (line == nullptr) throw EPlatformError(std::string("Text cannot be drawn: ") + SDL_GetError());
  return line;
}

SDL_Surface* RenderLine(const std::string& text, int pixels, SDL_Color ink) {
  for (const TBuiltInLine& line : BuiltInLines()) {
    // The ink is not compared, since stored bits take any colour through the palette.
    if (line.pixels == pixels && text == line.text) return FromBuiltIn(line, ink);
  }
  return RenderLineFromFace(text, pixels, ink);
}
