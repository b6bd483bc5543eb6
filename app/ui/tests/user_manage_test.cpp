// User management: who sees whom, adding (with the checks of the setup
// dialog), changing, deleting with the user's templates, the limit of 100
// users, and the level checked by the command and the dialog themselves.
#include <windows.h>
#include <commctrl.h>

#include "import_template.h"
#include "user_fixture.h"

namespace {

using dialog_driver::Press;

// Also the caption of the message boxes the dialog raises. A step for kManage can thus meet either
// the dialog or a box, and the order of the steps tells which.
const char kManage[] = "ユーザー管理";
const char kSetup[] = "ユーザー登録・変更";

// The rows of the list: "ID|name|level".
std::vector<std::string> Rows(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_USER_LIST);
  std::vector<std::string> rows;
  int n = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    std::string row;
    for (int column = 0; column < 3; ++column) {
      char text[128] = "";
      LVITEMA item = {};
      item.iSubItem = column;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      // The row goes in wParam and the column in iSubItem. Column 0 is the id, for example
      // "usr1|User One|利用者" for a whole row.
      SendMessageA(list, LVM_GETITEMTEXTA, (WPARAM)i, (LPARAM)&item);
      row += (column ? "|" : "") + std::string(text);
    }
    rows.push_back(row);
  }
  return rows;
}

// The id must be in the list. A failed search gives -1, and LVM_SETITEMSTATE applied to row -1
// changes every row.
void Select(HWND dialog, const char *id) {
  HWND list = GetDlgItem(dialog, IDC_USER_LIST);
  LVFINDINFOA find = {};
  find.flags = LVFI_STRING;
  find.psz = id;
  // Starting at -1 searches from the first row.
  int row = (int)SendMessageA(list, LVM_FINDITEMA, (WPARAM)-1, (LPARAM)&find);
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&item);
}

// The names offered by the level combo box.
std::vector<std::string> Levels(HWND dialog) {
  std::vector<std::string> names;
  HWND combo = GetDlgItem(dialog, IDC_USER_LEVEL);
  int n = (int)SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char text[64] = "";
    // CB_GETLBTEXT takes no buffer size, so the level names must stay shorter than 64 bytes.
    SendMessageA(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
    names.push_back(text);
  }
  return names;
}

std::string SelectedLevel(HWND dialog) {
  char text[64] = "";
  // The window text of the combo box is the text of its current selection.
  GetDlgItemTextA(dialog, IDC_USER_LEVEL, text, sizeof text);
  return text;
}

// The pointer is captured by value because the step runs after this function has returned; the
// string it points to must live until the steps have run. Null means that the text does not
// matter.
DialogSteps::Action Acknowledge(std::string *text) {
  return [=](HWND box) {
    // Read before the press, which closes the box.
    if (text) *text = BoxText(box);
    Press(box, IDOK);
  };
}

// Stands in for the log the dialog writes to. The dialog hands the context back as an integer,
// which is why Add is static and casts it to the object.
struct LogLines {
  std::vector<std::string> lines;
  static int Add(intptr_t context, int32_t, const char *text) {
    ((LogLines *)context)->lines.push_back(text);
    return 1;
  }
};

class UserManageTest : public UserFixture {
 protected:
  // The indices run from 0 for boss to 4 for boss2, so the next user added gets 5. The levels are
  // 0 for 総合管理者, 1 for 管理者 and 2 for 利用者, a lower number giving more rights.
  void SetUp() override {
    UserFixture::SetUp();
    AddUser("boss", 0, "Boss", "b");
    AddUser("adm1", 1, "Admin One", "a1");
    AddUser("usr1", 2, "User One", "u1");
    AddUser("adm2", 1, "Admin Two", "a2");
    AddUser("boss2", 0, "Boss Two", "b2");
  }
  // Fills the login record straight from the table, without the login dialog. The id must be one
  // that SetUp added.
  void LogIn(const char *id) {
    UserTableGet(context->users, UserTableFind(context->users, id, NULL), &context->env.loginUser);
  }
  // Opens the dialog directly, going round UserManageCommand, so nothing here relies on the
  // command's own checks or on its saving.
  int Manage(DialogSteps &steps) {
    return steps.Run([&] {
      return UserManageDialog(main, context->users, &context->env.loginUser, context->templates, LogLines::Add,
                              (intptr_t)&log);
    });
  }
  LogLines log;
};

