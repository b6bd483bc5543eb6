// Control ids of the PNG saver's option dialog (SETUP_SAVE_DLG).
#ifndef PNG_DIALOG_RC_H
#define PNG_DIALOG_RC_H

#define IDC_PNG_COMP_NONE 1000
#define IDC_PNG_COMP_FAST 1001
#define IDC_PNG_COMP_SMALL 1002
#define IDC_PNG_COMP_FILTER 1003

#endif
