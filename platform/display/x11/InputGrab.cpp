#include "platform/display/x11/InputGrab.h"

#include <SDL.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/base/Keyboard.h"
#include "platform/display/x11/X11Window.h"

namespace {
constexpr int kRetryMs = 50;

// The character a key's symbol types, from xkbcommon's table of every
// keysym (Latin, Cyrillic, Greek, Latin-2, ... and Unicode's); 0 for keys that
// type none or only a control code (Tab; Enter, Escape and Backspace have SDL
// names of their own).
char32_t CharacterOf(KeySym symbol) {
  const std::uint32_t typed = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(symbol));
  return typed >= 0x20 && typed != 0x7F ? static_cast<char32_t>(typed) : 0;
}

// SDL's name for the key: the keys that type a control character, or the
// character itself.
SDL_Keycode KeycodeOf(KeySym symbol) {
  switch (symbol) {
    case XK_Return:
      return SDLK_RETURN;
    case XK_KP_Enter:
      return SDLK_KP_ENTER;
    case XK_Escape:
      return SDLK_ESCAPE;
    case XK_BackSpace:
      return SDLK_BACKSPACE;
    default:
      return static_cast<SDL_Keycode>(CharacterOf(symbol));
  }
}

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
  window_ = window;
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
  released_ = false;
  held_ = TryGrabs(holder_);
  XSync(display_, False);
}

// Not often: each try is a round trip, and the one holding them lets go when
// the user closes their menu, not at once.
void TInputGrab::Poll() {
  if (holder_ == None || held_ || released_ || keeper_ != None) return;
  const Uint32 now = SDL_GetTicks();
  if (now - lastTry_ >= kRetryMs) {
    lastTry_ = now;
    held_ = TryGrabs(holder_);
    XSync(display_, False);
    if (held_) {
      pointerSeen_ = false;
      keysSeen_ = false;
      return;
    }
  }
  PassOnPointer();
  PassOnKeys();
}

// As SDL reports a move over our window: where, and how far from the last
// place read. The first read is only where the pointer is.
void TInputGrab::PassOnPointer() {
  Window root = None;
  Window child = None;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned int buttons = 0;
  if (XQueryPointer(display_, holder_, &root, &child, &rootX, &rootY, &x, &y, &buttons) == 0) {
    return;  // on another screen
  }
  if (pointerSeen_ && (x != pointerX_ || y != pointerY_)) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = SDL_GetTicks();
    event.motion.windowID = window_ != nullptr ? SDL_GetWindowID(window_) : 0;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = x - pointerX_;
    event.motion.yrel = y - pointerY_;
    SDL_PushEvent(&event);
  }
  pointerSeen_ = true;
  pointerX_ = x;
  pointerY_ = y;
}

// A key newly down, as SDL reports one: the key, then the character it types
// unshifted in the layout in use (the keyboard's group: Russian in a us,ru
// pair switched to it), if any. Keys held before we looked first are not news.
void TInputGrab::PassOnKeys() {
  char keys[32] = {};
  XQueryKeymap(display_, keys);
  const bool first = !keysSeen_;
  keysSeen_ = true;
  int group = -1;  // read once a key is down
  for (int code = 8; code < 256; ++code) {
    const int byte = code / 8;
    const int bit = 1 << (code % 8);
    const bool down = (keys[byte] & bit) != 0;
    const bool wasDown = (keys_[byte] & bit) != 0;
    if (!down || wasDown || first) continue;
    if (group < 0) {
      XkbStateRec state{};
      group = XkbGetState(display_, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    }
    KeySym symbol = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), group, 0);
    // A key the layout in use leaves out types what the first one gives it.
    if (symbol == NoSymbol) symbol = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), 0, 0);
    PushKeyPress(window_, KeycodeOf(symbol), KMOD_NONE, CharacterOf(symbol));
  }
  std::memcpy(keys_, keys, sizeof keys_);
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
  released_ = true;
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
  window_ = nullptr;
  display_ = nullptr;
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
}