// A general administrator sees everyone, including the other one. An administrator sees itself and
// the users, but not its fellow adm1. The levels offered for a new user lie below the manager's
// own, and the lowest is preselected.
TEST_F(UserManageTest, EachLevelSeesWhomItMayManage) {
  struct Case {
    const char *user;
    std::vector<std::string> rows, levels;
  } cases[] = {
      {"boss",
       {"boss|Boss|総合管理者", "adm1|Admin One|管理者", "usr1|User One|利用者", "adm2|Admin Two|管理者",
        "boss2|Boss Two|総合管理者"},
       {"管理者", "利用者"}},
      {"adm2", {"usr1|User One|利用者", "adm2|Admin Two|管理者"}, {"利用者"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.user);
    LogIn(c.user);
    // Declared inside the loop, so a step that did not run leaves them empty and the comparison
    // fails.
    std::vector<std::string> rows, levels;
    std::string chosen;
    DialogSteps steps;
    steps
        .Then(kManage,
              [&](HWND d) {
                rows = Rows(d);
                Press(d, IDC_USER_ADD);
              })
        .Then(kSetup,
              [&](HWND d) {
                levels = Levels(d);
                chosen = SelectedLevel(d);
                Press(d, IDCANCEL);
              })
        .Then(kManage, [](HWND d) { Press(d, IDCANCEL); });
    EXPECT_EQ(1, Manage(steps));
    EXPECT_TRUE(steps.AllRan());
    EXPECT_EQ(c.rows, rows);
    EXPECT_EQ(c.levels, levels);
    EXPECT_EQ("利用者", chosen);
  }
  // Opening and cancelling the setup must not write a log line.
  EXPECT_TRUE(log.lines.empty());
}

// The same entry is taken through four attempts: empty, an id with a blank inside, an id already
// taken, and a good one. Each refusal leads back to the setup dialog, and the last must succeed.
TEST_F(UserManageTest, AddingChecksTheEntriesAndLogsTheNewUser) {
  LogIn("adm1");
  std::string missing, invalid, taken, trimmed;
  DialogSteps steps;
  steps.Then(kManage, [](HWND d) { Press(d, IDC_USER_ADD); })
      .Then(kSetup, [](HWND d) { Press(d, IDOK); })  // nothing entered
      .Then(kManage, Acknowledge(&missing))
      .Then(kSetup,
            [](HWND d) {
              // A blank inside the id is an error, unlike blanks at its ends, which are trimmed
              // away.
              SetText(d, IDC_USER_ID, "ta ro");
              SetText(d, IDC_USER_NAME, "Taro");
              Press(d, IDOK);
            })
      .Then(kManage, Acknowledge(&invalid))
      .Then(kSetup,
            [&](HWND d) {
              // Blanks at the ends go when the edit loses the focus.
              SetText(d, IDC_USER_ID, "  usr1 \t");
              // Sent by hand because setting the text from the test does not move the focus, and
              // the trimming hangs on this notification.
              SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_USER_ID, EN_KILLFOCUS), (LPARAM)GetDlgItem(d, IDC_USER_ID));
              trimmed = GetText(d, IDC_USER_ID);
              SetText(d, IDC_USER_PASSWORD, "new-secret");
              Press(d, IDOK);
            })
      .Then(kManage, Acknowledge(&taken))  // usr1 exists: the setup runs again
      .Then(kSetup,
            [](HWND d) {
              // Types just the new id. The name and password from the earlier attempts must still
              // be there, as the checks on the added record show.
              SetText(d, IDC_USER_ID, "usr3");
              Press(d, IDOK);
            })
      .Then(kManage, [](HWND d) { Press(d, IDCANCEL); });
  EXPECT_EQ(1, Manage(steps));
  EXPECT_TRUE(steps.AllRan());
  EXPECT_TRUE(steps.unexpected().empty());
  EXPECT_EQ("登録項目が未入力です。\n入力内容を確認して下さい。", missing);
  EXPECT_EQ("ユーザーIDが正しくありません。\n入力内容を確認してください。", invalid);
  EXPECT_EQ("usr1", trimmed);
  EXPECT_EQ("入力されたユーザーIDがすでに存在します。", taken);

  UserRecord added;
  // Five users existed, so the new one is appended at index 5.
  ASSERT_EQ(5, UserTableFind(context->users, "usr3", &added));
  EXPECT_STREQ("Taro", added.name);
  // No level was picked; an administrator is offered this one alone.
  EXPECT_EQ(USER_LEVEL_USER, added.level);
  EXPECT_EQ(1, UserPasswordVerify(&added, "new-secret"));
  ASSERT_EQ(1u, log.lines.size());
  EXPECT_EQ("ユーザーを追加 <NAME: Taro, LEVEL: 利用者>", log.lines[0]);
  // The plain password must not turn up in any file of the program folder.
  EXPECT_EQ(std::string::npos, AllFiles().find("new-secret"));
}

