// The canvas's one face, DejaVu Sans Condensed Bold, built into the executable
// (res/Font.S), and a line of text in it as the canvas draws it: an 8-bit
// surface, index 1 the ink and index 0 around it, transparent (its colour
// key), the glyphs one-bit, hinted for crisp pixels.
//
// A line the build rendered beforehand (BuiltInText.h: the credit line) is
// made from there. The font library (SDL_ttf over FreeType and HarfBuzz:
// nearly half of what a running saver has mapped beyond plain SDL's, and
// their loading before the first frame) is loaded only for any other line,
// and kept until the process ends.
#pragma once

#include <SDL.h>

#include <string>

// `text` (UTF-8) at `pixels` pixels high in `ink`; the caller frees it. Throws
// EPlatformError "Font cannot be loaded: ..." where the font library or the
// face cannot be had, "Text cannot be drawn: ..." where the line cannot.
SDL_Surface* RenderLine(const std::string& text, int pixels, SDL_Color ink);

// The same from the face alone, never from the built-in lines: what the build
// renders those with.
SDL_Surface* RenderLineFromFace(const std::string& text, int pixels, SDL_Color ink);
