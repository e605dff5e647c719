// Holding the keyboard and the pointer while the saver covers the screen.
//
// A saver that covers the screen must not let what the user types or clicks
// reach the windows it hides: the key that wakes it would answer a dialog
// nobody can see. While held, every key and pointer event on the display comes
// to the holding window (the pointer's to our other windows as well), and the
// cursor is blank everywhere.
//
//   taking the display:  HoldInput(window)   tries for up to kPatienceMs while
//                                            another client holds them
//   after SDL let go:    HoldInput()         again at once (SDL ungrabs on every
//                                            focus change of its windows; at a
//                                            focus loss they are taken back as
//                                            SDL reports it)
//   every X event read:  TakeFocusBackAtLoss(event)  before SDL acts on it
//   before an error box: ReleaseInput()      then HoldInput() after it
//   window hidden:       HoldInputPastWindow() until the desktop is back
//   giving it back:      EndHoldingInput()
#pragma once

struct SDL_Window;
union _XEvent;

inline constexpr int kPatienceMs = 1000;

void HoldInput(SDL_Window* window);
void HoldInput();
// True from HoldInput(window) to EndHoldingInput(), released or not.
bool InputHeld();
void TakeFocusBackAtLoss(const union _XEvent& event);
void ReleaseInput();
void HoldInputPastWindow();
void EndHoldingInput();
