// Editing the canvas with the mouse: the press selects bitmaps or grabs a
// handle, the rotate zone or a guide on a ruler; each drag step places the
// selection anew from its press-time snapshot (move with snapping and the
// work-area limits, scale by a handle, quarter turns), draws the rubber
// band or pans; the release ends the edit and reports it.
#include "canvas_internal.h"

#include "window_layer.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

// Child id shared by the two halves of CoordinateShow: the static is created with it and later
// found by it when the text changes.
const int kCoordinateItem = 1047;

// Exactly 1 counts as read. TakeSnapshot marks a bitmap that fails here, and the release leaves it
// out of the rubber band.
bool ReadAlign(HWND canvas, int index, BitmapAlign *a) { return jPreviewGetBitmapAlign(canvas, index, a) == 1; }

// x and y are client pixels. PtInRect leaves out the right and bottom edges, so a point on them is
// outside.
bool InScope(HWND canvas, int x, int y) {
  RECT r;
  POINT p = {x, y};
  return jPreviewGetScopingRect(canvas, &r) && PtInRect(&r, p);
}

// Mode 2 tests the horizontal ruler, where X guides are dragged; any other value tests the
// vertical one.
bool OnRuler(HWND canvas, int mode, int x, int y) {
  RECT r;
  POINT p = {x, y};
  int ok = mode == 2 ? jPreviewGetHRulerRect(canvas, &r) : jPreviewGetVRulerRect(canvas, &r);
  return ok && PtInRect(&r, p);
}

// The choice is kept in gCanvas.cursor so that the press, the drag steps and the release can set
// it again without a new hit test.
void SetCursorOf(HCURSOR cursor) {
  gCanvas.cursor = cursor ? cursor : LoadCursorA(NULL, IDC_ARROW);
  SetCursor(gCanvas.cursor);
}

// No bitmaps is a success with a null snapshot and count 0, so PlaceSelected then has nothing to
// loop over. False means that the allocation failed.
bool TakeSnapshot(HWND canvas) {
  CanvasFreeSnapshot();
  int n = jPreviewGetBitmapNum(canvas);
  if (n <= 0) return true;
  gCanvas.snapshot = (BitmapAlign *)jMemAlloc((DWORD)(sizeof(BitmapAlign) * (size_t)n));
  if (!gCanvas.snapshot) return false;
  gCanvas.snapshotCount = n;
  // An unreadable bitmap is marked, not dropped, because PlaceSelected uses the same index for the
  // snapshot and the canvas.
  for (int i = 0; i < n; ++i)
    if (!ReadAlign(canvas, i, &gCanvas.snapshot[i])) gCanvas.snapshot[i].repeatCount = 0;
  return true;
}

// ---------------------------------------------------------------------
// The coordinate window shown while a guide is dragged

LRESULT CALLBACK CoordinateProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// The press passes create, the drag steps do not: they only replace the text, and do nothing if
// the window could not be made. A value of 12.5 is shown as 12.50.
void CoordinateShow(HWND canvas, float value, bool create) {
  char text[64];
  snprintf(text, sizeof text, "%.2f", value);
  if (create && !gCanvas.coordinate) {
    WindowClassInfo info;
    info.name = "NEST_COORDINATE";
    info.proc = CoordinateProc;
    info.style = 0;
    info.noCursor = true;
    // Win32 takes a system colour index plus one in place of a brush handle.
    info.background = (HBRUSH)(COLOR_WINDOW + 1);
    WindowRegisterClass(GetModuleHandleA(NULL), info);
    POINT p;
    GetCursorPos(&p);
    HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, "NEST_COORDINATE", "", WS_POPUP | WS_BORDER, p.x + 10, p.y + 10, 80, 20,
                             canvas, NULL, GetModuleHandleA(NULL), NULL);
    if (w) {
      CreateWindowExA(0, "STATIC", "x : , y : ", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 78, 18, w,
                      (HMENU)(INT_PTR)kCoordinateItem, GetModuleHandleA(NULL), NULL);
      // Shown without activation, so that the keyboard focus is not taken from the editor in
      // mid-drag.
      ShowWindow(w, SW_SHOWNOACTIVATE);
    }
    gCanvas.coordinate = w;
  }
  if (gCanvas.coordinate) SetDlgItemTextA(gCanvas.coordinate, kCoordinateItem, text);
}

