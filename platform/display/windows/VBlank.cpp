// The vertical blank on Windows: the display driver's own wait
// (D3DKMTWaitForVerticalBlankEvent, looked up at run time: not every system has
// it), or DwmFlush while the desktop is composed. Some systems answer either at
// once (Wine among them): a loop on such a wait would run flat out. The waits
// are timed, and when they keep returning well inside one refresh period the
// clock says so once in the debug output and paces the frames by a
// high-resolution timer at the mode's refresh rate instead. Never unpaced.
#include "platform/display/VBlank.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>
// after windows.h, which they need
#include <dwmapi.h>
#include <timeapi.h>

namespace {

// The kernel-mode thunks' own layouts, as the driver interface defines them.
struct TOpenAdapterFromHdc {
  HDC hDc;
  UINT hAdapter;
  LUID AdapterLuid;
  UINT VidPnSourceId;
};
struct TWaitForVerticalBlankEvent {
  UINT hAdapter;
  UINT hDevice;
  UINT VidPnSourceId;
};
using OpenAdapterFn = LONG(APIENTRY*)(TOpenAdapterFromHdc*);
using WaitForBlankFn = LONG(APIENTRY*)(const TWaitForVerticalBlankEvent*);

double Now() {
  static LARGE_INTEGER frequency{};
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

constexpr int kWaitsJudged = 8;  // this many waits in a row well inside a period: no wait

}  // namespace

struct TVBlankClock::TImpl {
  explicit TImpl(SDL_Window* window);
  ~TImpl();
  void WaitForNext();
  bool SystemWait();
  void TimerWait();

  WaitForBlankFn waitForBlank = nullptr;
  TWaitForVerticalBlankEvent blank{};
  bool dwm = false;
  bool timed = false;  // the timer paces the frames
  HANDLE timer = nullptr;
  double period = 1.0 / 60;  // seconds
  double last = 0;           // when the last wait returned
  double next = 0;           // the timer's next due time
  int quickWaits = 0;
  bool said = false;  // the timer's pacing was told
};

TVBlankClock::TVBlankClock(SDL_Window* window) : impl_(std::make_unique<TImpl>(window)) {}
TVBlankClock::~TVBlankClock() = default;
void TVBlankClock::WaitForNext() { impl_->WaitForNext(); }

TVBlankClock::TImpl::TImpl(SDL_Window* window) {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    period = 1.0 / mode.refresh_rate;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  HWND hwnd = (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE) ? info.info.win.window : nullptr;
  HMODULE gdi = GetModuleHandleW(L"gdi32.dll");
  auto open = gdi != nullptr ? reinterpret_cast<OpenAdapterFn>(reinterpret_cast<void*>(
                                   GetProcAddress(gdi, "D3DKMTOpenAdapterFromHdc")))
                             : nullptr;
  waitForBlank = gdi != nullptr ? reinterpret_cast<WaitForBlankFn>(reinterpret_cast<void*>(
                                      GetProcAddress(gdi, "D3DKMTWaitForVerticalBlankEvent")))
                                : nullptr;
  HDC context = GetDC(hwnd);
  TOpenAdapterFromHdc adapter{context, 0, {}, 0};
  if (open == nullptr || waitForBlank == nullptr || context == nullptr || open(&adapter) != 0) {
    waitForBlank = nullptr;
  } else {
    blank = {adapter.hAdapter, 0, adapter.VidPnSourceId};
  }
  if (context != nullptr) ReleaseDC(hwnd, context);
  BOOL composed = FALSE;
  dwm = waitForBlank == nullptr && SUCCEEDED(DwmIsCompositionEnabled(&composed)) && composed;
  timed = waitForBlank == nullptr && !dwm;
  last = Now();
}

TVBlankClock::TImpl::~TImpl() {
  if (timer != nullptr) CloseHandle(timer);
}

void TVBlankClock::TImpl::WaitForNext() {
  if (!timed) {
    const bool waited = SystemWait();
    const double now = Now();
    quickWaits = (waited && now - last < period / 4) || !waited ? quickWaits + 1 : 0;
    last = now;
    if (quickWaits < kWaitsJudged) return;
    timed = true;
    next = now;
  }
  if (!said) {
    // The debug output (and a console, where there is one), through SDL's log.
    SDL_Log("zorvane: %s; frames are paced by a timer at %.0f Hz",
            waitForBlank != nullptr || dwm
                ? "the system's wait for the vertical blank does not wait"
                : "this system has no wait for the vertical blank",
            1.0 / period);
    said = true;
  }
  TimerWait();
}

bool TVBlankClock::TImpl::SystemWait() {
  if (waitForBlank != nullptr) return waitForBlank(&blank) == 0;
  return SUCCEEDED(DwmFlush());
}

// A waitable timer of high resolution where the system has one (otherwise one
// at the scheduler's finest period): the thread sleeps until the frame is due.
void TVBlankClock::TImpl::TimerWait() {
  if (timer == nullptr) {
    constexpr DWORD kHighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
    timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS);
    if (timer == nullptr) {
      timeBeginPeriod(1);
      timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    }
  }
  const double now = Now();
  next += period;
  if (next < now) next = now;  // late: go on from here, never catch up
  const double left = next - now;
  if (left <= 0 || timer == nullptr) return;
  LARGE_INTEGER due;
  due.QuadPart = -static_cast<LONGLONG>(left * 1e7);  // relative, in 100 ns units
  if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(timer, static_cast<DWORD>(TVBlankClock::kMaxWaitMs));
  }
}
