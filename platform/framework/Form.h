// TForm: a top-level window with the events a form has.
//
// Lifecycle, driven by TApplication:
//   Loaded()   build the form's components and settings from its description
//   OnCreate   the creation handler (an exception escaping it is reported and swallowed)
//   CreateWindow()  the window is made, still hidden
//   Show()     first showing: centred on the desktop as it is now, shown, components told
//   events     keys become characters for OnKeyPress; other events go to the components
//   Destroy()  hidden; OnDestroy; components told the window goes; window destroyed
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Keyboard.h"
#include "platform/draw/Graphics.h"
#include "platform/framework/Application.h"

class TComponent;

class TForm : public TObject, public TComponentOwner {
 public:
  using NotifyEvent = std::function<void(TObject* sender)>;
  using KeyPressEvent = std::function<void(TObject* sender, char32_t& key)>;

  TForm() = default;
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // Settings, from the form's description.
  std::string Caption;
  int ClientWidth = 0;
  int ClientHeight = 0;
  TColor Color = clBlack;
  bool Borderless = false;
  bool CentreOnScreen = false;            // at the first showing, on the desktop as it is then
  std::vector<std::uint32_t> IconPixels;  // 32 x 32, ARGB8888, empty for none
  int IconSize = 0;

  NotifyEvent OnCreate;
  NotifyEvent OnDestroy;
  KeyPressEvent OnKeyPress;

  virtual void Loaded() {}
  void CreateWindow();
  void Show();
  void HandleEvent(const SDL_Event& event);
  // Tells the components (TComponent::BoxShowing).
  void BoxShowing(bool showing);
  void Destroy();

  SDL_Window* Window() const override { return window_; }
  // True when the window is the host's (Application.HostWindow), not ours.
  bool Hosted() const override { return hosted_; }
  bool Shown() const { return shown_; }

  void AddComponent(TComponent* component) override;
  void RemoveComponent(TComponent* component) override;

 private:
  void PaintBackground();

  SDL_Window* window_ = nullptr;
  std::string windowError_;  // why SDL made no window
  std::vector<TComponent*> components_;
  TKeyTranslator keys_;
  bool shown_ = false;
  bool hosted_ = false;
  bool destroyed_ = false;
};
