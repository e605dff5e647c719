/*
 * Settles which display system record the run uses and hands it out. ChooseDisplaySystem gathers
 * the environment and the host flag, ChooseBackend picks from the built-in records, and a copy is
 * kept in Chosen. Backend() returns that copy, so the choice has to come first.
 */
#include "platform/display/Backend.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

bool Given(const char* value) { return value != nullptr && value[0] != '\0'; }

const TBackend* Named(const std::vector<const TBackend*>& known, const std::string& name) {
  for (const TBackend* backend : known) {
    if (backend->videoDriver == name) return backend;
  }
  return nullptr;
}

std::optional<TBackend> Chosen;

}  // namespace

// A Wayland session (WAYLAND_DISPLAY set) gets frames through the
// compositor's own protocol: a real full-screen surface at the output's size,
// at about half what the same frames cost through Xwayland.
TBackend ChooseBackend(const TDisplayRequest& request, const std::vector<const TBackend*>& known) {
  // `known` must not be empty.
  const TBackend& own = *known.front();
  // Tested first, so a host's window overrides even a driver named in the environment.
  if (request.hostWindow) return own;
  if (Given(request.named)) {
    const TBackend* named = Named(known, request.named);
    if (named != nullptr) return *named;
    // An unlisted name such as "dummy" keeps the own record's functions and changes only the
    // driver name.
    TBackend other = own;
    other.videoDriver = request.named;
    return other;
  }
  const TBackend* wayland = Given(request.wayland) ? Named(known, "wayland") : nullptr;
  return wayland != nullptr ? *wayland : own;
}

std::vector<const TBackend*> BuiltInBackends() {
#ifdef _WIN32
  return {&kWindowsBackend};
#else
  return {&kX11Backend, &kWaylandBackend};
#endif
}

void ChooseDisplaySystem(bool hostWindow) {
  TDisplayRequest request;
  request.named = SDL_getenv("SDL_VIDEODRIVER");
  request.wayland = SDL_getenv("WAYLAND_DISPLAY");
  request.hostWindow = hostWindow;
  Chosen = ChooseBackend(request, BuiltInBackends());
}

const TBackend& Backend() {
  // Stops the run rather than read an empty choice.
  if (!Chosen) {
    std::fputs("zorvane: the display system was asked for before it was chosen\n", stderr);
    std::abort();
  }
  return *Chosen;
}
