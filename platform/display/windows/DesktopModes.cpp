#include "platform/display/windows/DesktopModes.h"

#include <algorithm>

namespace {

constexpr DWORD kFields =
    DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY | DM_POSITION;

// The names of the display devices on the desktop now (\\.\DISPLAYn).
std::vector<std::wstring> AttachedDevices() {
  std::vector<std::wstring> names;
  DISPLAY_DEVICEW device{};
  device.cb = sizeof device;
  for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i, device.cb = sizeof device) {
    if ((device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) != 0) {
      names.emplace_back(device.DeviceName);
    }
  }
  return names;
}

bool ModeOf(const std::wstring& name, DEVMODEW& mode) {
  mode = DEVMODEW{};
  mode.dmSize = sizeof mode;
  return EnumDisplaySettingsExW(name.c_str(), ENUM_CURRENT_SETTINGS, &mode, 0) != 0;
}

// The mode of a device on the desktop now; false for one switched off or gone.
bool Current(const std::wstring& name, DEVMODEW& mode) {
  const std::vector<std::wstring> attached = AttachedDevices();
  return std::find(attached.begin(), attached.end(), name) != attached.end() && ModeOf(name, mode);
}

// What the user sees of a mode: its size, depth, rate and place. A rate of 0
// or 1 is "the hardware's default" and matches any.
bool SameMode(const DEVMODEW& a, const DEVMODEW& b) {
  const bool rates = a.dmDisplayFrequency <= 1 || b.dmDisplayFrequency <= 1 ||
                     a.dmDisplayFrequency == b.dmDisplayFrequency;
  return a.dmPelsWidth == b.dmPelsWidth && a.dmPelsHeight == b.dmPelsHeight &&
         a.dmBitsPerPel == b.dmBitsPerPel && rates && a.dmPosition.x == b.dmPosition.x &&
         a.dmPosition.y == b.dmPosition.y;
}

}  // namespace

TDesktopModes::TDesktopModes() {
  for (const std::wstring& name : AttachedDevices()) {
    TDevice found{name, {}};
    if (ModeOf(name, found.mode)) devices_.push_back(found);
  }
}

// One device at a time and for this session only (the registry keeps the
// user's settings): a monitor another program switched off meanwhile, or
// one unplugged, is left as it is now. A change can fail where another
// monitor is in the way (one plugged in beside ours while it was smaller):
// then the system places every monitor anew in its registry mode, and ours
// are set again from there.
bool TDesktopModes::PutBack() const {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
    for (const TDevice& device : devices_) {
      DEVMODEW now;
      if (!Current(device.name, now) || SameMode(now, device.mode)) continue;
      DEVMODEW wanted = device.mode;
      wanted.dmFields = kFields;
      ChangeDisplaySettingsExW(device.name.c_str(), &wanted, nullptr, 0, nullptr);
    }
    if (AsFound()) return true;
  }
  return false;
}

bool TDesktopModes::AsFound() const {
  for (const TDevice& device : devices_) {
    DEVMODEW now;
    if (Current(device.name, now) && !SameMode(now, device.mode)) return false;
  }
  return true;
}
