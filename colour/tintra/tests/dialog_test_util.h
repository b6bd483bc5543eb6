// Driving Tintra's dialogs in tests: a dialog's controls by message, mouse
// clicks at a control's own coordinates, and the boxes and file dialogs
// that come up inside a dialog (answered from a timer of their own, since
// they run their own message loop).
#ifndef TINTRA_DIALOG_TEST_UTIL_H
#define TINTRA_DIALOG_TEST_UTIL_H

#include <windows.h>

#include <functional>
#include <string>

#include "dialog_driver.h"
#include "suite_testing.h"

namespace tintra_test {

using dialog_driver::Press;
using dialog_driver::Text;

inline std::string ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

// Types a text into an edit and lets it lose the focus.
inline void Type(HWND dialog, int id, const char *text) {
  SetDlgItemTextA(dialog, id, text);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), (LPARAM)GetDlgItem(dialog, id));
}

// Clicks a button as the user does (radio buttons and check boxes take
// their new state first).
inline void Click(HWND dialog, int id, bool checked = true) {
  HWND button = GetDlgItem(dialog, id);
  LONG style = GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK;
  if (style == BS_AUTORADIOBUTTON || style == BS_AUTOCHECKBOX)
    SendMessageA(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

inline bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Sends a mouse message to the dialog for the point (x, y) of control id.
inline void Mouse(HWND dialog, UINT message, int id, int x, int y) {
  POINT p = {x, y};
  MapWindowPoints(GetDlgItem(dialog, id), dialog, &p, 1);
  SendMessageA(dialog, message, message == WM_MOUSEMOVE ? MK_LBUTTON : 0, MAKELPARAM(p.x, p.y));
}

inline SIZE ClientSize(HWND dialog, int id) {
  RECT r = {0, 0, 0, 0};
  GetClientRect(GetDlgItem(dialog, id), &r);
  return {r.right, r.bottom};
}

// The texts of a box's static controls, joined.
inline std::string BoxText(HWND box) {
  std::string text;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (dialog_driver::ClassOf(child) == "Static") text += Text(child);
  return text;
}

// Answers the next dialog of this thread that comes up over `under`: keeps
// its caption and texts and runs `act` on it (which ends it), from a timer
// that fires inside the box's own message loop.
class Answer {
 public:
  Answer(HWND under, std::function<void(HWND)> act) : under_(under), act_(std::move(act)) {
    Current() = this;
    timer_ = SetTimer(NULL, 0, 30, Tick);
  }
  ~Answer() {
    if (timer_) KillTimer(NULL, timer_);
    if (Current() == this) Current() = nullptr;
  }
  bool seen() const { return seen_; }
  const std::string &caption() const { return caption_; }
  const std::string &text() const { return text_; }

  // A box answered with its button.
  static std::function<void(HWND)> Button(int id) {
    return [id](HWND box) { Press(box, id); };
  }
  // A file dialog answered with a name.
  static std::function<void(HWND)> FileName(const std::string &path) {
    return [path](HWND d) {
      HWND name = GetDlgItem(d, 0x47c);
      if (!name) name = GetDlgItem(d, 0x480);
      SetWindowTextA(name, path.c_str());
      Press(d, IDOK);
    };
  }

 private:
  static Answer *&Current() {
    static Answer *current = nullptr;
    return current;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Answer *a = Current();
    if (!a || a->seen_) return;
    HWND box = dialog_driver::FindDialog();
    if (!box || box == a->under_) return;
    a->seen_ = true;
    KillTimer(NULL, a->timer_);
    a->timer_ = 0;
    a->caption_ = Text(box);
    a->text_ = BoxText(box);
    a->act_(box);
  }

  HWND under_;
  std::function<void(HWND)> act_;
  UINT_PTR timer_ = 0;
  bool seen_ = false;
  std::string caption_, text_;
};

struct Answered {
  bool came;
  std::string caption, text;
};

// Presses a button of `dialog` that brings up a box or file dialog, answers
// it and waits until the dialog is enabled again.
inline Answered PressAndAnswer(HWND dialog, int id, std::function<void(HWND)> act) {
  Answer answer(dialog, std::move(act));
  Press(dialog, id);
  bool came = WaitFor([&] { return answer.seen() && (!IsWindow(dialog) || IsWindowEnabled(dialog)); }, 60000);
  return {came, answer.caption(), answer.text()};
}

}  // namespace tintra_test

#endif
