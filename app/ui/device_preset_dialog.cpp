// The choice of the machine whose device presets the device layer manages.
#include <string.h>

#include "app_helpers.h"
#include "device_preset_dialog.h"
#include "no_throw.h"
#include "settings_dialogs_internal.h"
#include "template_dialogs_internal.h"

namespace {

// Lets the user pick a machine and hands it to the device layer's preset management.
// DevicePresetCommand fills a record from the environment, DevicePresetDialog loads the machines
// and runs PresetBox, and the box writes a newly picked name back into the record. The machine
// list must outlive the box, because the combo's items refer to it by index.
DialogPlace gPresetPlace;  // user-interface thread only

// Borrows the record and the machine list; DevicePresetDialog frees the list after the box has
// closed.
class PresetBox : public DialogBase {
 public:
  PresetBox(DevicePresetRecord *r, MachineList *machines) : DialogBase(&gPresetPlace, 1), r_(r), machines_(machines) {}

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv("デバイスプリセット管理"), 240, 64);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 12, 50, 10, AppLangConv("出力機器："));
    t.Item(IDC_PRESET_MACHINE, DIALOG_COMBOBOX, kDropList, 62, 10, 130, 100, "");
    t.Item(IDC_PRESET_SETUP, DIALOG_BUTTON, kButton, 196, 9, 36, 14, AppLangConv("設定"));
    t.Item(IDCANCEL, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 176, 42, 56, 14, AppLangConv("閉じる"));
    return t;
  }

 private:
  BOOL OnInit(HWND d) override {
    HWND combo = GetDlgItem(d, IDC_PRESET_MACHINE);
    for (int32_t i = 0; i < machines_->count; ++i) {
      MachineEntry e = machines_->entries[i];
      // Skipped machines make combo positions differ from list indexes, so each item stores its
      // index. If the second of three entries is skipped, the third becomes item 1 with data 2.
      if (!jPdeviceIsManageableMachine(&e)) continue;
      const LRESULT item = SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)e.machineName);
      SendMessageA(combo, CB_SETITEMDATA, item, i);
      if (strcmp(e.machineName, r_->machine) == 0) SendMessageA(combo, CB_SETCURSEL, item, 0);
    }
    // Falls back to the first machine when the recorded one is not offered. Setting the selection
    // in code sends no CBN_SELCHANGE, so the record keeps its name until the user picks. An empty
    // combo stays without a selection, and the setup button then does nothing.
    if (SendMessageA(combo, CB_GETCURSEL, 0, 0) < 0) SendMessageA(combo, CB_SETCURSEL, 0, 0);
    return TRUE;
  }
  bool OnCommand(HWND d, WORD id, WORD code) override {
    HWND combo = GetDlgItem(d, IDC_PRESET_MACHINE);
    if (id == IDC_PRESET_MACHINE && code == CBN_SELCHANGE) {
      StrCopyN(r_->machine, sizeof r_->machine, ComboSelectedText(combo).c_str());
      return true;
    }
    if (id != IDC_PRESET_SETUP || code != BN_CLICKED) return false;
    const LRESULT item = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (item < 0) return true;
    const LRESULT index = SendMessageA(combo, CB_GETITEMDATA, item, 0);
    if (index < 0 || index >= machines_->count) return true;
    // The machine is opened in a local copy of the entry, so the close below must be given this
    // same copy.
    MachineEntry e = machines_->entries[index];
    if (!jPdeviceOpenMachine(&e)) return true;
    // The machine gets the address of this local context, which therefore has to live until the
    // machine is closed.
    LogHandlerContext log = UserLogContext(r_->context);
    jPdeviceSetLogHandler(&e, LogHandler, (intptr_t)&log);
    jPdeviceManageMachine(&e, d, r_->administrator);
    jPdeviceCloseMachine(&e);
    return true;
  }
  // "閉じる" (Cancel) and the close box end with 1 as OK does.
  void OnOk(HWND d) override { Close(d, 1); }
  DevicePresetRecord *r_;
  MachineList *machines_;
};

}  // namespace

// Returns 0 without an owner, a record, a context or a machine; 1 once the box was closed.
extern "C" int DevicePresetDialog(HINSTANCE, HWND owner, DevicePresetRecord *record) {
  if (!owner || !record || !record->context) return 0;
  return NoThrowAt(__func__, 0, [&] {
    MachineList *machines = FilteredMachines(record->context);
    if (!machines || machines->count < 1) {
      MachineListFree(machines);
      return 0;
    }
    PresetBox d(record, machines);
    const INT_PTR result = d.RunModal(owner, PresetBox::Template());
    MachineListFree(machines);
    return result == 1 ? 1 : 0;
  });
}

extern "C" int DevicePresetCommand(AppContext *c, HWND main) {
  if (!c) return 0;
  return NoThrowAt(__func__, 0, [&] {
    DevicePresetRecord record = {};
    record.context = c;
    StrCopyN(record.machine, sizeof record.machine, c->env.machine);
    const int32_t level = c->env.loginUser.level;
    // Administrator rights need both a logged-in user id and one of the two administrator levels;
    // a level without an id does not count.
    record.administrator =
        c->env.loginUser.id[0] && (level == USER_LEVEL_GENERAL_ADMIN || level == USER_LEVEL_ADMIN) ? 1 : 0;
    HWND focus = GetFocus();
    int result;
    {
      // The inner block ends the design before the focus is given back below.
      DesignBracket bracket(main, c->design);
      result = DevicePresetDialog(c->instance, main, &record);
    }
    if (focus && IsWindow(focus)) SetFocus(focus);
    return result;
  });
}
