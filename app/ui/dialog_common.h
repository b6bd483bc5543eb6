// What the print server's dialogs share: where a dialog opens, the message
// boxes in the running language, and edit texts read and wiped.
#ifndef DIALOG_COMMON_H
#define DIALOG_COMMON_H

#include <windows.h>

#include <string>

#include "dialog_template.h"

// Labels carry no id; edits of one line.
const WORD kNoId = 0xFFFF;
const DWORD kLabel = SS_LEFT;
const DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// Runs the template as a modal dialog of the owner's instance; state goes
// to WM_INITDIALOG.
INT_PTR DialogRun(HWND owner, const DialogTemplate &t, DLGPROC proc, void *state);

// Where a dialog opens: centred on the desktop the first time, then where
// it was last closed, remembered for the run.
struct DialogPlace {
  bool known = false;
  POINT at = {0, 0};
};
void DialogPlaceApply(HWND dialog, DialogPlace *place);
void DialogPlaceRemember(HWND dialog, DialogPlace *place);

// The dialog's state record: the WM_INITDIALOG parameter, kept in
// DWLP_USER.
template <class S>
S *DialogStateOf(HWND dialog, UINT message, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  return (S *)GetWindowLongPtrA(dialog, DWLP_USER);
}

// Ends the dialog with result where it stands now, remembered for the run.
void DialogClose(HWND dialog, DialogPlace *place, INT_PTR result);

// A message box whose text and caption pass through the language table.
int Notice(HWND owner, const char *text, const char *caption, UINT type);

// The control's text cut to size - 1 bytes, never splitting a character.
std::string ItemText(HWND dialog, int id, int size);

// A password read from its edit; its buffers are wiped when it goes.
class PasswordText {
 public:
  PasswordText(HWND dialog, int id);
  ~PasswordText();
  PasswordText(const PasswordText &) = delete;
  PasswordText &operator=(const PasswordText &) = delete;
  const char *get() const { return text_; }
  bool empty() const { return !text_[0]; }

 private:
  char text_[256];
};

#endif
