// Which display system a run uses, from what its environment says.
#include "TestSupport.h"
#include "platform/display/Backend.h"

namespace {

// Two records as a Linux build has them (the system's own first), and one as
// a Windows build has it; each tells itself apart by the variable it names.
const TBackend kOwn{.videoDriver = "x11", .displayVariable = "own"};
const TBackend kCompositor{.videoDriver = "wayland", .displayVariable = "compositor"};
const TBackend kOnly{.videoDriver = "windows", .displayVariable = "only"};

struct Case {
  const char* named;    // SDL_VIDEODRIVER
  const char* wayland;  // WAYLAND_DISPLAY
  bool hostWindow;
  bool linux;          // the build's records: x11 and wayland, or windows alone
  const char* driver;  // SDL's driver chosen
  const char* record;  // whose record it runs with
};

TEST(BackendTest, ChosenFromTheDriverNamedTheWaylandSessionAndTheHostWindow) {
  for (const Case& c : {
           Case{nullptr, nullptr, false, true, "x11", "own"},
           Case{"", "", false, true, "x11", "own"},  // empty counts as unset
           Case{nullptr, "wayland-0", false, true, "wayland", "compositor"},  // a Wayland session
           Case{"x11", "wayland-0", false, true, "x11", "own"},               // Xwayland on purpose
           Case{"wayland", nullptr, false, true, "wayland", "compositor"},
           // A driver no record knows runs as the system's own under its name.
           Case{"offscreen", "wayland-0", false, true, "offscreen", "own"},
           Case{"wayland", "wayland-0", true, true, "x11", "own"},  // a host's window is X
           Case{nullptr, "wayland-0", true, true, "x11", "own"},
           Case{nullptr, nullptr, false, false, "windows", "only"},
           Case{nullptr, "wayland-0", false, false, "windows", "only"},  // no compositor's record
           Case{"dummy", nullptr, false, false, "dummy", "only"},
       }) {
    TDisplayRequest request;
    request.named = c.named;
    request.wayland = c.wayland;
    request.hostWindow = c.hostWindow;
    const std::vector<const TBackend*> known =
        c.linux ? std::vector<const TBackend*>{&kOwn, &kCompositor}
                : std::vector<const TBackend*>{&kOnly};
    const TBackend backend = ChooseBackend(request, known);
    const std::string what = std::string("SDL_VIDEODRIVER=") + (c.named ? c.named : "unset") +
                             " WAYLAND_DISPLAY=" + (c.wayland ? c.wayland : "unset") +
                             (c.hostWindow ? " host window" : "") +
                             (c.linux ? " on Linux" : " on Windows");
    EXPECT_EQ(backend.videoDriver, c.driver) << what;
    EXPECT_STREQ(backend.displayVariable, c.record) << what;
  }
}

}  // namespace
