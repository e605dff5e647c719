// What the application object needs of the system beneath SDL; one
// implementation a system, chosen by the build (system/linux/System.cpp,
// system/windows/System.cpp).
//
//   OpenStandardStreams()  first of all: descriptors 0 to 2 are valid
//   ProgramArguments()     what the command line says after the program's name
//   PrepareSystem(host)    before SDL opens the display (error handlers; the
//                          host's window, 0 for none, whose going they note)
//   WatchEndingSignals()   once SDL is up: the ways a session ends the program
//                          arrive as SDL's quit request; the window system's
//                          errors stay ours
//   ShowSystemErrorBox()   the modal error box, which any ending request closes
//   HostWindowWentAway()   the host's window (HostWindow.h) is gone: time to end
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct SDL_Window;

// The arguments after the program's own name. On Windows they are read from
// the process's command line, whose program name a launcher may give unquoted
// with blanks in it (CommandLine.h); elsewhere they are argv's.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// A program started with stdin, stdout or stderr closed would hand out those
// numbers to the first descriptors it opens (the display's socket), and a line
// for stderr would go there. Closed ones are opened on the null device.
void OpenStandardStreams();

void PrepareSystem(unsigned long hostWindow);
void WatchEndingSignals();
// `keep` is a child process that must outlive the box (the mode watchdog), 0 for none.
void ShowSystemErrorBox(const char* title, const char* text, SDL_Window* parent, pid_t keep);
bool HostWindowWentAway();
// SIGINT, SIGTERM or SIGHUP came: the program is ending.
bool EndingSignalArrived();
