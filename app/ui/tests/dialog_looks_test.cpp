// Pictures of the user dialogs as they stand on a screen, for a person to
// look at: run under Xvfb with SUITE_SCREENSHOTS naming a folder, each
// dialog leaves <name>.bmp there. Skipped otherwise.
#include <stdlib.h>

#include "bmp_mem.h"
#include "varnic.h"
#include "screen_picture.h"
#include "user_fixture.h"

namespace {

using dialog_driver::Press;

// The sample design of the toolkit's tests, as the print server's design
// file would give it: the dialogs take the suite's look inside the
// design bracket, as their callers run them.
HREGS SampleDesign() {
  const std::string folder = ProgramFolder() + "\\varnic_design";
  HREGS file = jRegsOpen((folder + "\\Design.rgs").c_str());
  HREGS design = jRegsOpen("@user_looks_design");
  jRegsClear(design);
  jRegsCopyRegs(design, file);
  jRegsClose(file);
  jRegsOpenDirectory(design, "\\WINDOW_DESIGN");
  jRegsSetKey(design, "REF_DIR", folder.c_str());
  jRegsOpenDirectory(design, "\\");
  return design;
}


class DialogLooks : public UserFixture {
 protected:
  void SetUp() override {
    shots = ScreenshotFolder();
    if (shots.empty()) GTEST_SKIP() << "SUITE_SCREENSHOTS not set";
    UserFixture::SetUp();
    AddUser("yamada", 0, "山田 太郎", "x");
    AddUser("suzuki", 1, "鈴木 花子", "x");
    AddUser("tanaka", 2, "田中 一郎", "x");
    UserTableGet(context->users, 0, &context->env.loginUser);
    design = SampleDesign();
    bracket = jSysDialogBeginDesign(main, design) != 0;
  }
  void TearDown() override {
    if (bracket) jSysDialogEndDesign();
    if (design) jRegsClose(design);
    UserFixture::TearDown();
  }
  DialogSteps::Action Shoot(const char *name) {
    return [=](HWND d) {
      SavePicture(d, shots + "\\" + name + ".bmp");
      Press(d, IDCANCEL);
    };
  }
  std::string shots;
  HREGS design = NULL;
  bool bracket = false;
};

TEST_F(DialogLooks, Login) {
  UserRecord r = context->env.loginUser;
  DialogSteps steps;
  steps.Then("ログイン", [&](HWND d) {
    SetText(d, IDC_USER_PASSWORD, "secret");
    Shoot("login")(d);
  });
  steps.Run([&] { return UserLoginDialog(main, context->users, &r); });
  EXPECT_TRUE(steps.AllRan());
}

TEST_F(DialogLooks, Registration) {
  UserRecord r = {};
  strcpy(r.id, "admin");
  strcpy(r.name, "総合管理者");
  UserTable *empty = UserTableCreate(1);
  DialogSteps steps;
  steps.Then("総合管理者の登録", Shoot("registration"));
  steps.Run([&] { return SuperUserRegistDialog(main, empty, &r); });
  UserTableFree(empty);
  EXPECT_TRUE(steps.AllRan());
}

TEST_F(DialogLooks, ManagementAndSetup) {
  DialogSteps steps;
  steps
      .Then("ユーザー管理",
            [&](HWND d) {
              SavePicture(d, shots + "\\management.bmp");
              Press(d, IDC_USER_ADD);
            })
      .Then("ユーザー登録・変更",
            [&](HWND d) {
              SetText(d, IDC_USER_ID, "sato");
              SetText(d, IDC_USER_NAME, "佐藤 次郎");
              SetText(d, IDC_USER_PASSWORD, "pw");
              Shoot("setup")(d);
            })
      .Then("ユーザー管理", [](HWND d) { Press(d, IDCANCEL); });
  steps.Run([&] {
    return UserManageDialog(main, context->users, &context->env.loginUser, context->templates, NULL, 0);
  });
  EXPECT_TRUE(steps.AllRan());
}

}  // namespace
