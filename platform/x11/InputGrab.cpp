#include "platform/InputGrab.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/x11/X11Window.h"

namespace {

Display* HolderDisplay = nullptr;
Window Holder = None;
Cursor Blank = None;
bool Held = false;  // both grabs in force

constexpr int kRetryMs = 50;

// Both or neither: a held keyboard with a free pointer would still let clicks
// through.
bool TryGrabs() {
  const int keyboard =
      XGrabKeyboard(HolderDisplay, Holder, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (keyboard != GrabSuccess) return false;
  // Owner events: the pointer over our own windows (those covering the other
  // monitors) is reported there, in their coordinates; elsewhere to the holder.
  const int pointer = XGrabPointer(HolderDisplay, Holder, True,
                                   ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                   GrabModeAsync, GrabModeAsync, None, Blank, CurrentTime);
  if (pointer != GrabSuccess) {
    XUngrabKeyboard(HolderDisplay, CurrentTime);
    return false;
  }
  return true;
}

}  // namespace

void HoldInput(SDL_Window* window) {
  if (!X11Of(window, HolderDisplay, Holder)) return;
  if (Blank == None) Blank = MakeBlankCursor(HolderDisplay, Holder);
  // SDL would grab the pointer itself for a held button and let it go, ours
  // with it, when the button comes up.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  // Another client may hold them for a moment (a menu, a key combination
  // being handled, the idle tool that started us): wait a little, as screen
  // savers on X do.
  for (int waited = 0; !(Held = TryGrabs()) && waited < kPatienceMs; waited += kRetryMs) {
    SDL_Delay(kRetryMs);
  }
  if (!Held) {
    std::fprintf(stderr,
                 "zorvane: another program holds the keyboard or the pointer; "
                 "input may reach the windows behind the saver\n");
  }
  XSync(HolderDisplay, False);
}

void HoldInput() {
  if (Holder == None) return;
  Held = TryGrabs();
  XSync(HolderDisplay, False);
}

bool InputHeld() { return Holder != None; }

void ReleaseInput() {
  if (Holder == None) return;
  XUngrabPointer(HolderDisplay, CurrentTime);
  XUngrabKeyboard(HolderDisplay, CurrentTime);
  XSync(HolderDisplay, False);
  Held = false;
}

void EndHoldingInput() {
  if (Holder == None) return;
  ReleaseInput();
  if (Blank != None) XFreeCursor(HolderDisplay, Blank);
  Blank = None;
  Holder = None;
  HolderDisplay = nullptr;
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
}
