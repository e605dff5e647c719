/*
 * Replays the saver's report line by line into one configuration, a later screen replacing an
 * earlier one, and tells whether the last still awaits restoring.
 */
#include "platform/system/linux/ScreenConfig.h"

#include <cstdio>
#include <cstdlib>

bool LastUnrestored(const std::string& said, TScreenConfig& config) {
  bool pending = false;
  for (std::size_t at = 0; at < said.size();) {
    std::size_t next = said.find('\n', at);
    if (next == std::string::npos) next = said.size();
    const std::string line = said.substr(at, next - at);
    // Passes the size after an unterminated last line, which ends the loop.
    at = next + 1;
    char display[128] = "";
    TScreenConfig screen;
    TCrtcConfig crtc;
    int used = 0;
    if (std::sscanf(line.c_str(), "screen %127s %d %d %d %d", display, &screen.width,
                    &screen.height, &screen.widthMm, &screen.heightMm) == 5) {
      config = screen;
      config.display = display;
      // Until its own end line comes, a new screen counts as cut short.
      pending = false;
    } else if (std::sscanf(line.c_str(), "crtc %lu %lu %d %d %d%n", &crtc.crtc, &crtc.mode, &crtc.x,
                           &crtc.y, &crtc.rotation, &used) == 5) {
      // %n is not among the five counted; it marks where the outputs start: "crtc 63 70 0 0 1 66
      // 67" gives 66 and 67.
      const char* rest = line.c_str() + used;
      for (char* end = nullptr;; rest = end) {
        const unsigned long output = std::strtoul(rest, &end, 10);
        if (end == rest) break;
        crtc.outputs.push_back(output);
      }
      config.crtcs.push_back(crtc);
    } else if (line == "end") {
      pending = !config.display.empty() && config.width > 0 && config.height > 0;
    } else if (line == "restored") {
      pending = false;
    }
  }
  return pending;
}
