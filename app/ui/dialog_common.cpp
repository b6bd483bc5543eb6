// The modal dialog base, message boxes and edit texts of the print server's
// dialogs.
#include "dialog_common.h"

#include <vector>

#include "app_context.h"
#include "app_helpers.h"
#include "no_throw.h"
#include "ui_helpers.h"
#include "varnic.h"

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

void ButtonPair(DialogTemplate &t, short right, short y, const char *ok, const char *cancel) {
  t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, (short)(right - 120), y, 56, 14, ok);
  t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, (short)(right - 56), y, 56, 14, cancel);
}

INT_PTR ModalDialog::Run(HWND owner, const DialogTemplate &t) {
  HINSTANCE instance = owner ? (HINSTANCE)GetWindowLongPtrA(owner, GWLP_HINSTANCE) : GetModuleHandleA(NULL);
  return DialogBoxIndirectParamA(instance, t.Get(), owner, Proc, (LPARAM)this);
}

void ModalDialog::Close(HWND dialog, INT_PTR result) {
  RECT r;
  if (place_ && GetWindowRect(dialog, &r)) {
    place_->at = {r.left, r.top};
    place_->known = true;
  }
  EndDialog(dialog, result);
}

INT_PTR CALLBACK ModalDialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  ModalDialog *d = (ModalDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  if (!d) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      if (d->place_ && d->place_->known)
        SetWindowPos(dialog, NULL, d->place_->at.x, d->place_->at.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      else
        WindowCenterOnDesktop(dialog, NULL);
      return NoThrowAt(__func__, TRUE, [&] { return d->OnInit(dialog); });
    case WM_COMMAND: {
      WORD id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == IDOK) {
        NoThrowVoidAt(__func__, [&] { d->OnOk(dialog); });
        return TRUE;
      }
      if (id == IDCANCEL) {
        d->Close(dialog, d->cancelResult_);
        return TRUE;
      }
      return NoThrowAt(__func__, false, [&] { return d->OnCommand(dialog, id, code); }) ? TRUE : FALSE;
    }
    case WM_NOTIFY:
      return NoThrowAt(__func__, false, [&] { return d->OnNotify(dialog, (const NMHDR *)lParam); }) ? TRUE : FALSE;
    default:
      if (message >= WM_APP)
        return NoThrowAt(__func__, false, [&] { return d->OnMessage(dialog, message, wParam, lParam); }) ? TRUE : FALSE;
  }
  return FALSE;
}

int Notice(HWND owner, const char *text, const char *caption, UINT type) {
  return MessageBoxA(owner, AppLangConv(text), AppLangConv(caption), type);
}

std::string ItemText(HWND dialog, int id, int size) {
  int length = GetWindowTextLengthA(GetDlgItem(dialog, id));
  std::vector<char> text((size_t)(length > 0 ? length : 0) + 1, '\0');
  GetDlgItemTextA(dialog, id, text.data(), (int)text.size());
  std::vector<char> cut((size_t)size, '\0');
  StrCopyN(cut.data(), size, text.data());
  return cut.data();
}

PasswordText::PasswordText(HWND dialog, int id) {
  text_[0] = '\0';
  GetDlgItemTextA(dialog, id, text_, sizeof text_);
}

PasswordText::~PasswordText() { SecureZeroMemory(text_, sizeof text_); }
