#include "platform/Application.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Errors.h"
#include "platform/Form.h"
#include "platform/InputGrab.h"

TApplication Application;

namespace {

// Xlib's own handler prints an X error and ends the process with status 1.
// Ours lets the error box and the shutdown ignore errors (see there). Installed
// before SDL's, which chains to it and puts it back when SDL quits.
XErrorHandler XlibDefaultError = nullptr;
bool IgnoringXErrors = false;

// A host destroys its window when it is done with it, often just after its
// SIGTERM and before we have stopped drawing: that is the end, not a fault.
std::atomic<bool> HostWindowGone{false};

int OnXError(Display* display, XErrorEvent* error) {
  if (Application.HostWindow != 0 && error->resourceid == Application.HostWindow) {
    HostWindowGone = true;
    return 0;
  }
  if (IgnoringXErrors || XlibDefaultError == nullptr) return 0;
  return XlibDefaultError(display, error);
}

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

// SDL shows its box on X from a process of its own and waits for it, ignoring
// signals meanwhile, so an idle tool's SIGTERM would wait for a person to close
// the box. While a box is up, our handler (put in front of SDL's, which turns
// SIGINT and SIGTERM into a quit request) also ends the box's process; SDL's
// wait returns, and the quit request is still queued for the loop. Only
// async-signal-safe calls there: open, read, close and kill, on the list of
// this process's children that Linux keeps in /proc.
struct sigaction SdlHandlers[2];
constexpr int kEndingSignals[2] = {SIGINT, SIGTERM};
volatile std::sig_atomic_t BoxUp = 0;
volatile std::sig_atomic_t EndingSignalSeen = 0;
char ChildrenList[64] = "";    // /proc/self/task/<pid>/children
volatile pid_t KeepAlive = 0;  // the watchdog, which outlives everything
pid_t SaverPid = 0;

void EndBoxProcesses() {
  const int list = open(ChildrenList, O_RDONLY | O_CLOEXEC);
  if (list < 0) return;
  char text[512];
  const ssize_t length = read(list, text, sizeof text);
  close(list);
  long pid = 0;
  for (ssize_t i = 0; i < length; ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      pid = pid * 10 + (text[i] - '0');
    } else {
      if (pid > 0 && pid != KeepAlive) kill(static_cast<pid_t>(pid), SIGKILL);
      pid = 0;
    }
  }
  if (pid > 0 && pid != KeepAlive) kill(static_cast<pid_t>(pid), SIGKILL);
}

void NoteEndingSignal(int number);
void InBoxProcess();

void PutOursInFront(int k) {
  struct sigaction ours {};
  ours.sa_handler = NoteEndingSignal;
  sigemptyset(&ours.sa_mask);
  sigaction(kEndingSignals[k], &ours, &SdlHandlers[k]);
}

void NoteEndingSignal(int number) {
  EndingSignalSeen = 1;
  if (BoxUp != 0) EndBoxProcesses();
  for (int k = 0; k < 2; ++k) {
    if (kEndingSignals[k] == number && SdlHandlers[k].sa_handler != SIG_DFL &&
        SdlHandlers[k].sa_handler != SIG_IGN) {
      SdlHandlers[k].sa_handler(number);
      // SDL's handler puts itself back with signal(): ours goes in front again,
      // or the next signal would find no box process ended.
      PutOursInFront(k);
    }
  }
}

void WatchEndingSignals() {
  SaverPid = getpid();
  std::snprintf(ChildrenList, sizeof ChildrenList, "/proc/self/task/%ld/children",
                static_cast<long>(SaverPid));
  for (int k = 0; k < 2; ++k) PutOursInFront(k);
  pthread_atfork(nullptr, nullptr, InBoxProcess);
}

// The X server went away (a logout, a crash). Xlib's own handler would exit(),
// and the static destructors would then call into SDL on the dead connection,
// which loops for ever. Nothing is left to give back: the mode went with the
// server. End at once, box processes with us; the watchdog ends on its own.
// SDL's box process is a fork of this one and comes here too: it just ends.
int OnLostConnection(Display*) {
  if (getpid() != SaverPid) _exit(1);
  static const char kLine[] = "zorvane: lost the connection to the X server\n";
  ssize_t ignored = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  (void)ignored;
  EndBoxProcesses();
  _exit(1);
}

