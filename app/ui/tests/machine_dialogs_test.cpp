// The dialogs around the output machines, with a machine of the test
// plug-in in the printer folder: device presets (the administrator flag
// reaches the device layer), the environment's machine kept in
// TMPL_ENVMCN, and the toolbar's button list.
#include <windows.h>
#include <commctrl.h>

#include "app_helpers.h"
#include "device_preset_dialog.h"
#include "import_template.h"
#include "settings_dialogs.h"
#include "toolbar_edit_dialog.h"
#include "user_fixture.h"

namespace {

using dialog_driver::Descendant;
using dialog_driver::Press;

// Puts a copy of the test plug-in into the context's printer folder and keeps it loaded, so that
// the tests can read the plug-in's own counters before and after a dialog.
class MachineDialogs : public UserFixture {
 protected:
  // The base SetUp comes first because the folder names are taken from the context it prepares.
  void SetUp() override {
    UserFixture::SetUp();
    CreateDirectoryA(context->printerFolder, NULL);
    CreateDirectoryA(context->templateFolder, NULL);
    plugin = std::string(context->printerFolder) + "\\TestPluginDialogs.dll";
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\device_test_plugins\\TestPluginDialogs.dll").c_str(), plugin.c_str(),
                          FALSE));
    // Windows gives one module per path within a process, so a later load of this file shares
    // these counters. Holding it here also keeps them from being reset by an unload between
    // dialogs.
    module = LoadLibraryA(plugin.c_str());
    ASSERT_TRUE(module);
    // The argument selects the value: 0 counts machine set-ups, 1 counts preset set-ups, and 2
    // gives the administrator flag last received. The cast through void * avoids a warning about
    // unlike function types.
    calls = (int32_t(*)(int32_t))(void *)GetProcAddress(module, "TestPluginCalls");
    ASSERT_TRUE(calls);
    StrCopyN(context->env.machine, sizeof context->env.machine, "Test Machine");
  }
  // The plug-in is released before the base cleans up, because Windows cannot delete the file of a
  // loaded DLL.
  void TearDown() override {
    if (module) FreeLibrary(module);
    UserFixture::TearDown();
  }
  std::string plugin;
  HMODULE module = NULL;
  int32_t (*calls)(int32_t) = nullptr;
};

