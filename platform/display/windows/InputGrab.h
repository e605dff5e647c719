// TInputGrab: every key while the saver covers the screen, whoever has the
// foreground. Windows refuses the foreground to a program in the background,
// so a pop-up that takes it keeps it: every key is taken before any window
// sees it (a low-level keyboard hook) and passed on to the saver as SDL's own
// key events, so the first one ends the run and none reaches a hidden pop-up.
// Only the release of a key already down when the hook came (the one that
// started the saver, a held modifier) goes on to the system: kept from it,
// that key would stay down for every program.
//
// The hook has a thread of its own that does nothing but wait for its calls:
// the system gives a low-level hook LowLevelHooksTimeout to answer, skips it
// when it is late and, from Windows 7 on, may remove it without a word, while
// the main thread is held by mode switches and display changes for a second
// or more.
//
//   grab.Hold(window);          back once the hook is in place (or could not be)
//   grab.BoxShowing(showing);   an error box of ours gets its own keys
//   grab.End();                 (or its destruction) the keys are the system's again
#pragma once

#include <SDL.h>
#include <windows.h>

#include <atomic>

class TInputGrab {
 public:
  TInputGrab() = default;
  ~TInputGrab() { End(); }
  TInputGrab(const TInputGrab&) = delete;
  TInputGrab& operator=(const TInputGrab&) = delete;

  void Hold(SDL_Window* window);
  void End();
  void BoxShowing(bool showing) { boxShowing_ = showing; }

  // On the hook's thread: the keys already down, the hook, then its calls
  // until told to end; and each key, true when it is ours.
  void RunHook();
  bool TakeKey(WPARAM message, const KBDLLHOOKSTRUCT& key);

 private:
  void PassOnKey(const KBDLLHOOKSTRUCT& key);
  static Uint16 ModifierOf(DWORD key);
  static char32_t ListedWithAltGr(DWORD vk, HKL layout);
  static char32_t Printable(char32_t c);
  static char32_t Typed(const KBDLLHOOKSTRUCT& key, HKL layout, Uint16 modifiers);

  SDL_Window* window_ = nullptr;
  std::atomic<bool> held_{false};
  std::atomic<bool> boxShowing_{false};
  HANDLE hookThread_ = nullptr;
  DWORD hookThreadId_ = 0;
  HANDLE hookReady_ = nullptr;
  // The hook's thread's own, once it runs:
  Uint16 modifiers_ = KMOD_NONE;       // held, as the keyboard hook saw them go down
  static constexpr DWORD kKeys = 256;  // virtual-key codes
  bool downBefore_[kKeys] = {};        // down when the hook came, not yet released
};
