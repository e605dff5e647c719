// zorvane-idle: starts the saver when the user has been idle, on every desktop.
//
//   zorvane-idle [--timeout SECONDS] [--verbose] [-- COMMAND [ARGUMENT...]]
//
// It watches the one idle source the session offers (idle/IdleSource.h) and,
// where no other program does, serves org.freedesktop.ScreenSaver on the
// session bus for players that keep the screen on (idle/ScreenSaverService.h).
// It starts the command when the user has been idle that long (600 s unless
// told; the zorvane installed beside this program unless told) and nothing
// holds the saver back, waits for it to end and watches again. A saver that crashed or was killed
// is started again only after the user has come back and gone idle once more.
//
// One a session: a second one says so and ends with status 0. SIGTERM, SIGINT
// and SIGHUP end it at once; a saver it started runs on, in a process group of
// its own, until the user wakes it. Status 1 when there is no session to watch,
// signals cannot be watched, or the compositor, the bus or the X server goes
// away (one line on stderr); status 2 for bad arguments, a timeout the X
// server's timer cannot hold among them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "idle/IdleSource.h"
#include "idle/ScreenSaverService.h"

extern char** environ;

namespace {

constexpr const char* kUsage =
    "usage: zorvane-idle [--timeout SECONDS] [--verbose] [-- COMMAND [ARGUMENT...]]\n"
    "Starts the screen saver when the user has been idle, and again at each idle period.\n"
    "\n"
    "  --timeout SECONDS   idle time before the saver starts (1 to 86400, on X11 to 32767;\n"
    "                      default 600)\n"
    "  --verbose           say which idle source is watched and what happens\n"
    "  --help, --version   show this text, or the version\n"
    "  -- COMMAND ...      what to start instead of the zorvane installed beside it\n"
    "\n"
    "It watches ext-idle-notify or org_kde_kwin_idle on Wayland, GNOME's IdleMonitor on\n"
    "the session bus, or the X server's screen saver, whichever the session offers, so\n"
    "a video player that keeps the desktop awake keeps the saver off. Where no other\n"
    "program does, it serves org.freedesktop.ScreenSaver on the session bus for them.\n"
    "See zorvane-idle(1).\n";

constexpr int kDefaultTimeout = 600;  // seconds
constexpr int kLongestTimeout = 86400;

struct TOptions {
  int timeout = kDefaultTimeout;
  bool verbose = false;
  std::vector<std::string> command;
};

[[noreturn]] void BadArguments(const std::string& what) {
  std::fprintf(stderr, "zorvane-idle: %s\nTry 'zorvane-idle --help'.\n", what.c_str());
  std::exit(2);
}

int Seconds(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 1 || value > kLongestTimeout) {
    BadArguments(std::string("--timeout wants whole seconds from 1 to ") +
                 std::to_string(kLongestTimeout) + ", not '" + text + "'");
  }
  return static_cast<int>(value);
}

// The zorvane installed beside this program: the same folder in a build tree
// and in /usr/bin. Never looked up on PATH, where anything could answer.
std::string SaverBeside() {
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return "zorvane";
  self.resize(static_cast<std::size_t>(length));
  return self.substr(0, self.find_last_of('/') + 1) + "zorvane";
}

