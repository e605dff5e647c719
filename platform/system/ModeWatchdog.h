// The mode watchdog: puts the desktop's screen configuration back however the
// saver ends, SIGKILL and crashes included. X11 below (system/linux/ModeWatchdog.cpp);
// on Windows a guard process waits on the saver's process handle and, unless
// told the mode came back, has the system restore the desktop's mode
// (system/windows/ModeWatchdog.cpp).
//
//   main:           pid = StartModeWatchdog();      // before any X connection
//   taking display: GuardScreenMode(window);        // before the mode switch
//   giving it back: ScreenModeRestored();           // after the desktop mode is back
//
// The watchdog is a child process in a session of its own (a signal sent to the
// saver's process group does not reach it), joined to the saver by a socket, and
// watching the saver's process itself (a pidfd: an error box's process, forked
// from the saver, may keep the socket open after the saver is gone).
// GuardScreenMode() sends it the screen size and every CRTC's configuration as
// XRandR reports them. When the saver has ended (however) without
// "restored" after the last configuration, the watchdog opens a connection of
// its own and sets back each CRTC that differs. Then it ends. The saver's own
// process id, exit status and signals are untouched.
#pragma once

#include <sys/types.h>

struct SDL_Window;

// The watchdog's process id, or 0 when it could not be started (then nothing
// guards the mode, as before, and one line on stderr says so).
pid_t StartModeWatchdog();
// Where the watchdog is a program of its own (Windows: this same program,
// started by StartModeWatchdog with word of it in its environment), this does
// its work in that process and returns its exit status; -1 everywhere else.
int RunAsModeWatchdog();
void GuardScreenMode(SDL_Window* window);
void ScreenModeRestored();
