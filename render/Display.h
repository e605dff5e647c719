// TDXDraw: the display component. It takes the screen in exclusive full-screen
// mode, owns the back buffer every frame is drawn into, and presents it.
//
//   not taken --first showing of the form--> taken | failed (reported, never retried)
//   taken --form window destroyed / component destroyed--> given back (old mode restored)
//
// Taking the display: exactly the mode Width x Height with 4 bytes a pixel, or
// the error "Display mode cannot be changed (800x600 32bit)"; SDL would silently
// stretch to another mode, so the display's mode list is checked first. Any
// failure gives back what was made and leaves the component without a back
// buffer, and the program keeps running.
//
// The back buffer lies in the window's own framebuffer (X shared memory where
// the server offers it, memory for a plain image put where it does not), so
// frames are drawn straight into what the X server puts on the screen. Flip()
// waits for the start of the next vertical blank as the X server counts them,
// then puts the back buffer's area. No OpenGL: without a GPU that is a software
// rasteriser costing several times the whole frame. Exposure puts the last
// frame again, without waiting. When SDL remakes the framebuffer (the window
// changed size), the back buffer has lost its memory: that present shows black
// and the next frame is whole again.
//
// An offscreen component (no form) has a back buffer from the start and a Flip
// that shows nothing: the render tool, the benchmark and the pixel tests use it.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Monitors.h"
#include "platform/Presenter.h"
#include "platform/Scaler.h"
#include "platform/Surface.h"
#include "platform/VBlank.h"

enum class TShiftState { None };

class TDXDraw : public TComponent {
 public:
  using MouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
  // Where the pointer now is, in the display area's coordinates, after the
  // window or the screen mode moved it there: no move of the user's.
  using MouseRebaseEvent = std::function<void(TObject* sender, int x, int y)>;

  // On a form: the display is taken at the form's first showing.
  explicit TDXDraw(TForm* owner);
  // Without a form: an offscreen back buffer of the given size.
  TDXDraw(int surfaceWidth, int surfaceHeight);
  ~TDXDraw() override;

  // Settings, from the form's description.
  SDL_Rect Bounds{0, 0, 800, 600};  // on the form's client area
  int SurfaceWidth = 800;
  int SurfaceHeight = 600;
  int DisplayWidth = 800;
  int DisplayHeight = 600;
  int DisplayBitCount = 32;
  bool WaitVBlank = true;
  MouseMoveEvent OnMouseMove;
  MouseRebaseEvent OnMouseRebase;

  // The back buffer, or nullptr when the display is not taken.
  TDirectDrawSurface* Surface() const { return surface_.get(); }
  void Flip();

  void FormShown() override;
  void FormWindowDestroying() override;
  bool HandleEvent(const SDL_Event& event) override;

 private:
  void TakeDisplay();
  void GiveDisplayBack();
  void SwitchMode(SDL_Window* window);
  void TakeComposited(SDL_Window* window);
  SDL_Rect PictureArea(const SDL_Surface* screen) const;
  bool DrawnInPlace() const;
  bool ReadyToPut();
  void PutOnScreen();
  bool MouseEvent(const SDL_Event& event);
  void RebasePointer();
  void ReportRebase(int x, int y);
  void ReportMove(const SDL_MouseMotionEvent& motion, int x, int y);
  void Refit();
  bool FollowMonitorChange();
  void KeepInput(bool focusLost);
  void FitToMonitors();

  std::unique_ptr<TDirectDrawSurface> surface_;
  SDL_Surface* framebuffer_ = nullptr;  // the window's, as the back buffer last saw it
  SDL_Rect picture_{0, 0, 0, 0};        // where the back buffer shows in it
  bool putAll_ = true;                  // the whole framebuffer goes out at the next put
  TPictureScaler scaler_;               // where the picture is fitted, not in place
  const std::vector<SDL_Rect>* changed_ = nullptr;  // what the scaler wrote for this put
  std::unique_ptr<TVBlankClock> vblank_;            // while the display is taken with WaitVBlank
  std::unique_ptr<TPresenter> presenter_;  // where frames go in buffers of our own (Wayland)
  TOutputCovers outputCovers_;             // the compositor's other outputs, black
  Uint32 pointerWindow_ = 0;               // the surface the last pointer move was over
  SDL_Point lastPointer_{0, 0};            // in the window, as last passed on
  TMonitorCovers covers_;                  // the other monitors, while we hold the input
  SDL_Rect held_{0, 0, 0, 0};              // our monitor in our mode, while we hold it
  bool taken_ = false;
  bool attempted_ = false;
  bool fullScreen_ = false;
  bool guarded_ = false;   // the mode watchdog knows the desktop's mode
  bool holding_ = false;   // the keyboard and the pointer are ours while the screen is
  bool captured_ = false;  // a button went down over the display area and is held
};
