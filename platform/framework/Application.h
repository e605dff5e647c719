// TApplication: our stand-in for the application object, and its message loop.
//
//   Application.Initialize();             // SDL video up (exits with a message if no display)
//   Application.Title = "...";
//   Application.CreateForm(MForm);        // MForm set, form loaded, OnCreate run, window
//                                         // made hidden
//   Application.Run();                    // shows the main form, then the loop below
//   return Application.Finish();          // destroys the main form, returns the exit code
//
// The loop, one pass at a time:
//   - a waiting event is handled (an exception escaping it is reported, the loop goes on);
//   - the quit request ends the loop; it is an event in the queue, so events already
//     waiting are handled first, and no idle processing runs once it is read;
//   - with no event waiting, idle processing runs once: each idle client (the frame
//     timer) may do its work and says how long until it next needs a pass; the loop then
//     waits for the next event that long at most, and never longer than kLongestWaitMs.
// The window manager's close, SIGINT and SIGTERM all arrive as SDL_QUIT and post the
// quit request, so the normal shutdown runs and the display is always given back.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Component.h"

class TForm;

// Something that runs in the loop's idle processing and follows activation.
class TIdleClient {
 public:
  virtual ~TIdleClient() = default;
  // Returns the milliseconds until it next needs an idle pass, or -1 for none.
  virtual int Idle() = 0;
  virtual void ActiveChanged(bool active) = 0;
};

class TApplication {
 public:
  // Text of the error report (message box and a line on stderr by default).
  using ErrorReporter = std::function<void(const std::string& text)>;

  void Initialize();

  std::string Title;
  int ExitCode = 0;

  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>();
    reference = form.get();
    AdoptForm(std::move(form));
  }

  void Run();
  static constexpr int kLongestWaitMs = 50;
  void Terminate();
  // A failure that leaves nothing to show: "zorvane: `what`" on stderr, exit
  // status 1, and the loop ends as after Terminate.
  void EndWithError(const std::string& what);
  bool Terminated() const { return quitPosted_; }
  int Finish();

  bool Active() const { return active_; }
  void SetActive(bool active);

  // Shows the error report for a failure that escaped a handler.
  void ShowException(const std::exception& error);
  void SetErrorReporter(ErrorReporter reporter) { reporter_ = std::move(reporter); }

  TForm* MainForm() const { return mainForm_.get(); }

  // The host's window to draw into instead of a window of our own (X window
  // id); 0 for none. See HostWindow.h.
  unsigned long HostWindow = 0;

  // A child process that outlives everything else and must never be ended
  // along with an error box (the display watchdog); 0 for none.
  pid_t KeepChild = 0;

  void AddIdleClient(TIdleClient* client);
  void RemoveIdleClient(TIdleClient* client);

  // Test seam: back to the state at process start (no form, active, nothing posted).
  void Reset();

 private:
  void AdoptForm(std::unique_ptr<TForm> form);
  void Dispatch(const SDL_Event& event);
  int RunIdle();
  unsigned QuitEventType();

  std::unique_ptr<TForm> mainForm_;
  std::vector<TIdleClient*> idleClients_;
  ErrorReporter reporter_;
  bool active_ = true;
  bool quitPosted_ = false;
  unsigned quitEventType_ = 0;
};

extern TApplication Application;
