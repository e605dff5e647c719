#include "platform/framework/Application.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/Errors.h"
#include "platform/display/Backend.h"
#include "platform/framework/Form.h"
#include "platform/system/System.h"

TApplication Application;

namespace {

// The window system reports every step of the pointer (a mouse sends 125 to
// 1000 a second, a pixel or two each); a move is measured against the one
// before it, so the queue's motion is read as one move to the latest position
// each time the loop reads it, the way moves come to a program on the system
// the saver's rules were made on. Clicks and keys in between keep their place.
void FoldPointerMoves(SDL_Event& event) {
  SDL_Event next;
  while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
         next.type == SDL_MOUSEMOTION && next.motion.which == event.motion.which &&
         SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 1) {
    next.motion.xrel += event.motion.xrel;
    next.motion.yrel += event.motion.yrel;
    event = next;
  }
}

bool QuitRequested() {
  SDL_PumpEvents();  // turns a caught SIGINT or SIGTERM into SDL_QUIT
  return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

}  // namespace

void TApplication::Initialize() {
  // A screen saver must not keep the monitor from blanking or powering down;
  // SDL inhibits the system's screen saver unless told otherwise.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A button pressed over the window keeps its pointer moves coming while held.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
  // A click read together with the window's gaining the focus is still a
  // click: SDL would drop it as the one that gave the focus, and a button then
  // held over the window would not keep its moves coming.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Frames go out through the X server's shared memory, not through OpenGL,
  // which SDL would otherwise put behind even the window's framebuffer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Another window taking the focus pauses the frames; it does not give the
  // desktop its mode back. (SDL would, and without a window manager it never
  // takes the saver's mode again when the focus returns.)
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Never fall back silently to an offscreen or dummy driver: without a display
  // there is nothing to save. SDL_VIDEODRIVER still picks one on purpose.
  const char* driver = Backend().videoDriver.c_str();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  // On Wayland: SDL would emulate another mode by scaling its own viewport
  // onto the surface, which would fight the one frames are fitted with.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_MODE_EMULATION, "0");
  // Where the compositor draws no frames (GNOME), SDL would load libdecor and
  // its plugins to draw some: our windows are full screen and borderless, and
  // libdecor's complaints of missing plugins would reach the user's log.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  PrepareSystem(HostWindow);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const char* variable = Backend().displayVariable;
    const char* display = SDL_getenv(variable);
    std::fprintf(stderr, "zorvane: cannot open the display (video driver %s, %s=%s): %s\n", driver,
                 variable, display != nullptr ? display : "unset", SDL_GetError());
    std::exit(EXIT_FAILURE);
  }
  WatchEndingSignals();
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  form->Loaded();
  try {
    if (form->OnCreate) form->OnCreate(form.get());
  } catch (const std::exception& error) {
    ShowException(error);
  }
  form->CreateWindow();
  assert(!mainForm_ && "the program has one form, its main form");
  mainForm_ = std::move(form);
}

void TApplication::Run() {
  // A signal that came before the first showing ends the program without it.
  if (mainForm_ && !(SDL_WasInit(SDL_INIT_VIDEO) != 0 && QuitRequested())) {
    try {
      mainForm_->Show();
    } catch (const std::exception& error) {
      ShowException(error);
    }
  }
  for (;;) {
    if (HostWindowWentAway()) Terminate();
    SDL_Event event;
    bool have = SDL_PollEvent(&event) != 0;
    if (!have) {
      if (quitPosted_) break;  // posted but never queued: nothing is left to wait for
      int wait = RunIdle();
      // SDL holds some window events back (a focus change, for about 200 ms)
      // and lets them out only at a later pump; waiting for an event that
      // never comes would keep a paused saver paused after it is active again.
      if (wait < 0) wait = kLongestWaitMs;
      // Nothing to wait for: the poll at the top of the loop is the next
      // look at the queue (each look pumps the window system's events, a
      // round trip or two to its server).
      if (wait == 0) continue;
      have = SDL_WaitEventTimeout(&event, wait) != 0;
      if (!have) continue;
    }
    if (event.type == QuitEventType()) break;
    if (event.type == SDL_MOUSEMOTION) FoldPointerMoves(event);
    try {
      Dispatch(event);
    } catch (const std::exception& error) {
      ShowException(error);
    }
  }
}

int TApplication::RunIdle() {
  if (quitPosted_) return 0;  // the request is queued: no tick after Terminate
  int wait = -1;
  for (TIdleClient* client : idleClients_) {
    int next = -1;
    try {
      next = client->Idle();
    } catch (const std::exception& error) {
      ShowException(error);
      next = 0;
    }
    if (next >= 0) wait = wait < 0 ? next : std::min(wait, next);
  }
  return wait;
}

void TApplication::Dispatch(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    Terminate();
    return;
  }
  if (event.type == SDL_WINDOWEVENT) {
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetActive(true);
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetActive(false);
  }
  if (mainForm_) mainForm_->HandleEvent(event);
}

unsigned TApplication::QuitEventType() {
  if (quitEventType_ == 0) quitEventType_ = SDL_RegisterEvents(1);
  return quitEventType_;
}

void TApplication::EndWithError(const std::string& what) {
  std::fprintf(stderr, "zorvane: %s\n", what.c_str());
  ExitCode = 1;
  Terminate();
}

void TApplication::Terminate() {
  if (quitPosted_) return;
  quitPosted_ = true;
  if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
    SDL_Event quit{};
    quit.type = QuitEventType();
    SDL_PushEvent(&quit);
  }
}

void TApplication::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  for (TIdleClient* client : idleClients_) client->ActiveChanged(active);
}

void TApplication::ShowException(const std::exception& error) {
  if (dynamic_cast<const EFatalError*>(&error) != nullptr) {
    EndWithError(error.what());
    return;
  }
  const std::string text = ErrorReportText(error.what());
  if (reporter_) {
    reporter_(text);
    return;
  }
  std::fprintf(stderr, "zorvane: %s\n", text.c_str());
  // The program is ending: no box to wait on.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || EndingSignalArrived()) return;
  SDL_Window* parent = mainForm_ ? mainForm_->Window() : nullptr;
  if (mainForm_) mainForm_->BoxShowing(true);
  ShowSystemErrorBox(Title.c_str(), text.c_str(), parent, KeepChild);
  if (mainForm_ && !EndingSignalArrived()) mainForm_->BoxShowing(false);
}

int TApplication::Finish() {
  if (mainForm_) {
    mainForm_->Destroy();
    mainForm_.reset();
  }
  // SDL_Quit destroys every window SDL knows, and unmaps each first: the host's
  // window too. The process ends next, which frees the rest.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && HostWindow == 0) {
    SDL_Quit();
  }
  return ExitCode;
}

void TApplication::AddIdleClient(TIdleClient* client) { idleClients_.push_back(client); }

void TApplication::RemoveIdleClient(TIdleClient* client) { std::erase(idleClients_, client); }

void TApplication::Reset() {
  mainForm_.reset();
  active_ = true;
  quitPosted_ = false;
  ExitCode = 0;
  reporter_ = nullptr;
}
