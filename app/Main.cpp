// Zorvane: a full-screen screen saver.
//
//   zorvane            run the animation (likewise with one argument, or three or more)
//   zorvane /p HANDLE  a preview request: end at once, leaving the screen alone
//
// A second saver on a display where one runs ends at once with a line on stderr.
// Exit status 0; 1 when a preview request names no valid window handle; another
// non-zero status with a message on stderr when there is no display to use.
#include <cstdio>

#include "app/MainForm.h"
#include "platform/CommandLine.h"
#include "platform/ModeWatchdog.h"
#include "platform/SingleSaver.h"

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  // Forked before SDL opens the display, so it shares no X connection with us.
  Application.KeepChild = StartModeWatchdog();
  Application.Initialize();
  // One saver a display; a preview request (two arguments) ends at once anyway
  // and never takes the display, so it runs beside a saver.
  if (ParamCount() != 2 && !ClaimDisplaySelection("_ZORVANE_SAVER")) {
    std::fprintf(stderr, "zorvane: a saver is already running on this display\n");
    return Application.Finish();
  }
  Application.Title = "Zorvane Screensaver";
  Application.CreateForm(MForm);
  Application.Run();
  return Application.Finish();
}
