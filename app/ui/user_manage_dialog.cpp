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
#include "user_dialogs.h"

namespace {

const char kManageCaption[] = "ユーザー管理";

// ---------------------------------------------------------------------
// One user: ID, name, password, level

struct SetupState {
  UserRecord *record;
  UserTable *table;
  int32_t editorLevel;
};

DialogPlace gSetupPlace;   // user-interface thread only
DialogPlace gManagePlace;

void FillLevels(HWND dialog, const SetupState *s) {
  HWND combo = GetDlgItem(dialog, IDC_USER_LEVEL);
  LRESULT select = -1, last = -1;
  for (int32_t level = USER_LEVEL_GENERAL_ADMIN; level <= USER_LEVEL_USER; ++level) {
    if (s->editorLevel != -1 && level <= s->editorLevel) continue;
    last = SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)UserLevelName(level));
    SendMessageA(combo, CB_SETITEMDATA, (WPARAM)last, (LPARAM)level);
    if (level == s->record->level) select = last;
  }
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)(select >= 0 ? select : last), 0);
}

// Blanks at both ends go when the edit loses the focus.
void TrimItem(HWND dialog, int id) {
  std::string text = ItemText(dialog, id, 256);
  std::string trimmed = text;
  StrTrim(&trimmed[0]);
  trimmed.resize(strlen(trimmed.c_str()));
  if (trimmed != text) SetDlgItemTextA(dialog, id, trimmed.c_str());
}

void TrySetup(HWND dialog, SetupState *s) {
  std::string id = ItemText(dialog, IDC_USER_ID, USER_ID_SIZE);
  std::string name = ItemText(dialog, IDC_USER_NAME, USER_NAME_SIZE);
  LRESULT selected = SendDlgItemMessageA(dialog, IDC_USER_LEVEL, CB_GETCURSEL, 0, 0);
  const char *problem = NULL;
  if (id.empty() || name.empty())
    problem = "登録項目が未入力です。\n入力内容を確認して下さい。";
  else if (!UserIdIsValid(id.c_str()))
    problem = "ユーザーIDが正しくありません。\n入力内容を確認してください。";
  else if (selected < 0)
    problem = "権限が選択されていません。";
  UserRecord entered = *s->record;
  if (!problem) {
    PasswordText password(dialog, IDC_USER_PASSWORD);
    // An existing user keeps the password unless a new one is typed; a
    // new user without one gets the stored form of the empty password,
    // unless the password typed before the ID was refused is kept from
    // that run.
    bool keep = s->editorLevel == -1 || UserPasswordIsStored(entered.pwd);
    if ((!password.empty() || !keep) && !UserPasswordSet(&entered, password.get()))
      problem = "パスワードを保存できません。";
  }
  if (problem) {
    Notice(dialog, problem, kManageCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  StrCopyN(entered.id, sizeof entered.id, id.c_str());
  StrCopyN(entered.name, sizeof entered.name, name.c_str());
  entered.level = (int32_t)SendDlgItemMessageA(dialog, IDC_USER_LEVEL, CB_GETITEMDATA, (WPARAM)selected, 0);
  *s->record = entered;
  SecureZeroMemory(&entered, sizeof entered);
  DialogClose(dialog, &gSetupPlace, 1);
}

INT_PTR CALLBACK SetupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  SetupState *s = DialogStateOf<SetupState>(dialog, message, lParam);
  switch (message) {
    case WM_INITDIALOG: {
      SetDlgItemTextA(dialog, IDC_USER_ID, s->record->id);
      SetDlgItemTextA(dialog, IDC_USER_NAME, s->record->name);
      SendDlgItemMessageA(dialog, IDC_USER_ID, EM_LIMITTEXT, USER_ID_SIZE - 1, 0);
      SendDlgItemMessageA(dialog, IDC_USER_NAME, EM_LIMITTEXT, USER_NAME_SIZE - 1, 0);
      SendDlgItemMessageA(dialog, IDC_USER_PASSWORD, EM_LIMITTEXT, 127, 0);
      FillLevels(dialog, s);
      BOOL newUser = s->editorLevel != -1;
      EnableWindow(GetDlgItem(dialog, IDC_USER_ID), newUser);
      EnableWindow(GetDlgItem(dialog, IDC_USER_LEVEL), newUser);
      DialogPlaceApply(dialog, &gSetupPlace);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_USER_ID:
        case IDC_USER_NAME:
          if (HIWORD(wParam) == EN_KILLFOCUS) NoThrowVoid([&] { TrimItem(dialog, LOWORD(wParam)); });
          return TRUE;
        case IDOK:
          NoThrowVoid([&] { TrySetup(dialog, s); });
          return TRUE;
        case IDCANCEL:
          DialogClose(dialog, &gSetupPlace, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

DialogTemplate SetupTemplate() {
  DialogTemplate t(AppLangConv("ユーザー登録・変更"), 250, 118);
  t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 12, 48, 10, AppLangConv("ID："));
  t.Item(IDC_USER_ID, DIALOG_EDIT, kEdit, 60, 10, 80, 13, "");
  t.Item(kNoId, DIALOG_STATIC, kLabel, 146, 12, 96, 10, AppLangConv("* (半角英数字16文字以内)"));
  t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 31, 48, 10, AppLangConv("名前："));
  t.Item(IDC_USER_NAME, DIALOG_EDIT, kEdit, 60, 29, 170, 13, "");
  t.Item(kNoId, DIALOG_STATIC, kLabel, 234, 31, 8, 10, "*");
  t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 50, 48, 10, AppLangConv("ﾊﾟｽﾜｰﾄﾞ："));
  t.Item(IDC_USER_PASSWORD, DIALOG_EDIT, kEdit | ES_PASSWORD, 60, 48, 170, 13, "");
  t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 69, 48, 10, AppLangConv("権限："));
  t.Item(IDC_USER_LEVEL, DIALOG_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 67, 80, 60, "");
  t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 94, 56, 14, AppLangConv("登録"));
  t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 184, 94, 56, 14, AppLangConv("キャンセル"));
  return t;
}

