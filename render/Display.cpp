#include "render/Display.h"

#include <cstdio>
#include <string>

#include "platform/Errors.h"
#include "platform/Form.h"

namespace {
void LogSdlReason(const char* what) {
  std::fprintf(stderr, "zorvane: %s: %s\n", what, SDL_GetError());
}
}  // namespace

TDXDraw::TDXDraw(TForm* owner) : TComponent(owner) {}

TDXDraw::TDXDraw(int surfaceWidth, int surfaceHeight) : TComponent(nullptr) {
  SurfaceWidth = surfaceWidth;
  SurfaceHeight = surfaceHeight;
  surface_ = std::make_unique<TDirectDrawSurface>(surfaceWidth, surfaceHeight);
}

TDXDraw::~TDXDraw() { GiveDisplayBack(); }

void TDXDraw::FormShown() {
  if (attempted_) return;
  attempted_ = true;  // taken or failed, it is never tried again
  try {
    TakeDisplay();
  } catch (...) {
    GiveDisplayBack();
    throw;
  }
}

void TDXDraw::FormWindowDestroying() { GiveDisplayBack(); }

void TDXDraw::TakeDisplay() {
  SDL_Window* window = Owner()->Window();
  const std::string modeError = "Display mode cannot be changed (" + std::to_string(DisplayWidth) +
                                "x" + std::to_string(DisplayHeight) + " " +
                                std::to_string(DisplayBitCount) + "bit)";
  if (window == nullptr) {
    LogSdlReason("no window");
    throw EPlatformError("Primary Surface cannot be made");
  }
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_DisplayMode wanted{};
  bool found = false;
  for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n && !found; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    found = mode.w == DisplayWidth && mode.h == DisplayHeight &&
            static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8 == DisplayBitCount;
    if (found) wanted = mode;
  }
  if (!found) throw EPlatformError(modeError);
  // Without a window manager nothing moves the window to the screen's origin
  // when it goes full screen, and SDL ignores moves of a full-screen window:
  // move it first.
  SDL_SetWindowPosition(window, 0, 0);
  if (SDL_SetWindowDisplayMode(window, &wanted) != 0 ||
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
    LogSdlReason("switching the display mode");
    throw EPlatformError(modeError);
  }
  fullScreen_ = true;
  SDL_DisplayMode current;
  if (SDL_GetCurrentDisplayMode(display, &current) != 0 || current.w != DisplayWidth ||
      current.h != DisplayHeight) {
    LogSdlReason("the display did not take the mode");
    throw EPlatformError(modeError);
  }
  MakeScreenTexture();
  surface_ = std::make_unique<TDirectDrawSurface>(SurfaceWidth, SurfaceHeight);
  ShowBlack();
}

void TDXDraw::MakeScreenTexture() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  SDL_Renderer* renderer = Owner()->Renderer();
  if (renderer == nullptr) renderer = Owner()->RecreateRenderer();
  if (renderer == nullptr) {
    LogSdlReason("making the renderer");
    throw EPlatformError("Primary Surface cannot be made");
  }
  if (WaitVBlank) SDL_RenderSetVSync(renderer, 1);
  texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               SurfaceWidth, SurfaceHeight);
  if (texture_ == nullptr) {
    LogSdlReason("making the screen texture");
    throw EPlatformError("Primary Surface cannot be made");
  }
}

void TDXDraw::GiveDisplayBack() {
  surface_.reset();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (fullScreen_ && Owner() != nullptr && Owner()->Window() != nullptr) {
    // Leaving full screen puts the desktop's own mode back.
    SDL_SetWindowFullscreen(Owner()->Window(), 0);
  }
  fullScreen_ = false;
}

void TDXDraw::Flip() {
  if (texture_ == nullptr || !surface_ || surface_->InUse()) return;
  Present();
}

void TDXDraw::Present() {
  SDL_Renderer* renderer = Owner()->Renderer();
  SDL_Surface* pixels = surface_->Pixels();
  SDL_UpdateTexture(texture_, nullptr, pixels->pixels, pixels->pitch);
  const SDL_Rect target{Bounds.x, Bounds.y, SurfaceWidth, SurfaceHeight};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture_, nullptr, &target);
  SDL_RenderPresent(renderer);
}

void TDXDraw::ShowBlack() {
  if (surface_) surface_->Fill(0);
  Flip();
}

bool TDXDraw::HandleEvent(const SDL_Event& event) {
  if (MouseEvent(event)) return true;
  if (texture_ == nullptr) return false;
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
    if (!surface_->InUse()) Present();
    return true;
  }
  if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
    if (event.type == SDL_RENDER_DEVICE_RESET) {
      SDL_DestroyTexture(texture_);  // belongs to the lost renderer
      texture_ = nullptr;
      Owner()->RecreateRenderer();
    }
    try {
      MakeScreenTexture();
    } catch (...) {
      GiveDisplayBack();
      throw;
    }
    ShowBlack();
    return true;
  }
  return false;
}

bool TDXDraw::MouseEvent(const SDL_Event& event) {
  const auto inside = [this](int x, int y) {
    return x >= Bounds.x && y >= Bounds.y && x < Bounds.x + Bounds.w && y < Bounds.y + Bounds.h;
  };
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (inside(event.button.x, event.button.y)) captured_ = true;
      return true;
    case SDL_MOUSEBUTTONUP:
      if ((SDL_GetMouseState(nullptr, nullptr) & ~SDL_BUTTON(event.button.button)) == 0) {
        captured_ = false;
      }
      return true;
    case SDL_MOUSEMOTION: {
      const int x = event.motion.x;
      const int y = event.motion.y;
      // Positions come from the window system as 16-bit values.
      if ((inside(x, y) || captured_) && OnMouseMove) {
        OnMouseMove(this, TShiftState::None, static_cast<Sint16>(x - Bounds.x),
                    static_cast<Sint16>(y - Bounds.y));
      }
      return true;
    }
    default:
      return false;
  }
}
