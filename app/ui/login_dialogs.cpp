// The login dialog (at start and when the user changes) and the
// registration of the first general administrator.
#include <string.h>

#include <string>

#include "app_helpers.h"
#include "dialog_common.h"
#include "no_throw.h"
#include "user_dialogs_internal.h"

namespace {

// ---------------------------------------------------------------------
// Login: centred at every opening.

class LoginDialog : public DialogBase {
 public:
  // The table and the record stay the caller's and must outlive the dialog; the record is both the
  // user to propose and the place for the result.
  LoginDialog(UserTable *table, UserRecord *record) : DialogBase(NULL, 0), table_(table), record_(record) {}
  bool replaced() const { return replaced_; }

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv("ログイン"), 200, 92);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 12, 48, 10, AppLangConv("名前："));
    t.Item(IDC_USER_NAME, DIALOG_STATIC, kLabel | SS_NOPREFIX, 60, 12, 130, 10, "");
    LabelledEdit(t, IDC_USER_ID, AppLangConv("ID："), 29, 130);
    LabelledEdit(t, IDC_USER_PASSWORD, AppLangConv("ﾊﾟｽﾜｰﾄﾞ："), 48, 130, ES_PASSWORD);
    ButtonPair(t, 190, 70, AppLangConv("ログイン"), AppLangConv("キャンセル"));
    return t;
  }

 private:
  BOOL OnInit(HWND dialog) override {
    UserEditsInit(dialog, record_);
    // The remembered user only types the password.
    SetFocus(GetDlgItem(dialog, record_->id[0] ? IDC_USER_PASSWORD : IDC_USER_ID));
    return FALSE;
  }

  void OnOk(HWND dialog) override {
    std::string id = FieldString(dialog, IDC_USER_ID, USER_ID_SIZE);
    PasswordText password(dialog, IDC_USER_PASSWORD);
    // An empty ID skips the search and passes on index -1. An unknown user and a wrong password
    // end in the same notice, which does not tell which of the two was wrong, and the dialog stays
    // open.
    int32_t index = id.empty() ? -1 : UserTableFind(table_, id.c_str(), NULL);
    UserRecord *user = UserTableGet(table_, index, NULL);
    if (!user || !UserPasswordVerify(user, password.get())) {
      Notice(dialog, "ログイン出来ません。入力されたユーザー情報を確認して下さい。", "ユーザーログイン",
             MB_OK | MB_ICONEXCLAMATION);
      SetFocus(GetDlgItem(dialog, IDC_USER_ID));
      return;
    }
    // A password of an earlier user file: from now on only its stored form.
    if (!UserPasswordIsStored(user->pwd) && UserPasswordSet(user, password.get())) replaced_ = true;
    *record_ = *user;
    Close(dialog, 1);
  }

  UserTable *table_;
  UserRecord *record_;
  bool replaced_ = false;
};

// ---------------------------------------------------------------------
// Registration of the first general administrator

const char kRegistCaption[] = "総合管理者の登録";
// Handed to the base class in place of the NULL that the login dialog gives; it is shared by all
// openings of the registration.
DialogPlace gRegistPlace;  // user-interface thread only

class RegistDialog : public DialogBase {
 public:
  RegistDialog(UserTable *table, UserRecord *record)
      : DialogBase(&gRegistPlace, 0), table_(table), record_(record) {}

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv(kRegistCaption), 250, 124);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 8, 230, 20,
           AppLangConv("※このプログラムを起動するには総合管理者を登録する必要があります。"));
    LabelledEdit(t, IDC_USER_ID, AppLangConv("ID："), 36, 80);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 146, 38, 96, 10, AppLangConv("*(半角英数字16文字以内)"));
    LabelledEdit(t, IDC_USER_NAME, AppLangConv("名前："), 55, 180);
    LabelledEdit(t, IDC_USER_PASSWORD, AppLangConv("ﾊﾟｽﾜｰﾄﾞ："), 74, 180, ES_PASSWORD);
    ButtonPair(t, 240, 100, "OK", AppLangConv("ｷｬﾝｾﾙ"));
    return t;
  }

 private:
  BOOL OnInit(HWND dialog) override {
    UserEditsInit(dialog, record_);
    return TRUE;
  }

  // The first rule that fails picks the notice, and the dialog then stays open with the input. The
  // table is only searched for a duplicate ID, not added to: the new user reaches the caller
  // through the record alone.
  void OnOk(HWND dialog) override {
    std::string id = FieldString(dialog, IDC_USER_ID, USER_ID_SIZE);
    std::string name = FieldString(dialog, IDC_USER_NAME, USER_NAME_SIZE);
    PasswordText password(dialog, IDC_USER_PASSWORD);
    const char *problem = NULL;
    if (id.empty() || name.empty() || password.empty())
      problem = "登録項目が未入力です。\n入力内容を確認して下さい。";
    else if (!UserIdIsValid(id.c_str()))
      problem = "ユーザーIDが正しくありません。\n入力内容を確認してください。";
    else if (UserTableFind(table_, id.c_str(), NULL) >= 0)
      problem = "登録済みのユーザー情報です。";
    // The work is done on a copy of the caller's record, which keeps the fields not asked for
    // here. The record itself is overwritten only after every check has passed, so a refused or
    // cancelled entry leaves it as it was.
    UserRecord entered = *record_;
    // Tried only when the other checks passed, so that an earlier problem keeps its own message.
    if (!problem && !UserPasswordSet(&entered, password.get())) problem = "パスワードを保存できません。";
    if (problem) {
      Notice(dialog, problem, kRegistCaption, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    StrCopyN(entered.id, sizeof entered.id, id.c_str());
    StrCopyN(entered.name, sizeof entered.name, name.c_str());
    *record_ = entered;
    // Unlike a plain memset, this clearing of the copy with its password data cannot be optimised
    // away.
    SecureZeroMemory(&entered, sizeof entered);
    Close(dialog, 1);
  }

  UserTable *table_;
  UserRecord *record_;
};

}  // namespace

extern "C" int UserLoginDialogEx(HWND owner, UserTable *table, UserRecord *record, int *replaced) {
  // Cleared before the checks, so an early return also leaves a defined value. When it comes back
  // as 1, a login has rewritten a password in the user's record and the table differs from what
  // was loaded.
  if (replaced) *replaced = 0;
  if (!table || !record) return 0;
  return NoThrowAt(__func__, 0, [&] {
    LoginDialog d(table, record);
    INT_PTR result = d.RunModal(owner, LoginDialog::Template());
    if (replaced) *replaced = d.replaced() ? 1 : 0;
    return result == 1 ? 1 : 0;
  });
}

extern "C" int UserLoginDialog(HWND owner, UserTable *table, UserRecord *record) {
  return UserLoginDialogEx(owner, table, record, NULL);
}

// Returns 1 only when OK was accepted; a cancel, a failure to open and a NULL argument all give 0.
extern "C" int SuperUserRegistDialog(HWND owner, UserTable *table, UserRecord *record) {
  if (!table || !record) return 0;
  return NoThrowAt(__func__, 0, [&] {
    RegistDialog d(table, record);
    return d.RunModal(owner, RegistDialog::Template()) == 1 ? 1 : 0;
  });
}
