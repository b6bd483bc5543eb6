// The settings dialog of a machine whose plug-in has no dialog of its own:
// every key the plug-in exposes, listed as "KEY = value"; the value of the
// selected key is edited below the list. OK writes the values back.
#include <vector>

#include "device_internal.h"
#include "dialog_template.h"

namespace {

enum { kList = 100, kValue = 101, kLabel = 102 };

struct Setting {
  std::string key, value;
};

struct DialogState {
  HREGS store;
  const char *caption;
  std::vector<Setting> settings;
  bool filling = false;
};

std::string Line(const Setting &s) { return s.key + " = " + s.value; }

void ShowSelected(HWND dialog, DialogState *state) {
  LRESULT index = SendDlgItemMessageA(dialog, kList, LB_GETCURSEL, 0, 0);
  const bool valid = index >= 0 && (size_t)index < state->settings.size();
  state->filling = true;
  SetDlgItemTextA(dialog, kValue, valid ? state->settings[(size_t)index].value.c_str() : "");
  state->filling = false;
  EnableWindow(GetDlgItem(dialog, kValue), valid);
}

void TakeValue(HWND dialog, DialogState *state) {
  LRESULT index = SendDlgItemMessageA(dialog, kList, LB_GETCURSEL, 0, 0);
  if (state->filling || index < 0 || (size_t)index >= state->settings.size()) return;
  char text[REGS_VALUE_BUFFER] = "";
  GetDlgItemTextA(dialog, kValue, text, sizeof text);
  Setting &s = state->settings[(size_t)index];
  s.value = text;
  HWND list = GetDlgItem(dialog, kList);
  SendMessageA(list, LB_DELETESTRING, (WPARAM)index, 0);
  SendMessageA(list, LB_INSERTSTRING, (WPARAM)index, (LPARAM)Line(s).c_str());
  SendMessageA(list, LB_SETCURSEL, (WPARAM)index, 0);
}

INT_PTR CALLBACK SettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState *state = (DialogState *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      state = (DialogState *)lParam;
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SetWindowTextA(dialog, state->caption);
      for (const Setting &s : state->settings) SendDlgItemMessageA(dialog, kList, LB_ADDSTRING, 0, (LPARAM)Line(s).c_str());
      SendDlgItemMessageA(dialog, kList, LB_SETCURSEL, 0, 0);
      SendDlgItemMessageA(dialog, kValue, EM_LIMITTEXT, REGS_VALUE_BUFFER - 1, 0);
      ShowSelected(dialog, state);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kList:
          if (HIWORD(wParam) == LBN_SELCHANGE) ShowSelected(dialog, state);
          return TRUE;
        case kValue:
          if (HIWORD(wParam) == EN_CHANGE) TakeValue(dialog, state);
          return TRUE;
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

int DeviceSettingsDialog(HWND owner, const char *caption, HREGS store) {
  return NoThrow(0, [&]() -> int {
    DialogState state{store, caption, {}};
    const int count = jRegsEnumKey(store, NULL);
    if (count > 0) {
      std::vector<char> slots((size_t)count * REGS_NAME_SLOT + 1);
      jRegsEnumKey(store, slots.data());
      for (int i = 0; i < count; ++i) {
        char key[REGS_NAME_SLOT + 1] = "", value[REGS_VALUE_BUFFER] = "";
        CopyTextField(key, sizeof key, &slots[(size_t)i * REGS_NAME_SLOT]);
        if (key[0] && jRegsGetKey(store, key, value)) state.settings.push_back({key, value});
      }
    }
    DialogTemplate t(caption, 260, 200, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.Item(kList, DIALOG_LISTBOX, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 7, 7, 246, 140, "");
    t.Item(kLabel, DIALOG_STATIC, SS_LEFT, 7, 154, 40, 10, "値：");
    t.Item(kValue, DIALOG_EDIT, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 152, 203, 13, "");
    t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 146, 178, 50, 14, "OK");
    t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 203, 178, 50, 14, "キャンセル");
    INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(NULL), t.Get(), owner, SettingsProc, (LPARAM)&state);
    if (result != IDOK) return 0;
    for (const Setting &s : state.settings)
      if (!jRegsSetKey(store, s.key.c_str(), s.value.c_str())) return 0;
    return 1;
  });
}
