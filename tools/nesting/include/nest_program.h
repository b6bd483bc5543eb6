/*
 * The nesting editor program: its main window (class PLASKET) with menu
 * bar, toolbar, status bar, parameter panel and layout canvas, the
 * dialogs, and the small window helpers they share. The program itself
 * (Plasket.exe) is PlasketRun over this library; tests drive the same
 * window.
 *
 * Results: 1 on success, 0 on failure unless told otherwise.
 */
#ifndef NEST_PROGRAM_H
#define NEST_PROGRAM_H

#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

#include "nest_core.h"
#include "nest_files.h"
#include "nest_panel.h"
#include "varnic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PLASKET_CLASS "PLASKET"
#define APP_PROP "APP_PROP"
#define BACKUP_PROP "BACKUP_PROP"

/* ---------------------------------------------------------------------
 * Program and main window
 * ------------------------------------------------------------------- */

/* The whole program: 0 at once when a PLASKET window exists; else runs the
 * message loop and returns the quit code. line: the command line (NULL:
 * the process's). */
int PlasketRun(HINSTANCE instance, const char *line);
/* Registers the class and creates the shown main window for the command
 * line (NULL: the process's); NULL on failure. For tests and PlasketRun. */
HWND PlasketCreate(HINSTANCE instance, const char *line);
/* The modeless dialogs that take keyboard messages first. */
int ModelessDialogRegister(HWND dialog);
int ModelessDialogDispatch(MSG *message);

/* What a test may look at. */
typedef struct PlasketWindows {
  HWND main, menubar, toolbar, status, panel, canvas;
  HMENU menu;
} PlasketWindows;
int PlasketWindowsGet(PlasketWindows *windows);
/* The document and undo ring of the main window. */
NestDocument *PlasketDocument(HWND main);
NestUndoRing *PlasketUndoRing(HWND main);

/* Message boxes of the editor go through this (tests answer them); the
 * default is MessageBoxA. */
typedef int (*PlasketMessageBoxFunc)(HWND owner, const char *text, const char *caption, UINT flags);
void PlasketSetMessageBox(PlasketMessageBoxFunc function);
/* File choosers of open and import (tests answer them); the default is
 * jFilesOpen. Returns 1 with the path filled, 0 when cancelled. */
typedef int (*PlasketFileChooser)(HWND owner, char *path, const char *filter);
void PlasketSetFileChooser(PlasketFileChooser function);

/* ---------------------------------------------------------------------
 * Dialogs (modal unless told otherwise; 1 for OK, 0 for Cancel)
 * ------------------------------------------------------------------- */

typedef struct SaveProjectParam {
  char folder[MAX_PATH];
  char name[MAX_PATH];
  int32_t mode; /* 0 save, 1 send */
} SaveProjectParam;

typedef struct GuideParam {
  int32_t view;
  int32_t snap;
  COLORREF colour;
} GuideParam;

typedef struct ReplaceParam {
  char name[MAX_PATH];
  char path[MAX_PATH];
  int32_t replaceAll;
} ReplaceParam;

int SaveProjectDialog(HWND owner, SaveProjectParam *param);
int SetEnvDialog(HWND owner, NestEnv *env);
int CheckListDialog(HWND owner, char *slots);
int GuideDialog(HWND owner, GuideParam *param);
int RegisterPaperDialog(HWND owner, PaperPreset *preset);
int ReplaceDialog(HWND owner, ReplaceParam *param);
int CopyCountDialog(HWND owner, int *count);
/* The detail edit of the panel's selected rows (the panel's state). */
int DetailEditDialog(HWND owner, ParamPanelState *state);

/* ---------------------------------------------------------------------
 * Window helpers
 * ------------------------------------------------------------------- */

HWND NestToolbarCreate(HWND parent, HINSTANCE instance, const TBBUTTON *buttons, int count, DesignStore design);
HICON MenuIconCut(HBITMAP strip, HWND window, int x, int y);
int MenuIconsApply(HWND main, HWND menubar, HBITMAP strip, int guideView, int guideSnap);
int MenuItemEnable(UINT command, HMENU menu, int enable);
int EditCommandsEnable(HMENU menu, int enable, HWND toolbar);
int NestWindowCenter(HWND window);
int WindowDestroy(HWND window);
int SolidRectFill(HDC dc, int x, int y, int width, int height, COLORREF colour, DWORD rop);
int KeyIsDown(int key);

#ifdef __cplusplus
}
#endif

#endif /* NEST_PROGRAM_H */
