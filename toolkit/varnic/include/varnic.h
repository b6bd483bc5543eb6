/*
 * Varnic: the suite's skinned window toolkit.
 *
 * Frames, dialogs and controls draw themselves from a DesignStore: an open
 * settings store (HREGS) whose root holds one *_DESIGN directory per kind
 * of window. Every window keeps a private copy of its kind's directory and
 * its state in one record on a window property; given no design, a window
 * falls back to the system's own window or control.
 *
 * Contract of every export: windows and 1 on success, NULL or 0 on failure;
 * every pointer and window argument is tested first.
 */
#ifndef VARNIC_H
#define VARNIC_H

#include <windows.h>
#include "base.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef HREGS DesignStore;

/* ---------------------------------------------------------------------
 * Private window messages
 * ------------------------------------------------------------------- */

#define CWM_GETIDEALSIZE 0xB001 /* lParam RECT*: (0, 0, width, height) */
#define CWM_GETDESIGN 0xB002    /* lParam HREGS: the private copy appended there */
#define CWM_SETDESIGN 0xB003    /* lParam DesignStore: design read again */
#define CWM_RELAYOUT 0xB004     /* wParam 1 clears the selected and hot item */
#define CWM_SETMENU 0xB00A      /* wParam HMENU */
#define CWM_SETMENUICON 0xB00B  /* wParam command id, lParam HICON (copied) */

/* ---------------------------------------------------------------------
 * Window properties and classes
 * ------------------------------------------------------------------- */

#define VRC_WINDOW_PROP "VRC_WINDOW_PROP"
#define VRC_WINDOW_MENU_PROP "VRC_WINDOW_MENU_PROP"
#define VRC_DIALOG_PROP "VRC_DIALOG_PROP"
#define VRC_MENUBAR_PROP "VRC_MENUBAR_PROP"
#define VRC_TABCTRL_PROP "VRC_TABCTRL_PROP"
#define VRC_STATUS_PROP "VRC_STATUS_PROP"
#define VRC_TOOLBAR_PROP "VRC_TOOLBAR_PROP"

#define VRC_SHADOW_CLASS "VRC_SHADOW_CLASS"
#define VRC_MENUBAR_CLASS "VRC_MENUBAR_CLASS"
#define VRC_TABCTRL_CLASS "VRC_TABCTRL_CLASS"
#define VRC_STATUS_CLASS "VRC_STATUS_CLASS"
#define VRC_TOOLBAR_CLASS "VRC_TOOLBAR_CLASS"

/* ---------------------------------------------------------------------
 * Skinned frame windows and dialogs
 * ------------------------------------------------------------------- */

HWND jCreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param, DesignStore design);
HWND jCreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param, DesignStore design);
INT_PTR jDialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param, DesignStore design);
BOOL jEndDialog(HWND dialog, INT_PTR result);

HWND jSetMenuWindow(HWND frame, HWND menubar);
HWND jGetMenuWindow(HWND window);
HWND jRemoveMenuWindow(HWND frame);

/* ---------------------------------------------------------------------
 * System-dialog skinning: dialogs and message boxes that the thread of
 * `window` creates between the two calls take the frame's look.
 * ------------------------------------------------------------------- */

int jSysDialogBeginDesign(HWND window, DesignStore design);
int jSysDialogEndDesign(void);

/* ---------------------------------------------------------------------
 * Menu bar: a hidden WS_CHILD window; the application positions it,
 * links it with jSetMenuWindow and gives it its menu with CWM_SETMENU.
 * ------------------------------------------------------------------- */

HWND jCreateMenubar(DWORD exStyle, HWND parent, UINT id, HINSTANCE instance, DesignStore design);

/* ---------------------------------------------------------------------
 * Controls: each answers the system control's messages (TCM_*, SB_*,
 * TB_*) and notifications; given no design, the system control itself
 * is created. Image lists handed to the tab control and the toolbar
 * become the control's and are destroyed with it.
 * ------------------------------------------------------------------- */

HWND jCreateTabCtrlWindowEx(DWORD exStyle, DWORD style, int x, int y, int width, int height,
                            HWND parent, UINT id, HINSTANCE instance, DesignStore design);
HWND jCreateStatusWindowEx(DWORD exStyle, DWORD style, HWND parent, UINT id, HINSTANCE instance,
                           DesignStore design);
HWND jCreateToolbarWindowEx(DWORD exStyle, DWORD style, int x, int y, int width, int height,
                            HWND parent, UINT id, HINSTANCE instance, DesignStore design);

#ifdef __cplusplus
}
#endif

#endif /* VARNIC_H */
