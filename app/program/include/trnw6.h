/*
 * The print server program: its start (single instance, start-up list,
 * main window, first administrator, machines), the main window with its
 * layout, command dispatch, timer, dropped files and closing, and the
 * installation's menu trimming and toolbar button list.
 *
 * Everything here runs on the user-interface thread. Results: 1 (or a
 * handle) on success, 0 (or NULL) on failure; pointer arguments are tested
 * first; nothing throws.
 */
#ifndef TRNW6_H
#define TRNW6_H

#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

#include "app_context.h"
#include "trnw6_commands.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MAIN_WINDOW_CLASS "ZQ_TRNW6"
#define MAIN_WINDOW_TITLE "Tarnwick 6"
#define MAIN_WINDOW_WIDTH 1000
#define MAIN_WINDOW_HEIGHT 600

/* ---------------------------------------------------------------------
 * Program start
 * ------------------------------------------------------------------- */

/* The folder of the module's file without its last backslash; its length,
 * or 0 (path untouched) when the module path cannot be read. */
int ProgramFolderGet(HINSTANCE instance, char *path);
/* 1 when a main window of the print server exists (it is restored and
 * brought forward), else 0. */
int MainWindowActivateExisting(void);

/* How one entry of the start-up list is started: the application started
 * (the entry's full path, or the command interpreter for a batch file) and
 * its command line, the application quoted. 0 when a text does not fit. */
int AutoExecCommand(const char *fullPath, char *application, int applicationSize, char *commandLine,
                    int commandLineSize);
/* Runs every program of the list (\AUTOEXEC_LIST, names relative to the
 * folder) one after another, hidden, dispatching this thread's messages
 * while each runs. 1 when at least one was started. */
int AutoExecListRun(const char *listPath, const char *folder);

/* Registers the main window's class in the instance. */
ATOM MainWindowRegisterClass(HINSTANCE instance);
/* The whole run of the program (WinMain): the quit code, or 0 when the
 * start stopped early. */
int Trnw6Run(HINSTANCE instance, int showCommand);

/* ---------------------------------------------------------------------
 * Main window
 * ------------------------------------------------------------------- */

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* Enables or greys the command in the main menu and the popup menu; 1
 * when the window has a context. */
int CommandStateUpdate(HWND window, UINT command, BOOL enable);
/* The job timer and the hot folder watch, once somebody is logged in. 1
 * when the timer runs. */
int MainWindowStartRoad(HWND window);
/* 1 while the main window's job timer runs. */
int MainWindowRoadStarted(HWND window);

/* Where the parts of the main window stand for a client area (WM_SIZE):
 * rectangles as (left, top, width, height); a part that does not count
 * is all zero. */
typedef struct MainLayoutInput {
  int width, height;
  int menuBar;          /* height, 0: none */
  int linkBarWidth;     /* -1: no visible link bar; 0: asks for 300 */
  int statusBar;        /* height, 0: none */
  int tabsWidth, tabs;  /* size, 0: none */
  int groupFilter;      /* height, -1: none */
  int toolbar;          /* height, 0: none */
  int jobPanel;         /* width, 0: hidden or none */
  int jobArea;          /* 1: the job panel's toggle area is visible */
  int logPanel;         /* height, 0: hidden or none */
  int logArea;          /* 1: the log panel's toggle area is visible */
} MainLayoutInput;

typedef struct MainLayout {
  RECT menuBar, linkBar, statusBar, tabs, groupFilter, toolbar;
  RECT jobPanel, jobArea, logPanel, logArea, views;
} MainLayout;

int MainLayoutCompute(const MainLayoutInput *input, MainLayout *layout);

/* ---------------------------------------------------------------------
 * Menu trimming and the toolbar button list
 * ------------------------------------------------------------------- */

#define TOOLBAR_NAME_SIZE 64
#define TOOLBAR_LABEL_SIZE 128
#define TOOLBAR_TABLE_COUNT 15
#define TOOLBAR_CAPACITY 32
#define TOOLBAR_DEFAULT_COUNT 18
#define TOOLBAR_IMAGE_WIDTH 60
#define TOOLBAR_IMAGE_HEIGHT 56

typedef struct ToolbarButtonEntry {
  TBBUTTON button;
  char name[TOOLBAR_NAME_SIZE];
  char label[TOOLBAR_LABEL_SIZE];
} ToolbarButtonEntry;

/* The commands that can stand on the toolbar (entry 0: the separator). */
extern ToolbarButtonEntry ToolbarButtonTable[TOOLBAR_TABLE_COUNT];
/* The default order, as entries of the table. */
extern const int ToolbarDefaultOrder[TOOLBAR_DEFAULT_COUNT];

/* Removes the items listed in <program folder>\ini\Menu.ini from the menu;
 * 0 when the window has no context. */
int MenuIniApply(HWND mainWindow, HMENU menu);
/* 1 when Menu.ini lists exactly this text. */
int MenuItemIsDeleted(const char *menuIniPath, const char *text);
/* The buttons named in the file, in file order, at most capacity; 1 when
 * at least one was read. The count is written whenever the file opened. */
int ToolbarListLoad(const char *path, const ToolbarButtonEntry *table, int entries, TBBUTTON *buttons, int capacity,
                    int *count);
/* Rewrites the file from the buttons; 1 when it was written. */
int ToolbarListSave(const char *path, const ToolbarButtonEntry *table, int entries, const TBBUTTON *buttons,
                    int count);
/* The status bar's procedure: the auto-output button's click goes on to
 * the main window; the bar's previous procedure is kept in its user data. */
LRESULT CALLBACK StatusBarSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#ifdef __cplusplus
}
#endif

#endif /* TRNW6_H */