// ---------------------------------------------------------------------
// The list of users

struct ManageState {
  UserTable *table;
  UserRecord login;         // the logged-in user as the table holds it
  TemplateList *templates;
  LogHandlerFunc log;
  intptr_t logContext;
};

// Who sees whom: nobody sees a user of a higher level; an administrator
// sees no other administrator.
bool Listed(const ManageState *s, const UserRecord &u) {
  if (u.level < s->login.level) return false;
  if (u.level == USER_LEVEL_ADMIN && s->login.level == USER_LEVEL_ADMIN && strcmp(u.id, s->login.id) != 0)
    return false;
  return true;
}

void Fill(HWND dialog, ManageState *s) {
  HWND list = GetDlgItem(dialog, IDC_USER_LIST);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  int row = 0;
  for (int32_t i = 0; i < s->table->count; ++i) {
    const UserRecord &u = s->table->records[i];
    if (!Listed(s, u)) continue;
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = (LPSTR)u.id;
    item.lParam = i;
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

// The table index of the selected row, -1 without one.
int32_t Selected(HWND dialog, const ManageState *s) {
  HWND list = GetDlgItem(dialog, IDC_USER_LIST);
  int row = (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  if (row < 0) return -1;
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item)) return -1;
  int32_t index = (int32_t)item.lParam;
  const UserRecord *u = UserTableGet(s->table, index, NULL);
  return u && Listed(s, *u) ? index : -1;
}

void Log(const ManageState *s, const char *what, const UserRecord &u) {
  if (!s->log) return;
  char text[256];
  snprintf(text, sizeof text, "%s <NAME: %s, LEVEL: %s>", AppLangConv(what), u.name, UserLevelName(u.level));
  s->log(s->logContext, LOG_INFO, text);
}

// The setup dialog until it is cancelled or gives an ID that no other
// user has (except the one of unchanged).
bool AskUser(HWND dialog, ManageState *s, UserRecord *record, int32_t editorLevel, const char *unchanged) {
  for (;;) {
    if (!UserSetupDialog(dialog, record, s->table, editorLevel)) return false;
    if ((unchanged && strcmp(record->id, unchanged) == 0) || UserTableFind(s->table, record->id, NULL) < 0)
      return true;
    Notice(dialog, "入力されたユーザーIDがすでに存在します。", kManageCaption, MB_OK | MB_ICONINFORMATION);
  }
}

void Add(HWND dialog, ManageState *s) {
  if (s->table->count >= USER_MANAGE_LIMIT) {
    char text[128];
    snprintf(text, sizeof text, AppLangConv("登録可能なユーザー数は %d件です。"), USER_MANAGE_LIMIT);
    MessageBoxA(dialog, text, AppLangConv(kManageCaption), MB_OK | MB_ICONINFORMATION);
    return;
  }
  UserRecord r = {};
  r.level = USER_LEVEL_USER;
  if (!AskUser(dialog, s, &r, s->login.level, NULL)) return;
  if (r.level <= s->login.level) return;  // the dialog offers nothing else
  if (UserTableAppend(s->table, &r)) Log(s, "ユーザーを追加", r);
  SecureZeroMemory(&r, sizeof r);
  Fill(dialog, s);
}

void Change(HWND dialog, ManageState *s) {
  int32_t index = Selected(dialog, s);
  UserRecord r;
  if (!UserTableGet(s->table, index, &r)) return;
  char oldId[USER_ID_SIZE];
  strcpy(oldId, r.id);
  if (!AskUser(dialog, s, &r, -1, oldId)) return;
  TemplateListChangeOwner(s->templates, oldId, r.id, NULL);
  Log(s, "ユーザーを変更", r);
  s->table->records[index] = r;
  if (strcmp(oldId, s->login.id) == 0) s->login = r;
  SecureZeroMemory(&r, sizeof r);
  Fill(dialog, s);
}

void Delete(HWND dialog, ManageState *s) {
  int32_t index = Selected(dialog, s);
  UserRecord r;
  if (!UserTableGet(s->table, index, &r)) return;
  if (strcmp(r.id, s->login.id) == 0) {
    Notice(dialog, "ログイン中のユーザーを削除することは出来ません。", kManageCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  char text[512];
  snprintf(text, sizeof text,
           AppLangConv("ユーザー [%s] を削除してよろしいですか？\n※削除するとユーザー専用で登録された取込テンプレート"
                       "も一緒に削除されます。"),
           r.name);
  if (MessageBoxA(dialog, text, AppLangConv(kManageCaption), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  TemplateListDeleteOwner(s->templates, r.id);
  Log(s, "ユーザーを削除", r);
  UserTableRemove(s->table, index);
  Fill(dialog, s);
}

void SetupList(HWND dialog) {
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
}

INT_PTR CALLBACK ManageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ManageState *s = DialogStateOf<ManageState>(dialog, message, lParam);
  switch (message) {
    case WM_INITDIALOG:
      SetupList(dialog);
      DialogPlaceApply(dialog, &gManagePlace);
      Fill(dialog, s);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_USER_ADD:
          NoThrowVoid([&] { Add(dialog, s); });
          return TRUE;
        case IDC_USER_CHANGE:
          NoThrowVoid([&] { Change(dialog, s); });
          return TRUE;
        case IDC_USER_DELETE:
          NoThrowVoid([&] { Delete(dialog, s); });
          return TRUE;
        case IDCANCEL:
          DialogClose(dialog, &gManagePlace, 1);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// The list is as wide as its three columns (300 pixels) and a scroll bar.
DialogTemplate ManageTemplate() {
  DialogTemplate t(AppLangConv(kManageCaption), 210, 176);
  t.Item(IDC_USER_LIST, WC_LISTVIEWA, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7,
         7, 196, 140, "");
  t.Item(IDC_USER_ADD, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 7, 155, 44, 14, AppLangConv("追加"));
  t.Item(IDC_USER_CHANGE, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 55, 155, 44, 14, AppLangConv("変更"));
  t.Item(IDC_USER_DELETE, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 103, 155, 44, 14, AppLangConv("削除"));
  t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 159, 155, 44, 14, AppLangConv("閉じる"));
  return t;
}

}  // namespace

extern "C" int UserSetupDialog(HWND owner, UserRecord *record, UserTable *table, int32_t editorLevel) {
  if (!record || !table || editorLevel < -1 || editorLevel > USER_LEVEL_USER) return 0;
  return NoThrow(0, [&] {
    SetupState s = {record, table, editorLevel};
    return DialogRun(owner, SetupTemplate(), SetupProc, &s) == 1 ? 1 : 0;
  });
}

extern "C" int UserManageDialog(HWND owner, UserTable *table, const UserRecord *loginUser, TemplateList *templates,
                                LogHandlerFunc log, intptr_t logContext) {
  if (!table || !loginUser || !templates) return 0;
  return NoThrow(0, [&] {
    ManageState s = {table, {}, templates, log, logContext};
    // The level that counts is the table's: only administrators manage.
    if (!UserTableGet(table, UserTableFind(table, loginUser->id, NULL), &s.login) ||
        (s.login.level != USER_LEVEL_GENERAL_ADMIN && s.login.level != USER_LEVEL_ADMIN))
      return 0;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    int result = DialogRun(owner, ManageTemplate(), ManageProc, &s) == 1 ? 1 : 0;
    SecureZeroMemory(&s.login, sizeof s.login);
    return result;
  });
}
