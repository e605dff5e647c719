// What other programs do to a running saver, for the e2e suite under Wine:
//
//   other-program launch PROGRAM LINE  CreateProcessW with PROGRAM named and LINE as the
//                                      whole command line, as launchers do; ends with
//                                      the child's status
//   other-program displaychange        sends every top-level window the WM_DISPLAYCHANGE
//                                      Windows sends on a monitor's or a mode's change
//   other-program mode N W H           sets display N (1, 2, ...) to W x H for the session
//   other-program close CLASS          sends WM_CLOSE to every top-level window of CLASS
//   other-program minimize CLASS HOW   minimizes every top-level window of CLASS: HOW is
//                                      "syscommand" (WM_SYSCOMMAND SC_MINIMIZE, as the
//                                      title bar's button and the shell ask) or "show"
//                                      (ShowWindow SW_MINIMIZE, as programs do)
//   other-program short PATH           prints PATH's short (8.3) form
//   other-program shift                prints "down" or "up": the Shift keys as the
//                                      system holds them for every program
//   other-program down                 prints the virtual-key codes the system holds
//                                      down for every program, one a line, mouse
//                                      buttons left out
//   other-program unicode HEX ...      types the characters of these code points as
//                                      Unicode (VK_PACKET), as on-screen keyboards and
//                                      remote desktops do
//   other-program altgr KEY            presses the letter KEY with AltGr as Windows
//                                      reports it: Left Ctrl, then Right Alt
//   other-program popup                a topmost magenta window that takes the foreground;
//                                      says "foreground" once it has it and, when its
//                                      standard input closes, "keys N releases R clicks M":
//                                      the keys pressed, released and the buttons pressed
//                                      that it received
//   other-program notice               the same shown as a notification is: without
//                                      taking the foreground; says "shown"
//   other-program pest                 a popup that, once it has the foreground, puts
//                                      itself on top again every 50 ms for a second, as
//                                      programs that want to be seen do; says
//                                      "foreground" after that
//   other-program tug                  a popup that, for a second, takes the foreground
//                                      back at once whenever it loses it (the saver takes
//                                      it back too); says "foreground" once it has it after
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

INPUT KeyInput(WORD key, WORD scan, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = scan;
  input.ki.dwFlags = flags;
  return input;
}

int SendKeys(INPUT* inputs, UINT count) {
  return SendInput(count, inputs, sizeof(INPUT)) == count ? 0 : 1;
}

// Code points in hexadecimal, one an argument (each one UTF-16 unit).
int TypeUnicode(int count, char** codes) {
  for (int k = 0; k < count; ++k) {
    const auto unit = static_cast<WORD>(std::strtoul(codes[k], nullptr, 16));
    INPUT press[] = {KeyInput(0, unit, KEYEVENTF_UNICODE),
                     KeyInput(0, unit, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP)};
    if (SendKeys(press, 2) != 0) return 1;
  }
  return 0;
}

int PressWithAltGr(char letter) {
  const auto key = static_cast<WORD>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
  INPUT press[] = {KeyInput(VK_LCONTROL, 0, 0),
                   KeyInput(VK_RMENU, 0, KEYEVENTF_EXTENDEDKEY),
                   KeyInput(key, 0, 0),
                   KeyInput(key, 0, KEYEVENTF_KEYUP),
                   KeyInput(VK_RMENU, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP),
                   KeyInput(VK_LCONTROL, 0, KEYEVENTF_KEYUP)};
  return SendKeys(press, 6);
}

int Launch(const char* program, const char* line) {
  const std::wstring name = Wide(program);
  std::wstring commandLine = Wide(line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Its output is ours, so a case sees what it said.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(name.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    std::fprintf(stderr, "other-program: CreateProcessW failed (%lu)\n", GetLastError());
    return 125;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(started.hProcess, &status);
  return static_cast<int>(status);
}

int Mode(int number, int width, int height) {
  const std::wstring device = L"\\\\.\\DISPLAY" + std::to_wstring(number);
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  const LONG status = ChangeDisplaySettingsExW(device.c_str(), &mode, nullptr, 0, nullptr);
  if (status != DISP_CHANGE_SUCCESSFUL) {
    std::fprintf(stderr, "other-program: %ls to %dx%d failed (%ld)\n", device.c_str(), width,
                 height, status);
    return 1;
  }
  return 0;
}

int Close(const char* type) {
  const std::wstring name = Wide(type);
  int closed = 0;
  for (HWND window = FindWindowW(name.c_str(), nullptr); window != nullptr;
       window = FindWindowExW(nullptr, window, name.c_str(), nullptr)) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    ++closed;
  }
  std::printf("closed %d\n", closed);
  return closed > 0 ? 0 : 1;
}

int Minimize(const char* type, const std::string& how) {
  const std::wstring name = Wide(type);
  int minimized = 0;
  for (HWND window = FindWindowW(name.c_str(), nullptr); window != nullptr;
       window = FindWindowExW(nullptr, window, name.c_str(), nullptr)) {
    if (how == "syscommand") {
      PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else {
      ShowWindow(window, SW_MINIMIZE);
    }
    ++minimized;
  }
  std::printf("minimized %d\n", minimized);
  return minimized > 0 ? 0 : 1;
}

long Keys = 0;
long Releases = 0;
long Clicks = 0;
DWORD MainThread = 0;

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) ++Keys;
  if (message == WM_KEYUP || message == WM_SYSKEYUP) ++Releases;
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
    ++Clicks;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI WaitForInputToClose(LPVOID) {
  char buffer[64];
  while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
  }
  PostThreadMessageW(MainThread, WM_QUIT, 0, 0);
  return 0;
}

