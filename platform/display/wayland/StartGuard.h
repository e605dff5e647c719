// TStartGuard: a compositor that goes away while SDL waits for it during
// start-up ends the saver, as one going away later does.
//
// SDL waits on the main thread for the compositor at start-up: showing a
// window waits for the surface's first configure. SDL 2.26 keeps asking a
// connection that has failed for that configure, never returning: a core
// would spin for good once the compositor is gone (a session ending just as
// the saver starts). While the guard lives, a thread of ours looks at the
// connection ten times a second; a failed one ends the saver with the one line
// and status 1 of LostCompositor.
//
//   TStartGuard guard(window);   before SDL shows the window
//   ~TStartGuard                 once the screen is held: from there the
//                                main loop hears of a lost compositor
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

struct SDL_Window;
struct wl_display;

class TStartGuard {
 public:
  explicit TStartGuard(SDL_Window* window);
  ~TStartGuard();
  TStartGuard(const TStartGuard&) = delete;
  TStartGuard& operator=(const TStartGuard&) = delete;

 private:
  void Watch(wl_display* display);

  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread thread_;
};
