#include <string>

#include "platform/base/Errors.h"
#include "platform/draw/FaceLibrary.h"

namespace {

// SDL_ttf 2's run-time name (its soname), as Debian's libsdl2-ttf-2.0-0 has it.
constexpr const char* kLibraryName = "libSDL2_ttf-2.0.so.0";

[[noreturn]] void CannotLoad() {
  throw EPlatformError(std::string("Font cannot be loaded: ") + SDL_GetError());
}

template <typename Entry>
void Find(void* object, const char* name, Entry& entry) {
  entry = reinterpret_cast<Entry>(SDL_LoadFunction(object, name));
  if (entry == nullptr) CannotLoad();
}

TFaceLibrary Load() {
  // Never unloaded: the face's fonts are closed as the process ends.
  void* object = SDL_LoadObject(kLibraryName);
  if (object == nullptr) CannotLoad();
  TFaceLibrary library{};
  Find(object, "TTF_Init", library.Init);
  Find(object, "TTF_WasInit", library.WasInit);
  Find(object, "TTF_Quit", library.Quit);
  Find(object, "TTF_OpenFontRW", library.OpenFontRW);
  Find(object, "TTF_CloseFont", library.CloseFont);
  Find(object, "TTF_SetFontHinting", library.SetFontHinting);
  Find(object, "TTF_RenderUTF8_Solid", library.RenderUTF8_Solid);
  return library;
}

}  // namespace

const TFaceLibrary& FaceLibrary() {
  static const TFaceLibrary library = Load();
  return library;
}
