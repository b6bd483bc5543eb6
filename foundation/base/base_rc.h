// Resource ids of Base's dialogs; the numbers are fixed by the templates'
// callers, one block per dialog.
#ifndef BASE_RC_H
#define BASE_RC_H

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Progress dialog (PROGRESSDLG).
#define IDC_PROGRESS_BAR 1188
#define IDC_PROGRESS_TEXT 1230

// Settings editor (REGEDITDLG): the list and its five image buttons.
#define IDC_REGEDIT_LIST 1000
#define IDC_REGEDIT_TOP 1001
#define IDC_REGEDIT_BOTTOM 1002
#define IDC_REGEDIT_DOWN 1003
#define IDC_REGEDIT_UP 1004
#define IDC_REGEDIT_DELETE 1005
#define IDC_REGEDIT_REFILL 101  // private command: refill the list

#endif
