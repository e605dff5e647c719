// The framebuffer presenter's contract, on SDL's offscreen driver, which lends
// its windows a framebuffer as the X11 and Windows drivers do: where the back
// buffer lies, what a present puts in the window's framebuffer, and what
// becomes of the back buffer when SDL makes that framebuffer anew.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/display/sdl/FramebufferPresenter.h"
#include "platform/draw/Surface.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

std::uint32_t PixelAt(const SDL_Surface* surface, int x, int y) {
  const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
  return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

class FramebufferPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // As the saver has it: the driver's own framebuffer, not one SDL would
    // put behind an OpenGL renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  }
  void TearDown() override {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // A presenter for an 800 x 600 picture at `bounds` in a window of this size.
  std::unique_ptr<TPresenter> Presenter(int width, int height, SDL_Rect bounds = {0, 0, 800, 600},
                                        bool hosted = false) {
    window_ = SDL_CreateWindow("", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    EXPECT_NE(window_, nullptr) << SDL_GetError();
    TPresentation how;
    how.bounds = bounds;
    how.hosted = hosted;
    how.paced = false;
    return MakeFramebufferPresenter(window_, how);
  }
  SDL_Surface* Framebuffer() const { return SDL_GetWindowSurface(window_); }

  SDL_Window* window_ = nullptr;
};

TEST_F(FramebufferPresenterTest, AtTheModesSizeFramesAreDrawnInTheFramebufferAtTheDisplayArea) {
  auto presenter = Presenter(800, 600, {0, 0, 800, 600});
  auto back = presenter->AdoptBackBuffer();
  ASSERT_TRUE(back->Views(Framebuffer()));
  EXPECT_EQ(PixelAt(Framebuffer(), 400, 300), 0u) << "black from the start";
  SDL_Rect dot{10, 20, 1, 1};
  SDL_FillRect(back->Pixels(), &dot, kWhite);
  EXPECT_TRUE(presenter->Present(*back));
  EXPECT_EQ(PixelAt(Framebuffer(), 10, 20), kWhite);
}

TEST_F(FramebufferPresenterTest, ElsewhereThePictureIsFittedOnBlackAndOnlyThatIsShown) {
  for (const bool hosted : {false, true}) {
    SCOPED_TRACE(hosted ? "a host's window" : "our own window");
    // 1000 x 500: the picture fitted is 667 x 500, centred; bars left and right.
    auto presenter = Presenter(1000, 500, {0, 0, 800, 600}, hosted);
    auto back = presenter->AdoptBackBuffer();
    EXPECT_FALSE(back->Viewing());
    back->Fill(kWhite);
    EXPECT_TRUE(presenter->Present(*back));
    EXPECT_EQ(PixelAt(Framebuffer(), 500, 250), kWhite);
    EXPECT_EQ(PixelAt(Framebuffer(), 5, 250), 0u) << "the bar on the left";
    EXPECT_EQ(PixelAt(Framebuffer(), 994, 250), 0u) << "the bar on the right";
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  // A host's window keeps memory of its own even at the picture's size.
  auto presenter = Presenter(800, 600, {0, 0, 800, 600}, true);
  EXPECT_FALSE(presenter->AdoptBackBuffer()->Viewing());
}

TEST_F(FramebufferPresenterTest, AFramebufferMadeAnewTakesTheBackBufferAlongBlack) {
  auto presenter = Presenter(800, 600);
  auto back = presenter->AdoptBackBuffer();
  back->Fill(kWhite);
  ASSERT_TRUE(presenter->Present(*back));

  // Another size: SDL makes the framebuffer anew and frees the old one, which
  // the back buffer lay in. It moves into memory of its own, black.
  SDL_SetWindowSize(window_, 1000, 500);
  SDL_PumpEvents();
  EXPECT_TRUE(presenter->Present(*back));
  EXPECT_FALSE(back->Viewing());
  EXPECT_EQ(PixelAt(back->Pixels(), 400, 300), 0u);
  EXPECT_EQ(PixelAt(Framebuffer(), 500, 250), 0u);

  // Back at the picture's size: into the new framebuffer.
  SDL_SetWindowSize(window_, 800, 600);
  SDL_PumpEvents();
  back->Fill(kWhite);
  EXPECT_TRUE(presenter->Present(*back));
  EXPECT_TRUE(back->Views(Framebuffer()));
  EXPECT_EQ(PixelAt(back->Pixels(), 400, 300), 0u) << "black: the frame is drawn whole next";
}

}  // namespace
