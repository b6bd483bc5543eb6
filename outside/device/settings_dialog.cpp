// The settings dialog of a machine whose plug-in has no dialog of its own:
// every key the plug-in exposes, listed as "KEY = value"; the value of the
// selected key is edited below the list. OK writes the values back.
#include <vector>

#include "device_internal.h"
#include "dialog_base.h"
#include "dialog_fields.h"

namespace {

enum { kList = 100, kValue = 101, kLabel = 102 };

struct Setting {
  std::string key, value;
};

// The working copy of the keys for one run of the dialog. Edits stay here until OK, so cancelling
// leaves the store as it was. The position of an entry in settings is also its row in the list
// box.
struct DialogState {
  HREGS store;
  const char *caption;
  std::vector<Setting> settings;
  // True while ShowSelected fills the edit field. Setting the text raises EN_CHANGE, which would
  // otherwise come back through TakeValue as if the user had typed.
  bool filling = false;
};

std::string Line(const Setting &s) { return s.key + " = " + s.value; }

// LB_GETCURSEL gives -1 when no row is selected. The range check then empties the edit field and
// disables it, so no text can be typed without a key to hold it.
void ShowSelected(HWND dialog, DialogState *state) {
  LRESULT index = SendDlgItemMessageA(dialog, kList, LB_GETCURSEL, 0, 0);
  const bool valid = index >= 0 && (size_t)index < state->settings.size();
  state->filling = true;
  FieldSetText(dialog, kValue, valid ? state->settings[(size_t)index].value.c_str() : "");
  state->filling = false;
  EnableWindow(GetDlgItem(dialog, kValue), valid);
}

// Runs on each change of the edit field, so the list follows the typing. A list box cannot change
// a row's text in place: the row is deleted and inserted again at the same index. Deleting it
// drops the selection, which the last message restores. LB_SETCURSEL sends no LBN_SELCHANGE, so
// the edit field is not refilled under the user's caret.
void TakeValue(HWND dialog, DialogState *state) {
  LRESULT index = SendDlgItemMessageA(dialog, kList, LB_GETCURSEL, 0, 0);
  if (state->filling || index < 0 || (size_t)index >= state->settings.size()) return;
  Setting &s = state->settings[(size_t)index];
  s.value = FieldString(dialog, kValue, REGS_VALUE_BUFFER);
  HWND list = GetDlgItem(dialog, kList);
  SendMessageA(list, LB_DELETESTRING, (WPARAM)index, 0);
  SendMessageA(list, LB_INSERTSTRING, (WPARAM)index, (LPARAM)Line(s).c_str());
  SendMessageA(list, LB_SETCURSEL, (WPARAM)index, 0);
}

class SettingsDialog : public DialogBase {
 public:
  explicit SettingsDialog(DialogState *state) : DialogBase(nullptr, IDCANCEL, kDialogAsTemplate), state_(state) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    SetWindowTextA(dialog, state_->caption);
    for (const Setting &s : state_->settings)
      SendDlgItemMessageA(dialog, kList, LB_ADDSTRING, 0, (LPARAM)Line(s).c_str());
    SendDlgItemMessageA(dialog, kList, LB_SETCURSEL, 0, 0);
    FieldLimit(dialog, kValue, REGS_VALUE_BUFFER);
    // Selecting row 0 by message raises no notification either, so the first value has to be shown
    // here.
    ShowSelected(dialog, state_);
    return TRUE;
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    if (id == kList && code == LBN_SELCHANGE) ShowSelected(dialog, state_);
    if (id == kValue && code == EN_CHANGE) TakeValue(dialog, state_);
    return id == kList || id == kValue;
  }

 private:
  DialogState *state_;
};

}  // namespace

int DeviceSettingsDialog(HWND owner, const char *caption, HREGS store) {
  return NoThrow(0, [&]() -> int {
    DialogState state{store, caption, {}};
    // Called twice: with NULL for the number of keys, then to fill one slot of REGS_NAME_SLOT
    // bytes per key. A store without keys still opens the dialog, with an empty list.
    const int count = jRegsEnumKey(store, NULL);
    if (count > 0) {
      std::vector<char> slots((size_t)count * REGS_NAME_SLOT + 1);
      jRegsEnumKey(store, slots.data());
      for (int i = 0; i < count; ++i) {
        char key[REGS_NAME_SLOT + 1] = "", value[REGS_VALUE_BUFFER] = "";
        CopyTextField(key, sizeof key, &slots[(size_t)i * REGS_NAME_SLOT]);
        // A key with an empty name or an unreadable value is not listed, and so is not written
        // back on OK.
        if (key[0] && jRegsGetKey(store, key, value)) state.settings.push_back({key, value});
      }
    }
    DialogTemplate t(caption, 260, 200, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    // The style must stay without LBS_SORT: sorted rows would no longer match the indexes of
    // settings.
    t.Item(kList, DIALOG_LISTBOX, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 7, 7, 246, 140, "");
    t.Item(kLabel, DIALOG_STATIC, SS_LEFT, 7, 154, 40, 10, "値：");
    t.Item(kValue, DIALOG_EDIT, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 152, 203, 13, "");
    t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 146, 178, 50, 14, "OK");
    t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 203, 178, 50, 14, "キャンセル");
    SettingsDialog dialog(&state);
    INT_PTR result = dialog.RunModal(owner, t);
    if (result != IDOK) return 0;
    // Every listed key is written, changed or not. The first failure ends the loop with 0, the
    // same result as a cancel, and the keys before it are already in the store.
    for (const Setting &s : state.settings)
      if (!jRegsSetKey(store, s.key.c_str(), s.value.c_str())) return 0;
    return 1;
  });
}
