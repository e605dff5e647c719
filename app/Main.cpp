// Zorvane: a full-screen screen saver.
//
//   zorvane            run the animation (likewise with one argument, or three or more)
//   zorvane /p HANDLE  a preview request: end at once, leaving the screen alone
//   zorvane --help, zorvane --version   print and end; the display is not touched
//
// With XSCREENSAVER_WINDOW naming a window, frames go into that window (see
// platform/system/HostWindow.h); a name that is no usable window ends with status 1.
//
// A second saver on a display where one runs ends at once with a line on stderr.
// Exit status 0; 1 when a preview request names no valid window handle; another
// non-zero status with a message on stderr when there is no display to use.
#include <cstdio>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "platform/base/CommandLine.h"
#include "platform/display/Backend.h"
#include "platform/system/HostWindow.h"
#include "platform/system/ModeWatchdog.h"
#include "platform/system/System.h"

namespace {

constexpr const char* kUsage =
    "usage: zorvane [ARGUMENT...]\n"
    "A full-screen screen saver: ten shaded balls over a grid, at 800 x 600.\n"
    "\n"
    "  zorvane              run the saver (so do one argument, or three or more)\n"
    "  zorvane /p HANDLE    a preview request: end at once, the screen untouched\n"
    "  zorvane --help       show this text\n"
    "  zorvane --version    show the version\n"
    "\n"
    "It ends on a key that types a character or a mouse move of more than 4 pixels,\n"
    "once ten frames have run, and on SIGTERM. With XSCREENSAVER_WINDOW set it draws\n"
    "into that window instead and ends on SIGTERM only. See zorvane(6).\n";

}  // namespace

int main(int argc, char** argv) {
  OpenStandardStreams();
  const int watchdogStatus = RunAsModeWatchdog();
  if (watchdogStatus >= 0) return watchdogStatus;
  const std::vector<std::string> arguments = ProgramArguments(argc, argv);
  // The first thing anyone types; it must never change the screen's mode.
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::puts("zorvane " ZORVANE_VERSION);
    return 0;
  }
  SetCommandLine(arguments);
  std::string hostError;
  Application.HostWindow = HostWindowFromEnvironment(hostError);
  if (!hostError.empty()) {
    std::fprintf(stderr, "zorvane: %s\n", hostError.c_str());
    return 1;
  }
  ChooseDisplaySystem(Application.HostWindow != 0);
  // Forked before SDL opens the display, so it shares no X connection with us.
  // A compositor's session has no mode of ours to put back.
  if (Backend().guardsScreenMode) Application.KeepChild = StartModeWatchdog();
  Application.Initialize();
  // One saver a display; a preview request (two arguments) ends at once anyway
  // and never takes the display, so it runs beside a saver. A host runs one in
  // each of its windows.
  if (ParamCount() != 2 && Application.HostWindow == 0 &&
      !Backend().claimDisplay("_ZORVANE_SAVER")) {
    std::fprintf(stderr, "zorvane: a saver is already running on this display\n");
    return Application.Finish();
  }
  Application.Title = "Zorvane Screensaver";
  Application.CreateForm(MForm);
  Application.Run();
  return Application.Finish();
}
