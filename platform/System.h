// What the application object needs of the system beneath SDL; one
// implementation a system, chosen by the build (x11/System.cpp,
// windows/System.cpp).
//
//   VideoDriver()          which of SDL's video drivers to run on
//   PrepareSystem()        before SDL opens the display (error handlers)
//   WatchEndingSignals()   once SDL is up: the ways a session ends the program
//                          arrive as SDL's quit request
//   ShowSystemErrorBox()   the modal error box, which any ending request closes
//   HostWindowWentAway()   the host's window (HostWindow.h) is gone: time to end
//   QuietenShutdown()      just before SDL quits: errors then are no faults
#pragma once

struct SDL_Window;

// The SDL video driver to run on: the one SDL_VIDEODRIVER names, where it
// names one and the system has no reason to refuse it, else the system's own.
const char* VideoDriver();

void PrepareSystem();
void WatchEndingSignals();
// `keep` is a child process that must outlive the box (the mode watchdog), 0 for none.
void ShowSystemErrorBox(const char* title, const char* text, SDL_Window* parent, int keep);
bool HostWindowWentAway();
void QuietenShutdown();
