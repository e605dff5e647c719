// TDesktopModes: every monitor's mode and place as the desktop had them when
// the saver started, put back by the saver itself at the end.
//
//   TDesktopModes desktop;          // read now: each display device on the desktop
//   ...                             // our mode, other programs' modes, monitors plugged in
//   if (desktop.PutBack()) ...      // each device that differs set back; true: all as found
//
// SDL's own way back takes the display's "desktop mode" from its latest
// WM_DISPLAYCHANGE, which Windows also sends while our 800 x 600 is on (a
// monitor plugged in or woken, Win+P, another program's mode change): it then
// takes our mode for the desktop's and has nothing to put back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class TDesktopModes {
 public:
  TDesktopModes();

  bool PutBack() const;

 private:
  bool AsFound() const;

  struct TDevice {
    std::wstring name;  // \\.\DISPLAYn
    DEVMODEW mode;
  };
  std::vector<TDevice> devices_;
};