TEST_F(MachineDialogs, PresetsGetTheAdministratorFlagOfTheLevel) {
  const struct {
    int32_t level;
    int32_t flag;
  } cases[] = {{USER_LEVEL_GENERAL_ADMIN, 1}, {USER_LEVEL_ADMIN, 1}, {USER_LEVEL_USER, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    StrCopyN(context->env.loginUser.id, sizeof context->env.loginUser.id, "someone");
    context->env.loginUser.level = c.level;
    // The counter keeps rising over the loop, so each case compares with its own starting value.
    const int32_t before = calls(1);
    std::string chosen;
    ASSERT_EQ(1, dialog_driver::Run(
                     [&](HWND d) {
                       chosen = dialog_driver::Text(GetDlgItem(d, IDC_PRESET_MACHINE));
                       // SendMessage returns only after the click has been handled, so the set-up
                       // is over before the dialog is cancelled. The command still returns 1.
                       SendMessageA(GetDlgItem(d, IDC_PRESET_SETUP), BM_CLICK, 0, 0);
                       Press(d, IDCANCEL);
                     },
                     [&] { return DevicePresetCommand(context, main); }));
    EXPECT_EQ("Test Machine", chosen);
    EXPECT_EQ(before + 1, calls(1));
    EXPECT_EQ(c.flag, calls(2));
  }
  EXPECT_STREQ("Test Machine", context->env.machine);
}

TEST_F(MachineDialogs, NoMachineShowsNoPresetDialog) {
  // The DLL must be unloaded before its file can be deleted; clearing the handle keeps TearDown
  // from freeing it a second time.
  FreeLibrary(module);
  module = NULL;
  ASSERT_TRUE(DeleteFileA(plugin.c_str()));
  DevicePresetRecord r = {context, "Test Machine", 1};
  // The call runs without a script, so a dialog that opened would find nobody to close it; 0 must
  // come back at once.
  EXPECT_EQ(0, DevicePresetDialog(NULL, main, &r));
}

TEST_F(MachineDialogs, EnvironmentMachineIsKeptInItsTemplate) {
  EnvSettings work;
  EnvSettingsInit(&work, context);
  const std::string hot = dir / "hot";
  CreateDirectoryA(hot.c_str(), NULL);
  StrCopyN(work.hotFolder, sizeof work.hotFolder, hot.c_str());
  StrCopyN(work.machine, sizeof work.machine, "Test Machine");
  work.urgeNewSetup = 0;
  // The separator and the file name are joined as adjacent literals, so TEMPLATE_TABLE_FILE has to
  // be a string literal.
  const std::string table = std::string(context->templateFolder) + "\\" TEMPLATE_TABLE_FILE;
  // The first pass creates the template and the second finds it. The set-up count rises by the
  // pass number: by 0 at first, then by 1 for the click.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const int32_t setups = calls(0);
    std::string selected;
    ASSERT_EQ(1, dialog_driver::Run(
                     [&](HWND d) {
                       // GetDlgItem looks only at direct children, and the machine list sits on a
                       // window inside the dialog. Its parent is therefore found first and used
                       // for both controls.
                       HWND import = GetParent(Descendant(d, IDC_ENV_MACHINE));
                       selected = dialog_driver::Text(GetDlgItem(import, IDC_ENV_MACHINE));
                       // The second time the template exists: the machine's set-up is applied and captured.
                       if (pass == 1) SendMessageA(GetDlgItem(import, IDC_ENV_MACHINE_SETUP), BM_CLICK, 0, 0);
                       Press(d, IDOK);
                     },
                     [&] { return EnvSetupDialog(main, context, &work); }));
    EXPECT_EQ("Test Machine", selected);
    EXPECT_EQ(setups + pass, calls(0));
    ImportTemplate *t = TemplateListFind(context->templates, TEMPLATE_ENV_ID, NULL);
    ASSERT_TRUE(t);
    EXPECT_STREQ(TEMPLATE_ENV_OWNER, t->whose);
    EXPECT_STREQ("Test Machine", t->mcn);
    EXPECT_NE(std::string::npos, ReadBytes(table).find(TEMPLATE_ENV_ID));
    // Still one after the second pass: the template is updated in place, not added again.
    EXPECT_EQ(1, TemplateListCount(context->templates));
  }
}

// ---------------------------------------------------------------------
// The toolbar's list

class ToolbarEditing : public UserFixture {
 protected:
  void SetUp() override {
    UserFixture::SetUp();
    // Entry 0 is the separator with command 0; entries 1 and 2 get commands 40001 and 40002, in
    // step with the labels Print and Import.
    for (int i = 0; i < 3; ++i) {
      entries[i] = TBBUTTON{};
      entries[i].idCommand = i == 0 ? 0 : 40000 + i;
      entries[i].fsStyle = i == 0 ? BTNS_SEP : BTNS_AUTOSIZE;
    }
    // The record points at the fixture's own arrays, so the dialog's result can be read from them
    // afterwards. It starts with no buttons and room for 32.
    record = {3, entries, labels, 0, 32, buttons};
  }
  // Clears every slot before filling, so nothing from an earlier edit in the same test is left.
  // The list must not exceed the 32 slots.
  void Use(std::initializer_list<int> commands) {
    record.count = 0;
    for (TBBUTTON &b : buttons) b = TBBUTTON{};
    for (int command : commands) {
      buttons[record.count] = TBBUTTON{};
      buttons[record.count++].idCommand = command;
    }
  }
  std::vector<std::string> Lines(HWND d) {
    std::vector<std::string> lines;
    HWND list = GetDlgItem(d, IDC_TBEDIT_TOOLBAR);
    for (int i = 0; i < (int)SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
      // LB_GETTEXT takes no buffer size, so a line must fit into 128 bytes with its end mark.
      char text[128] = "";
      SendMessageA(list, LB_GETTEXT, i, (LPARAM)text);
      lines.push_back(text);
    }
    return lines;
  }
  // Hides the base fixture's Commands(): here it gives the toolbar's edited buttons, not the menu
  // commands sent to the window.
  std::vector<int> Commands() {
    std::vector<int> commands;
    for (int i = 0; i < record.count; ++i) commands.push_back(buttons[i].idCommand);
    return commands;
  }
  int Edit(std::function<void(HWND)> script) {
    return dialog_driver::Run(script, [&] { return ToolbarEditDialog(main, &record); });
  }
  void Click(HWND d, int id) { SendMessageA(GetDlgItem(d, id), BM_CLICK, 0, 0); }

