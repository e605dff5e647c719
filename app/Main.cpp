// Zorvane: a full-screen screen saver.
//
//   zorvane            run the animation (likewise with one argument, or three or more)
//   zorvane /p HANDLE  a preview request: end at once, leaving the screen alone
//
// Exit status 0; 1 when a preview request names no valid window handle; another
// non-zero status with a message on stderr when there is no display to use.
#include "app/MainForm.h"
#include "platform/CommandLine.h"

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  Application.Initialize();
  Application.Title = "Zorvane Screensaver";
  Application.CreateForm(MForm);
  Application.Run();
  return Application.Finish();
}
