// What the user dialogs share.
#ifndef USER_DIALOGS_INTERNAL_H
#define USER_DIALOGS_INTERNAL_H

#include <windows.h>

#include "user_dialogs.h"

// The record's ID and name in their controls, and the lengths the edits
// take (the password's: 127).
inline void UserEditsInit(HWND dialog, const UserRecord *record) {
  SetDlgItemTextA(dialog, IDC_USER_ID, record->id);
  SetDlgItemTextA(dialog, IDC_USER_NAME, record->name);
  SendDlgItemMessageA(dialog, IDC_USER_ID, EM_LIMITTEXT, USER_ID_SIZE - 1, 0);
  SendDlgItemMessageA(dialog, IDC_USER_NAME, EM_LIMITTEXT, USER_NAME_SIZE - 1, 0);
  SendDlgItemMessageA(dialog, IDC_USER_PASSWORD, EM_LIMITTEXT, 127, 0);
}

#endif
