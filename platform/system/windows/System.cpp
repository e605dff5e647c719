// The Windows side of the application object. SDL turns the window's close
// and a console's Ctrl+C into its quit request; the error box is the system's
// own modal one, on this thread.
#include "platform/System.h"

#include <SDL.h>

#include "platform/Backend.h"

// A GUI program has no standard streams to speak of, and nothing it opens takes their place.
void OpenStandardStreams() {}

void PrepareSystem() {}

void WatchEndingSignals() {}

void ShowSystemErrorBox(const char* title, const char* text, SDL_Window* parent, int /*keep*/) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, parent);
}

bool HostWindowWentAway() { return false; }
