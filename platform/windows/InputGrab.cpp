// A full-screen window on top has the keyboard and the mouse on Windows; no
// grab is needed there.
#include "platform/InputGrab.h"

void HoldInput(SDL_Window* /*window*/) {}
void HoldInput() {}
bool InputHeld() { return false; }
void ReleaseInput() {}
void HoldInputPastWindow() {}
void EndHoldingInput() {}
