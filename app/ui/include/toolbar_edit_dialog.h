/*
 * Toolbar editing: which commands the main toolbar shows, in which order.
 * The dialog edits the button list only; its caller rebuilds the toolbar
 * and writes the list after OK. User-interface thread only.
 */
#ifndef TOOLBAR_EDIT_DIALOG_H
#define TOOLBAR_EDIT_DIALOG_H

#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define IDC_TBEDIT_TOOLBAR 1009
#define IDC_TBEDIT_ADD 1010
#define IDC_TBEDIT_REMOVE 1011
#define IDC_TBEDIT_UP 1012
#define IDC_TBEDIT_DOWN 1013
#define IDC_TBEDIT_COMMANDS 1014

typedef struct ToolbarEditRecord {
  int32_t entryCount;          /* the commands that can stand on the toolbar */
  const TBBUTTON *entries;     /* entryCount descriptions; entry 0 the separator */
  const char *const *labels;   /* entryCount display labels */
  int32_t count;               /* buttons on the toolbar now; edited in place */
  int32_t capacity;            /* places of buttons */
  TBBUTTON *buttons;           /* the toolbar's buttons, capacity places */
} ToolbarEditRecord;

/* Edits a copy of the buttons and copies it back on OK; 1 for OK, 0 for
 * Cancel, a missing argument or no memory. */
int ToolbarEditDialog(HWND owner, ToolbarEditRecord *record);

#ifdef __cplusplus
}
#endif

#endif /* TOOLBAR_EDIT_DIALOG_H */
