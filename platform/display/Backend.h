// TBackend: a display system as a record, as SDL keeps its video drivers:
// what differs between display systems for the code above them, and the
// factories for the two objects each makes. Chosen once, by the chooser
// below, after the host's window (if any) is known and before SDL starts;
// nothing else asks which system runs.
//
//   X11       SDL lends each window a framebuffer (X shared memory); the saver
//             switches the mode, and a watchdog process stands by to put the
//             desktop's back however the saver ends. Always in a host's window
//             (x11/Backend.cpp).
//   Wayland   no framebuffer lent: frames go to the compositor in buffers of
//             ours; outputs have no modes to switch or guard. A saver that
//             cannot show its frames there ends: nothing else would be seen
//             (wayland/Backend.cpp).
//   Windows   SDL lends a GDI framebuffer; mode switched and guarded
//             (windows/Backend.cpp).
//   any other driver SDL_VIDEODRIVER names on purpose (offscreen, dummy) runs
//   with the system's own record under that name.
//
//   ChooseDisplaySystem(hostWindow);            // once, in main
//   Backend().holdScreen(window, mode, rebase)  // the screen held (ScreenHold.h)
//   Backend().makePresenter(window, how)        // frames shown (Presenter.h)
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Presenter.h"
#include "platform/display/ScreenHold.h"

struct TBackend {
  std::string videoDriver;                  // SDL's name for it
  const char* displayVariable = "DISPLAY";  // the variable that names the display, for messages
  bool lendsFramebuffer = true;             // SDL lends windows a framebuffer to draw into
  bool guardsScreenMode = true;             // the mode watchdog runs beside the saver
  // Where a display that cannot be taken leaves nothing to see, the run ends
  // with this said first; nullptr where the run goes on.
  const char* failedTakeEnds = nullptr;
  // What the saver's windows are made with beside their own flags (SDL's).
  Uint32 (*windowFlags)() = nullptr;
  // Where the window system fills a window with its background colour itself
  // (X11: the server, at each exposure), that colour set and the window filled
  // now, true; nullptr or false where the form fills SDL's framebuffer itself.
  bool (*fillBackground)(SDL_Window* window, SDL_Color colour) = nullptr;
  // True when this process now holds the display's one-saver claim `name`, or
  // when there is no display to ask (the caller then fails on its own);
  // false when another process holds it.
  bool (*claimDisplay)(const char* name) = nullptr;
  std::unique_ptr<TPresenter> (*makePresenter)(SDL_Window* window,
                                               const TPresentation& how) = nullptr;
  // `rebase` is called where the hold moved the pointer or the window under it.
  std::unique_ptr<TScreenHold> (*holdScreen)(SDL_Window* window, const TScreenMode& wanted,
                                             std::function<void()> rebase) = nullptr;
};

// What the run's environment and settings say about the display.
struct TDisplayRequest {
  const char* named = nullptr;    // SDL_VIDEODRIVER
  const char* wayland = nullptr;  // WAYLAND_DISPLAY
  bool hostWindow = false;        // a host's window (an X window) to draw into
};

// The choice among `known` (this build's records, the system's own first).
// Unset and empty variables count alike.
TBackend ChooseBackend(const TDisplayRequest& request, const std::vector<const TBackend*>& known);

// The records, each defined where its system is built (x11/Backend.cpp, ...).
extern const TBackend kX11Backend;
extern const TBackend kWaylandBackend;
extern const TBackend kWindowsBackend;
// This build's records, the system's own first.
std::vector<const TBackend*> BuiltInBackends();

// The run's choice, from the environment and whether a host's window was given.
void ChooseDisplaySystem(bool hostWindow);
// The run's display system; ChooseDisplaySystem() has run.
const TBackend& Backend();