// A notice is shown as notifications are, never activated: it takes no
// foreground, and its showing is all the saver hears of it.
// Takes the foreground back at once each time it is lost, for `ms`, reading
// its messages between (its activation comes in them).
void Tug(HWND window, DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  while (GetTickCount64() < until) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (GetForegroundWindow() != window) SetForegroundWindow(window);
    Sleep(1);
  }
}

int Popup(bool notice, bool pest, bool tug) {
  MainThread = GetCurrentThreadId();
  WNDCLASSW type{};
  type.lpfnWndProc = PopupProc;
  type.hInstance = GetModuleHandleW(nullptr);
  type.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
  type.lpszClassName = L"OtherProgramPopup";
  RegisterClassW(&type);
  HWND window = CreateWindowExW(WS_EX_TOPMOST | (notice ? WS_EX_NOACTIVATE : 0), type.lpszClassName,
                                L"A pop-up", WS_POPUP, 100, 100, 300, 120, nullptr, nullptr,
                                type.hInstance, nullptr);
  ShowWindow(window, notice ? SW_SHOWNOACTIVATE : SW_SHOW);
  UpdateWindow(window);
  CreateThread(nullptr, 0, WaitForInputToClose, nullptr, 0, nullptr);
  bool said = false;
  for (;;) {
    if (notice && !said) {
      std::puts("shown");
      std::fflush(stdout);
      said = true;
    }
    if (!said && GetForegroundWindow() != window) {
      SetForegroundWindow(window);
      SetFocus(window);
    }
    if (!said && GetForegroundWindow() == window) {
      if (tug) {
        Tug(window, 1000);
        tug = false;
        continue;
      }
      for (int again = 0; pest && again < 20; ++again) {
        Sleep(50);
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
      std::puts("foreground");
      std::fflush(stdout);
      said = true;
    }
    MSG message;
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT) == WAIT_TIMEOUT) continue;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        std::printf("keys %ld releases %ld clicks %ld\n", Keys, Releases, Clicks);
        std::fflush(stdout);
        return 0;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "launch" && argc == 4) return Launch(argv[2], argv[3]);
  if (what == "displaychange" && argc == 2) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_DISPLAYCHANGE, 32,
                        MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
                        SMTO_ABORTIFHUNG, 5000, &result);
    return 0;
  }
  if (what == "mode" && argc == 5) {
    return Mode(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (what == "close" && argc == 3) return Close(argv[2]);
  if (what == "minimize" && argc == 4 &&
      (std::string(argv[3]) == "syscommand" || std::string(argv[3]) == "show")) {
    return Minimize(argv[2], argv[3]);
  }
  if ((what == "popup" || what == "notice" || what == "pest" || what == "tug") && argc == 2) {
    return Popup(what == "notice", what == "pest", what == "tug");
  }
  if (what == "shift" && argc == 2) {
    std::puts((GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0 ? "down" : "up");
    return 0;
  }
  if (what == "down" && argc == 2) {
    for (int key = 1; key < 256; ++key) {
      const bool button = key == VK_LBUTTON || key == VK_RBUTTON || key == VK_MBUTTON ||
                          key == VK_XBUTTON1 || key == VK_XBUTTON2;
      if (!button && (GetAsyncKeyState(key) & 0x8000) != 0) std::printf("%d\n", key);
    }
    return 0;
  }
  if (what == "unicode" && argc >= 3) return TypeUnicode(argc - 2, argv + 2);
  if (what == "altgr" && argc == 3) return PressWithAltGr(argv[2][0]);
  if (what == "short" && argc == 3) {
    const std::wstring path = Wide(argv[2]);
    wchar_t shorter[MAX_PATH];
    const DWORD length = GetShortPathNameW(path.c_str(), shorter, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    std::printf("%ls\n", shorter);
    return 0;
  }
  std::fputs(
      "usage: other-program "
      "launch|displaychange|mode|close|minimize|popup|notice|pest|tug|short|shift|down|unicode|"
      "altgr ...\n",
      stderr);
  return 2;
}
