// What the print server's dialogs share besides the dialog base: the
// template pieces, the message boxes in the running language, and edit
// texts read and wiped.
#ifndef DIALOG_COMMON_H
#define DIALOG_COMMON_H

#include <windows.h>

#include <memory>
#include <string>

#include "dialog_base.h"
#include "dialog_fields.h"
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

// A child dialog that is part of a window (a panel, a bar, a page, a
// pane): modeless, placed by its parent; Enter and Esc are no commands
// for it. Opened through Open, the window owns the object and frees it
// when it is gone; otherwise its owner keeps it beyond the window.
class PanelDialog : public DialogBase {
 public:
  // The window, or NULL (the object is then freed).
  static HWND Open(std::unique_ptr<PanelDialog> panel, HWND parent, const DialogTemplate &t);

 protected:
  PanelDialog() : DialogBase(nullptr, 0, kDialogAsTemplate) {}
  void OnOk(HWND) override {}
  void OnCancel(HWND) override {}
  void OnFinal() override {
    if (owned_) delete this;
  }

 private:
  bool owned_ = false;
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