// A command without a slash is looked up on PATH, as a shell would.
bool Runnable(const std::string& command) {
  if (command.find('/') != std::string::npos) return access(command.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    if (access((folder + "/" + command).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

TOptions Parse(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (argument == "--version") {
      std::puts("zorvane-idle " ZORVANE_VERSION);
      std::exit(0);
    } else if (argument == "--verbose" || argument == "-v") {
      options.verbose = true;
    } else if (argument == "--timeout") {
      if (i + 1 >= argc) BadArguments("--timeout wants a number of seconds");
      options.timeout = Seconds(argv[++i]);
    } else if (argument.rfind("--timeout=", 0) == 0) {
      options.timeout = Seconds(argv[i] + std::strlen("--timeout="));
    } else if (argument == "--") {
      options.command.assign(argv + i + 1, argv + argc);
      if (options.command.empty()) BadArguments("'--' wants a command after it");
      break;
    } else {
      BadArguments("unknown argument '" + argument + "'");
    }
  }
  if (options.command.empty()) options.command.push_back(SaverBeside());
  if (!Runnable(options.command[0])) {
    BadArguments("cannot run '" + options.command[0] + "': not found or not executable");
  }
  return options;
}

// The session's name as a file name: the compositor's socket (WAYLAND_DISPLAY
// may be a path: its last part), else the X display.
std::string SessionName() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x = std::getenv("DISPLAY");
  std::string name = wayland != nullptr && wayland[0] != '\0' ? wayland
                     : x != nullptr && x[0] != '\0'           ? x
                                                              : "default";
  name = name.substr(name.find_last_of('/') + 1);
  return name.empty() || name == "." || name == ".." ? "default" : name;
}

// False when another zorvane-idle holds this session's lock. The lock lives
// as long as this process; no file of someone else's is followed.
bool OnlyOneInSession(bool verbose) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') {
    if (verbose)
      std::fputs("zorvane-idle: XDG_RUNTIME_DIR is not set: not checking for another\n", stderr);
    return true;
  }
  const std::string path = std::string(runtime) + "/zorvane-idle-" + SessionName() + ".lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "zorvane-idle: cannot open %s (%s): not checking for another\n",
                 path.c_str(), std::strerror(errno));
    return true;
  }
  return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

std::unique_ptr<TIdleSource> OpenIdleSource(int timeoutMs, std::string& tried) {
  if (auto source = OpenWaylandIdle(timeoutMs, tried)) return source;
  if (auto source = OpenMutterIdle(timeoutMs, tried)) return source;
  return OpenX11Idle(timeoutMs, tried);
}

std::uint64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000U +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000U;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  return line;
}

// In a process group of its own, with the signals as a new program expects
// them: a Ctrl-C or a hang-up meant for us does not reach it.
pid_t Start(const std::vector<std::string>& command, const sigset_t& blocked) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &blocked);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    std::fprintf(stderr, "zorvane-idle: cannot start %s: %s\n", argv[0], std::strerror(failed));
    return 0;
  }
  return child;
}

}  // namespace

