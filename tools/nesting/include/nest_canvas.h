/*
 * The layout canvas: a preview window (Planora) whose window procedure is
 * replaced so that the mouse and keyboard edit its bitmaps: select, move,
 * scale by handles, turn by quarter turns, snap to guides, keep to the work
 * area, pan, zoom, scroll, duplicate, delete and restack. Every edit is
 * reported to the parent with NWM_CANVAS_CHANGED; the parent reads the
 * bitmaps back and asks CanvasUndoFlagGet whether to record the change.
 *
 * Model coordinates (y up, millimetres) throughout. The editor has one
 * canvas: the interaction state belongs to this module.
 * Results: 1 on success, 0 for a missing window, state or output.
 */
#ifndef NEST_CANVAS_H
#define NEST_CANVAS_H

#include <windows.h>
#include <stdint.h>

#include "nest_core.h"
#include "varnic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Messages between the editor's windows. */
#define NWM_SYNC_PANEL 6000
#define NWM_APPLY_PANEL 6001       /* lParam: the row concerned or 0 */
#define NWM_SYNC_CANVAS 7000
#define NWM_CANVAS_CHANGED 7001    /* lParam: the bitmap concerned, 0 or -1 */
#define NWM_SELECTION_CHANGED 7002

#define CANVAS_PROP "PREV_PROP"

/* Canvas commands (WM_COMMAND, low word). */
#define CANVAS_CMD_DUPLICATE 5000
#define CANVAS_CMD_DELETE 5001
#define CANVAS_CMD_FORWARD 5004
#define CANVAS_CMD_BACKWARD 5005
#define CANVAS_CMD_FRONT 5006
#define CANVAS_CMD_BACK 5007
#define CANVAS_CMD_ZOOM_IN 5008
#define CANVAS_CMD_ZOOM_OUT 5009
#define CANVAS_CMD_ACTUAL_SIZE 5010
#define CANVAS_CMD_FIT_ALL 5011
#define CANVAS_CMD_FIT_WIDTH 5013

/* Pixels per millimetre at 100 % (96 pixels per inch). */
#define CANVAS_SCALE_K 3.7795276641845703f
/* Room the editor gives the rulers in its view arithmetic. */
#define CANVAS_RULER_ROOM 18

typedef struct CanvasState {
  float workX0, workY0, workX1, workY1;
  float intervalVertical;
  float intervalHorizontal;
  int32_t outsideFlag;
  int32_t guideView;
  int32_t snapFlag;
  int32_t guideColour; /* COLORREF */
  int32_t copyCount;
} CanvasState;

/* The copy-count dialog of the duplicate command: edits *count and
 * returns 1 for OK, 0 for cancel. Without one the state's count is used. */
typedef int (*CanvasCopyCountDialog)(HWND owner, int *count);
void CanvasSetCopyCountDialog(CanvasCopyCountDialog dialog);

HWND CanvasCreate(DWORD exStyle, DWORD style, HWND parent, int id, HINSTANCE instance, DesignStore design);
int CanvasDestroy(HWND canvas);

int CanvasWorkAreaGet(HWND canvas, float *rect);
int CanvasWorkAreaSet(HWND canvas, float x0, float y0, float x1, float y1);
int CanvasOutsideFlagGet(HWND canvas);
int CanvasOutsideFlagSet(HWND canvas, int flag);
int CanvasIntervalsGet(HWND canvas, float *vertical, float *horizontal);
int CanvasIntervalsSet(HWND canvas, float vertical, float horizontal);
int CanvasSnapGet(HWND canvas);
int CanvasSnapSet(HWND canvas, int flag);
int CanvasGuidesGet(HWND canvas, int *view, int *snap, int *colour);
int CanvasGuidesSet(HWND canvas, int view, int snap, int colour);
int CanvasCopyCountSet(HWND canvas, int count);
int CanvasUndoFlagGet(void);

/* \GUIDELINE\X_LINE and \GUIDELINE\Y_LINE of a settings file. */
int GuideLinesLoad(HWND canvas, const char *path);
int GuideLinesSave(HWND canvas, const char *path);

/* kind 0 forward, 1 backward, 2 to the front, 3 to the back. */
int CanvasZOrderMove(int kind, HWND canvas);

/* The bitmap under a model point, -1 for none: the top-most one, or
 * without topMost the first selected one that holds the point. */
int BitmapHitTest(HWND canvas, float x, float y, int topMost);
/* The cursor of a handle, the rotate zone or the box; NULL outside. */
HCURSOR HandleCursor(int kind, int handle, const float *box, float x, float y);

LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#ifdef __cplusplus
}
#endif

#endif /* NEST_CANVAS_H */
