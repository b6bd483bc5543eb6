// The template menu: its items for a user, its refusal without its fixed
// items, and the current template chosen through it surviving a restart.
#include "current_template.h"
#include "template_menu.h"
#include "user_fixture.h"

namespace {

using dialog_driver::Press;

// A menu bar whose fourth popup is the template menu as the menu resource
// holds it.
HMENU MenuBar(bool withEditItem = true) {
  // The three leading popups stay empty; they push the template popup to index 3, where Items
  // looks for it through TEMPLATE_MENU_POSITION. Destroying the bar also destroys the popups
  // attached to it.
  HMENU bar = CreateMenu();
  for (const char *name : {"ファイル(&F)", "編集(&E)", "表示(&V)"}) AppendMenuA(bar, MF_POPUP, (UINT_PTR)CreatePopupMenu(), name);
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, IDM_TEMPLATE_ENV, "環境設定の出力機器");
  AppendMenuA(popup, MF_SEPARATOR, 0, NULL);
  // Starts greyed so that a test can tell whether a rebuild keeps the state of a fixed item.
  if (withEditItem) AppendMenuA(popup, MF_STRING | MF_GRAYED, IDM_EDIT_TEMPLATES, "取込テンプレートの編集...");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)popup, "取込テンプレート(&T)");
  return bar;
}

// "id text" per item, "-" for a separator.
std::vector<std::string> Items(HMENU bar) {
  // Without a popup at that position GetMenuItemCount gives -1, the loop does not run and the
  // result is empty.
  HMENU popup = GetSubMenu(bar, TEMPLATE_MENU_POSITION);
  std::vector<std::string> items;
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    char text[128] = "";
    // Set up afresh for each item, because GetMenuItemInfoA writes the text length back into cch
    // and would shrink the room for the next text.
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    GetMenuItemInfoA(popup, (UINT)i, TRUE, &info);
    items.push_back(info.fType & MFT_SEPARATOR ? "-" : std::to_string(info.wID) + " " + text);
  }
  return items;
}

// The strings must fit the fields of ImportTemplate, since strcpy does not check. An empty owner
// makes the template a shared one.
ImportTemplate *Make(const char *id, const char *owner, const char *title) {
  ImportTemplate *t = TemplateCreate();
  strcpy(t->id, id);
  strcpy(t->whose, owner);
  strcpy(t->title, title);
  return t;
}

class TemplateMenuTest : public UserFixture {
 protected:
  void SetUp() override {
    UserFixture::SetUp();
    AddUser("usr", 2, "User", "u");
    AddUser("other", 2, "Other", "o");
    Templates();
    // Index 0 is "usr", the first user appended above, so the tests run as the owner of TMPL_0000
    // and TMPL_0003.
    UserTableGet(context->users, 0, &context->env.loginUser);
  }
  // Separate from SetUp because the list lives in the context: after Restart the new context needs
  // the same templates put in again.
  void Templates() {
    TemplateListInsertSorted(context->templates, Make("TMPL_ENVMCN", TEMPLATE_ENV_OWNER, "env"));
    TemplateListInsertSorted(context->templates, Make("TMPL_0000", "usr", "光沢紙 A4"));
    TemplateListInsertSorted(context->templates, Make("TMPL_0001", "", "共有の設定"));
    TemplateListInsertSorted(context->templates, Make("TMPL_0002", "other", "other's"));
    TemplateListInsertSorted(context->templates, Make("TMPL_0003", "usr", "マット紙 A3"));
  }
};

