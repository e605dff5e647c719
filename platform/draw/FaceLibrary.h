// The entries of SDL_ttf the face uses. Where the executable is linked with
// it (Windows, the build's own tools), they are its own; elsewhere the
// library is loaded at the first call, so that a process that draws only
// built-in lines (BuiltInText.h) never maps it.
#pragma once

#include <SDL_ttf.h>

struct TFaceLibrary {
  decltype(&TTF_Init) Init;
  decltype(&TTF_WasInit) WasInit;
  decltype(&TTF_Quit) Quit;
  decltype(&TTF_OpenFontRW) OpenFontRW;
  decltype(&TTF_CloseFont) CloseFont;
  decltype(&TTF_SetFontHinting) SetFontHinting;
  decltype(&TTF_RenderUTF8_Solid) RenderUTF8_Solid;
};

// Throws EPlatformError "Font cannot be loaded: ..." where the library or one
// of its entries is missing; a later call tries again.
const TFaceLibrary& FaceLibrary();
