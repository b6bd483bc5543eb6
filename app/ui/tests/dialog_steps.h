// Drives a chain of this thread's modal dialogs and message boxes: each
// step waits for the enabled dialog of its caption, acts on it (usually
// ending with a button), and the next step waits until that dialog has
// closed or been disabled by a box of its own. A dialog that no step
// expects is recorded and cancelled, so a wrong turn fails the test
// instead of hanging it.
#ifndef DIALOG_STEPS_H
#define DIALOG_STEPS_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_driver.h"

class DialogSteps {
 public:
  using Action = std::function<void(HWND)>;

  DialogSteps &Then(const char *caption, Action act) {
    steps_.push_back({caption, std::move(act)});
    return *this;
  }

  // Runs open (which shows the first dialog and returns its result) with
  // the steps applied as the dialogs come up.
  template <class F>
  auto Run(F open) -> decltype(open()) {
    gCurrent = this;
    timer_ = SetTimer(NULL, 0, 30, Tick);
    auto result = open();
    KillTimer(NULL, timer_);
    gCurrent = nullptr;
    return result;
  }

  bool AllRan() const { return next_ == steps_.size(); }
  // Captions of the dialogs that came up where no step expected them.
  const std::vector<std::string> &unexpected() const { return unexpected_; }

 private:
  struct Step {
    std::string caption;
    Action act;
  };

  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (gCurrent) gCurrent->Poll();
  }

  void Poll() {
    if (last_ && IsWindow(last_) && IsWindowEnabled(last_) && IsWindowVisible(last_)) {
      if (++waited_ < 2000) return;  // up to a minute for the step's button to act
      last_ = NULL;
    }
    last_ = NULL;
    waited_ = 0;
    HWND dialog = dialog_driver::FindDialog();
    if (!dialog) return;
    std::string caption = dialog_driver::Text(dialog);
    if (next_ < steps_.size() && caption == steps_[next_].caption) {
      last_ = dialog;
      steps_[next_++].act(dialog);
      return;
    }
    unexpected_.push_back(caption);
    last_ = dialog;
    dialog_driver::Press(dialog, IDCANCEL);
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  HWND last_ = NULL;
  int waited_ = 0;
  UINT_PTR timer_ = 0;
  std::vector<std::string> unexpected_;
  static inline DialogSteps *gCurrent = nullptr;
};

// The texts of a message box (its static controls), joined.
inline std::string BoxText(HWND box) {
  std::string text;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (dialog_driver::ClassOf(child) == "Static") text += dialog_driver::Text(child);
  return text;
}

inline void SetText(HWND dialog, int id, const char *text) { SetDlgItemTextA(dialog, id, text); }
inline std::string GetText(HWND dialog, int id) { return dialog_driver::Text(GetDlgItem(dialog, id)); }

#endif
