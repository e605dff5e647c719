// TScreenWatch: the saver's own window, listened to beside SDL. It hears
// display changes (with no other monitor there is no cover to hear them),
// makes the saver the active window again on a click where a pop-up took the
// foreground, tells SDL it is active where the system made it the foreground
// window without saying so, and tends the screen every 50 ms on a timer of
// its own, whether or not frames run: a pop-up that keeps the foreground
// pauses those.
//
//   watch.Listen(window, changed, tend);  before the mode switch; Window() is
//                                         the saver's handle from then on
//   watch.StartTending();                 `tend` on the timer from now on
//   watch.Stop();                         (or its destruction) SDL's alone again
#pragma once

#include <SDL.h>
#include <windows.h>

#include <functional>

class TScreenWatch {
 public:
  TScreenWatch() = default;
  ~TScreenWatch() { Stop(); }
  TScreenWatch(const TScreenWatch&) = delete;
  TScreenWatch& operator=(const TScreenWatch&) = delete;

  void Listen(SDL_Window* window, std::function<void()> changed, std::function<void()> tend);
  void StartTending();
  void Stop();
  HWND Window() const { return window_; }

  LRESULT Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void MendActivation();

  SDL_Window* sdlWindow_ = nullptr;
  HWND window_ = nullptr;
  WNDPROC sdlProc_ = nullptr;
  std::function<void()> changed_;
  std::function<void()> tend_;
};
