/*
 * The open and save dialogs of the print server: the filter list from a
 * settings-store sheet (row 0, one cell per filter, "name|pattern|"), and
 * in open mode with FILEDLG_THUMBNAIL a 100 x 100 thumbnail of the file
 * selected in the dialog with a check box that switches it on and off
 * (remembered for the run). User-interface thread.
 */
#ifndef FILE_DIALOG_H
#define FILE_DIALOG_H

#include <windows.h>

#include "base.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FILEDLG_OPEN 1
#define FILEDLG_SAVE 2        /* wins over FILEDLG_OPEN */
#define FILEDLG_THUMBNAIL 16

/* Controls of the thumbnail template. */
#define IDC_FILEOPEN_FRAME 114
#define IDC_FILEOPEN_PREVIEW 116
#define IDC_FILEOPEN_REPAINT 119   /* the template's own repaint command */

/* The chosen filter's index (0-based) with the path (260 bytes, in: the
 * initial file name) on OK; -1 on cancel, on error, without a path, without
 * FILEDLG_OPEN or FILEDLG_SAVE, or when the owner has no AppContext. An
 * index beyond the last filter selects the last. */
int FileOpenDialog(HWND owner, UINT flags, char *path, HREGS filterSheet, int filterIndex);
/* The rectangle with a pen of width 1 and the brush. 1; 0 without dc. */
int RectangleDraw(HDC dc, int brushStyle, int left, int top, int right, int bottom, COLORREF penColour,
                  COLORREF brushColour, int penStyle);

#ifdef __cplusplus
}
#endif

#endif /* FILE_DIALOG_H */
