/*
 * Builds the form from its description, readies the saver's state and runs one animation step per
 * timer event. Loaded makes the components and wires the handlers that FormCreate and the timer
 * later rely on. RunMode links the parts: DecideRunMode sets it to 2 when it gives up the display
 * component, and MDXTimerTimer tests it before using that component.
 */
#include "app/MainForm.h"

#include "app/ExitOnInput.h"
#include "platform/base/CommandLine.h"
#include "platform/base/Errors.h"
#include "platform/framework/Cursor.h"
#include "platform/system/Preview.h"
#include "render/Frame.h"
#include "render/Sprites.h"
#include "res/FormDescription.h"
#include "res/Icon.h"
#include "sim/Balls.h"
#include "sim/Random.h"

TMForm* MForm = nullptr;
int RunMode = 0;
int PreviewHost = 0;

void TMForm::Loaded() {
  namespace D = FormDescription;
  Caption = D::kCaption;
  ClientWidth = D::kClientWidth;
  ClientHeight = D::kClientHeight;
  Color = RGB(D::kColor[0], D::kColor[1], D::kColor[2]);
  Borderless = D::kBorderless;
  CentreOnScreen = D::kCentreOnScreen;
  IconPixels = MakeIcon();
  IconSize = kIconSize;

  MDXDraw = std::make_unique<TDXDraw>(this);
  MDXDraw->Bounds = {D::kDisplayLeft, D::kDisplayTop, D::kDisplayWidth, D::kDisplayHeight};
  MDXDraw->SurfaceWidth = D::kSurfaceWidth;
  MDXDraw->SurfaceHeight = D::kSurfaceHeight;
  MDXDraw->DisplayWidth = D::kModeWidth;
  MDXDraw->DisplayHeight = D::kModeHeight;
  MDXDraw->DisplayBitCount = D::kModeBitCount;
  MDXDraw->WaitVBlank = D::kWaitVBlank;

  MDXTimer = std::make_unique<TDXTimer>();
  MDXTimer->Interval = D::kTimerInterval;
  MDXTimer->ActiveOnly = D::kTimerActiveOnly;
  MDXTimer->SetEnabled(D::kTimerEnabled);

  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
  OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
  MDXDraw->OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) {
    MDXDrawMouseMove(sender, shift, x, y);
  };
  MDXDraw->OnMouseRebase = [this](TObject* sender, int x, int y) {
    MDXDrawMouseRebase(sender, x, y);
  };
  MDXTimer->OnTimer = [this](TObject* sender, int lagCount) { MDXTimerTimer(sender, lagCount); };
}

void TMForm::FormCreate(TObject* /*sender*/) {
  MakeSprites();
  PaintRedSprite();
  PaintGreenSprite();
  PaintBlueSprite();
  PlaceBalls();
  // Throws on a bad preview handle, and then nothing below runs: the cursor is not hidden and the
  // timer is not switched on here.
  DecideRunMode();
  // CountFrame sets this flag but does not clear it, so zeroing FrameCount alone would leave an
  // armed exit armed.
  ExitArmed = false;
  HideCursor();
  FrameCount = 0;
  MDXTimer->SetEnabled(true);
  Randomize();  // the frames draw from a seed of their own
}

void TMForm::FormDestroy(TObject* /*sender*/) { FreeSprites(); }

void TMForm::MDXTimerTimer(TObject* /*sender*/, int /*lagCount*/) {
  if (RunMode == 2) return;  // a preview draws nothing; MDXDraw is gone

  // Uninitialised here, so MoveBalls must be handed the array before the collision and settling
  // steps use it.
  bool collided[BallCount];
  MoveBalls(collided);
  CountFrame();
  CollideBalls(collided);
  ClearAndDrawGrid(*MDXDraw);
  for (int k = 0; k < BallCount; ++k) {
    SettleBall(k, collided);
    DrawBall(*MDXDraw, k);
  }
  DrawCreditAndFlip(*MDXDraw);
}

void DecideRunMode() {
  switch (ParamCount()) {
    case 0:
      RunMode = 0;
      return;
    case 1:
      RunMode = 1;  // whatever the argument says, the animation runs
      return;
    case 2:
      break;
    default:
      return;  // more than two: left at its start value
  }
  // Set before the conversion can throw, so that after a failure too MDXTimerTimer returns early
  // instead of dereferencing the released MDXDraw.
  RunMode = 2;
  try {
    const int handle = StrToInt(ParamStr(2));
    // A negative number such as -5 converts but is refused here, before the assignment, so
    // PreviewHost keeps its earlier value.
    if (handle < 0) throw ERangeError("Range check error");
    PreviewHost = handle;
    TouchPreviewHost(PreviewHost);
  } catch (const EPlatformError&) {
    // Reported by the caller's error report; end once it is closed, without
    // ever touching the screen mode, and say that it failed.
    MForm->MDXDraw.reset();
    Application.ExitCode = 1;
    Application.Terminate();
    throw;
  }
  MForm->MDXDraw.reset();
  Application.Terminate();
}

void HideCursor() {
  // From a display count of 1 the calls return 0 and then -1, so the second one ends the loop.
  while (ShowCursor(false) >= 0) {
  }
}
