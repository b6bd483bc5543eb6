// The start of the print server with its users: a new installation
// (registration, then the login that takes only the registered password),
// an earlier file's plain passwords, damaged and unreadable user files,
// users without a general administrator (who log in, then register one),
// and changing the user. Passwords
// never reach a file or a log line in clear.
#include "user_fixture.h"

namespace {

using dialog_driver::Press;

// These titles tell the steps which window they answer. A refused login shows its box under a
// title different from the login's own, while the registration's missing-input box shares the
// registration's title, so there only the order of the steps tells the two apart.
const char kLogin[] = "ログイン";
const char kRegist[] = "総合管理者の登録";
const char kLoginFailed[] = "ユーザーログイン";

// A step that enters the ID and password and presses ログイン.
DialogSteps::Action LogInAs(const char *id, const char *password) {
  // The lambda copies the two pointers, not the text, so the strings must live until the step
  // runs; the callers pass literals. Other steps also call the returned action directly, after
  // reading the dialog's fields.
  return [=](HWND d) {
    SetText(d, IDC_USER_ID, id);
    SetText(d, IDC_USER_PASSWORD, password);
    Press(d, IDOK);
  };
}

// The text is read before OK is pressed, because the box is gone afterwards. The string behind the
// pointer must outlive the run; NULL dismisses the box without keeping its text.
DialogSteps::Action Acknowledge(std::string *text) {
  return [=](HWND box) {
    if (text) *text = BoxText(box);
    Press(box, IDOK);
  };
}

class StartTest : public UserFixture {};

TEST_F(StartTest, ANewInstallationRegistersTheGeneralAdministratorThenLogsIn) {
  // No user file: no login, the registration follows once the window shows.
  ASSERT_EQ(USER_START_REGISTER, UserStartupLogin(context, main));
  // Asking for a registration must not create the file by itself; it appears once the registration
  // succeeds.
  EXPECT_FALSE(Exists(dir / USER_LIST_FILE));

  std::string prefilledId, prefilledName, prefilledPassword, missing;
  DialogSteps steps;
  // An empty password is refused with a message box, and the registration is then met again for
  // the third step, which completes it.
  steps
      .Then(kRegist,
            [&](HWND d) {
              prefilledId = GetText(d, IDC_USER_ID);
              prefilledName = GetText(d, IDC_USER_NAME);
              prefilledPassword = GetText(d, IDC_USER_PASSWORD);
              Press(d, IDOK);  // the password left empty
            })
      .Then(kRegist, Acknowledge(&missing))
      .Then(kRegist, [](HWND d) {
        // The ID is left alone here, so the "admin" found in the table and the file below is the
        // prefilled one.
        SetText(d, IDC_USER_NAME, "山田 太郎");
        SetText(d, IDC_USER_PASSWORD, "Kagi-1234");
        Press(d, IDOK);
      });
  ASSERT_EQ(1, steps.Run([&] { return UserRegisterFirstAdmin(context, main); }));
  EXPECT_TRUE(steps.AllRan());
  EXPECT_TRUE(steps.unexpected().empty());
  EXPECT_EQ("admin", prefilledId);
  EXPECT_EQ("総合管理者", prefilledName);
  EXPECT_EQ("", prefilledPassword);
  EXPECT_EQ("登録項目が未入力です。\n入力内容を確認して下さい。", missing);

  // The registration also logs the new administrator in; no login dialog runs between it and these
  // checks.
  EXPECT_STREQ("admin", context->env.loginUser.id);
  EXPECT_STREQ("山田 太郎", context->env.loginUser.name);
  EXPECT_EQ(USER_LEVEL_GENERAL_ADMIN, context->env.loginUser.level);
  ASSERT_EQ(1, UserTableCount(context->users));
  // Saved at once, with the password's stored form only.
  EXPECT_NE(std::string::npos, UserFile().find("ID = admin"));
  EXPECT_EQ(std::string::npos, AllFiles().find("Kagi-1234"));

  // The next start: the login, which takes that password only.
  Restart();
  strcpy(context->env.loginUser.id, "admin");  // the remembered ID
  std::string shownName, shownId, refused;
  DialogSteps login;
  // Three near misses come before the right pair: the password in another case ("kagi-1234" for
  // "Kagi-1234"), the ID in another case ("Admin" for "admin"), and an empty password. Each brings
  // the refusal box and then the login again, so a refusal does not end the start.
  login
      .Then(kLogin,
            [&](HWND d) {
              shownName = GetText(d, IDC_USER_NAME);
              shownId = GetText(d, IDC_USER_ID);
              LogInAs("admin", "kagi-1234")(d);
            })
      .Then(kLoginFailed, Acknowledge(&refused))
      .Then(kLogin, LogInAs("Admin", "Kagi-1234"))
      .Then(kLoginFailed, Acknowledge(NULL))
      .Then(kLogin, LogInAs("admin", ""))
      .Then(kLoginFailed, Acknowledge(NULL))
      .Then(kLogin, LogInAs("admin", "Kagi-1234"));
  ASSERT_EQ(USER_START_LOGGED_IN, login.Run([&] { return UserStartupLogin(context, main); }));
  EXPECT_TRUE(login.AllRan());
  EXPECT_TRUE(login.unexpected().empty());
  EXPECT_EQ("山田 太郎", shownName);
  EXPECT_EQ("admin", shownId);
  EXPECT_EQ("ログイン出来ません。入力されたユーザー情報を確認して下さい。", refused);
  EXPECT_EQ(USER_LEVEL_GENERAL_ADMIN, context->env.loginUser.level);
  // No registration once there is a general administrator.
  DialogSteps none;
  // The result is 1 here as it is after a completed registration, so 1 means that a general
  // administrator exists, not that one was just added. With no steps given, a dialog that did open
  // would show up in unexpected().
  EXPECT_EQ(1, none.Run([&] { return UserRegisterFirstAdmin(context, main); }));
  EXPECT_TRUE(none.unexpected().empty());
}

TEST_F(StartTest, CancellingTheRegistrationOrTheLoginEndsTheStart) {
  DialogSteps regist;
  regist.Then(kRegist, [](HWND d) { Press(d, IDCANCEL); });
  // Cancelling gives 0 and leaves neither a record in memory nor a file, so a later start is a new
  // installation again.
  EXPECT_EQ(0, regist.Run([&] { return UserRegisterFirstAdmin(context, main); }));
  EXPECT_EQ(0, UserTableCount(context->users));
  EXPECT_FALSE(Exists(dir / USER_LIST_FILE));

  AddUser("boss", 0, "Boss", "pw");
  // The user is saved before the restart so that the start finds a user file and takes the login
  // path, not the registration.
  ASSERT_EQ(1, UserTableSave((dir / USER_LIST_FILE).c_str(), context->users));
  Restart();
  std::string told;
  DialogSteps login;
  // The message after a cancelled login carries the application's caption, not the login's title.
  // The caption is read from the context here, after Restart().
  login.Then(kLogin, [](HWND d) { Press(d, IDCANCEL); }).Then(context->caption, Acknowledge(&told));
  EXPECT_EQ(USER_START_REFUSED, login.Run([&] { return UserStartupLogin(context, main); }));
  EXPECT_TRUE(login.AllRan());
  EXPECT_EQ("ログインに失敗しました。\nTarnwickの起動を中止します。", told);
}

TEST_F(StartTest, ADamagedOrUnreadableUserFileRefusesTheStartAndStays) {
  // Each case writes its bytes, starts, and then expects the same bytes back: a file that cannot
  // be used must be neither repaired nor replaced by an empty one.
  struct Case {
    const char *what;
    std::string bytes;
    bool hold;  // open without sharing: the file cannot be read
    // Only a fragment, because the message also holds the file's path, which is checked
    // separately.
    const char *told;
  } cases[] = {
      {"damaged", "<USER_LIST>\r\n    <admin>\r\n        ID = admin\r\n", false, "は壊れています"},
      {"not a user list", "<ENV>\r\n</ENV>\r\n", false, "は壊れています"},
      {"unreadable", "<USER_LIST>\r\n</USER_LIST>\r\n", true, "を読み込めません"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const std::string path = dir / USER_LIST_FILE;
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    // Share mode 0 makes every other open of the file fail while this handle is held. The bytes of
    // this case are a well-formed empty list, so the refusal comes from the failed read and not
    // from the content.
    HANDLE held = c.hold ? CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL) : NULL;
    std::string told;
    DialogSteps steps;
    steps.Then(context->caption, Acknowledge(&told));
    EXPECT_EQ(USER_START_REFUSED, steps.Run([&] { return UserStartupLogin(context, main); }));
    // The handle has to go before ReadBytes below, which it would block just as it blocked the
    // start.
    if (held) CloseHandle(held);
    EXPECT_TRUE(steps.AllRan());
    EXPECT_TRUE(steps.unexpected().empty());  // neither a login nor a registration
    EXPECT_NE(std::string::npos, told.find(c.told)) << told;
    EXPECT_NE(std::string::npos, told.find(path)) << told;
    EXPECT_EQ(c.bytes, ReadBytes(path));
    EXPECT_EQ((std::vector<std::string>{"log", USER_LIST_FILE}), FolderNames(dir.path()));  // nothing moved aside
  }
}

TEST_F(StartTest, AnEarlierFilesPlainPasswordsLeaveItAtTheStart) {
  ASSERT_TRUE(WriteBytes(dir / USER_LIST_FILE,
                         "<USER_LIST>\r\n"
                         "    <taro>\r\n        ID = taro\r\n        PWD = hiraku-goma\r\n        NAME = Taro\r\n"
                         "        LEVEL = 1\r\n        OPTION = \r\n    </taro>\r\n"
                         "</USER_LIST>\r\n"));
  std::string fileDuringLogin;
  DialogSteps steps;
  steps.Then(kLogin, [&](HWND d) {
    // The file is read while the login is still open and before a password is typed. This shows
    // that the start itself rewrites the plain password, without waiting for a successful login.
    fileDuringLogin = UserFile();
    LogInAs("taro", "hiraku-goma")(d);
  });
  ASSERT_EQ(USER_START_LOGGED_IN, steps.Run([&] { return UserStartupLogin(context, main); }));
  EXPECT_EQ(std::string::npos, fileDuringLogin.find("hiraku-goma"));
  EXPECT_NE(std::string::npos, fileDuringLogin.find("PWD = $pbkdf2-sha256$"));
  EXPECT_EQ(std::string::npos, AllFiles().find("hiraku-goma"));
  EXPECT_STREQ("Taro", context->env.loginUser.name);
  // The logged-in user's copy in memory holds the stored form too, not the text that was typed.
  EXPECT_EQ(1, UserPasswordIsStored(context->env.loginUser.pwd));
}

TEST_F(StartTest, AStoredPlainPasswordIsReplacedAtLoginAndSaved) {
  // A plain value met at login (the table was loaded before this version
  // could convert it): the login converts it and the caller saves.
  UserRecord r = {};
  strcpy(r.id, "hana");
  strcpy(r.name, "Hana");
  strcpy(r.pwd, "sakura");
  r.level = USER_LEVEL_USER;
  // The record goes straight into the table in memory, so no loading step gets the chance to
  // convert its plain password first.
  UserTableAppend(context->users, &r);
  UserRecord login = {};
  strcpy(login.id, "hana");
  // The dialog reports through this value whether the table needs saving. Starting at -1 shows
  // that the 1 below was really written.
  int replaced = -1;
  DialogSteps steps;
  steps.Then(kLogin, LogInAs("hana", "sakura"));
  ASSERT_EQ(1, steps.Run([&] { return UserLoginDialogEx(main, context->users, &login, &replaced); }));
  EXPECT_EQ(1, replaced);
  EXPECT_EQ(1, UserPasswordIsStored(login.pwd));
  // The table's record and the caller's copy must hold the same stored string; otherwise saving
  // the table would keep a value other than the one in use.
  EXPECT_STREQ(login.pwd, context->users->records[0].pwd);
  // The converted form still accepts the password that it replaced.
  EXPECT_EQ(1, UserPasswordVerify(&login, "sakura"));
}

// Users of levels 1, 2 and a user without a level, but no general
// administrator: the login runs, then the registration of one, who is put
// first, logged in and saved; cancelling it ends the start.
TEST_F(StartTest, UsersWithoutAGeneralAdministratorLogInThenRegisterOne) {
  AddUser("adm", 1, "Admin", "a");
  AddUser("usr", 2, "User", "u");
  AddUser("nolevel", USER_LEVEL_EMPTY, "Nobody", "n");
  ASSERT_EQ(1, UserTableSave((dir / USER_LIST_FILE).c_str(), context->users));
  Restart();
  DialogSteps steps;
  // A user below the administrators is enough to log in; the missing general administrator is
  // dealt with only by the separate call that follows.
  steps.Then(kLogin, LogInAs("usr", "u"));
  ASSERT_EQ(USER_START_LOGGED_IN, steps.Run([&] { return UserStartupLogin(context, main); }));
  EXPECT_TRUE(steps.unexpected().empty());

  DialogSteps cancelled;
  cancelled.Then(kRegist, [](HWND d) { Press(d, IDCANCEL); });
  // The cancelled registration returns 0 and adds nothing: the three users stay as they were, and
  // the same call can be made again.
  EXPECT_EQ(0, cancelled.Run([&] { return UserRegisterFirstAdmin(context, main); }));
  EXPECT_TRUE(cancelled.AllRan());
  EXPECT_EQ(3, UserTableCount(context->users));

  std::string prefilledId;
  DialogSteps regist;
  // Only the password is entered; the prefilled ID and name are accepted as they stand.
  regist.Then(kRegist, [&](HWND d) {
    prefilledId = GetText(d, IDC_USER_ID);
    SetText(d, IDC_USER_PASSWORD, "Neu-5678");
    Press(d, IDOK);
  });
  ASSERT_EQ(1, regist.Run([&] { return UserRegisterFirstAdmin(context, main); }));
  EXPECT_TRUE(regist.AllRan());
  EXPECT_TRUE(regist.unexpected().empty());
  EXPECT_EQ("admin", prefilledId);
  // Three users plus the new one make four. The new one is at index 0, ahead of users who were
  // there earlier, so code that holds an index into the table must not keep it across this call.
  ASSERT_EQ(4, UserTableCount(context->users));
  EXPECT_STREQ("admin", context->users->records[0].id);
  EXPECT_EQ(USER_LEVEL_GENERAL_ADMIN, context->users->records[0].level);
  EXPECT_STREQ("admin", context->env.loginUser.id);
  EXPECT_EQ(USER_LEVEL_GENERAL_ADMIN, context->env.loginUser.level);
  EXPECT_NE(std::string::npos, UserFile().find("ID = admin"));
  EXPECT_EQ(std::string::npos, AllFiles().find("Neu-5678"));

  // The next start logs in and registers nobody.
  Restart();
  DialogSteps login;
  login.Then(kLogin, LogInAs("admin", "Neu-5678"));
  ASSERT_EQ(USER_START_LOGGED_IN, login.Run([&] { return UserStartupLogin(context, main); }));
  DialogSteps none;
  EXPECT_EQ(1, none.Run([&] { return UserRegisterFirstAdmin(context, main); }));
  EXPECT_TRUE(none.unexpected().empty());
  EXPECT_EQ(4, UserTableCount(context->users));
}

TEST_F(StartTest, ALoneGeneralAdministratorStillTypesThePassword) {
  AddUser("root", 0, "Root", "r00t");
  ASSERT_EQ(1, UserTableSave((dir / USER_LIST_FILE).c_str(), context->users));
  Restart();
  strcpy(context->env.loginUser.id, "root");
  // The marker differs from an empty field, so the empty string expected at the end proves that
  // the field was read and held nothing.
  std::string password = "<unset>";
  DialogSteps steps;
  steps.Then(kLogin, [&](HWND d) {
    password = GetText(d, IDC_USER_PASSWORD);
    LogInAs("root", "r00t")(d);
  });
  ASSERT_EQ(USER_START_LOGGED_IN, steps.Run([&] { return UserStartupLogin(context, main); }));
  EXPECT_EQ("", password);
}

// Starts each test with two users and the first of them already logged in, so that a login can be
// seen to change the current user or to leave it.
class LoginCommandTest : public UserFixture {
 protected:
  void SetUp() override {
    UserFixture::SetUp();
    AddUser("boss", 0, "Boss", "b-pass");
    AddUser("kana", 2, "Kana", "k-pass");
    // Copies record 0, boss, into the current user, as a finished login would.
    UserTableGet(context->users, 0, &context->env.loginUser);
  }
};

TEST_F(LoginCommandTest, AnotherUserLogsInAndTheMenusFollow) {
  DialogSteps steps;
  steps.Then(kLogin, LogInAs("kana", "k-pass"));
  ASSERT_EQ(1, steps.Run([&] { return UserLoginCommand(context, main); }));
  EXPECT_STREQ("kana", context->env.loginUser.id);
  EXPECT_EQ(USER_LEVEL_USER, context->env.loginUser.level);
  // The whole list is compared, so both the order of the two commands and the absence of others
  // count.
  EXPECT_EQ((std::vector<UINT>{IDM_REBUILD_TEMPLATES, IDM_REFRESH_STATE}), Commands());
  // This stops the test on an empty panel, since back() on an empty vector is undefined.
  ASSERT_FALSE(panel.empty());
  EXPECT_NE(std::string::npos, panel.back().find("Kana")) << panel.back();
  EXPECT_NE(std::string::npos, panel.back().find("ログインしました")) << panel.back();
  const std::string files = AllFiles();
  EXPECT_NE(std::string::npos, files.find("ログインしました"));  // the message and universal logs
  // Neither the new user's password nor the previous user's may appear in a log or in the user
  // file.
  EXPECT_EQ(std::string::npos, files.find("k-pass"));
  EXPECT_EQ(std::string::npos, files.find("b-pass"));
}

TEST_F(LoginCommandTest, ACancelledLoginKeepsTheUser) {
  std::string told;
  DialogSteps steps;
  steps.Then(kLogin, [](HWND d) {
    // Another ID is typed before the cancel, so the test would notice if the field's content
    // reached the current user anyway.
    SetText(d, IDC_USER_ID, "kana");
    Press(d, IDCANCEL);
  });
  steps.Then(context->caption, Acknowledge(&told));
  EXPECT_EQ(0, steps.Run([&] { return UserLoginCommand(context, main); }));
  EXPECT_EQ("ログインを中止しました。", told);
  EXPECT_STREQ("boss", context->env.loginUser.id);
  // No menu command and no panel line: a cancelled login is told in the message box alone.
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(panel.empty());
}

}  // namespace
