// What the main window's files share: the window's own state beside the
// AppContext (menus, images, toolbar buttons), one per process.
#ifndef MAIN_WINDOW_INTERNAL_H
#define MAIN_WINDOW_INTERNAL_H

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "trnw6.h"

#define MENU_ICON_COUNT 13
#define MENU_ICON_CHECK 10

struct MainWindowState {
  HMENU mainMenu = NULL;
  HMENU popupMenu = NULL;
  HWND popupMenuBar = NULL;
  HWND jobArea = NULL;
  HWND logArea = NULL;
  HICON menuIcons[MENU_ICON_COUNT] = {};
  HBITMAP menuIconStrip = NULL;
  HBITMAP toolbarStrip = NULL;
  HBITMAP toolbarHotStrip = NULL;
  HBITMAP tabNormal = NULL;
  HBITMAP tabPush = NULL;
  HBITMAP autoOutputImages[2] = {};
  TBBUTTON buttons[TOOLBAR_CAPACITY] = {};
  int buttonCount = 0;
  bool roadStarted = false;
};

// The state of the process's main window (user-interface thread only).
MainWindowState &MainState();

// WM_CREATE of the main window: -1 refuses the window.
LRESULT MainWindowCreate(HWND window, AppContext *c);
void MainWindowLayout(HWND window, AppContext *c);
void MainWindowPaint(HWND window, AppContext *c);
LRESULT MainWindowNotify(HWND window, AppContext *c, NMHDR *header);
void MainWindowPopup(HWND window);
int MainWindowShowList(HWND window, AppContext *c, int list);
int MainWindowPanel(HWND window, AppContext *c, UINT command);
int MainWindowUpdateChecks(HWND window, AppContext *c);
int MainWindowRelayoutCaption(HWND window);
// WM_COMMAND: 1 / 0 when the command was the window's, -1 for the default.
LRESULT MainWindowCommand(HWND window, AppContext *c, UINT id, UINT code, LPARAM lParam);
int MainWindowRefreshState(HWND window, AppContext *c);
// WM_DROPFILES, WM_CLOSE and WM_DESTROY.
void MainWindowDrop(HWND window, AppContext *c, HDROP drop);
void MainWindowClose(HWND window, AppContext *c);
void MainWindowDestroy(HWND window, AppContext *c);
// Log lines without a job: message log with the logged-in user's name (or
// the given tag) and the universal log at INFO.
void MainLog(AppContext *c, const char *tag, const char *text);
// A job's line "%s <FILE: %s, ID: %s>".
void MainLogJob(AppContext *c, ExtElem *job, const char *text);
// A message box in the design bracket, the focus given back afterwards.
int MainMessage(HWND window, AppContext *c, const char *text, const char *title, UINT type);
// IDM_EDIT_TOOLBAR: 1 when the toolbar was edited and made anew.
int ToolbarEditCommand(HWND window, AppContext *c);
// The toolbar made from the state's buttons.
HWND MainToolbarCreate(HWND window, AppContext *c);

#endif