// ---------------------------------------------------------------------
// Drag steps: each selected bitmap placed anew from the snapshot

template <class F>
void PlaceSelected(HWND canvas, F step) {
  // Each step starts from the press-time corners and gets the total displacement since the press,
  // so rounding does not add up over many mouse moves. Both counts bound the loop in case the
  // number of bitmaps changed during the drag.
  for (int i = 0; i < gCanvas.snapshotCount && i < jPreviewGetBitmapNum(canvas); ++i) {
    const BitmapAlign &from = gCanvas.snapshot[i];
    if (from.repeatCount == 0 || jPreviewGetBitmapSelectFlag(canvas, i) != 1) continue;
    CanvasPlacement p;
    CornersToPlacement(&from.p0x, &p);
    // The neutral placement: no move, scale 1, no turn. A step sets just the fields it changes;
    // MoveStep, for one, leaves the scale at 1.
    p.moveX = p.moveY = 0;
    p.scaleX = p.scaleY = 1;
    p.turn = 0;
    // Left and top of the snapshot's box (model).
    float left = p.x, top = -p.y;
    step(&p, left, top);
    // Raised once a bitmap has really been placed, ahead of the change report at the release; a
    // press that places nothing does not touch it.
    if (CanvasPlaceBitmap(canvas, i, from, p)) gCanvas.record = 1;
  }
}

// Snapping of one axis: the edges of the press box (low, centre, high)
// against the guides within tolerance; the guide needing the smallest
// displacement wins. Returns the displacement; *last the guide snapped to.
float SnapAxis(HWND canvas, bool xAxis, float lo, float hi, float d, float tolerance, int *last) {
  int n = xAxis ? jPreviewGetXGuideNum(canvas) : jPreviewGetYGuideNum(canvas);
  // Example: edges 0, 20, 40 with d = 9, tolerance 2 and a guide at 50. The high edge would land
  // on 49, inside 48 to 52, so the result is 50 - 40 = 10 instead of 9.
  float edges[3] = {lo, (lo + hi) / 2, hi};
  float result = d;
  bool any = false;
  // Stays -1 when no guide is in reach, so the next step tests all the guides again.
  int lastHit = -1;
  for (int k = 0; k < n; ++k) {
    if (*last != -1) {
      // After a hit, x guides of lower index are passed over while d is positive and those of
      // higher index while it is negative; for y the index order is reversed. With *last = 2 and d
      // > 0, x guides 0 and 1 are skipped. d counts from the press, not from the previous step.
      bool skip = xAxis ? ((d > 0 && k < *last) || (d < 0 && k > *last)) : ((d > 0 && k > *last) || (d < 0 && k < *last));
      if (skip) continue;
    }
    float g;
    if (!(xAxis ? jPreviewGetXGuidePointByIndex(canvas, k, &g) : jPreviewGetYGuidePointByIndex(canvas, k, &g))) continue;
    for (float e : edges) {
      if (!(g - tolerance <= e + d && e + d <= g + tolerance)) continue;
      // The first match is taken whatever its size, since result still holds d then. On a tie the
      // later match wins.
      if (!any || fabsf(g - e) <= fabsf(result)) result = g - e;
      any = true;
      lastHit = k;
    }
  }
  *last = lastHit;
  return result;
}

// The order is snap, clamp, then the Shift lock, each working on the displacement left by the one
// before. The axes snap independently.
void MoveStep(HWND canvas, WPARAM keys, float px, float py) {
  const float *s = gCanvas.pressBox;
  float dx = px - gCanvas.pressX, dy = py - gCanvas.pressY;
  CanvasState *st = CanvasStateOf(canvas);
  float scale[2];
  if (st && st->snapFlag && jPreviewGetScope(canvas, &scale[0], &scale[1]) && scale[0] > 0 && scale[1] > 0) {
    // Ten pixels turned into model units: at a scale of 2 pixels per unit the tolerance is 5.
    float x = SnapAxis(canvas, true, s[0], s[2], dx, 10 / scale[0], &gCanvas.lastSnapX);
    float y = SnapAxis(canvas, false, s[1], s[3], dy, 10 / scale[1], &gCanvas.lastSnapY);
    dx = x;
    dy = y;
  }
  // Clamped after snapping, so that a guide cannot pull the box past a work-area limit that
  // applies.
  CanvasClampMove(canvas, s, &dx, &dy);
  if (keys & MK_SHIFT) {
    // The direction comes from the raw pointer movement, not from the snapped one. A drag 30 right
    // and 5 up lies in quarter 0, so only the horizontal part is kept.
    int q = QuarterOfAngle(atan2f(py - gCanvas.pressY, px - gCanvas.pressX));
    gCanvas.lastQuadrant = q;
    if (q == 0 || q == 2)
      dy = 0;
    else
      dx = 0;
  }
  PlaceSelected(canvas, [&](CanvasPlacement *p, float, float) {
    p->moveX = dx;
    // The model's y grows upwards and the placement's downwards, hence the sign: a drag up by 5
    // gives moveY = -5.
    p->moveY = -dy;
  });
}

