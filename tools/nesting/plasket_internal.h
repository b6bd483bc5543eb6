// What the main window's sources share: the program's window state, the
// message box and file chooser the commands go through, and the helpers
// that keep job i, panel row i and canvas bitmap i together.
#ifndef PLASKET_INTERNAL_H
#define PLASKET_INTERNAL_H

#include <string>

#include "nest_canvas.h"
#include "nest_files_internal.h"
#include "nest_panel.h"
#include "nest_program.h"

// The program's windows and view state: one main window per process,
// touched only on its thread.
struct PlasketState {
  HINSTANCE instance = NULL;
  char folder[MAX_PATH] = "";
  HWND main = NULL, menubar = NULL, toolbar = NULL, status = NULL, panel = NULL, canvas = NULL;
  HMENU menu = NULL;
  HBITMAP iconStrip = NULL;
  HFONT fonts[3] = {NULL, NULL, NULL};
  char argPath[MAX_PATH] = "";
  bool startedWithArgument = false;
  int copyCount = 1;
  int zoomStep = -1;
  bool fitOnResize = false;
  RECT lastCanvas = {0, 0, 0, 0};
  std::string commandLine;
};
extern PlasketState gPlasket;

int PlasketMessage(HWND owner, const char *text, const char *caption, UINT flags);
int PlasketChooseFile(HWND owner, char *path, const char *filter);
int PanelReplaceDialog(HWND owner, ParamPanelState *state);

// Main window parts (plasket_window.cpp).
void PlasketStatusTexts(void);
void PlasketZoomText(void);
LRESULT PlasketViewCommand(HWND window, UINT command);
void PlasketUndoState(const NestUndoRing *ring, bool afterUndo);
void PlasketPushed(NestDocument *document);

// Commands (plasket_commands.cpp): 1 or 0 as the handler returns.
LRESULT PlasketDocumentCommand(HWND window, UINT command, bool *handled);
// The layout file read into the document (count 0 first), the canvas and
// panel rebuilt from what was read, the paper width fitted; 1 when read
// whole.
int OpenLayoutIntoDocument(HWND window, NestDocument *doc, const char *path);
// Panel row and canvas bitmap of job i appended.
void AddRowAndBitmap(HWND window, const NestJob *job);
// Every job of the list gets its row and bitmap (rows and bitmaps emptied first).
void RebuildRowsAndBitmaps(HWND window, const NestJobList *list);

// Synchronisation (plasket_sync.cpp).
LRESULT PlasketSyncMessage(HWND window, UINT message, LPARAM lParam);

// Design bracket of the main window's dialogs and message boxes.
struct MainBracket {
  bool open = false;
  explicit MainBracket(HWND owner);
  ~MainBracket();
  MainBracket(const MainBracket &) = delete;
  MainBracket &operator=(const MainBracket &) = delete;
};

#endif
