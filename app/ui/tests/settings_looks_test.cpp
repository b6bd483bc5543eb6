// Pictures of the settings dialogs as they stand on a screen, in Japanese
// and English, for a person to look at: run under Xvfb with
// SUITE_SCREENSHOTS naming a folder, each dialog leaves <name>.bmp there.
// Skipped otherwise.
#include <windows.h>
#include <commctrl.h>
#include <stdlib.h>

#include "app_helpers.h"
#include "device_preset_dialog.h"
#include "output_machines.h"
#include "screen_picture.h"
#include "settings_dialogs.h"
#include "template_dialogs.h"
#include "toolbar_edit_dialog.h"
#include "user_fixture.h"

namespace {

using dialog_driver::Descendant;
using dialog_driver::Press;

// The parameter is the name of a language: each test runs once for every language and puts the
// name into its picture files. Shoot builds the script for a dialog that needs one picture, namely
// save it, then close with the given button; the environment dialog has its own script because it
// is pictured page by page. A picture is not compared with anything, so a person has to judge it.
class SettingsLooks : public UserFixture, public ::testing::WithParamInterface<const char *> {
 protected:
  void SetUp() override {
    // Tested before the base sets anything up, so a skipped run leaves nothing behind. The skip
    // returns from SetUp at once, but TearDown still runs.
    shots = ScreenshotFolder();
    if (shots.empty()) GTEST_SKIP() << "SUITE_SCREENSHOTS not set";
    UserFixture::SetUp();
    ASSERT_EQ(1, AppContextUseLanguage(context, GetParam()));
    EnvSettingsInit(&env, context);
    env.urgeNewSetup = 0;
    CreateDirectoryA(context->printerFolder, NULL);
    CreateDirectoryA(context->templateFolder, NULL);
    // The plug-in is copied after its folder has been created, as CopyFile makes no folders. FALSE
    // lets it replace a copy that is already there.
    CopyFileA((ProgramFolder() + "\\device_test_plugins\\TestPluginDialogs.dll").c_str(),
              (std::string(context->printerFolder) + "\\TestPluginDialogs.dll").c_str(), FALSE);
    StrCopyN(env.machine, sizeof env.machine, "Test Machine");
    // The machine is named in both places because some dialogs are given env and others only the
    // context.
    StrCopyN(context->env.machine, sizeof env.machine, "Test Machine");
    StrCopyN(env.hotFolder, sizeof env.hotFolder, (dir / "hot").c_str());
  }
  void TearDown() override {
    // After a skip the base has not been set up, so there may be no context to switch back.
    if (context) AppContextUseLanguage(context, "japanese");
    UserFixture::TearDown();
  }
  // With the folder "C:\shots", "rip_job" in English gives "C:\shots\rip_job_english.bmp".
  std::string Name(const char *what) { return shots + "\\" + what + "_" + GetParam() + ".bmp"; }
  // The returned function holds a copy of the pointer what, not of the text, so the callers pass
  // string literals, which outlive it.
  std::function<void(HWND)> Shoot(const char *what, int close = IDCANCEL) {
    return [=](HWND d) {
      SavePicture(d, Name(what));
      Press(d, close);
    };
  }
  std::string shots;
  EnvSettings env = {};
};

TEST_P(SettingsLooks, EnvironmentPages) {
  // The names follow the order of the tabs: the index that selects a tab also picks its file name,
  // so a new or moved page needs its name at the same position.
  const char *const pages[] = {"env_import", "env_profile", "env_image", "env_rip", "env_job", "env_cloud"};
  dialog_driver::Run(
      [&](HWND d) {
        HWND tabs = GetDlgItem(d, IDC_ENV_TABS);
        for (int i = 0; i < 6; ++i) {
          SendMessageA(tabs, TCM_SETCURSEL, i, 0);
          // TCM_SETCURSEL moves the tab without sending TCN_SELCHANGE, so the message is sent by
          // hand. Without it the dialog would not learn of the change, and the same page would be
          // pictured again.
          NMHDR h = {tabs, IDC_ENV_TABS, (UINT)TCN_SELCHANGE};
          SendMessageA(d, WM_NOTIFY, IDC_ENV_TABS, (LPARAM)&h);
          SavePicture(d, Name(pages[i]));
        }
        Press(d, IDCANCEL);
      },
      [&] { return EnvSetupDialog(main, context, &env); });
}

TEST_P(SettingsLooks, SmallDialogs) {
  RipParam rip = env.rip;
  dialog_driver::Run(Shoot("rip_job"), [&] { return RipSetupDialog(main, &rip); });
  dialog_driver::Run(Shoot("rip_env"), [&] { return EnvRipParamDialog(main, &rip); });
  dialog_driver::Run(Shoot("rip_limits"), [&] { return RipLimitDialog(main, &rip); });
  dialog_driver::Run(Shoot("sheet_size"), [&] { return SheetSizeDialog(main, context, &env.paper); });
  // 1 and not 2, because with 2 the prompt hides its check box and the picture would lack it.
  context->env.urgeNewSetup = 1;
  dialog_driver::Run(Shoot("newset", IDOK), [&] { return NewSetDialog(main, context); });
  dialog_driver::Run(Shoot("alert", IDOK), [&] { return AlertDialog(main, context); });
  dialog_driver::Run(Shoot("version", IDOK), [&] { return VersionDialog(context, main); });
  char group[100];
  dialog_driver::Run(Shoot("group"), [&] { return GroupSelectDialog(main, context, group); });
}

TEST_P(SettingsLooks, TemplateAndMachineDialogs) {
  TemplateRegisterRequest r = {"Test Machine (2026-12-17 10:00:00)", 0, 0};
  dialog_driver::Run(Shoot("template_register"), [&] { return TemplateRegisterDialog(main, &r); });
  // The template gets its folder, title and machine before it goes into the list, so the sorted
  // insertion and the editor see it complete.
  ImportTemplate *t = TemplateCreate();
  TemplateFolderCreate(t, context->templateFolder, "TMPL_0000");
  TemplateSetTitle(t, "Daily");
  StrCopyN(t->mcn, sizeof t->mcn, "Test Machine");
  TemplateListInsertSorted(context->templates, t);
  MachineList *machines = MachineListAlloc(1);
  char owners[1][32] = {"yamada"};
  dialog_driver::Run(Shoot("template_editor", IDOK), [&] {
    return TemplateEditDialog(main, context->templates, owners, 1, machines, context->templateFolder, NULL, 0);
  });
  // Freed only after Run has returned, since the editor works with the list while it is open.
  MachineListFree(machines);
  DevicePresetRecord preset = {context, "Test Machine", 1};
  dialog_driver::Run(Shoot("device_presets"), [&] { return DevicePresetDialog(NULL, main, &preset); });
  // entries are the buttons on offer, with labels beside them by index, so the separator has the
  // first label and command 40001 the second. buttons is the bar being edited: one of its 32
  // places is in use, filled with a copy of the second entry.
  TBBUTTON entries[2] = {}, buttons[32] = {};
  entries[0].fsStyle = BTNS_SEP;
  entries[1].idCommand = 40001;
  const char *labels[2] = {"----<区切り>----", "Print"};
  buttons[0] = entries[1];
  ToolbarEditRecord toolbar = {2, entries, labels, 1, 32, buttons};
  dialog_driver::Run(Shoot("toolbar"), [&] { return ToolbarEditDialog(main, &toolbar); });
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsLooks, ::testing::Values("japanese", "english"));

}  // namespace
