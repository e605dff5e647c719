#include "platform/display/wayland/WindowFlags.h"

#include <SDL_vulkan.h>
#include <limits.h>
#include <unistd.h>

#include <string>

namespace {

// SDL makes a Wayland window a plain surface only when it is a Vulkan one,
// with a Vulkan loader loaded: ours, beside the saver (SurfaceOnly.cpp). Found
// where the saver lies, never on a search path. Without it, windows are
// OpenGL ones as before, and work the same at a greater cost.
Uint32 PlainSurfaceFlags() {
  static const Uint32 flags = [] {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return Uint32{0};
    const std::string program(self, static_cast<std::size_t>(length));
    const std::string folder = program.substr(0, program.rfind('/') + 1);
    for (const std::string& path :
         {folder + "libzorvane-surface.so", folder + SURFACE_LIBRARY_FROM_BIN}) {
      if (access(path.c_str(), R_OK) == 0 && SDL_Vulkan_LoadLibrary(path.c_str()) == 0) {
        return Uint32{SDL_WINDOW_VULKAN};
      }
    }
    return Uint32{0};
  }();
  return flags;
}

}  // namespace

// The compositor owns the screen: the saver's windows ask for all of their
// output; there are no modes to switch to, and the compositor sets the size.
// Resizable, or SDL pins them at the size asked for.
Uint32 WaylandWindowFlags() {
  return SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE | PlainSurfaceFlags();
}