void ScaleStep(HWND canvas, float px, float py) {
  const float *s = gCanvas.pressBox;
  const int h = gCanvas.handle;
  float dx = px - gCanvas.pressX, dy = py - gCanvas.pressY;
  // Handles run row by row: 0, 1, 2 along the top, 3 and 4 at the left and right, 5, 6, 7 along
  // the bottom. The box is stored as left, bottom, right, top.
  bool left = h == 0 || h == 3 || h == 5, right = h == 2 || h == 4 || h == 7;
  bool bottom = h == 5 || h == 6 || h == 7, top = h == 0 || h == 1 || h == 2;
  if (!left && !right) dx = 0;
  if (!bottom && !top) dy = 0;
  bool xLimited = false, yLimited = false;
  CanvasState *st = CanvasStateOf(canvas);
  if (st && st->outsideFlag != 1) {
    // Only the dragged edge is held to the limits. With workX0 = 0, a left edge at 10 and dx =
    // -15, dx becomes -10 and the axis is marked limited, which the corner case below uses.
    if (left && dx < 0 && s[0] + dx <= st->workX0) dx = st->workX0 - s[0], xLimited = true;
    if (left && dx > 0 && s[0] + dx >= st->workX1) dx = st->workX1 - s[0], xLimited = true;  // stops at the far side
    if (right && dx > 0 && s[2] + dx >= st->workX1) dx = st->workX1 - s[2], xLimited = true;
    if (right && dx < 0 && s[2] + dx <= st->workX0) dx = st->workX0 - s[2], xLimited = true;
    if (bottom && dy < 0 && s[1] + dy <= st->workY0) dy = st->workY0 - s[1], yLimited = true;
    // Leaves 0.01 of height so that the edges neither meet nor cross: a box from 0 to 20 dragged
    // by 25 stops at 19.99.
    if (bottom && dy > 0 && s[1] + dy >= s[3]) dy = s[3] - s[1] - 0.01f, yLimited = true;
    if (top && dy > 0 && s[3] + dy >= st->workY1) dy = st->workY1 - s[3], yLimited = true;
    if (top && dy < 0 && s[3] + dy <= s[1]) dy = s[1] - s[3] + 0.01f, yLimited = true;
  }
  float w = s[2] - s[0], hh = s[3] - s[1];
  // A box without width or height gives no ratio to divide by; written as a negation, the test
  // also stops on NaN.
  if (!(w > 0) || !(hh > 0)) return;
  float n[4] = {s[0] + (left ? dx : 0), s[1] + (bottom ? dy : 0), s[2] + (right ? dx : 0), s[3] + (top ? dy : 0)};
  bool corner = h == 0 || h == 2 || h == 5 || h == 7;
  // Corners keep the proportions. The width leads, unless dx is 0 or only y met a limit; then the
  // height leads. A 100 x 50 box widened by 20 gets factor 1.2 and height 60, with the edge
  // opposite the handle staying put.
  if (corner) {
    float fx = (n[2] - n[0]) / w, fy = (n[3] - n[1]) / hh;
    if (dx != 0 && (xLimited || !yLimited)) {
      float nh = hh * fx;
      if (top)
        n[3] = n[1] + nh;
      else
        n[1] = n[3] - nh;
    } else if (dy != 0 && !xLimited) {
      float nw = w * fy;
      if (left)
        n[0] = n[2] - nw;
      else
        n[2] = n[0] + nw;
    }
  }
  // Worked out again because the corner case may have changed the new box.
  float fx = (n[2] - n[0]) / w, fy = (n[3] - n[1]) / hh;
  PlaceSelected(canvas, [&](CanvasPlacement *p, float bl, float bt) {
    p->scaleX = fx;
    p->scaleY = fy;
    // Each bitmap keeps its relative place in the box. With the box's left fixed at 10, a factor
    // of 2 and a bitmap at 30, the new left is 10 + 20 * 2 = 50, a move of 20.
    p->moveX = n[0] + (bl - s[0]) * fx - bl;
    p->moveY = -(n[3] + (bt - s[3]) * fy - bt);
  });
}

