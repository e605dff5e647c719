// What the saver tells its mode watchdog, line by line, and what the watchdog
// makes of it: the screen's size and every CRTC's configuration as XRandR
// reports them, each time the saver guards a mode, and "restored" once the
// desktop's mode is back.
//
//   screen DISPLAY W H WMM HMM            the display's name has no spaces
//   crtc ID MODE X Y ROTATION OUTPUT...   one a CRTC
//   end
//   restored
#pragma once

#include <string>
#include <vector>

struct TCrtcConfig {
  unsigned long crtc = 0;
  unsigned long mode = 0;
  int x = 0;
  int y = 0;
  int rotation = 1;  // RR_Rotate_0
  std::vector<unsigned long> outputs;
};

struct TScreenConfig {
  std::string display;
  int width = 0;
  int height = 0;
  int widthMm = 0;
  int heightMm = 0;
  std::vector<TCrtcConfig> crtcs;
};

// The configuration in force when the saver last guarded it and did not say
// "restored" after; false when there is none (nothing said, a description
// cut short by the saver's end, or "restored" after the last one).
bool LastUnrestored(const std::string& said, TScreenConfig& config);
