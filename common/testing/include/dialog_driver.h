// Drives a modal dialog of this thread from a thread timer: the timer fires
// inside the dialog's own message loop, finds the dialog and runs a script
// on it; the script ends by pressing a button that closes the dialog.
#ifndef BASE_DIALOG_DRIVER_H
#define BASE_DIALOG_DRIVER_H

#include <windows.h>
#include <functional>
#include <string>

namespace dialog_driver {

inline std::string ClassOf(HWND w) {
  char name[64] = "";
  GetClassNameA(w, name, sizeof name);
  return name;
}

// The enabled, visible dialog window of this thread (a modal dialog's
// owner is disabled while it runs); NULL when there is none.
inline HWND FindDialog() {
  HWND found = NULL;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM data) -> BOOL {
        if (ClassOf(w) == "#32770" && IsWindowVisible(w) && IsWindowEnabled(w)) {
          *(HWND *)data = w;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&found);
  return found;
}

struct State {
  std::function<void(HWND)> script;
  UINT_PTR timer = 0;
  int ticks = 0;
};
inline State &Current() {
  static State state;
  return state;
}

inline void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  State &s = Current();
  HWND dialog = FindDialog();
  if (!dialog && ++s.ticks < 2000) return;  // up to 60 s on a loaded machine
  KillTimer(NULL, s.timer);
  s.timer = 0;
  if (dialog && s.script) {
    auto script = std::move(s.script);
    s.script = nullptr;
    script(dialog);
  }
}

// Runs `open` (which shows a modal dialog and returns its result) with
// `script` applied to the dialog once it is up.
template <class F>
auto Run(std::function<void(HWND)> script, F open) -> decltype(open()) {
  State &s = Current();
  s.script = std::move(script);
  s.ticks = 0;
  s.timer = SetTimer(NULL, 0, 30, Tick);
  auto result = open();
  if (s.timer) KillTimer(NULL, s.timer);
  s.timer = 0;
  s.script = nullptr;
  return result;
}

// Presses a button of a dialog the way a click does.
inline void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

inline std::string Text(HWND w) {
  char text[512] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

inline std::wstring WideText(HWND w) {
  wchar_t text[512] = L"";
  GetWindowTextW(w, text, 512);
  return text;
}

// A control anywhere below root (child dialogs and pages included) by its
// id; NULL when there is none.
inline HWND Descendant(HWND root, int id) {
  struct Search {
    int id;
    HWND found;
  } s = {id, NULL};
  EnumChildWindows(
      root,
      [](HWND w, LPARAM data) -> BOOL {
        Search *s = (Search *)data;
        if (GetDlgCtrlID(w) != s->id) return TRUE;
        s->found = w;
        return FALSE;
      },
      (LPARAM)&s);
  return s.found;
}

// Lets the messages waiting for this thread through.
inline void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace dialog_driver

#endif
