// The template pieces, message boxes and edit texts of the print server's
// dialogs.
#include "dialog_common.h"

#include <vector>

#include "app_context.h"
#include "app_helpers.h"
#include "ui_helpers.h"
#include "varnic.h"

// Carries the shared behaviour of the dialogs: what is begun on construction or opening is undone
// by the owning object. The design bracket remembers the focus and whether the design really
// began, so its destructor ends only what it started.
DesignBracket::DesignBracket(HWND window, HREGS design)
    : focus_(GetFocus()), open_(window && design && jSysDialogBeginDesign(window, design)) {}

DesignBracket::~DesignBracket() {
  if (open_) jSysDialogEndDesign();
  if (focus_ && IsWindow(focus_)) SetFocus(focus_);
}

LogHandlerContext UserLogContext(const AppContext *c) {
  LogHandlerContext log = {};
  log.messageLog = c->messageLog;
  log.code = c->univLog;
  StrCopyN(log.tag, sizeof log.tag, c->env.loginUser.name);
  return log;
}

void LabelledEdit(DialogTemplate &t, WORD id, const char *label, short y, short width, DWORD style) {
  t.Item(kNoId, DIALOG_STATIC, kLabel, 10, (short)(y + 2), 48, 10, label);
  t.Item(id, DIALOG_EDIT, kEdit | style, 60, y, width, 13, "");
}

// With right at 200, OK covers 80 to 136 and Cancel 144 to 200, 8 units apart.
void ButtonPair(DialogTemplate &t, short right, short y, const char *ok, const char *cancel) {
  t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, (short)(right - 120), y, 56, 14, ok);
  t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, (short)(right - 56), y, 56, 14, cancel);
}

HWND PanelDialog::Open(std::unique_ptr<PanelDialog> panel, HWND parent, const DialogTemplate &t) {
  HWND window = panel ? panel->CreateModeless(parent, t) : NULL;
  if (window) {
    // Set only once the window exists: if creation fails, OnFinal must not delete the object,
    // which the unique_ptr still frees.
    panel->owned_ = true;
    panel.release();
  }
  return window;
}

int Notice(HWND owner, const char *text, const char *caption, UINT type) {
  return MessageBoxA(owner, AppLangConv(text), AppLangConv(caption), type);
}

PasswordText::PasswordText(HWND dialog, int id) {
  // Leaves an empty text if the edit cannot be read.
  text_[0] = '\0';
  GetDlgItemTextA(dialog, id, text_, sizeof text_);
}

PasswordText::~PasswordText() { SecureZeroMemory(text_, sizeof text_); }