// Every process forked while a box is up is the box's (SDL's own box, or the
// zenity it falls back to, and that one's version check): it dies with the
// saver, however the saver ends, and a box asked for after an ending signal
// never shows.
void InBoxProcess() {
  if (BoxUp == 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != SaverPid || EndingSignalSeen != 0) _exit(1);
}

// SDL's box process is a fork of this one, sharing its X connection and its
// Xlib error handlers. An X error there (the box may refer to a window that just
// went) would exit() with this program's static destructors, and our own window
// and connection would go with it: while the box is up, X errors are ignored.
// The grabs are let go first, or the box could get neither keys nor clicks.
void ShowErrorBox(const char* title, const char* text, SDL_Window* parent, pid_t keep) {
  if (EndingSignalSeen != 0) return;  // the program is ending: no box to wait on
  KeepAlive = keep;
  IgnoringXErrors = true;
  const bool grabbed = InputHeld();
  ReleaseInput();
  BoxUp = 1;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, parent);
  BoxUp = 0;
  IgnoringXErrors = false;
  if (grabbed && EndingSignalSeen == 0) HoldInput();
}

}  // namespace

void TApplication::Initialize() {
  SaverPid = getpid();
  // A screen saver must not keep the monitor from blanking or powering down;
  // SDL inhibits the system's screen saver unless told otherwise.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A button pressed over the window keeps its pointer moves coming while held.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
  // Frames go out through the X server's shared memory, not through OpenGL,
  // which SDL would otherwise put behind even the window's framebuffer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Another window taking the focus pauses the frames; it does not give the
  // desktop its mode back. (SDL would, and without a window manager it never
  // takes the saver's mode again when the focus returns.)
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Never fall back silently to an offscreen or dummy driver: without a display
  // there is nothing to save. SDL_VIDEODRIVER still picks one on purpose.
  const char* named = SDL_getenv("SDL_VIDEODRIVER");
  const char* driver = (named != nullptr && named[0] != '\0') ? named : "x11";
  SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  XlibDefaultError = XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnLostConnection);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const char* display = SDL_getenv("DISPLAY");
    std::fprintf(stderr, "zorvane: cannot open the display (video driver %s, DISPLAY=%s): %s\n",
                 driver, display != nullptr ? display : "unset", SDL_GetError());
    std::exit(EXIT_FAILURE);
  }
  // SDL turns SIGINT and SIGTERM into a quit request. A closed terminal sends
  // SIGHUP, whose default would end the process with the screen still in the
  // saver's mode: pass it on as SIGTERM so the normal shutdown runs.
  std::signal(SIGHUP, [](int) { std::raise(SIGTERM); });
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
    if (HostWindowGone) Terminate();
    SDL_Event event;
    bool have = SDL_PollEvent(&event) != 0;
    if (!have) {
      if (quitPosted_) break;  // posted but never queued: nothing is left to wait for
      int wait = RunIdle();
      // SDL holds some window events back (a focus change, for about 200 ms)
      // and lets them out only at a later pump; waiting for an event that
      // never comes would keep a paused saver paused after it is active again.
      if (wait < 0) wait = kLongestWaitMs;
      if (wait == 0) {
        have = SDL_PollEvent(&event) != 0;
      } else {
        have = SDL_WaitEventTimeout(&event, wait) != 0;
      }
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
  const std::string text = ErrorReportText(error.what());
  if (reporter_) {
    reporter_(text);
    return;
  }
  std::fprintf(stderr, "zorvane: %s\n", text.c_str());
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    SDL_Window* parent = mainForm_ ? mainForm_->Window() : nullptr;
    ShowErrorBox(Title.c_str(), text.c_str(), parent, KeepChild);
  }
}

int TApplication::Finish() {
  if (mainForm_) {
    mainForm_->Destroy();
    mainForm_.reset();
  }
  // SDL_Quit destroys every window SDL knows, and unmaps each first: the host's
  // window too. The process ends next, which frees the rest.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && HostWindow == 0) {
    // SDL wakes its event wait with an event sent to the window over a second
    // connection, which the server may take after the window is gone; closing
    // that connection then reads a BadWindow, and Xlib would turn a clean
    // shutdown into status 1.
    IgnoringXErrors = true;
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
