#include "platform/display/x11/InputGrab.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/display/Pointer.h"
#include "platform/display/x11/X11Window.h"

namespace {

Display* HolderDisplay = nullptr;
Window Holder = None;
Window Keeper = None;  // holds the grabs once the saver's window is hidden
Cursor Blank = None;
bool Held = false;  // both grabs in force

constexpr int kRetryMs = 50;

// Both or neither: a held keyboard with a free pointer would still let clicks
// through. With owner events: what happens over or in our other windows (those
// covering the other monitors) is reported to them as usual, in their
// coordinates; everything else goes to the grab window.
bool TryGrabs(Window target) {
  const int keyboard =
      XGrabKeyboard(HolderDisplay, target, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (keyboard != GrabSuccess) return false;
  const int pointer = XGrabPointer(HolderDisplay, target, True,
                                   ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                   GrabModeAsync, GrabModeAsync, None, Blank, CurrentTime);
  if (pointer != GrabSuccess) {
    XUngrabKeyboard(HolderDisplay, CurrentTime);
    return false;
  }
  return true;
}

// Where the focus loss still reaches SDL (see TakeFocusBackAtLoss), the grabs
// are taken again as it reports the loss.
int TakeBackAtFocusLoss(void* /*unused*/, SDL_Event* event) {
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_LOST && Held &&
      Keeper == None) {
    Held = TryGrabs(Holder);
  }
  return 0;
}

}  // namespace

void HoldInput(SDL_Window* window) {
  if (!X11Of(window, HolderDisplay, Holder)) return;
  if (Blank == None) Blank = MakeBlankCursor(HolderDisplay, Holder);
  SDL_AddEventWatch(TakeBackAtFocusLoss, nullptr);
  // SDL would grab the pointer itself for a held button and let it go, ours
  // with it, when the button comes up.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  // Another client may hold them for a moment (a menu, a key combination
  // being handled, the idle tool that started us): wait a little, as screen
  // savers on X do.
  for (int waited = 0; !(Held = TryGrabs(Holder)) && waited < kPatienceMs; waited += kRetryMs) {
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
  Held = TryGrabs(Holder);
  XSync(HolderDisplay, False);
}

// An unmapped window loses its grabs; the saver's is hidden before the
// desktop's mode is back, and what the user types meanwhile must still go
// nowhere: a window of our own that nothing reads (input only, 1 x 1, off the
// screen) holds them until the end.
void HoldInputPastWindow() {
  if (Holder == None) return;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  Keeper =
      XCreateWindow(HolderDisplay, DefaultRootWindow(HolderDisplay), -1, -1, 1, 1, 0,
                    CopyFromParent, InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
  XMapWindow(HolderDisplay, Keeper);
  Held = TryGrabs(Keeper);
  XSync(HolderDisplay, False);
}

// SDL lets go of the keyboard and the pointer when it acts on a focus loss of
// one of its windows, a moment after reading it (it waits to see whether the
// focus comes straight back). Between its letting go and our next grab, what
// the user types would reach the window that took the focus. So the focus is
// taken back the moment the loss is read, and SDL, seeing it come back, never
// lets go. Only the losses SDL acts on: not those of a grab starting or
// ending, nor the focus moving into a child or to the pointer's window.
void TakeFocusBackAtLoss(const XEvent& event) {
  if (!Held || Keeper != None || event.type != FocusOut || event.xfocus.window != Holder) return;
  const XFocusChangeEvent& loss = event.xfocus;
  if ((loss.mode == NotifyNormal || loss.mode == NotifyWhileGrabbed) &&
      loss.detail != NotifyInferior && loss.detail != NotifyPointer) {
    XSetInputFocus(HolderDisplay, Holder, RevertToParent, CurrentTime);
    XFlush(HolderDisplay);
  }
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
  SDL_DelEventWatch(TakeBackAtFocusLoss, nullptr);
  ReleaseInput();
  if (Blank != None) XFreeCursor(HolderDisplay, Blank);
  Blank = None;
  if (Keeper != None) XDestroyWindow(HolderDisplay, Keeper);
  Keeper = None;
  XSync(HolderDisplay, False);
  Holder = None;
  HolderDisplay = nullptr;
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
}

void PointerInWindow(SDL_Window* window, int& x, int& y) {
  Display* display = nullptr;
  Window xwindow = 0;
  Window root = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  unsigned mask = 0;
  if (!X11Of(window, display, xwindow) ||
      XQueryPointer(display, xwindow, &root, &child, &rootX, &rootY, &x, &y, &mask) == False) {
    SDL_GetMouseState(&x, &y);  // a compositor's window: SDL follows the pointer over it
  }
}