// The turn depends on where the pointer stands around the centre of the press box, not on how far
// it travelled. Going back to the right-hand quarter restores the press-time position.
void TurnStep(HWND canvas, float px, float py) {
  const float *s = gCanvas.pressBox;
  float cx = (s[0] + s[2]) / 2, cy = (s[1] + s[3]) / 2;
  // Counter-clockwise: right of the centre 0, above it 90, left 180, below 270.
  int q = QuarterOfAngle(atan2f(py - cy, px - cx));
  gCanvas.lastQuadrant = q;
  int t = q * 90;
  float bw = s[2] - s[0], bh = s[3] - s[1];
  PlaceSelected(canvas, [&](CanvasPlacement *p, float bl, float bt) {
    // Offsets are taken from the box's top left corner, y downwards. In a 100 x 40 box, a 30 x 20
    // bitmap at (10, 5) goes at 90 degrees to (5, 100 - 10 - 30) = (5, 60) in a box now 40 x 100.
    float ox = bl - s[0], oy = s[3] - bt, w = p->width, h = p->height;
    float nx = ox, ny = oy;
    if (t == 90) nx = oy, ny = bw - ox - w;
    if (t == 180) nx = bw - ox - w, ny = bh - oy - h;
    if (t == 270) nx = bh - oy - h, ny = ox;
    p->turn = t;
    // The turned group keeps the top left corner of the press box, not its centre.
    p->moveX = s[0] + nx - bl;
    p->moveY = -s[3] + ny + bt;
  });
}

void Pan(HWND canvas, float px, float py) {
  float dx = px - gCanvas.pressX, dy = py - gCanvas.pressY;
  if (dx == 0 && dy == 0) return;
  float start[2], scale[2];
  if (!jPreviewGetStartPoint(canvas, &start[0], &start[1]) || !jPreviewGetScope(canvas, &scale[0], &scale[1]) ||
      !(scale[0] > 0) || !(scale[1] > 0))
    return;
  // pressX and pressY stay as they are: after this shift the press point is under the pointer
  // again, unless a limit stopped it, so the next step measures just the new movement.
  start[0] -= dx;
  start[1] -= dy;
  float d[4];
  RECT c;
  if (jPreviewGetDomain(canvas, &d[0], &d[1], &d[2], &d[3]) && GetClientRect(canvas, &c)) {
    float dw = d[2] - d[0], dh = d[3] - d[1];
    // The visible size in model units, without the ruler strip. Horizontally the view may go one
    // domain width past either side: with dw = 100 and vw = 150, the start stays between -100 and
    // 50.
    float vw = (c.right - CANVAS_RULER_ROOM) / scale[0], vh = (c.bottom - CANVAS_RULER_ROOM) / scale[1];
    if (start[0] < -dw)
      start[0] = -dw;
    else if (start[0] + vw > 2 * dw)
      start[0] = 2 * dw - vw;
    if (start[1] < -2 * dh)
      start[1] = -2 * dh;
    else if (start[1] + vh > dh)
      start[1] = dh - vh;
  }
  jPreviewSetScope(canvas, start[0], start[1], scale[0], scale[1]);
  InvalidateRect(canvas, NULL, FALSE);
}

}  // namespace

// Pointer and count are reset together, so a repeated call does nothing.
void CanvasFreeSnapshot() {
  if (gCanvas.snapshot) jMemFree(gCanvas.snapshot);
  gCanvas.snapshot = nullptr;
  gCanvas.snapshotCount = 0;
}

void CanvasCloseCoordinate() {
  // The window may already have gone along with its owner, hence the IsWindow test.
  if (gCanvas.coordinate && IsWindow(gCanvas.coordinate)) DestroyWindow(gCanvas.coordinate);
  gCanvas.coordinate = NULL;
}

