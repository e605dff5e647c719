// TScreenHold: owning the screen while the saver shows on it, and giving it
// back, in order, when destroyed. One for each display system; the back end
// (Backend.h) makes the one its system uses.
//
//   hold = hosted ? std::make_unique<TScreenHold>()   // a host's window: nothing to hold
//                 : Backend().holdScreen(window, wanted, rebase);
//   hold->Take(modeSet);         // throws why not; what it took is given back all the same
//   hold->BeforeFrame()          // true: the whole picture must go out again
//   hold->HandleEvent(event)     // true: an event of the hold's own windows
//   hold->BoxShowing(showing)    // an error box: input held is let go meanwhile
//   hold.reset();                // everything given back
//
//   X11 (display/x11/ScreenHold.cpp): the mode (guarded by the watchdog), black covers
//     on the other monitors, the keyboard and the pointer; refitted when the
//     monitors change or another program hides a cover, kept on top.
//   Wayland (display/wayland/ScreenHold.cpp): black surfaces on the other outputs,
//     text input, the cursor hidden again when an output comes.
//   Windows (display/windows/ScreenHold.cpp): the mode (guarded by the watchdog),
//     black covers on the other monitors, the focus taken back.
//   A host's window: nothing to hold (this class as it is).
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>

// The mode the saver shows in.
struct TScreenMode {
  int width = 800;
  int height = 600;
  int bitCount = 32;
};

class TScreenHold {
 public:
  TScreenHold() = default;
  virtual ~TScreenHold() = default;
  TScreenHold(const TScreenHold&) = delete;
  TScreenHold& operator=(const TScreenHold&) = delete;

  // `modeSet` makes what shows the frames. X11 runs it as soon as the
  // screen is in the saver's mode, before the rest of the take: the server
  // counts towards the first frame's blank while the take goes on. The
  // others run it last.
  virtual void Take(const std::function<void()>& modeSet) { modeSet(); }
  // Between frames: follows what other programs did to the screen. True when
  // what they showed must be drawn over: the whole picture goes out.
  virtual bool BeforeFrame() { return false; }
  // A change of the monitors read: everything refitted. True when there was
  // one; the caller then takes the pointer as where it now is.
  virtual bool FollowMonitorChange() { return false; }
  // Where the system moves the pointer for a change of the monitors before
  // that change can be seen (Windows), moves are held back this long, and
  // dropped if one shows meanwhile; 0 where every move is judged as read.
  virtual int MovesHeldBackMs() const { return 0; }
  virtual bool HandleEvent(const SDL_Event& /*event*/) { return false; }
  // Where the hold's window `windowId` lies on the screen; false when it is
  // none of the hold's.
  virtual bool CoverOrigin(Uint32 /*windowId*/, SDL_Point& /*origin*/) const { return false; }
  // The saver's window covers the screen: every move counts wherever it is,
  // and the run ends if another program hides the window.
  virtual bool CoversScreen() const { return false; }
  // The compositor gives each of our surfaces every move over it, in that
  // surface's own coordinates.
  virtual bool SurfacesGetEveryMove() const { return false; }
  // An error box shows (true) or closed (false): input held is let go
  // meanwhile and held again after.
  virtual void BoxShowing(bool /*showing*/) {}
};