TEST_F(UserManageTest, ANewUserWithoutPasswordTakesTheEmptyOne) {
  LogIn("boss");
  DialogSteps steps;
  steps.Then(kManage, [](HWND d) { Press(d, IDC_USER_ADD); })
      .Then(kSetup,
            [](HWND d) {
              SetText(d, IDC_USER_ID, "Usr1");  // another user than usr1
              SetText(d, IDC_USER_NAME, "Upper");
              // Entry 0 is 管理者 in the list that boss is offered. CB_SETCURSEL sends no selection
              // notification, so the level has to be picked up without one.
              SendDlgItemMessageA(d, IDC_USER_LEVEL, CB_SETCURSEL, 0, 0);
              Press(d, IDOK);
            })
      .Then(kManage, [](HWND d) { Press(d, IDCANCEL); });
  EXPECT_EQ(1, Manage(steps));
  UserRecord added;
  // Ids are compared with case: "Usr1" is accepted beside "usr1" and found as a separate record.
  ASSERT_GE(UserTableFind(context->users, "Usr1", &added), 0);
  EXPECT_EQ(USER_LEVEL_ADMIN, added.level);
  // Leaving the password blank still stores a value in the program's own form, one that verifies
  // against the empty string.
  EXPECT_EQ(1, UserPasswordIsStored(added.pwd));
  EXPECT_EQ(1, UserPasswordVerify(&added, ""));
}

TEST_F(UserManageTest, ChangingKeepsTheIdAndLevelAndAnUntypedPassword) {
  LogIn("boss");
  // Both start as true so that the checks below fail if the step never runs.
  bool idEnabled = true, levelEnabled = true;
  std::string shownName, shownPassword;
  DialogSteps steps;
  steps
      .Then(kManage,
            [](HWND d) {
              Select(d, "usr1");
              Press(d, IDC_USER_CHANGE);
            })
      .Then(kSetup,
            [&](HWND d) {
              idEnabled = IsWindowEnabled(GetDlgItem(d, IDC_USER_ID));
              levelEnabled = IsWindowEnabled(GetDlgItem(d, IDC_USER_LEVEL));
              shownName = GetText(d, IDC_USER_NAME);
              // The edit starts empty and does not show the old password, so an empty edit on OK
              // means that it is to be kept.
              shownPassword = GetText(d, IDC_USER_PASSWORD);
              SetText(d, IDC_USER_NAME, "User Renamed");
              Press(d, IDOK);
            })
      .Then(kManage,
            [](HWND d) {
              Select(d, "adm1");
              Press(d, IDC_USER_CHANGE);
            })
      .Then(kSetup,
            [](HWND d) {
              // Changes the password alone; the name shown is kept, as the second log line shows.
              SetText(d, IDC_USER_PASSWORD, "fresh");
              Press(d, IDOK);
            })
      .Then(kManage, [](HWND d) { Press(d, IDCANCEL); });
  EXPECT_EQ(1, Manage(steps));
  EXPECT_TRUE(steps.AllRan());
  EXPECT_FALSE(idEnabled);
  EXPECT_FALSE(levelEnabled);
  EXPECT_EQ("User One", shownName);
  EXPECT_EQ("", shownPassword);
  UserRecord usr1, adm1;
  UserTableFind(context->users, "usr1", &usr1);
  UserTableFind(context->users, "adm1", &adm1);
  EXPECT_STREQ("User Renamed", usr1.name);
  EXPECT_EQ(USER_LEVEL_USER, usr1.level);
  // The first change left the password edit untouched, so the old password still verifies.
  EXPECT_EQ(1, UserPasswordVerify(&usr1, "u1"));
  EXPECT_EQ(1, UserPasswordVerify(&adm1, "fresh"));
  EXPECT_EQ(0, UserPasswordVerify(&adm1, "a1"));
  EXPECT_EQ((std::vector<std::string>{"ユーザーを変更 <NAME: User Renamed, LEVEL: 利用者>",
                                      "ユーザーを変更 <NAME: Admin One, LEVEL: 管理者>"}),
            log.lines);
  // Changing other users must leave the login record of the manager as it was.
  EXPECT_STREQ("Boss", context->env.loginUser.name);
}

