// TMForm: the saver's one form, its components and its event handlers.
//
//   FormCreate      sprites, placement, run mode, exit reset, cursor, timer on
//   MDXTimerTimer   one frame: 0 preview skip, A move, B count, C collide,
//                   D grid, E settle + draw each ball, F credit + present
//   MDXDrawMouseMove, FormKeyPress   ending on user input (ExitOnInput.cpp);
//   MDXDrawMouseRebase               the window moved the pointer, not the user
//   FormDestroy     the sprites are released
//
// The program's state lives in module-level variables (here, sim/Balls.h,
// render/Sprites.h), not in the form.
#pragma once

#include <memory>

#include "platform/display/Display.h"
#include "platform/framework/Form.h"
#include "platform/framework/FrameTimer.h"

class TMForm : public TForm {
 public:
  std::unique_ptr<TDXDraw> MDXDraw;
  std::unique_ptr<TDXTimer> MDXTimer;

  void Loaded() override;

  void FormCreate(TObject* sender);
  void FormDestroy(TObject* sender);
  void FormKeyPress(TObject* sender, char32_t& key);
  void MDXDrawMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void MDXDrawMouseRebase(TObject* sender, int x, int y);
  void MDXTimerTimer(TObject* sender, int lagCount);
};

extern TMForm* MForm;

// 0: no argument or more than two; 1: one argument; 2: a preview request.
extern int RunMode;
// The preview host's window handle, from the second argument of a preview request.
extern int PreviewHost;

// Decides RunMode from the command line. A preview request releases the
// display component before the window exists, so the screen mode never
// changes, and asks the application to quit. A host handle that does not
// convert is reported; the program then ends by itself the same way, with
// exit status 1.
void DecideRunMode();

// Lowers the cursor display count until the cursor is hidden; always at least once.
void HideCursor();
