#include "platform/system/ModeWatchdog.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/linux/RandR.h"
#include "platform/system/linux/ScreenConfig.h"

namespace {

int Link = -1;  // the saver's end of the socket

void Send(const std::string& text) {
  if (Link < 0) return;
  const char* next = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t sent = send(Link, next, left, MSG_NOSIGNAL);
    if (sent <= 0) return;  // the watchdog is gone: nothing to tell
    next += sent;
    left -= static_cast<std::size_t>(sent);
  }
}

// "screen DISPLAY W H WMM HMM", then "crtc ID MODE X Y ROTATION OUTPUT..." per CRTC,
// then "end". The display name has no spaces (XDisplayString: host:number.screen).
std::string Describe(Display* display) {
  // snprintf, not streams: the saver itself has no other use for the locale
  // machinery that streams bring into memory.
  std::string text;
  char line[128];
  const int screen = DefaultScreen(display);
  std::snprintf(line, sizeof line, "screen %s %d %d %d %d\n", DisplayString(display),
                DisplayWidth(display, screen), DisplayHeight(display, screen),
                DisplayWidthMM(display, screen), DisplayHeightMM(display, screen));
  text += line;
  XRRScreenResources* resources = CurrentScreenResources(display, RootWindow(display, screen));
  ForEachCrtcInfo(display, resources, [&text, &line](RRCrtc id, const XRRCrtcInfo& info) {
    std::snprintf(line, sizeof line, "crtc %lu %lu %d %d %d", id, info.mode, info.x, info.y,
                  static_cast<int>(info.rotation));
    text += line;
    for (int k = 0; k < info.noutput; ++k) text += " " + std::to_string(info.outputs[k]);
    text += '\n';
  });
  if (resources != nullptr) XRRFreeScreenResources(resources);
  text += "end\n";
  return text;
}

bool Differs(Display* display, XRRScreenResources* resources, const TCrtcConfig& saved) {
  XRRCrtcInfo* now = XRRGetCrtcInfo(display, resources, saved.crtc);
  if (now == nullptr) return false;  // that CRTC is gone: nothing to put back
  bool differs = now->mode != saved.mode || now->x != saved.x || now->y != saved.y ||
                 now->rotation != saved.rotation ||
                 now->noutput != static_cast<int>(saved.outputs.size());
  for (int k = 0; !differs && k < now->noutput; ++k) differs = now->outputs[k] != saved.outputs[k];
  XRRFreeCrtcInfo(now);
  return differs;
}

// As SDL sets a mode: every CRTC to change is switched off, the screen takes its
// old size, and the CRTCs their old modes, all under one server grab.
void PutBack(const TScreenConfig& config) {
  Display* display = XOpenDisplay(config.display.c_str());
  if (display == nullptr) return;  // the server went with the saver: nothing to mend
  const Window root = DefaultRootWindow(display);
  XGrabServer(display);
  XRRScreenResources* resources = CurrentScreenResources(display, root);
  std::vector<const TCrtcConfig*> changed;
  for (const TCrtcConfig& crtc : config.crtcs) {
    if (resources != nullptr && Differs(display, resources, crtc)) changed.push_back(&crtc);
  }
  const int screen = DefaultScreen(display);
  const bool resized = DisplayWidth(display, screen) != config.width ||
                       DisplayHeight(display, screen) != config.height;
  if (!changed.empty() || resized) {
    for (const TCrtcConfig* crtc : changed) {
      XRRSetCrtcConfig(display, resources, crtc->crtc, CurrentTime, 0, 0, None, RR_Rotate_0,
                       nullptr, 0);
    }
    if (resized) {
      XRRSetScreenSize(display, root, config.width, config.height, config.widthMm, config.heightMm);
    }
    for (const TCrtcConfig* crtc : changed) {
      std::vector<RROutput> outputs(crtc->outputs.begin(), crtc->outputs.end());
      XRRSetCrtcConfig(display, resources, crtc->crtc, CurrentTime, crtc->x, crtc->y, crtc->mode,
                       static_cast<Rotation>(crtc->rotation), outputs.data(),
                       static_cast<int>(outputs.size()));
    }
    std::fprintf(stderr,
                 "zorvane: the saver ended without giving the screen back; "
                 "the desktop's mode is restored\n");
  }
  if (resources != nullptr) XRRFreeScreenResources(resources);
  XUngrabServer(display);
  XCloseDisplay(display);
}

// What the saver said, once it has ended. The end comes from the process
// itself where the kernel can say (a pidfd): a process forked from the saver
// (an error box) may hold the socket open after the saver is gone. Without one,
// the socket's end is the sign.
std::string HearUntilTheEnd(int link, pid_t saver) {
  const int process = static_cast<int>(syscall(SYS_pidfd_open, saver, 0));
  // Gone before we looked: the pid may already name another process.
  bool ended = process >= 0 && getppid() != saver;
  std::string said;
  char buffer[4096];
  pollfd watched[2] = {{link, POLLIN, 0}, {process, POLLIN, 0}};
  while (!ended) {
    if (poll(watched, process >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[0].revents != 0) {
      const ssize_t got = read(link, buffer, sizeof buffer);
      if (got > 0) {
        said.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        return said;  // the socket's end: nothing more can come
      }
    }
    ended = ended || (watched[1].revents & POLLIN) != 0;
  }
  // Whatever it sent before it went is still waiting in the socket.
  for (;;) {
    const ssize_t got = recv(link, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got <= 0) break;
    said.append(buffer, static_cast<std::size_t>(got));
  }
  return said;
}

[[noreturn]] void Watch(int link, pid_t saver) {
  setsid();  // out of the saver's process group and terminal
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGUSR1, SIGUSR2,
                     SIGALRM, SIGPIPE}) {
    signal(number, SIG_IGN);
  }
  TScreenConfig config;
  if (LastUnrestored(HearUntilTheEnd(link, saver), config)) PutBack(config);
  _exit(0);
}

}  // namespace

pid_t StartModeWatchdog() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    std::perror("zorvane: no mode watchdog (socketpair)");
    return 0;
  }
  const pid_t saver = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("zorvane: no mode watchdog (fork)");
    close(ends[0]);
    close(ends[1]);
    return 0;
  }
  if (pid == 0) {
    close(ends[0]);
    // Nothing of the saver's but stderr and the socket: a caller reading the
    // saver's stdout sees its end when the saver ends.
    for (int fd = 0; fd < 1024; ++fd) {
      if (fd != STDERR_FILENO && fd != ends[1]) close(fd);
    }
    const int null = open("/dev/null", O_RDWR);  // becomes stdin
    if (null >= 0 && null != STDIN_FILENO) close(null);
    Watch(ends[1], saver);
  }
  close(ends[1]);
  Link = ends[0];
  return pid;
}

void GuardScreenMode(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (Link < 0 || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return;  // no X window: no mode of ours to guard
  }
  Send(Describe(info.info.x11.display));
}

void ScreenModeRestored() { Send("restored\n"); }

int RunAsModeWatchdog() { return -1; }  // a fork of the saver, never a program of its own
