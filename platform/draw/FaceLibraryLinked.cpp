/*
 * Fills the table with the linked SDL_ttf functions, so this FaceLibrary never throws.
 */
#include "platform/draw/FaceLibrary.h"

const TFaceLibrary& FaceLibrary() {
  static const TFaceLibrary library{
      &TTF_Init,           &TTF_WasInit,         &TTF_Quit, &TTF_OpenFontRW, &TTF_CloseFont,
      &TTF_SetFontHinting, &TTF_RenderUTF8_Solid};
  return library;
}
