// What the mode watchdog makes of what the saver told it: the configuration
// to put back, or none.
#include "TestSupport.h"
#include "platform/system/linux/ScreenConfig.h"

namespace {

const std::string kDesktop =
    "screen :1.0 1024 768 271 203\n"
    "crtc 63 70 0 0 1 66\n"
    "crtc 64 0 0 0 1\n"
    "end\n";
const std::string kOther =
    "screen :1.0 1824 768 482 203\n"
    "crtc 63 70 0 0 1 66\n"
    "crtc 64 71 1024 0 2 67 68\n"
    "end\n";

TEST(ScreenConfigTest, TheLastDescriptionNotFollowedByRestored) {
  struct Case {
    std::string said;
    bool pending;
    int width;  // of the configuration to put back, where there is one
  };
  for (const Case& c : {
           Case{"", false, 0},
           Case{kDesktop, true, 1024},
           Case{kDesktop + "restored\n", false, 0},
           Case{kDesktop + "restored\n" + kOther, true, 1824},
           Case{kDesktop + kOther, true, 1824},
           // The saver ended while it was still describing: nothing whole to trust.
           Case{kDesktop.substr(0, kDesktop.size() - 4), false, 0},
           Case{"screen :1.0 0 768 271 203\nend\n", false, 0},  // no screen that size
           Case{"noise\n" + kDesktop + "more noise", true, 1024},
       }) {
    TScreenConfig config;
    EXPECT_EQ(LastUnrestored(c.said, config), c.pending) << c.said;
    if (c.pending) {
      EXPECT_EQ(config.width, c.width) << c.said;
    }
  }
}

TEST(ScreenConfigTest, EveryCrtcWithItsOutputs) {
  TScreenConfig config;
  ASSERT_TRUE(LastUnrestored(kOther, config));
  EXPECT_EQ(config.display, ":1.0");
  EXPECT_EQ(config.height, 768);
  EXPECT_EQ(config.widthMm, 482);
  EXPECT_EQ(config.heightMm, 203);
  ASSERT_EQ(config.crtcs.size(), 2U);
  const TCrtcConfig& second = config.crtcs[1];
  EXPECT_EQ(second.crtc, 64UL);
  EXPECT_EQ(second.mode, 71UL);
  EXPECT_EQ(second.x, 1024);
  EXPECT_EQ(second.y, 0);
  EXPECT_EQ(second.rotation, 2);
  EXPECT_EQ(second.outputs, (std::vector<unsigned long>{67, 68}));
  EXPECT_EQ(config.crtcs[0].outputs, (std::vector<unsigned long>{66}));
}

}  // namespace
