#include "platform/framework/Form.h"

#include <algorithm>

#include "platform/base/Component.h"
#include "platform/display/Backend.h"

TForm::~TForm() {
  // Normally Destroy() ran already; the handlers are not called from here,
  // since the derived form is gone by now.
  if (window_ != nullptr && !hosted_) SDL_DestroyWindow(window_);
}

void TForm::CreateWindow() {
  if (window_ != nullptr || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (Application.HostWindow != 0) {
    // SDL takes the host's window as it is: it selects no input on it, so the
    // host keeps its keys and pointer, and never destroys it. SDL takes the X
    // window's id in the place of a pointer.
    const auto* handle =
        reinterpret_cast<const void*>(Application.HostWindow);  // NOLINT(performance-no-int-to-ptr)
    window_ = SDL_CreateWindowFrom(handle);
    hosted_ = window_ != nullptr;
    return;
  }
  window_ = SDL_CreateWindow(
      Caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, ClientWidth, ClientHeight,
      SDL_WINDOW_HIDDEN | (Borderless ? SDL_WINDOW_BORDERLESS : 0) | Backend().windowFlags());
  if (window_ == nullptr) {
    windowError_ = SDL_GetError();  // Show() says so
    return;
  }
  if (!IconPixels.empty() && IconSize > 0) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        IconPixels.data(), IconSize, IconSize, 32, IconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon != nullptr) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
  }
}

void TForm::Show() {
  if (window_ == nullptr && !windowError_.empty() && !shown_) {
    // Nothing would be seen, and nothing but a signal could end it.
    shown_ = true;
    Application.EndWithError("no window can be shown: " + windowError_);
    return;
  }
  if (window_ == nullptr || shown_) return;
  if (hosted_) {  // placed and shown by its host
    shown_ = true;
    PaintBackground();
    for (TComponent* component : std::vector<TComponent*>(components_)) component->FormShown();
    return;
  }
  // Centre on the desktop as it is now, before any component changes the mode.
  SDL_DisplayMode desktop;
  if (CentreOnScreen && SDL_GetCurrentDisplayMode(0, &desktop) == 0) {
    SDL_SetWindowPosition(window_, std::max(0, (desktop.w - ClientWidth) / 2),
                          std::max(0, (desktop.h - ClientHeight) / 2));
  }
  for (TComponent* component : std::vector<TComponent*>(components_)) component->FormShowing();
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  shown_ = true;
  PaintBackground();
  for (TComponent* component : std::vector<TComponent*>(components_)) component->FormShown();
}

// By the window system where it fills windows itself; else through the
// window's own framebuffer, the path the display component presents by too: a
// window takes either that or a renderer, never both.
void TForm::PaintBackground() {
  const SDL_Color colour{Color.R, Color.G, Color.B, 255};
  if (Backend().fillBackground != nullptr && Backend().fillBackground(window_, colour)) return;
  if (!Backend().lendsFramebuffer) return;  // the display component's frames are all it shows
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, colour.r, colour.g, colour.b));
  SDL_UpdateWindowSurface(window_);
}

void TForm::HandleEvent(const SDL_Event& event) {
  for (TComponent* component : std::vector<TComponent*>(components_)) {
    if (component->HandleEvent(event)) return;
  }
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
    PaintBackground();
    return;
  }
  char32_t key = keys_.Translate(event);
  if (key != 0 && OnKeyPress) OnKeyPress(this, key);
}

void TForm::BoxShowing(bool showing) {
  for (TComponent* component : std::vector<TComponent*>(components_)) {
    component->BoxShowing(showing);
  }
}

void TForm::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (window_ != nullptr && !hosted_) SDL_HideWindow(window_);
  if (OnDestroy) OnDestroy(this);
  for (TComponent* component : std::vector<TComponent*>(components_)) {
    component->FormWindowDestroying();
  }
  // SDL would unmap the host's window before forgetting it, and the host (a
  // settings dialog's preview pane) goes on showing it after we end.
  if (window_ != nullptr && !hosted_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void TForm::AddComponent(TComponent* component) { components_.push_back(component); }

void TForm::RemoveComponent(TComponent* component) { std::erase(components_, component); }
