// Ending on user input: from the eleventh frame on, a key that makes a
// character, or a pointer move of more than 4 pixels (|dx| + |dy| from the
// previous pointer event), ends the saver.
#pragma once

#include <cstdint>

extern std::int32_t FrameCount;  // frames since the reset in FormCreate; stops at 2^31 - 1
extern bool ExitArmed;           // set once FrameCount passes 10; never cleared by frames
extern std::int32_t LastMouseX;  // the previous pointer event's position, display pixels
extern std::int32_t LastMouseY;

// Step B of a frame: count it, and arm the exit after ten.
void CountFrame();
