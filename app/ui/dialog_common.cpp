// Placement, message boxes and edit texts of the print server's dialogs.
#include "dialog_common.h"

#include <vector>

#include "app_context.h"
#include "app_helpers.h"
#include "ui_helpers.h"

void DialogPlaceApply(HWND dialog, DialogPlace *place) {
  if (!place->known) {
    WindowCenterOnDesktop(dialog, NULL);
    return;
  }
  SetWindowPos(dialog, NULL, place->at.x, place->at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DialogPlaceRemember(HWND dialog, DialogPlace *place) {
  RECT r;
  if (!GetWindowRect(dialog, &r)) return;
  place->at.x = r.left;
  place->at.y = r.top;
  place->known = true;
}

void DialogClose(HWND dialog, DialogPlace *place, INT_PTR result) {
  DialogPlaceRemember(dialog, place);
  EndDialog(dialog, result);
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

INT_PTR DialogRun(HWND owner, const DialogTemplate &t, DLGPROC proc, void *state) {
  HINSTANCE instance = owner ? (HINSTANCE)GetWindowLongPtrA(owner, GWLP_HINSTANCE) : GetModuleHandleA(NULL);
  return DialogBoxIndirectParamA(instance, t.Get(), owner, proc, (LPARAM)state);
}
