// What the print dialog's frame, pages and preview share: the caller's
// arguments, the state of the open dialog, the frame's commands and the
// small helpers every page uses. One print dialog is open at a time per
// process (gDialog); everything runs on the user-interface thread.
#ifndef PRINT_DIALOG_INTERNAL_H
#define PRINT_DIALOG_INTERNAL_H

#include <windows.h>

#include "device.h"
#include "dorvask.h"

// Frame commands: sent by the pages, the preview and the frame itself.
enum FrameCommand {
  CMD_PREVIEW_BUILD = 106,       // rebuild the preview, rotation unchanged
  CMD_PREVIEW_REPAINT = 107,     // scroll bars and repaint
  CMD_PREVIEW_ROTATE_ON = 113,   // rebuild after rotation was switched on
  CMD_PREVIEW_ROTATE_OFF = 114,  // rebuild after rotation off or a type change
  CMD_PARTS_TO_PREVIEW = 115,    // SELECT[i] into the preview's frames
  CMD_PARTS_FROM_PREVIEW = 116,  // DIV_NUM and SELECT from the preview
  CMD_ZOOM_IN = 117,
  CMD_ZOOM_OUT = 118,
  CMD_SCROLL_UP = 119,           // the high word of wParam: step in pixels
  CMD_SCROLL_DOWN = 120,
  CMD_SCROLL_LEFT = 121,
  CMD_SCROLL_RIGHT = 122,
  CMD_SHOW_TOP = 123,
  CMD_SHOW_BOTTOM = 124,
  CMD_SCROLL_BARS = 300,
  CMD_SHOW_LEFT = 301,
  CMD_SHOW_RIGHT = 302,
  CMD_FIT_WIDTH = 303,
  CMD_FIT_PAGE = 304,
  CMD_FIT_SHEET_TO_IMAGE = 305,
  CMD_PARTITION_COUNTS = 1013,   // lParam 1: recount the selected parts first
  CMD_CENTRE_IMAGE = 1015,
  CMD_FIT_IMAGE_TO_SHEET = 1016,
  CMD_IGNORED = 1022,
};

// Commands of the pages to themselves.
enum PageCommand {
  PAGE_HAND_IN = 1,              // from the frame at OK
  PAGE_PARTITION_TEXTS = 105,
  PAGE_ENABLE = 112,
  PAGE_APPLY_TYPE = 1225,
};

// Page indexes.
enum PageIndex { PAGE_OUTPUT = 0, PAGE_SINGLE, PAGE_PAGINATION, PAGE_PARTITION, PAGE_OPTION, PAGE_SLOTS = 7 };

// Machine kind bits of mode.
#define PRINT_MODE_PRINTER 1
#define PRINT_MODE_CUTTER 2

struct PrintDialogArgs {
  HWND parent;
  char thumbnail[MAX_PATH];
  int mode;
  int machineCount;
  const MachineEntry *machines;
  MachineEntry *current;           // the dialog's copy of the job's machine
  PrintLayoutParam *layout;        // the dialog's copy of the job's layout
  bool clamped;                    // values out of range were limited on opening
};

struct PrintDialogState {
  HWND dialog;
  HWND tabs;
  HWND pages[PAGE_SLOTS];
  int currentPage;
  HWND preview;
  float domain[4];                 // x0, y0, x1, y1 of the preview's area, mm
  int margin;                      // pixels around the domain when fitting
  SCROLLINFO hScroll, vScroll;     // last values given to 1064 and 1063
  PrintDialogArgs *args;
  HICON typeImages[4];
  HICON labelImages[4];
  HICON toolImages[6];
  HICON buttonImages[8];
};

// The open dialog's state; NULL while none is open.
extern PrintDialogState *gDialog;
extern HMODULE gModule;

// ---- frame (print_frame.cpp) -------------------------------------------
const char *PrintText(const char *japanese);     // language-converted
void PrintTabsBuild(PrintDialogState *state);
void PrintPagesShow(PrintDialogState *state);
void MachinePortShow(PrintDialogState *state);
// Sends the frame a command; lParam carries the value of 1013.
LRESULT FrameCommand(int id, LPARAM value = 0);
void FramePostCommand(int id, int step = 0);

// ---- shared helpers (print_controls.cpp) -------------------------------
int ClampInt(int value, int lower, int upper);
float ClampFloat(float value, float lower, float upper);
HICON IconFromBitmapCell(HWND window, HBITMAP bitmap, int left, int top, int width, int height,
                         COLORREF transparent);
void WindowStyleChange(HWND window, LONG_PTR add, LONG_PTR remove);
void SetControlIcon(HWND page, int control, HICON icon);   // image label or button
// Shows cell `cell` of the bitmap strip `strip` (square cells of `size`
// pixels, each cell's top-left pixel transparent) on a label or button;
// the image is made once into `slot` and destroyed with the dialog. A
// missing control (a template without it) takes nothing.
void ShowStripImage(HWND page, int control, HICON *slot, int strip, int cell, int size);
// The width, height, X and Y images of the labels.
enum LabelImage { LABEL_WIDTH = 0, LABEL_HEIGHT, LABEL_X, LABEL_Y };
void ShowLabelImage(HWND page, int control, LabelImage image);
void Enable(HWND window, int control, bool on);
// Limits every field the pages edit to its range; true when one changed.
bool LayoutClampToRanges(PrintLayoutParam *layout);
// The machine can be loaded or opened and names a device or a port.
bool MachineHasPort(MachineEntry *machine, char *device, char *port);

// ---- pages -----------------------------------------------------------
// What a page does (the frame runs each page as a child dialog): its
// set-up when created, its commands (the frame's PAGE_HAND_IN arrives as
// IDOK) while it is the dialog's page, and a step of one of its spin
// buttons (WM_VSCROLL; NULL for a page without them).
struct PageHandlers {
  void (*init)(HWND page, PrintDialogState *state);
  bool (*command)(HWND page, int id, int code, LPARAM from);
  void (*spin)(HWND page, HWND bar);
};
extern const PageHandlers kOutputPage, kSinglePage, kPaginationPage, kPartitionPage, kOptionPage;
void SinglePageSizesShow();
void PartitionSizesShow();          // W, H, OVERLAP on the partition page
int PartitionCompute(PrintLayoutParam *layout);
void PartitionCountsShow(int recount);

// ---- preview (print_preview.cpp) --------------------------------------
HWND PreviewSetup(HWND dialog);
void PreviewRelease(PrintDialogState *state);
void PreviewBuild(PrintDialogArgs *args, PrintDialogState *state, int rotation);
void PreviewFitSheet(PrintDialogArgs *args, PrintDialogState *state, int mode);
void PreviewPartsToFrames(PrintDialogState *state);
void PreviewPartsFromFrames(PrintDialogState *state);
int PreviewSelectedCount(PrintDialogState *state);
// Navigation commands 107, 117..124, 300..304; true when handled.
bool PreviewNavigate(PrintDialogState *state, int id, int step);
void PreviewScrollBar(PrintDialogState *state, HWND bar, int action, int position);

#endif
