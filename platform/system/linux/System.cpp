// The X11 side of the application object: Xlib's error handlers, the ending
// signals, and the error box SDL shows from a process of its own.
#include "platform/system/System.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xext.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

namespace {

// A host destroys its window when it is done with it, often just after its
// SIGTERM and before we have stopped drawing: that is the end, not a fault.
std::atomic<bool> HostWindowGone{false};
// The host's window (HostWindow.h) we draw into, 0 for none: errors about it
// mean it went away.
unsigned long HostWindow = 0;

// Every X error comes here, before SDL is up and again once it is, in place of
// SDL's own handler: that one puts the desktop's modes back from inside the
// handler, and its requests then wait for ever on Xlib's lock with the screen
// at 800 x 600. Xlib's own would end the program with the mode switched. Ours
// calls nothing of Xlib and ends nothing. An error is another program's doing
// or a race with it (a window that went between two requests of ours, a grab
// on a window just unmapped); the loop sees its effects as events: our window
// taken away arrives as its unmapping, the host's window gone is noted here.
// SDL's box process, a fork sharing the connection, gets the same treatment.
int OnXError(Display* /*display*/, XErrorEvent* error) {
  if (HostWindow != 0 && error->resourceid == HostWindow) {
    HostWindowGone = true;
  }
  return 0;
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

void WatchSignals() {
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

// A library asked for an X extension the server lacks (SDL asks for XRandR's
// version without looking first). Xlib's own handler prints a line of its own
// each time; ours says it once an extension, as the saver's other messages
// do. What the saver cannot do without it, it says where it matters.
int OnMissingExtension(Display*, const char* name, const char* reason) {
  static char said[256] = "";
  const std::size_t length = std::strlen(said);
  char entry[64];
  std::snprintf(entry, sizeof entry, "|%s|", name != nullptr ? name : "?");
  if (std::strstr(said, entry) != nullptr) return 0;
  if (length + std::strlen(entry) < sizeof said) std::strcat(said, entry);
  std::fprintf(stderr, "zorvane: the X server's %s extension is %s\n",
               name != nullptr ? name : "unnamed", reason != nullptr ? reason : "missing");
  return 0;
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

void ShowBox(const char* title, const char* text, SDL_Window* parent, pid_t keep) {
  if (EndingSignalSeen != 0) return;  // the program is ending: no box to wait on
  KeepAlive = keep;
  BoxUp = 1;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, parent);
  BoxUp = 0;
}

// Writing to the X server's socket after the server went raises SIGPIPE in
// this process, which would end it before Xlib can report the lost connection
// (to OnLostConnection). That one is let through so the write fails and Xlib
// sees it. A SIGPIPE sent by another process keeps its usual meaning.
void OnBrokenPipe(int number, siginfo_t* info, void* /*context*/) {
  if (info != nullptr &&
      (info->si_code == SI_KERNEL || (info->si_code == SI_USER && info->si_pid == SaverPid))) {
    return;
  }
  signal(number, SIG_DFL);
  raise(number);  // delivered when this handler returns
}

}  // namespace

void OpenStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, as those below it are open.
    const int null = open("/dev/null", O_RDWR);
    if (null > 2) close(null);
  }
}

void PrepareSystem(unsigned long hostWindow) {
  SaverPid = getpid();
  HostWindow = hostWindow;
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnLostConnection);
  XSetExtensionErrorHandler(OnMissingExtension);
  struct sigaction pipe {};
  pipe.sa_sigaction = OnBrokenPipe;
  pipe.sa_flags = SA_SIGINFO;
  sigemptyset(&pipe.sa_mask);
  sigaction(SIGPIPE, &pipe, nullptr);
}

void WatchEndingSignals() {
  // SDL turns SIGINT and SIGTERM into a quit request. A closed terminal sends
  // SIGHUP, whose default would end the process with the screen still in the
  // saver's mode: pass it on as SIGTERM so the normal shutdown runs.
  std::signal(SIGHUP, [](int) { std::raise(SIGTERM); });
  WatchSignals();
  XSetErrorHandler(OnXError);  // in place of SDL's, set while it opened the display
}

void ShowSystemErrorBox(const char* title, const char* text, SDL_Window* parent, pid_t keep) {
  ShowBox(title, text, parent, keep);
}

bool HostWindowWentAway() { return HostWindowGone; }

bool EndingSignalArrived() { return EndingSignalSeen != 0; }