  TBBUTTON entries[3];
  const char *labels[3] = {"----<区切り>----", "Print", "Import"};
  TBBUTTON buttons[32] = {};
  ToolbarEditRecord record = {};
};

TEST_F(ToolbarEditing, EditsAddRemoveAndMoveWithinTheLimits) {
  Use({40001, 777});
  std::vector<std::string> shown;
  ASSERT_EQ(1, Edit([&](HWND d) {
    shown = Lines(d);
    // An unknown command keeps its description when moved.
    SendDlgItemMessageA(d, IDC_TBEDIT_TOOLBAR, LB_SETCURSEL, 1, 0);
    Click(d, IDC_TBEDIT_UP);
    // Without a selected line the command goes to the end.
    SendDlgItemMessageA(d, IDC_TBEDIT_TOOLBAR, LB_SETCURSEL, (WPARAM)-1, 0);
    SendDlgItemMessageA(d, IDC_TBEDIT_COMMANDS, LB_SETCURSEL, 2, 0);
    Click(d, IDC_TBEDIT_ADD);
    // At the top nothing moves.
    SendDlgItemMessageA(d, IDC_TBEDIT_TOOLBAR, LB_SETCURSEL, 0, 0);
    Click(d, IDC_TBEDIT_UP);
    Press(d, IDOK);
  }));
  EXPECT_EQ((std::vector<std::string>{"Print", "undefined"}), shown);
  EXPECT_EQ((std::vector<int>{777, 40001, 40002}), Commands());

  Use({40001});
  ASSERT_EQ(1, Edit([&](HWND d) {
    Click(d, IDC_TBEDIT_REMOVE);  // the last button stays
    Press(d, IDOK);
  }));
  EXPECT_EQ((std::vector<int>{40001}), Commands());

  Use({});
  // Fills all 32 slots directly, advancing the count with each, so that the next addition meets
  // the limit.
  for (int i = 0; i < 32; ++i) buttons[record.count++].idCommand = 40001;
  ASSERT_EQ(1, Edit([&](HWND d) {
    Click(d, IDC_TBEDIT_ADD);  // full: nothing
    Press(d, IDOK);
  }));
  EXPECT_EQ(32, record.count);
}

TEST_F(ToolbarEditing, CancelLeavesTheButtons) {
  Use({40001, 40002});
  // The copy has the array's full size, so the comparison also covers the slots behind the two
  // buttons in use. An addition that was written despite the cancel would show there.
  TBBUTTON before[32];
  memcpy(before, buttons, sizeof buttons);
  EXPECT_EQ(0, Edit([&](HWND d) {
    Click(d, IDC_TBEDIT_ADD);
    Click(d, IDC_TBEDIT_DOWN);
    Press(d, IDCANCEL);
  }));
  EXPECT_EQ(0, memcmp(before, buttons, sizeof buttons));
}

}  // namespace