TEST_F(UserManageTest, DeletingAUserDeletesItsTemplatesButNeverTheLoggedInUser) {
  const std::string folder = dir / "Template";
  CreateDirectoryA(folder.c_str(), NULL);
  const struct {
    const char *id, *owner;
  } templates[] = {{"TMPL_0000", "usr1"}, {"TMPL_0001", ""}, {"TMPL_0002", "usr1"}, {"TMPL_0003", "adm1"}};
  for (const auto &t : templates) {
    ImportTemplate *tmpl = TemplateCreate();
    // Each template gets its files on disk as well as its entry in the list, because the deletion
    // is checked in both places.
    ASSERT_EQ(1, TemplateFolderCreate(tmpl, folder.c_str(), t.id));
    TemplateSetOwner(tmpl, t.owner);
    TemplateListInsertSorted(context->templates, tmpl);
  }
  // An administrator sees itself in the list and can select its own row, which is what leads to
  // the refusal.
  LogIn("adm1");
  std::string refused, question;
  DialogSteps steps;
  steps
      .Then(kManage,
            [](HWND d) {
              Select(d, "adm1");
              Press(d, IDC_USER_DELETE);
            })
      .Then(kManage, Acknowledge(&refused))
      .Then(kManage,
            [](HWND d) {
              Select(d, "usr1");
              Press(d, IDC_USER_DELETE);
            })
      .Then(kManage,
            [&](HWND box) {
              question = BoxText(box);
              // Answering no must keep the user, its templates and the selection: the next press
              // of delete works without another Select.
              Press(box, IDNO);
            })
      .Then(kManage, [](HWND d) { Press(d, IDC_USER_DELETE); })  // still selected
      .Then(kManage, [](HWND box) { Press(box, IDYES); })
      .Then(kManage, [](HWND d) { Press(d, IDCANCEL); });
  EXPECT_EQ(1, Manage(steps));
  EXPECT_TRUE(steps.AllRan());
  EXPECT_TRUE(steps.unexpected().empty());
  EXPECT_EQ("ログイン中のユーザーを削除することは出来ません。", refused);
  EXPECT_EQ("ユーザー [User One] を削除してよろしいですか？\n※削除するとユーザー専用で登録された取込テンプレートも一緒に削除されます。",
            question);
  EXPECT_EQ(-1, UserTableFind(context->users, "usr1", NULL));
  // One of five users is gone, and of the four templates the two owned by usr1. The shared one and
  // the one owned by adm1 stay, in the list and in the folder.
  EXPECT_EQ(4, UserTableCount(context->users));
  EXPECT_EQ(2, TemplateListCount(context->templates));
  EXPECT_EQ((std::vector<std::string>{"TMPL_0001", "TMPL_0003"}), FolderNames(folder));
  // One line for three presses: neither the refusal nor the answer no is logged.
  EXPECT_EQ((std::vector<std::string>{"ユーザーを削除 <NAME: User One, LEVEL: 利用者>"}), log.lines);
}

