// The main form's description: the window, the display and the frame timer as
// data. The form reads it when it is built; nothing here is changed at run time.
#pragma once

#include <array>
#include <string_view>

namespace FormDescription {

// The window.
inline constexpr std::string_view kCaption = "Zorvane Screensaver";
inline constexpr bool kBorderless = true;
// Two rows taller than the display area; the strip below shows the form colour.
inline constexpr int kClientWidth = 800;
inline constexpr int kClientHeight = 602;
inline constexpr std::array<int, 3> kColor{0, 0, 0};  // black
inline constexpr bool kCentreOnScreen = true;

// The display component: where it sits on the form and the mode it takes.
inline constexpr int kDisplayLeft = 0;
inline constexpr int kDisplayTop = 0;
inline constexpr int kDisplayWidth = 800;
inline constexpr int kDisplayHeight = 600;
inline constexpr int kSurfaceWidth = 800;
inline constexpr int kSurfaceHeight = 600;
inline constexpr int kModeWidth = 800;
inline constexpr int kModeHeight = 600;
inline constexpr int kModeBitCount = 32;
inline constexpr bool kWaitVBlank = true;

// The frame timer.
inline constexpr int kTimerInterval = 10;  // milliseconds
inline constexpr bool kTimerActiveOnly = true;
inline constexpr bool kTimerEnabled = false;  // the creation handler turns it on

}  // namespace FormDescription
