// User management: the list of the users the logged-in administrator may
// manage, and the dialog in which one user is added or changed.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "app_helpers.h"
#include "dialog_common.h"
#include "no_throw.h"
#include "user_dialogs_internal.h"

namespace {

// Lets an administrator add, change and delete the entries of a user table in memory.
// UserManageDialog takes the login's level from the table and shows the list; adding and changing
// go through AskUser, which reopens the setup dialog until the ID is acceptable or the user
// cancels. Each row carries its user's table index, so the list is refilled after every change to
// the table. Template ownership is kept in step with changed and deleted users. Saving to disk is
// left to the caller.
const char kManageCaption[] = "ユーザー管理";

// ---------------------------------------------------------------------
// One user: ID, name, password, level

DialogPlace gSetupPlace;   // user-interface thread only
DialogPlace gManagePlace;

// Edits one record. An editorLevel_ of -1 means that an existing user is changed; otherwise a user
// is being added and it is the level of whoever adds. The caller's record is written only at the
// end of a successful OnOk, so cancelling leaves it as it was.
class SetupDialog : public DialogBase {
 public:
  SetupDialog(UserRecord *record, int32_t editorLevel)
      : DialogBase(&gSetupPlace, 0), record_(record), editorLevel_(editorLevel) {}

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv("ユーザー登録・変更"), 250, 118);
    LabelledEdit(t, IDC_USER_ID, AppLangConv("ID："), 10, 80);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 146, 12, 96, 10, AppLangConv("* (半角英数字16文字以内)"));
    LabelledEdit(t, IDC_USER_NAME, AppLangConv("名前："), 29, 170);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 234, 31, 8, 10, "*");
    LabelledEdit(t, IDC_USER_PASSWORD, AppLangConv("ﾊﾟｽﾜｰﾄﾞ："), 48, 170, ES_PASSWORD);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 69, 48, 10, AppLangConv("権限："));
    t.Item(IDC_USER_LEVEL, DIALOG_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 67, 80, 60, "");
    ButtonPair(t, 240, 94, AppLangConv("登録"), AppLangConv("キャンセル"));
    return t;
  }

 private:
  BOOL OnInit(HWND dialog) override {
    // The password field stays blank even for a user who has one, so blank has to mean unchanged
    // there; OnOk relies on this.
    UserEditsInit(dialog, record_);
    FillLevels(dialog);
    // Only a new user's ID and level can be edited; for an existing one both are shown but
    // disabled.
    BOOL newUser = editorLevel_ != -1;
    EnableWindow(GetDlgItem(dialog, IDC_USER_ID), newUser);
    EnableWindow(GetDlgItem(dialog, IDC_USER_LEVEL), newUser);
    return TRUE;
  }

  // The levels above the editor's (all of them when a user is changed).
  void FillLevels(HWND dialog) {
    HWND combo = GetDlgItem(dialog, IDC_USER_LEVEL);
    LRESULT select = -1, last = -1;
    // A smaller number is a higher level, so an editor is offered only levels with larger numbers.
    // An editor at USER_LEVEL_USER gets an empty list, and OnOk then reports that no level is
    // selected.
    for (int32_t level = USER_LEVEL_GENERAL_ADMIN; level <= USER_LEVEL_USER; ++level) {
      if (editorLevel_ != -1 && level <= editorLevel_) continue;
      last = SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)UserLevelName(level));
      // The level is stored with the item because skipped levels make the position in the list
      // differ from it.
      SendMessageA(combo, CB_SETITEMDATA, (WPARAM)last, (LPARAM)level);
      if (level == record_->level) select = last;
    }
    // When the record's level is not on offer, the last one added is taken, which is the one with
    // the fewest rights.
    SendMessageA(combo, CB_SETCURSEL, (WPARAM)(select >= 0 ? select : last), 0);
  }

  // Blanks at both ends of the ID and the name go when the edit loses the
  // focus.
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    if ((id != IDC_USER_ID && id != IDC_USER_NAME) || code != EN_KILLFOCUS) return false;
    std::string text = FieldString(dialog, id, 256);
    std::string trimmed = text;
    // The trim works on the C string inside the buffer, so the length is then cut to the new
    // terminator. Otherwise leftover characters would spoil the comparison below.
    StrTrim(&trimmed[0]);
    trimmed.resize(strlen(trimmed.c_str()));
    if (trimmed != text) SetDlgItemTextA(dialog, id, trimmed.c_str());
    return true;
  }

  // Checks in order and reports only the first problem, leaving the dialog open for another try.
  void OnOk(HWND dialog) override {
    std::string id = FieldString(dialog, IDC_USER_ID, USER_ID_SIZE);
    std::string name = FieldString(dialog, IDC_USER_NAME, USER_NAME_SIZE);
    LRESULT selected = SendDlgItemMessageA(dialog, IDC_USER_LEVEL, CB_GETCURSEL, 0, 0);
    const char *problem = NULL;
    if (id.empty() || name.empty())
      problem = "登録項目が未入力です。\n入力内容を確認して下さい。";
    else if (!UserIdIsValid(id.c_str()))
      problem = "ユーザーIDが正しくありません。\n入力内容を確認してください。";
    else if (selected < 0)
      problem = "権限が選択されていません。";
    // All changes go into a copy, so a refused entry leaves the caller's record untouched.
    UserRecord entered = *record_;
    if (!problem) {
      PasswordText password(dialog, IDC_USER_PASSWORD);
      // An existing user keeps the password unless a new one is typed; a
      // new user without one gets the stored form of the empty password,
      // unless the password typed before the ID was refused is kept from
      // that run.
      bool keep = editorLevel_ == -1 || UserPasswordIsStored(entered.pwd);
      if ((!password.empty() || !keep) && !UserPasswordSet(&entered, password.get()))
        problem = "パスワードを保存できません。";
    }
    if (problem) {
      Notice(dialog, problem, kManageCaption, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    StrCopyN(entered.id, sizeof entered.id, id.c_str());
    StrCopyN(entered.name, sizeof entered.name, name.c_str());
    // For an existing user the disabled box still holds the record's level, since all levels were
    // listed, and so it is written back unchanged.
    entered.level = (int32_t)SendDlgItemMessageA(dialog, IDC_USER_LEVEL, CB_GETITEMDATA, (WPARAM)selected, 0);
    *record_ = entered;
    // The copy holds the stored password. SecureZeroMemory is used because a compiler may drop a
    // plain memset of a variable that is not read again.
    SecureZeroMemory(&entered, sizeof entered);
    Close(dialog, 1);
  }

  UserRecord *record_;
  int32_t editorLevel_;
};

// ---------------------------------------------------------------------
// The list of users

class ManageDialog : public DialogBase {
 public:
  // The table and the templates are borrowed and must outlast the dialog; the login is a copy,
  // which the destructor wipes.
  ManageDialog(UserTable *table, const UserRecord &login, TemplateList *templates, LogHandlerFunc log,
               intptr_t logContext)
      : DialogBase(&gManagePlace, 1),
        table_(table),
        login_(login),
        templates_(templates),
        log_(log),
        logContext_(logContext) {}
  ~ManageDialog() override { SecureZeroMemory(&login_, sizeof login_); }

  // The list is as wide as its three columns (300 pixels) and a scroll bar.
  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv(kManageCaption), 210, 176);
    t.Item(IDC_USER_LIST, WC_LISTVIEWA, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
           7, 7, 196, 140, "");
    t.Item(IDC_USER_ADD, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 7, 155, 44, 14, AppLangConv("追加"));
    t.Item(IDC_USER_CHANGE, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 55, 155, 44, 14, AppLangConv("変更"));
    t.Item(IDC_USER_DELETE, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 103, 155, 44, 14, AppLangConv("削除"));
    t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 159, 155, 44, 14, AppLangConv("閉じる"));
    return t;
  }

 private:
  BOOL OnInit(HWND dialog) override {
    HWND list = GetDlgItem(dialog, IDC_USER_LIST);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    const struct {
      const char *text;
      int width;
    } columns[] = {{"ID", 80}, {"名前", 120}, {"権限", 100}};
    for (int i = 0; i < 3; ++i) {
      LVCOLUMNA c = {};
      c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      c.pszText = (LPSTR)AppLangConv(columns[i].text);
      c.cx = columns[i].width;
      c.iSubItem = i;
      SendMessageA(list, LVM_INSERTCOLUMNA, (WPARAM)i, (LPARAM)&c);
    }
    Fill(dialog);
    return TRUE;
  }

  // Overridden so that Enter does not close the dialog.
  void OnOk(HWND) override {}  // no OK button: Enter does nothing

  bool OnCommand(HWND dialog, WORD id, WORD) override {
    switch (id) {
      case IDC_USER_ADD:
        Add(dialog);
        return true;
      case IDC_USER_CHANGE:
        Change(dialog);
        return true;
      case IDC_USER_DELETE:
        Delete(dialog);
        return true;
    }
    return false;
  }

  // Who sees whom: nobody sees a user of a higher level; an administrator
  // sees no other administrator.
  bool Listed(const UserRecord &u) const {
    if (u.level < login_.level) return false;
    // The ID comparison lets an administrator still see the own entry. Such a login gets itself
    // and the plain users, while a general administrator gets everyone.
    return !(u.level == USER_LEVEL_ADMIN && login_.level == USER_LEVEL_ADMIN && strcmp(u.id, login_.id) != 0);
  }

  void Fill(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_USER_LIST);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    int row = 0;
    for (int32_t i = 0; i < table_->count; ++i) {
      const UserRecord &u = table_->records[i];
      if (!Listed(u)) continue;
      LVITEMA item = {};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = row;
      item.pszText = (LPSTR)u.id;
      // Users who are not listed make rows and table indices differ. If record 0 is hidden, row 0
      // carries index 1.
      item.lParam = i;
      // The row number the control returns is the one the other two columns are written to; a
      // failed insertion ends the filling.
      row = (int)SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
      if (row < 0) return;
      const char *texts[] = {u.name, UserLevelName(u.level)};
      for (int column = 1; column <= 2; ++column) {
        LVITEMA sub = {};
        sub.iSubItem = column;
        sub.pszText = (LPSTR)texts[column - 1];
        SendMessageA(list, LVM_SETITEMTEXTA, (WPARAM)row, (LPARAM)&sub);
      }
      ++row;
    }
  }

  // The table index of the selected row (its user copied to copy), -1
  // without one.
  int32_t Selected(HWND dialog, UserRecord *copy) const {
    HWND list = GetDlgItem(dialog, IDC_USER_LIST);
    // Starting at -1 searches from the first row; the list allows a single selection, so one call
    // is enough.
    int row = (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    if (row < 0) return -1;
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item)) return -1;
    int32_t index = (int32_t)item.lParam;
    // The index counts only if the table still yields a user for it and the login may see that
    // user. After -1 the contents of copy must not be used.
    return UserTableGet(table_, index, copy) && Listed(*copy) ? index : -1;
  }

  void Log(const char *what, const UserRecord &u) const {
    if (!log_) return;
    char text[256];
    snprintf(text, sizeof text, "%s <NAME: %s, LEVEL: %s>", AppLangConv(what), u.name, UserLevelName(u.level));
    log_(logContext_, LOG_INFO, text);
  }

  // The setup dialog until it is cancelled or gives an ID that no other
  // user has (the unchanged one aside).
  bool AskUser(HWND dialog, UserRecord *record, int32_t editorLevel, const char *unchanged) {
    // The record keeps what was entered, so after a refused ID the dialog comes back with the same
    // entries.
    for (;;) {
      if (!UserSetupDialog(dialog, record, table_, editorLevel)) return false;
      // An unchanged ID is let through first, because the table would find the user's own entry
      // and report a duplicate. When adding, unchanged is NULL and any match is refused.
      if ((unchanged && strcmp(record->id, unchanged) == 0) || UserTableFind(table_, record->id, NULL) < 0)
        return true;
      Notice(dialog, "入力されたユーザーIDがすでに存在します。", kManageCaption, MB_OK | MB_ICONINFORMATION);
    }
  }

  void Add(HWND dialog) {
    if (table_->count >= USER_MANAGE_LIMIT) {
      char text[128];
      snprintf(text, sizeof text, AppLangConv("登録可能なユーザー数は %d件です。"), USER_MANAGE_LIMIT);
      MessageBoxA(dialog, text, AppLangConv(kManageCaption), MB_OK | MB_ICONINFORMATION);
      return;
    }
    UserRecord r = {};
    r.level = USER_LEVEL_USER;
    // The level is tested again here, apart from the choice offered in the dialog: a new user must
    // rank below the login. The log entry is written only when the append succeeded.
    if (AskUser(dialog, &r, login_.level, NULL) && r.level > login_.level && UserTableAppend(table_, &r))
      Log("ユーザーを追加", r);
    // Wiped on every outcome, since a cancelled run can leave a stored password in it from an
    // earlier round.
    SecureZeroMemory(&r, sizeof r);
    Fill(dialog);
  }

  void Change(HWND dialog) {
    UserRecord r;
    int32_t index = Selected(dialog, &r);
    if (index < 0) return;
    char oldId[USER_ID_SIZE];
    // Kept apart because AskUser overwrites r, and the old ID is needed for the templates and the
    // login test.
    strcpy(oldId, r.id);
    if (AskUser(dialog, &r, -1, oldId)) {
      TemplateListChangeOwner(templates_, oldId, r.id, NULL);
      Log("ユーザーを変更", r);
      // The index taken before the dialog still holds, because AskUser only searches the table and
      // does not alter it.
      table_->records[index] = r;
      // Listed and Delete compare with login_, so it must follow when the login's own entry was
      // changed.
      if (strcmp(oldId, login_.id) == 0) login_ = r;
    }
    SecureZeroMemory(&r, sizeof r);
    Fill(dialog);
  }

  void Delete(HWND dialog) {
    UserRecord r;
    int32_t index = Selected(dialog, &r);
    if (index < 0) return;
    // The login cannot delete itself, so the table keeps the user who is managing it.
    if (strcmp(r.id, login_.id) == 0) {
      Notice(dialog, "ログイン中のユーザーを削除することは出来ません。", kManageCaption, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    char text[512];
    snprintf(text, sizeof text,
             AppLangConv("ユーザー [%s] を削除してよろしいですか？\n※削除するとユーザー専用で登録された取込テンプレ"
                         "ートも一緒に削除されます。"),
             r.name);
    if (MessageBoxA(dialog, text, AppLangConv(kManageCaption), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The user's templates go along with the user, as the question announced. r is a copy, so its
    // ID and name remain usable whatever happens to the table entry.
    TemplateListDeleteOwner(templates_, r.id);
    Log("ユーザーを削除", r);
    UserTableRemove(table_, index);
    // Removing a user can shift the indices stored in the rows, so the list is rebuilt at once.
    Fill(dialog);
  }

  UserTable *table_;
  UserRecord login_;  // the logged-in user as the table holds it
  TemplateList *templates_;
  LogHandlerFunc log_;
  intptr_t logContext_;
};

}  // namespace

// Returns 1 only when the entries were accepted and written to record. editorLevel may be -1 or a
// level up to USER_LEVEL_USER; others are refused.
extern "C" int UserSetupDialog(HWND owner, UserRecord *record, UserTable *table, int32_t editorLevel) {
  if (!record || !table || editorLevel < -1 || editorLevel > USER_LEVEL_USER) return 0;
  return NoThrowAt(__func__, 0, [&] {
    SetupDialog d(record, editorLevel);
    return d.RunModal(owner, SetupDialog::Template()) == 1 ? 1 : 0;
  });
}

extern "C" int UserManageDialog(HWND owner, UserTable *table, const UserRecord *loginUser, TemplateList *templates,
                                LogHandlerFunc log, intptr_t logContext) {
  if (!table || !loginUser || !templates) return 0;
  return NoThrowAt(__func__, 0, [&] {
    // The level that counts is the table's: only administrators manage.
    UserRecord login;
    if (!UserTableGet(table, UserTableFind(table, loginUser->id, NULL), &login) ||
        (login.level != USER_LEVEL_GENERAL_ADMIN && login.level != USER_LEVEL_ADMIN))
      return 0;
    // The list view class must be registered before the dialog is created, or its template could
    // not create the control.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    ManageDialog d(table, login, templates, log, logContext);
    // The dialog has its own copy by now, so this one is wiped before the modal run and not left
    // in memory while it lasts.
    SecureZeroMemory(&login, sizeof login);
    return d.RunModal(owner, ManageDialog::Template()) == 1 ? 1 : 0;
  });
}
