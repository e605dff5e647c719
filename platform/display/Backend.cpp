#include "platform/display/Backend.h"

namespace {
bool Given(const char* value) { return value != nullptr && value[0] != '\0'; }
}  // namespace

// A Wayland session (WAYLAND_DISPLAY set) gets frames through the
// compositor's own protocol: a real full-screen surface at the output's size,
// at about half what the same frames cost through Xwayland.
TBackend ChooseBackend(const char* named, const char* wayland, bool hostWindow,
                       const char* native) {
  TBackend backend;
  if (hostWindow) {
    backend.videoDriver = native;
  } else if (Given(named)) {
    backend.videoDriver = named;
  } else {
    backend.videoDriver = Given(wayland) ? "wayland" : native;
  }
  backend.framesInOwnBuffers = backend.videoDriver == "wayland";
  backend.guardsScreenMode = !backend.framesInOwnBuffers;
  backend.failedTakeEnds = backend.framesInOwnBuffers;
  return backend;
}
