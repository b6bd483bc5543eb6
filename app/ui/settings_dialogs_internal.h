// What the settings dialogs share: control styles and the dialogs' names
// in the running language.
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

// True when the language table gives the English variant of the template
// name (name + "_ENG").
bool EnglishTemplate(const char *name);

#endif
