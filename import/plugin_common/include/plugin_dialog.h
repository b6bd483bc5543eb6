// Small helpers of the loader plug-ins' option dialogs: centring and
// numeric fields clamped to a range.
#ifndef PLUGIN_DIALOG_H
#define PLUGIN_DIALOG_H

#include <windows.h>

#include <stdlib.h>

inline void DialogCentre(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
  SetWindowPos(dialog, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The number in a field (0 for no digits).
inline int DialogNumber(HWND dialog, int id) {
  char text[32] = "";
  GetDlgItemTextA(dialog, id, text, sizeof(text));
  return atoi(text);
}

inline void DialogSetNumber(HWND dialog, int id, int value) {
  char text[32];
  wsprintfA(text, "%d", value);
  SetDlgItemTextA(dialog, id, text);
}

// Clamps the field's number to low..high, shows it and returns it.
inline int DialogClampField(HWND dialog, int id, int low, int high) {
  int value = DialogNumber(dialog, id);
  value = value < low ? low : value > high ? high : value;
  DialogSetNumber(dialog, id, value);
  return value;
}

inline void DialogCheck(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on == 1 ? BST_CHECKED : BST_UNCHECKED); }
inline int DialogChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

#endif  // PLUGIN_DIALOG_H
