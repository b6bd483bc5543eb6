// What the settings dialogs share: check boxes and radio buttons, numbers
// in edits, and the dialogs' names in the running language.
#ifndef SETTINGS_DIALOGS_INTERNAL_H
#define SETTINGS_DIALOGS_INTERNAL_H

#include <windows.h>

#include "dialog_common.h"
#include "settings_dialogs.h"

const DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
const DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
const DWORD kRadio = BS_AUTORADIOBUTTON;
const DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
const DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
const DWORD kGroupBox = BS_GROUPBOX;

inline void SetTicked(HWND dialog, int id, int value) {
  CheckDlgButton(dialog, id, value ? BST_CHECKED : BST_UNCHECKED);
}
inline bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// A check box's state into field, unless the page has no such control.
inline void ReadTicked(HWND dialog, int id, int32_t *field) {
  if (GetDlgItem(dialog, id)) *field = Ticked(dialog, id) ? 1 : 0;
}

// The edit's text as an unsigned decimal (0 for text that is not one),
// clamped to low..high and written back.
int32_t ClampedNumber(HWND dialog, int id, int32_t low, int32_t high);

// True when the language table gives the English variant of the template
// name (name + "_ENG").
bool EnglishTemplate(const char *name);

// The text of the selected item of a combo box ("" without one).
std::string ComboSelectedText(HWND combo);

#endif