TEST_F(TemplateMenuTest, TheUsersOwnTemplatesThenTheSharedOnes) {
  HMENU bar = MenuBar();
  ASSERT_EQ(1, TemplateMenuRebuild(context, bar, main));
  // Command ids follow the order in the menu, not the template number: TMPL_0003 comes second
  // among the user's own and gets 40082, while the shared TMPL_0001 gets 40083. The template of
  // "other" and the environment one get no numbered item.
  EXPECT_EQ((std::vector<std::string>{"40076 環境設定の出力機器", "-", "40081 光沢紙 A4", "40082 マット紙 A3", "-",
                                      "40083 共有の設定", "-", "40078 取込テンプレートの編集..."}),
            Items(bar));
  // The fixed items keep their state.
  EXPECT_EQ((UINT)MF_GRAYED, GetMenuState(bar, IDM_EDIT_TEMPLATES, MF_BYCOMMAND) & MF_GRAYED);
  // Delivers commands that were posted rather than sent before the record is compared.
  dialog_driver::Pump();
  EXPECT_EQ((std::vector<UINT>{IDM_RELAYOUT}), Commands());

  // Built again, nothing doubles.
  ASSERT_EQ(1, TemplateMenuRebuild(context, bar, main));
  EXPECT_EQ(8u, Items(bar).size());
  DestroyMenu(bar);
}

TEST_F(TemplateMenuTest, WithoutItsFixedItemsTheMenuIsLeftAlone) {
  HMENU bar = MenuBar(false);
  // TemplateMenuBuild is called directly here, so the ids it works from have to be built first.
  // The 0 below then comes from the menu and not from an empty id list.
  TemplateIdsRebuild(context);
  EXPECT_EQ(0, TemplateMenuBuild(context->templateIds, context->templates, bar));
  EXPECT_EQ((std::vector<std::string>{"40076 環境設定の出力機器", "-"}), Items(bar));
  DestroyMenu(bar);
  HMENU empty = CreateMenu();
  EXPECT_EQ(0, TemplateMenuBuild(context->templateIds, context->templates, empty));
  DestroyMenu(empty);
}

TEST_F(TemplateMenuTest, TheTemplateChosenInTheMenuComesBackAfterARestart) {
  HMENU bar = MenuBar();
  ASSERT_EQ(1, TemplateMenuRebuild(context, bar, main));
  // Drops what the rebuild sent, so that the next check sees the commands of the choice alone.
  Commands().clear();
  ASSERT_EQ(1, TemplateMenuChoose(context, main, IDM_TEMPLATE_FIRST + 1));
  EXPECT_EQ((std::vector<UINT>{IDM_UPDATE_CHECKS, IDM_RELAYOUT}), Commands());
  EXPECT_STREQ("TMPL_0003", context->env.loginUser.option);
  ASSERT_EQ(1, TemplateMenuChoose(context, main, IDM_TEMPLATE_ENV));
  EXPECT_STREQ(TEMPLATE_ENV_ID, context->env.loginUser.option);
  // Three numbered items exist, so FIRST + 3 is one past the last. The refused choice leaves the
  // environment template current, as the caption shows.
  EXPECT_EQ(0, TemplateMenuChoose(context, main, IDM_TEMPLATE_FIRST + 3));
  char caption[64];
  TemplateCurrentCaption(context, caption, sizeof caption);
  EXPECT_STREQ("env", caption);  // the environment machine's template
  DestroyMenu(bar);

  // The exit saves the user list; the next run logs the user in again.
  ASSERT_EQ(1, UserTableSave((dir / USER_LIST_FILE).c_str(), context->users));
  Restart();
  Templates();
  DialogSteps steps;
  steps.Then("ログイン", [](HWND d) {
    SetText(d, IDC_USER_ID, "usr");
    SetText(d, IDC_USER_PASSWORD, "u");
    Press(d, IDOK);
  });
  ASSERT_EQ(USER_START_LOGGED_IN, steps.Run([&] { return UserStartupLogin(context, main); }));
  bar = MenuBar();
  ASSERT_EQ(1, TemplateMenuRebuild(context, bar, main));
  // The environment item was chosen last before the save, yet the test expects the numbered
  // template chosen before it to come back.
  EXPECT_STREQ("TMPL_0003", context->env.loginUser.option);
  EXPECT_EQ(1, TemplateIsChosen(context, IDM_TEMPLATE_FIRST + 1));
  TemplateCurrentCaption(context, caption, sizeof caption);
  EXPECT_STREQ("マット紙 A3", caption);
  DestroyMenu(bar);
}

}  // namespace
