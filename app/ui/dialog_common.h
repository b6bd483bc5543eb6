// What the print server's dialogs share: the modal dialog base (its state
// on the window, OK and Cancel, where it opens), the message boxes in the
// running language, and edit texts read and wiped.
#ifndef DIALOG_COMMON_H
#define DIALOG_COMMON_H

#include <windows.h>

#include <string>

#include "dialog_template.h"
#include "app_context.h"
#include "message_log.h"

// Labels carry no id; edits of one line.
const WORD kNoId = 0xFFFF;
const DWORD kLabel = SS_LEFT;
const DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// A label (x 10, 48 wide) and an edit (from x 60) on the row at y.
void LabelledEdit(DialogTemplate &t, WORD id, const char *label, short y, short width, DWORD style = 0);
// The default button and Cancel, 56 x 14 each, the pair ending at right.
void ButtonPair(DialogTemplate &t, short right, short y, const char *ok, const char *cancel);

// Where a dialog opens: centred on the desktop the first time, then where
// it was last closed, remembered for the run.
struct DialogPlace {
  bool known = false;
  POINT at = {0, 0};
};

// A modal dialog of an in-memory template. The object is the dialog's
// state for its run; OK calls OnOk (which ends the dialog with Close when
// the entries hold), Cancel and Esc end it with the cancel result.
class ModalDialog {
 public:
  virtual ~ModalDialog() = default;
  // The dialog's result; -1 when it could not be shown.
  INT_PTR Run(HWND owner, const DialogTemplate &t);

 protected:
  // place NULL: centred at every opening.
  ModalDialog(DialogPlace *place, INT_PTR cancelResult) : place_(place), cancelResult_(cancelResult) {}
  // The WM_INITDIALOG result: FALSE when it set the focus itself.
  virtual BOOL OnInit(HWND dialog) = 0;
  virtual void OnOk(HWND dialog) = 0;
  // Any other command; true when handled.
  virtual bool OnCommand(HWND, WORD /*id*/, WORD /*code*/) { return false; }
  // A notification of a control; true when handled.
  virtual bool OnNotify(HWND, const NMHDR *) { return false; }
  // Any other message (WM_APP and up); true when handled.
  virtual bool OnMessage(HWND, UINT, WPARAM, LPARAM) { return false; }
  // Ends the run with result, its place remembered.
  void Close(HWND dialog, INT_PTR result);

 private:
  static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  DialogPlace *place_;
  INT_PTR cancelResult_;
};

// Dialogs and message boxes in between take the main window's design.
class DesignBracket {
 public:
  DesignBracket(HWND window, HREGS design);
  DesignBracket(HWND window, const AppContext *c) : DesignBracket(window, c ? c->design : NULL) {}
  ~DesignBracket();
  DesignBracket(const DesignBracket &) = delete;
  DesignBracket &operator=(const DesignBracket &) = delete;

 private:
  HWND focus_;
  bool open_;
};

// Log lines with the logged-in user's name as tag.
LogHandlerContext UserLogContext(const AppContext *c);

// A message box whose text and caption pass through the language table.
int Notice(HWND owner, const char *text, const char *caption, UINT type);

// The control's text cut to size - 1 bytes, never splitting a character.
std::string ItemText(HWND dialog, int id, int size);

// A password read from its edit; its buffer is wiped when it goes.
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
