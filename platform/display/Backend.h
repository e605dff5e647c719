// The display system a run uses, and what differs between display systems
// for the code above them. Chosen once, at the first question, which comes
// after the host's window (if any) is known and before SDL starts; nothing
// else asks which system runs.
//
//   X11       SDL lends each window a framebuffer (X shared memory); the saver
//             switches the mode, and a watchdog process stands by to put the
//             desktop's back however the saver ends. Always in a host's window.
//   Wayland   no framebuffer lent: frames go to the compositor in buffers of
//             ours; outputs have no modes to switch or guard. A saver that
//             cannot show its frames there ends: nothing else would be seen.
//   Windows   SDL lends a GDI framebuffer; mode switched and guarded.
//   any other driver SDL_VIDEODRIVER names on purpose (offscreen, dummy) is
//   taken as a framebuffer-lending one.
//
// How a frame reaches the screen (Presenter.h) and how the screen is held
// (ScreenHold.h) are made for the system chosen: MakePresenter and
// HoldScreen, beside Backend() in each system's Backend.cpp.
#pragma once

#include <string>

struct TBackend {
  std::string videoDriver;          // SDL's name for it
  bool framesInOwnBuffers = false;  // the driver lends windows no framebuffer
  bool guardsScreenMode = true;     // the mode watchdog runs beside the saver
  bool failedTakeEnds = false;      // a display that cannot be taken ends the run

  // The environment variable that names the display, for messages.
  const char* DisplayVariable() const { return framesInOwnBuffers ? "WAYLAND_DISPLAY" : "DISPLAY"; }
};

// The choice, from what the environment says: SDL_VIDEODRIVER (`named`),
// WAYLAND_DISPLAY (`wayland`; nullptr where the system has no Wayland), a
// host's window (an X window: X11), and the system's own driver (`native`).
// Unset and empty variables count alike.
TBackend ChooseBackend(const char* named, const char* wayland, bool hostWindow, const char* native);

// This run's, chosen at the first call.
const TBackend& Backend();
// What the saver's windows are made with beside their own flags (SDL's).
unsigned SaverWindowFlags();