namespace {

// A press on the sheet: inside the selection it keeps the selection (a
// bitmap not in it taken alone); outside, the bitmap hit is selected (added
// with Shift) or, on nothing, every selection is cleared.
void PressSelects(HWND canvas, int hit, int remembered, WPARAM keys, float px, float py) {
  // CanvasPress must have read the box just before; points on its edges count as inside.
  const float *b = gCanvas.box;
  bool selection = CanvasSelectedCount(canvas) > 0;
  if (selection && px >= b[0] && px <= b[2] && py >= b[1] && py <= b[3]) {
    gCanvas.pressedOutside = 0;
    if (hit >= 0 && jPreviewGetBitmapSelectFlag(canvas, hit) != 1) {
      jPreviewSetBitmapSelectFlag(canvas, hit, 2);
      gCanvas.selectedCount = 1;
      CanvasReadBox(canvas);
      InvalidateRect(canvas, NULL, FALSE);
    } else {
      gCanvas.selectedCount = CanvasSelectedCount(canvas);
      // A lone selected bitmap becomes current even if the press hit nothing. Otherwise the one
      // from before the press is put back, as CanvasPress has already overwritten current with the
      // hit.
      int only = -1;
      for (int i = 0; gCanvas.selectedCount == 1 && i < jPreviewGetBitmapNum(canvas); ++i)
        if (jPreviewGetBitmapSelectFlag(canvas, i) == 1) only = i;
      gCanvas.current = only >= 0 ? only : remembered;
    }
  } else {
    if (hit >= 0 && (keys & MK_SHIFT)) {
      jPreviewSetBitmapSelectFlag(canvas, hit, 1);
      ++gCanvas.selectedCount;
    } else if (hit >= 0) {
      jPreviewSetBitmapSelectFlag(canvas, hit, 2);
      gCanvas.selectedCount = 1;
    } else {
      jPreviewSetBitmapSelectFlagAll(canvas, 0);
      gCanvas.selectedCount = 0;
    }
    CanvasReadBox(canvas);
    InvalidateRect(canvas, NULL, FALSE);
    // Together with no hit, this lets the release select by rubber band.
    gCanvas.pressedOutside = 1;
  }
}

// A press on a ruler with the guides shown: a guide drag begins.
void PressOnRuler(HWND canvas, UINT message, int x, int y) {
  CanvasState *st = CanvasStateOf(canvas);
  if (message != WM_LBUTTONDOWN || !st || !st->guideView) return;
  if (OnRuler(canvas, 2, x, y))
    gCanvas.mode = 2;
  else if (OnRuler(canvas, 3, x, y))
    gCanvas.mode = 3;
  else
    return;
  // Without a model point there is no drag: mode 0 makes the moves and the release pass over it.
  if (!jPreviewGetPointByScope(canvas, x, y, &gCanvas.pressX, &gCanvas.pressY)) {
    gCanvas.mode = 0;
    return;
  }
  // The y value is shown negated: a guide at model y -120 reads 120.00.
  CoordinateShow(canvas, gCanvas.mode == 2 ? gCanvas.pressX : -gCanvas.pressY, true);
  gCanvas.curX = gCanvas.pressX;
  gCanvas.curY = gCanvas.pressY;
  // -1 means no guide at this point; a click without movement then adds one at the release.
  gCanvas.grabbed = gCanvas.mode == 2 ? jPreviewGetXGuideIndexByPoint(canvas, gCanvas.pressX, gCanvas.pressY)
                                      : jPreviewGetYGuideIndexByPoint(canvas, gCanvas.pressX, gCanvas.pressY);
  SetFocus(canvas);
}

}  // namespace

