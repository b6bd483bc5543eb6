// Control ids of the document loader's option dialog (SETUP_DLG).
#ifndef DOC_DIALOG_RC_H
#define DOC_DIALOG_RC_H

#define IDC_DOC_DPI_X 1005
#define IDC_DOC_DPI_Y 1007
#define IDC_DOC_ANTIALIAS 1029

#endif
