// What the canvas's sources share: the one canvas's interaction state and
// the helpers of its steps.
#ifndef CANVAS_INTERNAL_H
#define CANVAS_INTERNAL_H

#include "nest_canvas.h"
#include "nest_ui_internal.h"

// The interaction state of the editor's one canvas (window thread only).
struct CanvasModule {
  DesignStore design = NULL;
  HCURSOR rotateCursor = NULL;
  HCURSOR cursor = NULL;
  int mode = 0;  // 0 none, 1 bitmaps, 2 X guide, 3 Y guide
  int dragKind = NEST_DRAG_MOVE;
  int handle = -1;
  float pressX = 0, pressY = 0, curX = 0, curY = 0;
  float pressBox[4] = {};
  float box[4] = {};
  BitmapAlign *snapshot = nullptr;  // every bitmap at the press; repeatCount 0: unreadable
  int snapshotCount = 0;
  int current = -1;
  int grabbed = -1;
  int selectedCount = 0;
  int pressedOutside = 0;
  int lastSnapX = -1, lastSnapY = -1;
  int lastQuadrant = 0;
  int record = 0;
  HWND coordinate = NULL;
  int hMax = 0, hPos = 0, vMax = 0, vPos = 0;
  CanvasCopyCountDialog copyDialog = nullptr;
};
extern CanvasModule gCanvas;

CanvasState *CanvasStateOf(HWND canvas);

// The parent told of a change; the record flag as the caller set it, then 0.
void CanvasReportChange(HWND canvas, LPARAM which);
void CanvasReportSelection(HWND canvas);

// The selection box into gCanvas.box (all zero without a selection).
void CanvasReadBox(HWND canvas);
int CanvasSelectedCount(HWND canvas);

// The clamping of a move: d (model units) kept so that the box stays in
// the work area, unless the outside flag is set or there is no state.
void CanvasClampMove(HWND canvas, const float *box, float *dx, float *dy);

// One bitmap's corners replaced by a placement step from `from`.
bool CanvasPlaceBitmap(HWND canvas, int index, const BitmapAlign &from, const CanvasPlacement &p);

// Mouse messages (canvas_pointer.cpp).
void CanvasPress(HWND canvas, UINT message, WPARAM keys, int x, int y);
void CanvasMouseMove(HWND canvas, WPARAM keys, int x, int y);
void CanvasRelease(HWND canvas, WPARAM keys, int x, int y);
void CanvasRightRelease(HWND canvas, WPARAM keys);
void CanvasFreeSnapshot();
void CanvasCloseCoordinate();

#endif
