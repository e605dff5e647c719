#include "platform/display/x11/InputGrab.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/display/x11/X11Window.h"

namespace {
constexpr int kRetryMs = 50;
}  // namespace

// Both or neither: a held keyboard with a free pointer would still let clicks
// through. With owner events: what happens over or in our other windows (those
// covering the other monitors) is reported to them as usual, in their
// coordinates; everything else goes to the grab window.
bool TInputGrab::TryGrabs(Window target) {
  const int keyboard =
      XGrabKeyboard(display_, target, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (keyboard != GrabSuccess) return false;
  const int pointer =
      XGrabPointer(display_, target, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                   GrabModeAsync, GrabModeAsync, None, blank_, CurrentTime);
  if (pointer != GrabSuccess) {
    XUngrabKeyboard(display_, CurrentTime);
    return false;
  }
  return true;
}

// Where the focus loss still reaches SDL (see TakeFocusBackAtLoss), the grabs
// are taken again as it reports the loss.
int TInputGrab::TakeBackAtFocusLoss(void* self, SDL_Event* event) {
  auto* grab = static_cast<TInputGrab*>(self);
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
      grab->held_ && grab->keeper_ == None) {
    grab->held_ = grab->TryGrabs(grab->holder_);
  }
  return 0;
}

void TInputGrab::Hold(SDL_Window* window) {
  if (!X11Of(window, display_, holder_)) return;
  if (blank_ == None) blank_ = MakeBlankCursor(display_, holder_);
  SDL_AddEventWatch(TakeBackAtFocusLoss, this);
  // SDL would grab the pointer itself for a held button and let it go, ours
  // with it, when the button comes up.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  // Another client may hold them for a moment (a menu, a key combination
  // being handled, the idle tool that started us): wait a little, as screen
  // savers on X do.
  for (int waited = 0; !(held_ = TryGrabs(holder_)) && waited < kPatienceMs; waited += kRetryMs) {
    SDL_Delay(kRetryMs);
  }
  if (!held_) {
    std::fprintf(stderr,
                 "zorvane: another program holds the keyboard or the pointer; "
                 "input may reach the windows behind the saver\n");
  }
  XSync(display_, False);
}

void TInputGrab::HoldAgain() {
  if (holder_ == None) return;
  held_ = TryGrabs(holder_);
  XSync(display_, False);
}

// An unmapped window loses its grabs; the saver's is hidden before the
// desktop's mode is back, and what the user types meanwhile must still go
// nowhere: a window of our own that nothing reads (input only, 1 x 1, off the
// screen) holds them until the end.
void TInputGrab::HoldPastWindow() {
  if (holder_ == None) return;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  keeper_ = XCreateWindow(display_, DefaultRootWindow(display_), -1, -1, 1, 1, 0, CopyFromParent,
                          InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
  XMapWindow(display_, keeper_);
  held_ = TryGrabs(keeper_);
  XSync(display_, False);
}

// SDL lets go of the keyboard and the pointer when it acts on a focus loss of
// one of its windows, a moment after reading it (it waits to see whether the
// focus comes straight back). Between its letting go and our next grab, what
// the user types would reach the window that took the focus. So the focus is
// taken back the moment the loss is read, and SDL, seeing it come back, never
// lets go. Only the losses SDL acts on: not those of a grab starting or
// ending, nor the focus moving into a child or to the pointer's window.
void TInputGrab::TakeFocusBackAtLoss(const XEvent& event) {
  if (!held_ || keeper_ != None || event.type != FocusOut || event.xfocus.window != holder_) return;
  const XFocusChangeEvent& loss = event.xfocus;
  if ((loss.mode == NotifyNormal || loss.mode == NotifyWhileGrabbed) &&
      loss.detail != NotifyInferior && loss.detail != NotifyPointer) {
    XSetInputFocus(display_, holder_, RevertToParent, CurrentTime);
    XFlush(display_);
  }
}

void TInputGrab::Release() {
  if (holder_ == None) return;
  XUngrabPointer(display_, CurrentTime);
  XUngrabKeyboard(display_, CurrentTime);
  XSync(display_, False);
  held_ = false;
}

void TInputGrab::End() {
  if (holder_ == None) return;
  SDL_DelEventWatch(TakeBackAtFocusLoss, this);
  Release();
  if (blank_ != None) XFreeCursor(display_, blank_);
  blank_ = None;
  if (keeper_ != None) XDestroyWindow(display_, keeper_);
  keeper_ = None;
  XSync(display_, False);
  holder_ = None;
  display_ = nullptr;
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
}