// Fills the table straight through UserTableAppend, from u005 to u099 after the five users of
// SetUp. The limit is then met exactly, and the press of add is the first to exceed it.
TEST_F(UserManageTest, TheHundredAndFirstUserIsRefused) {
  for (int i = UserTableCount(context->users); i < USER_MANAGE_LIMIT; ++i) {
    UserRecord r = {};
    snprintf(r.id, sizeof r.id, "u%03d", i);
    r.level = USER_LEVEL_USER;
    UserTableAppend(context->users, &r);
  }
  LogIn("boss");
  std::string told;
  DialogSteps steps;
  steps.Then(kManage, [](HWND d) { Press(d, IDC_USER_ADD); })
      .Then(kManage, Acknowledge(&told))
      .Then(kManage, [](HWND d) { Press(d, IDCANCEL); });
  EXPECT_EQ(1, Manage(steps));
  EXPECT_TRUE(steps.unexpected().empty());  // no setup dialog
  EXPECT_EQ("登録可能なユーザー数は 100件です。", told);
  EXPECT_EQ(USER_MANAGE_LIMIT, UserTableCount(context->users));
}

TEST_F(UserManageTest, OnlyAdministratorsManageWhateverTheMenuShows) {
  // A user who reached the command (a menu state not refreshed, a message
  // sent by hand): the command refuses, and so does the dialog.
  LogIn("usr1");
  std::string told;
  DialogSteps steps;
  // The box bears the program's caption and not kManage, so the refusal comes from the command,
  // before the dialog is opened.
  steps.Then(context->caption, Acknowledge(&told));
  EXPECT_EQ(0, steps.Run([&] { return UserManageCommand(context, main); }));
  EXPECT_TRUE(steps.AllRan());
  EXPECT_TRUE(steps.unexpected().empty());
  EXPECT_EQ("ユーザー管理の権限がありません。", told);
  // A refused command must not ask the main window to rebuild or refresh anything.
  EXPECT_TRUE(Commands().empty());

  // Has no steps at all: the dialog must return 0 without showing a window, and one that opened
  // would count as unexpected.
  DialogSteps none;
  EXPECT_EQ(0, Manage(none));
  EXPECT_TRUE(none.unexpected().empty());

  // A copy claiming level 0 does not count: the table's level does.
  context->env.loginUser.level = USER_LEVEL_GENERAL_ADMIN;
  EXPECT_EQ(0, Manage(none));
  EXPECT_TRUE(none.unexpected().empty());
}

// The dialog is merely closed here, yet the command still saves both lists and then sends its two
// commands to the main window in this order.
TEST_F(UserManageTest, TheCommandSavesUsersAndTemplatesAndRebuildsTheMenu) {
  // The template table is written into this folder, so it must exist first.
  CreateDirectoryA((dir / "Template").c_str(), NULL);
  LogIn("boss");
  DialogSteps steps;
  steps.Then(kManage, [](HWND d) { Press(d, IDCANCEL); });
  EXPECT_EQ(1, steps.Run([&] { return UserManageCommand(context, main); }));
  EXPECT_EQ((std::vector<UINT>{IDM_REBUILD_TEMPLATES, IDM_REFRESH_STATE}), Commands());
  EXPECT_TRUE(Exists(dir / USER_LIST_FILE));
  EXPECT_TRUE(Exists(dir / "Template\\table.rgs"));
  // Read back into a separate table, so that the 5 comes from the file and not from the users in
  // memory.
  UserTable *saved = UserTableCreate(10);
  EXPECT_EQ(5, UserTableLoad((dir / USER_LIST_FILE).c_str(), saved));
  UserTableFree(saved);
  // Short passwords such as "b" also occur inside ids and names. The search is therefore for a
  // whole value, from "= " to the end of the line, which would be there if a password had been
  // written in plain form.
  for (const char *password : {"b", "a1", "u1", "a2", "b2"}) EXPECT_EQ(std::string::npos, UserFile().find("= " + std::string(password) + "\r"));
}

}  // namespace
