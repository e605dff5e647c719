// TInputGrab: the keyboard and the pointer held while the saver covers the
// screen.
//
// A saver that covers the screen must not let what the user types or clicks
// reach the windows it hides: the key that wakes it would answer a dialog
// nobody can see. While held, every key and pointer event on the display comes
// to the holding window (the pointer's to our other windows as well), and the
// cursor is blank everywhere.
//
//   taking the display:  grab.Hold(window)   tries for up to kPatienceMs while
//                                            another client holds them
//   between frames:      grab.Poll()         while another client still holds
//                                            them (a menu left open): tries
//                                            again now and then, and meanwhile
//                                            reads the pointer and the keys
//                                            from the server and passes what
//                                            the user does on as SDL's events,
//                                            so a user coming back still ends
//                                            the saver
//   after SDL let go:    grab.HoldAgain()    at once (SDL ungrabs on every
//                                            focus change of its windows; at a
//                                            focus loss they are taken back as
//                                            SDL reports it)
//   every X event read:  grab.TakeFocusBackAtLoss(event)  before SDL acts on it
//   while an error box shows: grab.Release(), then grab.HoldAgain()
//   window hidden:       grab.HoldPastWindow()  until the desktop is back
//   giving it back:      grab.End() (or its destruction)
#pragma once

#include <SDL_stdinc.h>
#include <X11/Xlib.h>

struct SDL_Window;
union SDL_Event;

inline constexpr int kPatienceMs = 1000;

class TInputGrab {
 public:
  TInputGrab() = default;
  ~TInputGrab() { End(); }
  TInputGrab(const TInputGrab&) = delete;
  TInputGrab& operator=(const TInputGrab&) = delete;

  void Hold(SDL_Window* window);
  void HoldAgain();
  void Poll();
  void TakeFocusBackAtLoss(const XEvent& event);
  void Release();
  void HoldPastWindow();
  void End();

 private:
  bool TryGrabs(Window target);
  static int TakeBackAtFocusLoss(void* self, SDL_Event* event);
  void PassOnPointer();
  void PassOnKeys();

  Display* display_ = nullptr;
  SDL_Window* window_ = nullptr;
  Window holder_ = None;
  Window keeper_ = None;  // holds the grabs once the saver's window is hidden
  Cursor blank_ = None;
  bool held_ = false;      // both grabs in force
  bool released_ = false;  // let go on purpose (an error box), until HoldAgain
  Uint32 lastTry_ = 0;     // SDL ticks of the last try, while another holds them
  // What the server said last while another client held the input.
  bool pointerSeen_ = false;
  int pointerX_ = 0;
  int pointerY_ = 0;
  bool keysSeen_ = false;
  char keys_[32] = {};
};
