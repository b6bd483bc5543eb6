/*
 * The report-list control (window class ZQ_LISTREPORT_CLASS): one list
 * view in report view inside a coloured frame. Each row carries one element
 * (an ExtElem of a job list, or any word) as its item data; the control
 * never looks into the elements, it hands them to the owner's callbacks.
 * Rows can be reordered by dragging: a red marker at the list's left edge
 * shows where the drop goes, and the drop callback decides what happens.
 *
 * User-interface thread only: worker threads reach the control's owner
 * through posted messages.
 *
 * Operations on a window that is not a report list (or has lost its inner
 * list) change nothing and return 0, -1 where the result is a count, a
 * style or an index, and NULL/0 where it is an element.
 */
#ifndef REPORT_LIST_H
#define REPORT_LIST_H

#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LISTREPORT_CLASS "ZQ_LISTREPORT_CLASS"
#define LISTREPORT_PROP "ZQ_LISTREPORT_PROP"

/* control: the report-list window; list: the list view inside it (it
 * changes on a rebuild with recreate); style and user are the owner's. */
typedef int (*ListReportColumnsProc)(HWND list, DWORD style, intptr_t user);
typedef int (*ListReportItemProc)(HWND list, DWORD style, int row, int insert, intptr_t element, intptr_t user);
/* column -1: the whole row (owner-drawn); nonzero = drawn, no default.
 * In a painted report view the owner is asked for every cell of a row
 * after the list has drawn the row: a cell the owner draws, it fills. A
 * single cell's notification (CDDS_ITEMPREPAINT | CDDS_SUBITEM) sent to
 * the control still asks for that cell alone, before the default. */
typedef int (*ListReportDrawProc)(HWND list, DWORD style, int row, int column, HDC dc, RECT cell, UINT itemState,
                                  intptr_t element, intptr_t user);
typedef void (*ListReportDropProc)(HWND control, DWORD style, int target, int below, intptr_t element,
                                   intptr_t user);
typedef void (*ListReportSelChangeProc)(HWND control, const NMLISTVIEW *change, DWORD style, intptr_t user);
typedef LRESULT (*ListReportRClickProc)(HWND control, const NMITEMACTIVATE *click, DWORD style, intptr_t element,
                                        intptr_t user);
typedef void (*ListReportDblClickProc)(HWND control, const NMITEMACTIVATE *click, DWORD style, intptr_t element,
                                       intptr_t user);
typedef void (*ListReportKeyDownProc)(HWND control, const NMLVKEYDOWN *key, DWORD style, intptr_t user);
typedef void (*ListReportScrollProc)(HWND list, int thumb, int horizontal, HWND scrollBar, intptr_t user);
typedef void (*ListReportFreeProc)(HWND control, intptr_t user);

/* The owner's ten callbacks, any of them NULL. */
typedef struct ListReportCallbacks {
  ListReportColumnsProc columns;
  ListReportItemProc item;
  ListReportDrawProc draw;
  ListReportDropProc drop;
  ListReportSelChangeProc selChange;
  ListReportRClickProc rClick;
  ListReportDblClickProc dblClick;
  ListReportKeyDownProc keyDown;
  ListReportScrollProc scroll;
  ListReportFreeProc free;
} ListReportCallbacks;

/* The control's state (window property LISTREPORT_PROP). */
typedef struct ListReportState {
  HWND list;
  DWORD style;
  int32_t ownerDraw;
  int32_t rowHeight;          /* -1: the list view's own */
  int32_t margins[4];         /* left, top, right, bottom */
  HFONT font;                 /* the owner's */
  HBRUSH background;
  HIMAGELIST rowHeightImages;
  intptr_t user;
  int32_t dragging;
  int32_t sourceRow;
  int32_t targetRow;
  int32_t below;
  ListReportCallbacks callbacks;
} ListReportState;

/* A hidden child control at (0, 0); the owner shows and sizes it. NULL
 * without parent or callbacks record, or when memory or the window cannot
 * be had (the user data stays the caller's then). The callbacks are
 * copied. */
HWND ListReportCreate(DWORD exStyle, HWND parent, int id, HINSTANCE instance, DWORD style, int ownerDraw,
                      COLORREF background, intptr_t user, const ListReportCallbacks *callbacks);

DWORD ListReportGetStyle(HWND control);                 /* (DWORD)-1 without state */
DWORD ListReportSetStyle(HWND control, DWORD style);    /* the previous style */
/* Any pointer may be NULL. margins: left, top, right, bottom. */
int ListReportGetLayout(HWND control, int *rowHeight, int *margins);
int ListReportSetLayout(HWND control, const int *rowHeight, const int *margins);
HFONT ListReportGetFont(HWND control);
HFONT ListReportSetFont(HWND control, HFONT font);
intptr_t ListReportGetUserData(HWND control);
intptr_t ListReportSetUserData(HWND control, intptr_t user);
int ListReportGetScrollPos(HWND control, int *x, int *y);
int ListReportScroll(HWND control, const int *dx, const int *dy);
int ListReportHasFocus(HWND control);
HWND ListReportGetList(HWND control);

int ListReportAppendRow(HWND control, intptr_t element);
int ListReportInsertRow(HWND control, int row, intptr_t element);
intptr_t ListReportDeleteRow(HWND control, int row);
int ListReportUpdateRows(HWND control, int row);
int ListReportFindRow(HWND control, intptr_t element);
int ListReportSetFocusedRow(HWND control, int row);
int ListReportGetRowCount(HWND control);
intptr_t ListReportGetRow(HWND control, int row, UINT *state);
intptr_t ListReportGetNextRow(HWND control, int start, UINT flags, int *row);
int ListReportRebuild(HWND control, int recreate);

LRESULT CALLBACK ListReportWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#ifdef __cplusplus
}
#endif

#endif /* REPORT_LIST_H */
