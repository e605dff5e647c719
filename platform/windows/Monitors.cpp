// On Windows the other monitors keep the desktop, as they do under any
// exclusive full-screen program there, and nobody else changes our mode.
#include "platform/Monitors.h"

std::vector<SDL_Rect> MonitorAreas(SDL_Window* /*window*/) { return {}; }
void PlaceWindow(SDL_Window* /*window*/, const SDL_Rect& /*area*/) {}
void MakeRoomBeside(SDL_Window* /*window*/, const SDL_Rect& /*held*/) {}
void WatchMonitors(SDL_Window* /*window*/) {}
bool MonitorsChanged() { return false; }
bool StackingChanged() { return false; }
void StopWatchingMonitors() {}
void TMonitorCovers::Cover(const std::vector<SDL_Rect>& /*monitors*/, const SDL_Rect& /*shown*/) {}
void TMonitorCovers::Uncover() {}
bool TMonitorCovers::KeepOnTop(SDL_Window* /*window*/) { return false; }
bool TMonitorCovers::Origin(Uint32 /*windowId*/, SDL_Point& /*origin*/) const { return false; }