int main(int argc, char** argv) {
  const TOptions options = Parse(argc, argv);
  // Signals are read as data, between the idle source's news. Blocked only
  // once they can be read: a launcher that could not watch for them would
  // otherwise be deaf to SIGTERM for good.
  sigset_t handled;
  sigemptyset(&handled);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&handled, signal);
  const int signals = signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) {
    std::fprintf(stderr, "zorvane-idle: cannot watch for signals: %s\n", std::strerror(errno));
    return 1;
  }
  if (sigprocmask(SIG_BLOCK, &handled, nullptr) != 0) {
    std::fprintf(stderr, "zorvane-idle: cannot block signals: %s\n", std::strerror(errno));
    return 1;
  }
  if (!OnlyOneInSession(options.verbose)) {
    std::fputs("zorvane-idle: another zorvane-idle already watches this session\n", stderr);
    return 0;
  }

  std::string tried;
  std::unique_ptr<TIdleSource> source;
  try {
    source = OpenIdleSource(options.timeout * 1000, tried);
  } catch (const ETimeoutTooLong& refused) {
    BadArguments(refused.what());
  }
  if (source == nullptr) {
    std::fprintf(stderr, "zorvane-idle: no graphical session to watch:\n%s", tried.c_str());
    return 1;
  }
  // The saver must not inherit the connection.
  fcntl(source->Fd(), F_SETFD, FD_CLOEXEC);
  if (options.verbose) {
    std::fprintf(stderr, "zorvane-idle: watching %s; '%s' starts after %d s idle\n", source->Name(),
                 Joined(options.command).c_str(), options.timeout);
  }

  pid_t saver = 0;
  // Only the last of the news read at once counts, and idleness only while
  // the source still says so: news may have waited (we were stopped, the
  // machine stalled) for an idle period the user has already ended.
  bool idleLast = false;
  // Idle while something held the saver back (an inhibition, made-up input):
  // started once nothing does, if the user is idle still.
  bool idleHeld = false;
  std::uint64_t idleSinceMs = 0;  // when the user went idle, while idle; else 0
  std::uint64_t holdUntilMs = 0;  // made-up input counts as the user's until then
  const std::uint64_t timeoutMs = static_cast<std::uint64_t>(options.timeout) * 1000U;
  std::unique_ptr<TScreenSaverService> service = TScreenSaverService::Open(options.verbose);
  const auto news = [&](bool idle) {
    if (options.verbose)
      std::fputs(idle ? "zorvane-idle: idle\n" : "zorvane-idle: active\n", stderr);
    idleLast = idle;
    idleSinceMs = idle ? NowMs() - timeoutMs : 0;
    if (!idle) idleHeld = false;
  };
  const auto start = [&] {
    idleHeld = false;
    if (!source->IdleNow()) {
      if (options.verbose) std::fputs("zorvane-idle: no longer idle\n", stderr);
      return;
    }
    saver = Start(options.command, handled);
    if (saver != 0 && options.verbose) {
      std::fprintf(stderr, "zorvane-idle: started the saver (process %d)\n", saver);
    }
    if (saver != 0 && service) service->SetActive(true);
  };
  const auto startIfIdle = [&] {
    if (!idleLast || saver != 0) return;
    idleLast = false;
    if ((service && service->Inhibited()) || NowMs() < holdUntilMs) {
      if (options.verbose) std::fputs("zorvane-idle: idle, but the saver is held back\n", stderr);
      idleHeld = true;
      return;
    }
    start();
  };
  const auto startIfHeldIdle = [&] {
    if (idleHeld && saver == 0 && !(service && service->Inhibited()) && NowMs() >= holdUntilMs) {
      start();
    }
  };
  if (service) {
    service->OnInhibitedChanged = [&](bool inhibited) {
      source->Suspend(inhibited);
      if (!inhibited) startIfHeldIdle();
    };
    service->OnUserActivity = [&] {
      source->UserActivity();
      holdUntilMs = NowMs() + timeoutMs;
      // Input ends a saver that shows, as the user's would.
      if (saver != 0) kill(saver, SIGTERM);
    };
    service->IdleSeconds = [&] {
      return idleSinceMs == 0 ? std::uint32_t{0}
                              : static_cast<std::uint32_t>((NowMs() - idleSinceMs) / 1000U);
    };
    fcntl(service->Fd(), F_SETFD, FD_CLOEXEC);
  }
  for (;;) {
    pollfd ready[3] = {{source->Fd(), POLLIN, 0}, {signals, POLLIN, 0}, {-1, POLLIN, 0}};
    if (service) ready[2].fd = service->Fd();
    const bool pending = source->Pending() || (service && service->Pending());
    int wait = pending ? 0 : source->CheckEveryMs();
    if (idleHeld && holdUntilMs > 0) {
      const std::uint64_t now = NowMs();
      const int untilHeld = holdUntilMs > now ? static_cast<int>(holdUntilMs - now) : 0;
      wait = wait < 0 ? untilHeld : std::min(wait, untilHeld);
    }
    const int waited = poll(ready, 3, wait);
    if (waited == 0 && !pending) source->Check();
    if (waited < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "zorvane-idle: poll: %s\n", std::strerror(errno));
      return 1;
    }
    signalfd_siginfo received{};
    while (read(signals, &received, sizeof received) == sizeof received) {
      if (received.ssi_signo != SIGCHLD) {
        if (options.verbose) {
          std::fprintf(stderr, "zorvane-idle: ending on %s\n",
                       strsignal(static_cast<int>(received.ssi_signo)));
        }
        return 0;
      }
    }
    int status = 0;
    for (pid_t ended; (ended = waitpid(-1, &status, WNOHANG)) > 0;) {
      if (ended != saver) continue;
      saver = 0;
      if (service) service->SetActive(false);
      if (options.verbose) {
        if (WIFEXITED(status)) {
          std::fprintf(stderr, "zorvane-idle: the saver ended with status %d\n",
                       WEXITSTATUS(status));
        } else {
          std::fprintf(stderr, "zorvane-idle: the saver ended on signal %d\n", WTERMSIG(status));
        }
      }
    }
    if (service && (service->Pending() || ready[2].revents != 0) && !service->Process()) {
      service.reset();  // the bus went away: idleness still starts the saver
    }
    startIfHeldIdle();
    if (pending || (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      try {
        idleLast = false;
        source->Read(news);
        startIfIdle();
      } catch (const ESourceLost& lost) {
        std::fprintf(stderr, "zorvane-idle: %s\n", lost.what());
        return 1;
      }
    }
  }
}
