// The login dialog (at start and when the user changes) and the
// registration of the first general administrator.
#include <string.h>

#include <string>

#include "app_helpers.h"
#include "dialog_common.h"
#include "no_throw.h"
#include "ui_helpers.h"
#include "user_dialogs.h"

namespace {

const int kPasswordLimit = 127;

// Shared by both dialogs' runs: the table and the caller's record.
struct LoginState {
  UserTable *table;
  UserRecord *record;
  int replaced;
};

// ---------------------------------------------------------------------
// Login

void TryLogin(HWND dialog, LoginState *s) {
  std::string id = ItemText(dialog, IDC_USER_ID, USER_ID_SIZE);
  PasswordText password(dialog, IDC_USER_PASSWORD);
  int32_t index = id.empty() ? -1 : UserTableFind(s->table, id.c_str(), NULL);
  UserRecord *user = UserTableGet(s->table, index, NULL);
  if (!user || !UserPasswordVerify(user, password.get())) {
    Notice(dialog, "ログイン出来ません。入力されたユーザー情報を確認して下さい。", "ユーザーログイン",
           MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, IDC_USER_ID));
    return;
  }
  // A password of an earlier user file: from now on only its stored form.
  if (!UserPasswordIsStored(user->pwd) && UserPasswordSet(user, password.get())) s->replaced = 1;
  *s->record = *user;
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK LoginProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  LoginState *s = DialogStateOf<LoginState>(dialog, message, lParam);
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dialog, IDC_USER_NAME, s->record->name);
      SetDlgItemTextA(dialog, IDC_USER_ID, s->record->id);
      SendDlgItemMessageA(dialog, IDC_USER_ID, EM_LIMITTEXT, USER_ID_SIZE - 1, 0);
      SendDlgItemMessageA(dialog, IDC_USER_PASSWORD, EM_LIMITTEXT, kPasswordLimit, 0);
      WindowCenterOnDesktop(dialog, NULL);
      // The remembered user only types the password.
      SetFocus(GetDlgItem(dialog, s->record->id[0] ? IDC_USER_PASSWORD : IDC_USER_ID));
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          NoThrowVoid([&] { TryLogin(dialog, s); });
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

DialogTemplate LoginTemplate() {
  DialogTemplate t(AppLangConv("ログイン"), 200, 92);
  t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 12, 48, 10, AppLangConv("名前："));
  t.Item(IDC_USER_NAME, DIALOG_STATIC, kLabel | SS_NOPREFIX, 60, 12, 130, 10, "");
  t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 31, 48, 10, AppLangConv("ID："));
  t.Item(IDC_USER_ID, DIALOG_EDIT, kEdit, 60, 29, 130, 13, "");
  t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 50, 48, 10, AppLangConv("ﾊﾟｽﾜｰﾄﾞ："));
  t.Item(IDC_USER_PASSWORD, DIALOG_EDIT, kEdit | ES_PASSWORD, 60, 48, 130, 13, "");
  t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 70, 56, 14, AppLangConv("ログイン"));
  t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 134, 70, 56, 14, AppLangConv("キャンセル"));
  return t;
}

// ---------------------------------------------------------------------
// Registration of the first general administrator

const char kRegistCaption[] = "総合管理者の登録";
DialogPlace gRegistPlace;  // user-interface thread only

void TryRegist(HWND dialog, LoginState *s) {
  std::string id = ItemText(dialog, IDC_USER_ID, USER_ID_SIZE);
  std::string name = ItemText(dialog, IDC_USER_NAME, USER_NAME_SIZE);
  PasswordText password(dialog, IDC_USER_PASSWORD);
  const char *problem = NULL;
  if (id.empty() || name.empty() || password.empty())
    problem = "登録項目が未入力です。\n入力内容を確認して下さい。";
  else if (!UserIdIsValid(id.c_str()))
    problem = "ユーザーIDが正しくありません。\n入力内容を確認してください。";
  else if (UserTableFind(s->table, id.c_str(), NULL) >= 0)
    problem = "登録済みのユーザー情報です。";
  UserRecord entered = *s->record;
  if (!problem && !UserPasswordSet(&entered, password.get())) problem = "パスワードを保存できません。";
  if (problem) {
    Notice(dialog, problem, kRegistCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  StrCopyN(entered.id, sizeof entered.id, id.c_str());
  StrCopyN(entered.name, sizeof entered.name, name.c_str());
  *s->record = entered;
  SecureZeroMemory(&entered, sizeof entered);
  DialogClose(dialog, &gRegistPlace, 1);
}

INT_PTR CALLBACK RegistProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  LoginState *s = DialogStateOf<LoginState>(dialog, message, lParam);
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dialog, IDC_USER_ID, s->record->id);
      SetDlgItemTextA(dialog, IDC_USER_NAME, s->record->name);
      SendDlgItemMessageA(dialog, IDC_USER_ID, EM_LIMITTEXT, USER_ID_SIZE - 1, 0);
      SendDlgItemMessageA(dialog, IDC_USER_NAME, EM_LIMITTEXT, USER_NAME_SIZE - 1, 0);
      SendDlgItemMessageA(dialog, IDC_USER_PASSWORD, EM_LIMITTEXT, kPasswordLimit, 0);
      DialogPlaceApply(dialog, &gRegistPlace);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          NoThrowVoid([&] { TryRegist(dialog, s); });
          return TRUE;
        case IDCANCEL:
          DialogClose(dialog, &gRegistPlace, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

DialogTemplate RegistTemplate() {
  DialogTemplate t(AppLangConv(kRegistCaption), 250, 124);
  t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 8, 230, 20,
         AppLangConv("※このプログラムを起動するには総合管理者を登録する必要があります。"));
  t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 38, 48, 10, AppLangConv("ID："));
  t.Item(IDC_USER_ID, DIALOG_EDIT, kEdit, 60, 36, 80, 13, "");
  t.Item(kNoId, DIALOG_STATIC, kLabel, 146, 38, 96, 10, AppLangConv("*(半角英数字16文字以内)"));
  t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 57, 48, 10, AppLangConv("名前："));
  t.Item(IDC_USER_NAME, DIALOG_EDIT, kEdit, 60, 55, 180, 13, "");
  t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 76, 48, 10, AppLangConv("ﾊﾟｽﾜｰﾄﾞ："));
  t.Item(IDC_USER_PASSWORD, DIALOG_EDIT, kEdit | ES_PASSWORD, 60, 74, 180, 13, "");
  t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 100, 56, 14, "OK");
  t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 184, 100, 56, 14, AppLangConv("ｷｬﾝｾﾙ"));
  return t;
}

}  // namespace

extern "C" int UserLoginDialogEx(HWND owner, UserTable *table, UserRecord *record, int *replaced) {
  if (replaced) *replaced = 0;
  if (!table || !record) return 0;
  return NoThrow(0, [&] {
    LoginState s = {table, record, 0};
    INT_PTR result = DialogRun(owner, LoginTemplate(), LoginProc, &s);
    if (replaced) *replaced = s.replaced;
    return result == 1 ? 1 : 0;
  });
}

extern "C" int UserLoginDialog(HWND owner, UserTable *table, UserRecord *record) {
  return UserLoginDialogEx(owner, table, record, NULL);
}

extern "C" int SuperUserRegistDialog(HWND owner, UserTable *table, UserRecord *record) {
  if (!table || !record) return 0;
  return NoThrow(0, [&] {
    LoginState s = {table, record, 0};
    return DialogRun(owner, RegistTemplate(), RegistProc, &s) == 1 ? 1 : 0;
  });
}
