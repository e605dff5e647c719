// Which display system a run uses, from what its environment says.
#include "TestSupport.h"
#include "platform/display/Backend.h"

namespace {

struct Case {
  const char* named;    // SDL_VIDEODRIVER
  const char* wayland;  // WAYLAND_DISPLAY
  bool hostWindow;
  const char* native;
  const char* driver;
  bool ownBuffers;
};

TEST(BackendTest, ChosenFromTheDriverNamedTheWaylandSessionAndTheHostWindow) {
  for (const Case& c : {
           Case{nullptr, nullptr, false, "x11", "x11", false},
           Case{"", "", false, "x11", "x11", false},                   // empty counts as unset
           Case{nullptr, "wayland-0", false, "x11", "wayland", true},  // a Wayland session
           Case{"x11", "wayland-0", false, "x11", "x11", false},       // Xwayland on purpose
           Case{"wayland", nullptr, false, "x11", "wayland", true},
           Case{"offscreen", "wayland-0", false, "x11", "offscreen", false},
           Case{"wayland", "wayland-0", true, "x11", "x11", false},  // a host's window is X
           Case{nullptr, "wayland-0", true, "x11", "x11", false},
           Case{nullptr, nullptr, false, "windows", "windows", false},
           Case{"dummy", nullptr, false, "windows", "dummy", false},
       }) {
    const TBackend backend = ChooseBackend(c.named, c.wayland, c.hostWindow, c.native);
    const std::string what = std::string("SDL_VIDEODRIVER=") + (c.named ? c.named : "unset") +
                             " WAYLAND_DISPLAY=" + (c.wayland ? c.wayland : "unset") +
                             (c.hostWindow ? " host window" : "") + " on " + c.native;
    EXPECT_EQ(backend.videoDriver, c.driver) << what;
    EXPECT_EQ(backend.framesInOwnBuffers, c.ownBuffers) << what;
    // Only a compositor's outputs have no mode of ours to put back.
    EXPECT_EQ(backend.guardsScreenMode, !c.ownBuffers) << what;
    // Only there does a display that cannot be taken leave nothing to see.
    EXPECT_EQ(backend.failedTakeEnds, c.ownBuffers) << what;
    EXPECT_STREQ(backend.DisplayVariable(), c.ownBuffers ? "WAYLAND_DISPLAY" : "DISPLAY") << what;
  }
}

}  // namespace