void CanvasPress(HWND canvas, UINT message, WPARAM keys, int x, int y) {
  gCanvas.pressX = gCanvas.pressY = gCanvas.curX = gCanvas.curY = 0;
  int remembered = gCanvas.current;
  gCanvas.current = -1;
  gCanvas.grabbed = -1;
  SetCursor(gCanvas.cursor);
  // Capture keeps the moves and the release coming when the pointer leaves the canvas.
  SetCapture(canvas);
  if (keys & MK_RBUTTON) CanvasCloseCoordinate();
  // Mode becomes nonzero only once a press has got through its checks, so after an early return
  // the drag steps and the release edit nothing.
  gCanvas.mode = 0;
  gCanvas.lastSnapX = gCanvas.lastSnapY = -1;  // snapping starts afresh with each drag
  if (InScope(canvas, x, y)) {
    // Taken before the selection changes; it covers all bitmaps, so PlaceSelected can filter by
    // the selection as it stands later.
    if (!TakeSnapshot(canvas)) return;
    if (!jPreviewGetPointByScope(canvas, x, y, &gCanvas.pressX, &gCanvas.pressY)) {
      SetFocus(canvas);
      return;
    }
    const float px = gCanvas.pressX, py = gCanvas.pressY;
    int hit = BitmapHitTest(canvas, px, py, 0);
    gCanvas.current = hit;
    CanvasReadBox(canvas);
    bool same = hit != -1 && hit == remembered;
    PressSelects(canvas, hit, remembered, keys, px, py);
    // Copied after PressSelects, which may have changed the selection and its box. The drag steps
    // measure against this copy while gCanvas.box follows the bitmaps.
    memcpy(gCanvas.pressBox, gCanvas.box, sizeof gCanvas.pressBox);
    CanvasReportSelection(canvas);
    HCURSOR cursor = NULL;
    if (CanvasSelectedCount(canvas) > 0) {
      HandleHitTest(&gCanvas.dragKind, &gCanvas.handle, gCanvas.box, px, py, NULL);
      // Scaling and turning need a press on the bitmap that was already current; the first press
      // on another one can only move.
      if (!same) gCanvas.dragKind = NEST_DRAG_MOVE;
      cursor = HandleCursor(gCanvas.dragKind, gCanvas.handle, gCanvas.box, px, py);
    } else {
      gCanvas.dragKind = NEST_DRAG_MOVE;
      if (keys & MK_CONTROL) cursor = LoadCursorA(NULL, IDC_HAND);
    }
    SetCursorOf(cursor);
    gCanvas.mode = 1;
    SetFocus(canvas);
    return;
  }
  PressOnRuler(canvas, message, x, y);
}

void CanvasMouseMove(HWND canvas, WPARAM keys, int x, int y) {
  float px, py;
  if (!(keys & MK_LBUTTON)) {
    HCURSOR cursor = NULL;
    if (CanvasSelectedCount(canvas) > 0) {
      if (InScope(canvas, x, y) && jPreviewGetPointByScope(canvas, x, y, &px, &py)) {
        int kind, handle;
        HandleHitTest(&kind, &handle, gCanvas.box, px, py, NULL);
        // The same rule as at the press, so that the cursor does not promise a scale or turn that
        // a press would not start.
        if (gCanvas.current == -1 || BitmapHitTest(canvas, px, py, 0) != gCanvas.current) kind = NEST_DRAG_MOVE;
        cursor = HandleCursor(kind, handle, gCanvas.box, px, py);
      }
    } else if (keys & MK_CONTROL) {
      cursor = LoadCursorA(NULL, IDC_HAND);
    }
    SetCursorOf(cursor);
    return;
  }
  SetCursor(gCanvas.cursor);
  if (gCanvas.mode == 2 || gCanvas.mode == 3) {
    // Off the ruler the guide simply stays where the last step left it.
    if (!OnRuler(canvas, gCanvas.mode, x, y) || !jPreviewGetPointByScope(canvas, x, y, &px, &py)) return;
    // The last argument is 0 during the drag and 1 for the final update at the release.
    if (gCanvas.mode == 2)
      jPreviewUpdateXGuide(canvas, gCanvas.grabbed, px, 0);
    else
      jPreviewUpdateYGuide(canvas, gCanvas.grabbed, py, 0);
    gCanvas.curX = px;
    gCanvas.curY = py;
    CoordinateShow(canvas, gCanvas.mode == 2 ? px : -py, false);
    if (gCanvas.coordinate) {
      POINT p = {x, y};
      ClientToScreen(canvas, &p);
      SetWindowPos(gCanvas.coordinate, NULL, p.x + 10, p.y + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      InvalidateRect(gCanvas.coordinate, NULL, TRUE);
    }
    InvalidateRect(canvas, NULL, FALSE);
    return;
  }
  // Outside the drawing area the step is skipped, and the selection keeps its last placement.
  if (gCanvas.mode != 1 || !InScope(canvas, x, y) || !jPreviewGetPointByScope(canvas, x, y, &px, &py)) return;
  if (CanvasSelectedCount(canvas) == 0) {
    if (keys & MK_CONTROL) {
      Pan(canvas, px, py);
    } else {
      jPreviewSetMouseArea(canvas, gCanvas.pressX, gCanvas.pressY, px, py);
      InvalidateRect(canvas, NULL, FALSE);
    }
  } else {
    if (gCanvas.dragKind == NEST_DRAG_SCALE)
      ScaleStep(canvas, px, py);
    else if (gCanvas.dragKind == NEST_DRAG_TURN)
      TurnStep(canvas, px, py);
    else
      MoveStep(canvas, keys, px, py);
    CanvasReadBox(canvas);
    CanvasReportSelection(canvas);
  }
  gCanvas.curX = px;
  gCanvas.curY = py;
}

void CanvasRelease(HWND canvas, WPARAM keys, int x, int y) {
  (void)keys;
  SetCursor(gCanvas.cursor);
  ReleaseCapture();
  CanvasCloseCoordinate();
  CanvasFreeSnapshot();
  // The last drag point stands in if the release point cannot be converted.
  float px = gCanvas.curX, py = gCanvas.curY;
  bool pointer = jPreviewGetPointByScope(canvas, x, y, &px, &py) == 1;
  if (gCanvas.mode == 2 || gCanvas.mode == 3) {
    bool x_ = gCanvas.mode == 2;
    if (!pointer) px = gCanvas.curX, py = gCanvas.curY;
    // Only the guide's own axis is compared. Unmoved is a click: it adds a guide on an empty spot
    // and removes one that was grabbed.
    bool unmoved = x_ ? px == gCanvas.pressX : py == gCanvas.pressY;
    if (unmoved) {
      if (gCanvas.grabbed == -1) {
        if (x_)
          jPreviewAppendXGuide(canvas, gCanvas.pressX);
        else
          jPreviewAppendYGuide(canvas, gCanvas.pressY);
      } else if (x_) {
        jPreviewRemoveXGuide(canvas, gCanvas.grabbed);
      } else {
        jPreviewRemoveYGuide(canvas, gCanvas.grabbed);
      }
    } else if (x_) {
      jPreviewUpdateXGuide(canvas, gCanvas.grabbed, px, 1);
    } else {
      jPreviewUpdateYGuide(canvas, gCanvas.grabbed, py, 1);
    }
    InvalidateRect(canvas, NULL, FALSE);
    return;
  }
  if (gCanvas.mode != 1) return;
  if (gCanvas.current == -1 && gCanvas.pressedOutside) {
    // Sorted so that the band may be drawn in any direction: from (50, 40) to (10, 60) gives 10,
    // 40, 50, 60.
    float band[4] = {fminf(gCanvas.pressX, px), fminf(gCanvas.pressY, py), fmaxf(gCanvas.pressX, px),
                     fmaxf(gCanvas.pressY, py)};
    for (int i = 0; i < jPreviewGetBitmapNum(canvas); ++i) {
      BitmapAlign a;
      if (!ReadAlign(canvas, i, &a) || !BandTouches(band, &a.p0x)) continue;
      jPreviewSetBitmapSelectFlag(canvas, i, 1);
      ++gCanvas.selectedCount;
    }
    CanvasReadBox(canvas);
    InvalidateRect(canvas, NULL, FALSE);
  }
  // Cleared only now, because the band above is built from the press point.
  gCanvas.pressX = gCanvas.pressY = gCanvas.curX = gCanvas.curY = 0;
  gCanvas.lastQuadrant = 0;
  jPreviewSetMouseArea(canvas, 0, 0, 0, 0);
  InvalidateRect(canvas, NULL, FALSE);
  CanvasReportChange(canvas, 0);
}

void CanvasRightRelease(HWND canvas, WPARAM keys) {
  ReleaseCapture();
  // Any key or button other than the left one still held drops the edit in progress.
  if (keys & ~(WPARAM)MK_LBUTTON) gCanvas.mode = 0;
  // The menu acts on the current bitmap, so without one there is none.
  if (gCanvas.current < 0) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  AppendMenuA(menu, MF_STRING, CANVAS_CMD_DUPLICATE, "複製");
  AppendMenuA(menu, MF_STRING, CANVAS_CMD_DELETE, "ジョブ削除");
  RestackMenuShow(menu, canvas, CANVAS_CMD_FORWARD, CANVAS_CMD_BACKWARD, CANVAS_CMD_FRONT, CANVAS_CMD_BACK);
}
