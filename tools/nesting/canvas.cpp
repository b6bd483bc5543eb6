// The layout canvas: its state and settings, creation over a preview
// window, the keyboard, the canvas commands (duplicate, delete, restack,
// zoom, fit), the scroll bars and the guides kept in the settings file.
#include "canvas_internal.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "no_throw.h"
#include "window_layer.h"

CanvasModule gCanvas;

namespace {

bool ReadAlign(HWND canvas, int index, BitmapAlign *a) { return jPreviewGetBitmapAlign(canvas, index, a) == 1; }

void BoundsOf(const BitmapAlign &a, float *b) {
  const float *c = &a.p0x;
  b[0] = b[2] = c[0];
  b[1] = b[3] = c[1];
  for (int i = 1; i < 3; ++i) {
    b[0] = fminf(b[0], c[2 * i]);
    b[2] = fmaxf(b[2], c[2 * i]);
    b[1] = fminf(b[1], c[2 * i + 1]);
    b[3] = fmaxf(b[3], c[2 * i + 1]);
  }
}

// ---------------------------------------------------------------------
// Commands

void Duplicate(HWND canvas) {
  int source = gCanvas.current;
  if (source < 0 || source >= jPreviewGetBitmapNum(canvas)) return;
  CanvasState *s = CanvasStateOf(canvas);
  int n = s ? s->copyCount : 1;
  if (gCanvas.copyDialog) {
    DesignBracket bracket(GetParent(canvas), gCanvas.design);
    if (gCanvas.copyDialog(GetParent(canvas), &n) != 1) return;
  }
  float all[4] = {0, 0, 0, 0};
  bool any = false;
  for (int i = 0; i < jPreviewGetBitmapNum(canvas); ++i) {
    BitmapAlign a;
    if (!ReadAlign(canvas, i, &a)) continue;
    float b[4];
    BoundsOf(a, b);
    if (!any) memcpy(all, b, sizeof all);
    all[0] = fminf(all[0], b[0]);
    all[1] = fminf(all[1], b[1]);
    all[2] = fmaxf(all[2], b[2]);
    all[3] = fmaxf(all[3], b[3]);
    any = true;
  }
  float left = 0, top = 0;
  for (int k = 0; k < n && jPreviewGetBitmapNum(canvas) < NEST_JOB_CAPACITY; ++k) {
    int copy = jPreviewCopyBitmap(canvas, source);
    if (copy < 0) break;
    BitmapAlign a;
    if (s && ReadAlign(canvas, copy, &a)) {
      float b[4];
      BoundsOf(a, b);
      float bw = b[2] - b[0], bh = b[3] - b[1];
      if (k == 0) {
        left = s->workX0;
        top = all[1] - s->intervalVertical;
      } else {
        left = left + bw + s->intervalHorizontal;
        if (s->workX1 <= left + bw + s->intervalHorizontal) {
          left = s->workX0;
          top = top - bh - s->intervalVertical;
        }
      }
      float dx = left - b[0], dy = top - b[3];
      float *c = &a.p0x;
      for (int i = 0; i < 3; ++i) {
        c[2 * i] += dx;
        c[2 * i + 1] += dy;
      }
      jPreviewSetBitmapAlign(canvas, copy, &a);
    }
    bool last = k == n - 1 || jPreviewGetBitmapNum(canvas) >= NEST_JOB_CAPACITY;
    gCanvas.record = last ? 1 : 0;
    CanvasReportChange(canvas, source);
  }
  InvalidateRect(canvas, NULL, TRUE);
}

void DeleteSelected(HWND canvas) {
  gCanvas.record = 0;
  int n = jPreviewGetBitmapNum(canvas);
  int lowest = -1;
  for (int i = n - 1; i >= 0; --i) {
    BitmapAlign a;
    if (jPreviewGetBitmapSelectFlag(canvas, i) == 1 && ReadAlign(canvas, i, &a)) lowest = i;
  }
  if (lowest < 0) return;
  {
    DesignBracket bracket(GetParent(canvas), gCanvas.design);
    if (MessageBoxA(GetParent(canvas), "選択中のジョブを削除しますか？", "削除確認", MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
      return;
  }
  for (int i = n - 1; i >= 0; --i) {
    BitmapAlign a;
    if (jPreviewGetBitmapSelectFlag(canvas, i) != 1 || !ReadAlign(canvas, i, &a)) continue;
    int z = a.zOrder;
    jPreviewRemoveBitmap(canvas, i);
    for (int k = 0; k < jPreviewGetBitmapNum(canvas); ++k) {
      BitmapAlign o;
      if (ReadAlign(canvas, k, &o) && o.zOrder > z) {
        --o.zOrder;
        jPreviewSetBitmapAlign(canvas, k, &o);
      }
    }
    gCanvas.record = i == lowest ? 1 : 0;
    CanvasReportChange(canvas, i);
  }
  if (gCanvas.current >= jPreviewGetBitmapNum(canvas)) gCanvas.current = -1;
  CanvasReadBox(canvas);
  InvalidateRect(canvas, NULL, TRUE);
}

// Exchanges the z-orders of the bitmaps at z-orders a and b.
void SwapZ(HWND canvas, int za, int zb) {
  int ia = jPreviewGetBitmapByZOrder(canvas, za), ib = jPreviewGetBitmapByZOrder(canvas, zb);
  BitmapAlign a, b;
  if (ia < 0 || ib < 0 || !ReadAlign(canvas, ia, &a) || !ReadAlign(canvas, ib, &b)) return;
  a.zOrder = zb;
  b.zOrder = za;
  jPreviewSetBitmapAlign(canvas, ia, &a);
  jPreviewSetBitmapAlign(canvas, ib, &b);
  InvalidateRect(canvas, NULL, FALSE);
}

bool SelectedAtZ(HWND canvas, int z) {
  int i = jPreviewGetBitmapByZOrder(canvas, z);
  return i >= 0 && jPreviewGetBitmapSelectFlag(canvas, i) == 1;
}

// ---------------------------------------------------------------------
// View

struct View {
  float startX, startY, scaleX, scaleY;
  int width, height;
  float cx, cy;
};

bool ReadView(HWND canvas, View *v) {
  RECT r;
  if (!jPreviewGetStartPoint(canvas, &v->startX, &v->startY) || !jPreviewGetScope(canvas, &v->scaleX, &v->scaleY) ||
      !(v->scaleX > 0) || !(v->scaleY > 0) || !jPreviewGetScopingRect(canvas, &r))
    return false;
  v->width = r.right - r.left;
  v->height = r.bottom - r.top;
  v->cx = v->startX + v->width / v->scaleX * 0.5f;
  v->cy = v->startY + v->height / v->scaleY * 0.5f;
  return true;
}

void ViewChanged(HWND canvas, BOOL erase) {
  gCanvas.record = 0;
  CanvasReportChange(canvas, -1);
  SendMessageA(canvas, WM_SIZE, 0, 0);
  InvalidateRect(canvas, NULL, erase);
}

void Zoom(HWND canvas, int command) {
  View v;
  if (!ReadView(canvas, &v)) return;
  float sx = v.scaleX, sy = v.scaleY;
  if (command == CANVAS_CMD_ZOOM_IN) {
    sx = fminf(sx / CANVAS_SCALE_K + 0.1f, 3.0f) * CANVAS_SCALE_K;
    sy = fminf(sy / CANVAS_SCALE_K + 0.1f, 3.0f) * CANVAS_SCALE_K;
  } else if (command == CANVAS_CMD_ZOOM_OUT) {
    float zx = sx / CANVAS_SCALE_K, zy = sy / CANVAS_SCALE_K;
    if (zx > 0.1f) sx = (zx - 0.1f) * CANVAS_SCALE_K;
    if (zy > 0.1f) sy = (zy - 0.1f) * CANVAS_SCALE_K;
  } else {
    sx = sy = CANVAS_SCALE_K;
  }
  float startX = v.cx - v.width / sx * 0.5f, startY = v.cy - v.height / sy * 0.5f;
  if (jPreviewSetScope(canvas, startX, startY, sx, sy)) ViewChanged(canvas, TRUE);
}

void Fit(HWND canvas, int command) {
  float d[4];
  if (!jPreviewGetDomain(canvas, &d[0], &d[1], &d[2], &d[3])) return;
  float area[4];
  if (command == CANVAS_CMD_FIT_ALL) {
    memcpy(area, d, sizeof area);
    for (int i = 0; i < jPreviewGetBitmapNum(canvas); ++i) {
      BitmapAlign a;
      if (!ReadAlign(canvas, i, &a)) continue;
      float b[4];
      BoundsOf(a, b);
      area[0] = fminf(area[0], b[0]);
      area[1] = fminf(area[1], b[1]);
      area[2] = fmaxf(area[2], b[2]);
      area[3] = fmaxf(area[3], b[3]);
    }
  } else {
    RECT c;
    float bottom = -0.01f;
    if (GetClientRect(canvas, &c) && c.right - CANVAS_RULER_ROOM != 0)
      bottom = -((float)(c.bottom - CANVAS_RULER_ROOM) / (float)(c.right - CANVAS_RULER_ROOM)) * (d[2] - d[0]);
    area[0] = d[0];
    area[1] = bottom;
    area[2] = d[2];
    area[3] = 0;
  }
  if (jPreviewFitScopeToArea(canvas, area[0], area[1], area[2], area[3], 10)) ViewChanged(canvas, FALSE);
}

// ---------------------------------------------------------------------
// Scroll bars: three times the sheet's extent, the view centred on the
// sheet in the middle.

void SetBar(HWND canvas, int bar, int maximum, int position) {
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  si.nMax = maximum;
  si.nPos = position;
  SetScrollInfo(canvas, bar, &si, TRUE);
}

void SizeScrollBars(HWND canvas) {
  RECT c;
  float start[2], scale[2], d[4];
  if (!GetClientRect(canvas, &c) || !jPreviewGetStartPoint(canvas, &start[0], &start[1]) ||
      !jPreviewGetScope(canvas, &scale[0], &scale[1]) || !(scale[0] > 0) || !(scale[1] > 0) ||
      !jPreviewGetDomain(canvas, &d[0], &d[1], &d[2], &d[3]))
    return;
  int w = c.right - CANVAS_RULER_ROOM, h = c.bottom - CANVAS_RULER_ROOM;
  float cx = start[0] + w / scale[0] * 0.5f, cy = start[1] + h / scale[1] * 0.5f;
  float dw = d[2] - d[0], dh = d[3] - d[1];
  if (!(dw > 0) || !(dh > 0)) return;
  double hMax = 3.0 * trunc(dw * scale[0]) - w, vMax = 3.0 * trunc(dh * scale[1]) - h;
  hMax = hMax < 0 ? 0 : hMax > 1e8 ? 1e8 : hMax;
  vMax = vMax < 0 ? 0 : vMax > 1e8 ? 1e8 : vMax;
  gCanvas.hMax = (int)hMax;
  gCanvas.vMax = (int)vMax;
  gCanvas.hPos = gCanvas.hMax / 2 - (int)trunc(gCanvas.hMax * ((d[0] + d[2]) / 2 - cx) / (1.5 * dw));
  gCanvas.vPos = gCanvas.vMax / 2 + (int)trunc(gCanvas.vMax * ((d[1] + d[3]) / 2 - cy) / (1.5 * dh));
  SetBar(canvas, SB_HORZ, gCanvas.hMax, gCanvas.hPos);
  SetBar(canvas, SB_VERT, gCanvas.vMax, gCanvas.vPos);
}

void Scroll(HWND canvas, int bar, int code) {
  int &pos = bar == SB_HORZ ? gCanvas.hPos : gCanvas.vPos;
  int maximum = bar == SB_HORZ ? gCanvas.hMax : gCanvas.vMax;
  int step = 0;
  switch (code) {
    case SB_LINEUP: step = -1; break;
    case SB_LINEDOWN: step = 1; break;
    case SB_PAGEUP: step = -20; break;
    case SB_PAGEDOWN: step = 20; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      SCROLLINFO si = {};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(canvas, bar, &si)) step = si.nTrackPos - pos;
      break;
    }
    case SB_TOP: step = -pos; break;
    case SB_BOTTOM: step = maximum; break;
    default: break;
  }
  if (step < -pos) step = -pos;
  if (step > maximum - pos) step = maximum - pos;
  if (step == 0) return;
  pos += step;
  SetScrollPos(canvas, bar, pos, TRUE);
  float start[2], scale[2];
  if (!jPreviewGetStartPoint(canvas, &start[0], &start[1]) || !jPreviewGetScope(canvas, &scale[0], &scale[1]) ||
      !(scale[0] > 0) || !(scale[1] > 0))
    return;
  if (bar == SB_HORZ)
    start[0] += step / scale[0];
  else
    start[1] -= step / scale[1];
  jPreviewSetScope(canvas, start[0], start[1], scale[0], scale[1]);
  InvalidateRect(canvas, NULL, TRUE);
}

// ---------------------------------------------------------------------
// Keyboard

bool Ctrl() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

void KeyboardMove(HWND canvas, WPARAM key) {
  float dx = 0, dy = 0;
  if (key == VK_RIGHT)
    dx = 1;
  else if (key == VK_LEFT)
    dx = -1;
  else if (key == VK_UP)
    dy = 1;
  else
    dy = -1;
  CanvasReadBox(canvas);
  CanvasClampMove(canvas, gCanvas.box, &dx, &dy);
  for (int i = 0; i < jPreviewGetBitmapNum(canvas); ++i) {
    BitmapAlign a;
    if (jPreviewGetBitmapSelectFlag(canvas, i) != 1 || !ReadAlign(canvas, i, &a)) continue;
    CanvasPlacement p;
    CornersToPlacement(&a.p0x, &p);
    p.moveX = dx;
    p.moveY = -dy;
    p.scaleX = p.scaleY = 1;
    p.turn = 0;
    CanvasPlaceBitmap(canvas, i, a, p);
    gCanvas.record = 1;
  }
  CanvasReadBox(canvas);
  CanvasReportSelection(canvas);
  CanvasReportChange(canvas, 0);
}

void KeyDown(HWND canvas, WPARAM key, LPARAM lParam) {
  (void)lParam;
  int command = 0;
  switch (key) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (CanvasSelectedCount(canvas) > 0) KeyboardMove(canvas, key);
      return;
    case 'D': command = CANVAS_CMD_DUPLICATE; break;
    case VK_DELETE: SendMessageA(canvas, WM_COMMAND, CANVAS_CMD_DELETE, 0); return;
    case 0x2B: case VK_ADD: command = CANVAS_CMD_ZOOM_IN; break;
    case 0x2D: case VK_SUBTRACT: command = CANVAS_CMD_ZOOM_OUT; break;
    case '0': case VK_NUMPAD0: command = CANVAS_CMD_ACTUAL_SIZE; break;
    case '1': case VK_NUMPAD1: command = CANVAS_CMD_FIT_ALL; break;
    case '2': case VK_NUMPAD2: command = CANVAS_CMD_FIT_WIDTH; break;
    default:
      SendMessageA(GetParent(canvas), WM_KEYDOWN, key, 0);
      return;
  }
  if (Ctrl()) SendMessageA(canvas, WM_COMMAND, (WPARAM)command, 0);
}

void Command(HWND canvas, int id) {
  switch (id) {
    case CANVAS_CMD_DUPLICATE: Duplicate(canvas); break;
    case CANVAS_CMD_DELETE: DeleteSelected(canvas); break;
    case CANVAS_CMD_FORWARD: CanvasZOrderMove(0, canvas); break;
    case CANVAS_CMD_BACKWARD: CanvasZOrderMove(1, canvas); break;
    case CANVAS_CMD_FRONT: CanvasZOrderMove(2, canvas); break;
    case CANVAS_CMD_BACK: CanvasZOrderMove(3, canvas); break;
    case CANVAS_CMD_ZOOM_IN:
    case CANVAS_CMD_ZOOM_OUT:
    case CANVAS_CMD_ACTUAL_SIZE: Zoom(canvas, id); break;
    case CANVAS_CMD_FIT_ALL:
    case CANVAS_CMD_FIT_WIDTH: Fit(canvas, id); break;
    default: break;
  }
}

void Wheel(HWND canvas, WPARAM wParam) {
  bool forward = (short)HIWORD(wParam) > 0;
  WORD keys = LOWORD(wParam);
  if (keys & MK_CONTROL)
    SendMessageA(canvas, WM_COMMAND, forward ? CANVAS_CMD_ZOOM_IN : CANVAS_CMD_ZOOM_OUT, 0);
  else if (keys & MK_SHIFT)
    SendMessageA(canvas, WM_HSCROLL, forward ? SB_PAGERIGHT : SB_PAGELEFT, 0);
  else
    SendMessageA(canvas, WM_VSCROLL, forward ? SB_PAGEUP : SB_PAGEDOWN, 0);
  SetFocus(canvas);
}

LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool *handled) {
  *handled = true;
  switch (message) {
    case WM_KEYDOWN: KeyDown(window, wParam, lParam); return 0;
    case WM_SIZE: SizeScrollBars(window); break;
    case WM_COMMAND: Command(window, LOWORD(wParam)); return 0;
    case WM_HSCROLL: Scroll(window, SB_HORZ, LOWORD(wParam)); return 0;
    case WM_VSCROLL: Scroll(window, SB_VERT, LOWORD(wParam)); return 0;
    case WM_MOUSEMOVE: CanvasMouseMove(window, wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: CanvasPress(window, message, wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)); return 0;
    case WM_LBUTTONUP: CanvasRelease(window, wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)); return 0;
    case WM_RBUTTONUP: CanvasRightRelease(window, wParam); return 0;
    case WM_MOUSEWHEEL: Wheel(window, wParam); return 0;
    case NWM_SYNC_CANVAS: CanvasReadBox(window); return 0;
    case NWM_CANVAS_CHANGED: return 0;
    default: break;
  }
  *handled = message == WM_SIZE;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------
// Shared with the pointer steps

CanvasState *CanvasStateOf(HWND canvas) { return WindowState<CanvasState>(canvas, CANVAS_PROP); }

void CanvasReportChange(HWND canvas, LPARAM which) {
  SendMessageA(GetParent(canvas), NWM_CANVAS_CHANGED, 0, which);
  gCanvas.record = 0;
}

void CanvasReportSelection(HWND canvas) { SendMessageA(GetParent(canvas), NWM_SELECTION_CHANGED, 0, 0); }

void CanvasReadBox(HWND canvas) {
  float *b = gCanvas.box;
  if (!jPreviewGetBitmapSelectArea(canvas, &b[0], &b[1], &b[2], &b[3])) b[0] = b[1] = b[2] = b[3] = 0;
}

int CanvasSelectedCount(HWND canvas) {
  int n = 0;
  for (int i = 0; i < jPreviewGetBitmapNum(canvas); ++i) n += jPreviewGetBitmapSelectFlag(canvas, i) == 1 ? 1 : 0;
  return n;
}

void CanvasClampMove(HWND canvas, const float *s, float *dx, float *dy) {
  CanvasState *st = CanvasStateOf(canvas);
  if (!st || st->outsideFlag == 1) return;
  if (*dx > 0 && s[2] + *dx >= st->workX1) *dx = st->workX1 - s[2];
  if (*dx < 0 && s[0] + *dx <= st->workX0) *dx = st->workX0 - s[0];
  if (*dy > 0 && s[3] + *dy >= st->workY1) *dy = st->workY1 - s[3];
  if (*dy < 0 && s[1] + *dy <= st->workY0) *dy = st->workY0 - s[1];
}

bool CanvasPlaceBitmap(HWND canvas, int index, const BitmapAlign &from, const CanvasPlacement &p) {
  BitmapAlign a = from;
  if (!PlacementApply(&a.p0x, &p)) return false;
  jPreviewSetBitmapAlign(canvas, index, &a);
  InvalidateRect(canvas, NULL, FALSE);
  return true;
}

// ---------------------------------------------------------------------
// Exports

void CanvasSetCopyCountDialog(CanvasCopyCountDialog dialog) { gCanvas.copyDialog = dialog; }

HWND CanvasCreate(DWORD exStyle, DWORD style, HWND parent, int id, HINSTANCE instance, DesignStore design) {
  HWND canvas = jCreatePreviewWindowEx(exStyle, style, parent, id, instance);
  if (!canvas) return NULL;
  if (design) gCanvas.design = design;
  CanvasState *s = (CanvasState *)jMemAlloc(sizeof(CanvasState));
  if (!s || !WindowStateSet(canvas, WindowSlot::Property(CANVAS_PROP), s)) {
    if (s) jMemFree(s);
    DestroyWindow(canvas);
    return NULL;
  }
  s->guideColour = 255;
  s->copyCount = 1;
  // The preview's own procedure is kept in the canvas's user data.
  WindowSubclassSlot(canvas, CanvasProc, WindowSlot::UserData());
  jPreviewSetGuideFlag(canvas, 0);
  jPreviewSetGuideColor(canvas, 255, 255, 0);
  char path[MAX_PATH + 32];
  NestSettingsPath(path, sizeof path);
  GuideLinesLoad(canvas, path);
  if (!gCanvas.rotateCursor) gCanvas.rotateCursor = LoadCursorA(instance, "IDC_ZQ_ROTATE");
  gCanvas.current = -1;
  gCanvas.mode = 0;
  return canvas;
}

int CanvasDestroy(HWND canvas) {
  if (!canvas || !IsWindow(canvas)) return 0;
  char path[MAX_PATH + 32];
  NestSettingsPath(path, sizeof path);
  GuideLinesSave(canvas, path);
  CanvasCloseCoordinate();
  CanvasFreeSnapshot();
  WindowUnsubclassSlot(canvas, CanvasProc, WindowSlot::UserData());
  CanvasState *s = (CanvasState *)WindowStateTake(canvas, WindowSlot::Property(CANVAS_PROP));
  if (s) jMemFree(s);
  DestroyWindow(canvas);
  gCanvas.current = -1;
  gCanvas.mode = 0;
  return 1;
}

int CanvasWorkAreaGet(HWND canvas, float *rect) {
  CanvasState *s = CanvasStateOf(canvas);
  if (!s || !rect) return 0;
  rect[0] = s->workX0;
  rect[1] = s->workY0;
  rect[2] = s->workX1;
  rect[3] = s->workY1;
  return 1;
}

int CanvasWorkAreaSet(HWND canvas, float x0, float y0, float x1, float y1) {
  CanvasState *s = CanvasStateOf(canvas);
  if (!s) return 0;
  s->workX0 = x0;
  s->workY0 = y0;
  s->workX1 = x1;
  s->workY1 = y1;
  return 1;
}

int CanvasOutsideFlagGet(HWND canvas) {
  CanvasState *s = CanvasStateOf(canvas);
  return s ? s->outsideFlag : -1;
}

int CanvasOutsideFlagSet(HWND canvas, int flag) {
  CanvasState *s = CanvasStateOf(canvas);
  if (!s) return 0;
  s->outsideFlag = flag;
  return 1;
}

int CanvasIntervalsGet(HWND canvas, float *vertical, float *horizontal) {
  CanvasState *s = CanvasStateOf(canvas);
  if (!s) return 0;
  if (vertical) *vertical = s->intervalVertical;
  if (horizontal) *horizontal = s->intervalHorizontal;
  return 1;
}

int CanvasIntervalsSet(HWND canvas, float vertical, float horizontal) {
  CanvasState *s = CanvasStateOf(canvas);
  if (!s) return 0;
  s->intervalVertical = vertical;
  s->intervalHorizontal = horizontal;
  return 1;
}

int CanvasSnapGet(HWND canvas) {
  CanvasState *s = CanvasStateOf(canvas);
  return s ? s->snapFlag : -1;
}

int CanvasSnapSet(HWND canvas, int flag) {
  CanvasState *s = CanvasStateOf(canvas);
  if (!s) return 0;
  s->snapFlag = flag;
  return 1;
}

int CanvasGuidesGet(HWND canvas, int *view, int *snap, int *colour) {
  CanvasState *s = CanvasStateOf(canvas);
  if (!s) return 0;
  if (view) *view = s->guideView;
  if (snap) *snap = s->snapFlag;
  if (colour) *colour = s->guideColour;
  return 1;
}

int CanvasGuidesSet(HWND canvas, int view, int snap, int colour) {
  CanvasState *s = CanvasStateOf(canvas);
  if (!s) return 0;
  s->guideView = view;
  s->snapFlag = snap;
  s->guideColour = colour;
  jPreviewSetGuideFlag(canvas, view);
  jPreviewSetGuideColor(canvas, (COLORREF)colour, (COLORREF)colour, 0);
  return 1;
}

int CanvasCopyCountSet(HWND canvas, int count) {
  CanvasState *s = CanvasStateOf(canvas);
  if (!s || count <= 0) return 0;
  s->copyCount = count;
  return 1;
}

int CanvasUndoFlagGet(void) { return gCanvas.record; }

int GuideLinesLoad(HWND canvas, const char *path) {
  if (!canvas || !path) return 0;
  HREGS store = jRegsOpen(path);
  if (!store) return 0;
  const char *dirs[2] = {"\\GUIDELINE\\X_LINE", "\\GUIDELINE\\Y_LINE"};
  for (int axis = 0; axis < 2; ++axis) {
    if (axis == 0)
      jPreviewClearXGuide(canvas);
    else
      jPreviewClearYGuide(canvas);
    if (!jRegsOpenDirectory(store, dirs[axis])) continue;
    for (int i = 0; i < 100000; ++i) {
      char key[32], value[REGS_VALUE_BUFFER] = "";
      snprintf(key, sizeof key, "LINE_%03d", i);
      if (!jRegsGetKey(store, key, value) || !value[0]) break;
      float v = (float)atof(value);
      if (!isfinite(v)) continue;
      if (axis == 0)
        jPreviewAppendXGuide(canvas, v);
      else
        jPreviewAppendYGuide(canvas, v);
    }
  }
  jRegsClose(store);
  return 1;
}

int GuideLinesSave(HWND canvas, const char *path) {
  if (!canvas || !path) return 0;
  HREGS store = jRegsOpen(path);
  if (!store) return 0;
  jRegsDeleteDirectory(store, "\\GUIDELINE");
  for (int axis = 0; axis < 2; ++axis) {
    jRegsOpenDirectory(store, axis == 0 ? "\\GUIDELINE\\X_LINE" : "\\GUIDELINE\\Y_LINE");
    int n = axis == 0 ? jPreviewGetXGuideNum(canvas) : jPreviewGetYGuideNum(canvas);
    for (int i = 0; i < n; ++i) {
      float v;
      int ok = axis == 0 ? jPreviewGetXGuidePointByIndex(canvas, i, &v) : jPreviewGetYGuidePointByIndex(canvas, i, &v);
      if (!ok) continue;
      char key[32], value[64];
      snprintf(key, sizeof key, "LINE_%03d", i);
      snprintf(value, sizeof value, "%.2f", v);
      jRegsSetKey(store, key, value);
    }
  }
  int ok = jRegsFlash(store);
  jRegsClose(store);
  return ok ? 1 : 0;
}

int CanvasZOrderMove(int kind, HWND canvas) {
  if (!canvas) return 0;
  int n = jPreviewGetBitmapNum(canvas);
  switch (kind) {
    case 0:
      for (int z = n - 1; z >= 0; --z)
        if (z < n - 1 && SelectedAtZ(canvas, z) && !SelectedAtZ(canvas, z + 1)) SwapZ(canvas, z, z + 1);
      break;
    case 1:
      for (int z = 0; z < n; ++z)
        if (z > 0 && SelectedAtZ(canvas, z) && !SelectedAtZ(canvas, z - 1)) SwapZ(canvas, z, z - 1);
      break;
    case 2: {
      int bound = n - 1;
      for (int z = n - 1; z >= 0; --z) {
        if (!SelectedAtZ(canvas, z)) continue;
        for (int k = z; k < bound; ++k) SwapZ(canvas, k, k + 1);
        --bound;
      }
      break;
    }
    case 3: {
      int bound = 0;
      for (int z = 0; z < n; ++z) {
        if (!SelectedAtZ(canvas, z)) continue;
        for (int k = z; k > bound; --k) SwapZ(canvas, k, k - 1);
        ++bound;
      }
      break;
    }
    default:
      return 1;
  }
  gCanvas.record = 1;
  CanvasReportChange(canvas, 0);
  return 1;
}

int BitmapHitTest(HWND canvas, float x, float y, int topMost) {
  int best = -1, bestZ = 0;
  for (int i = 0; i < jPreviewGetBitmapNum(canvas); ++i) {
    BitmapAlign a;
    if (!ReadAlign(canvas, i, &a)) continue;
    float b[4];
    BoundsOf(a, b);
    if (!(x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3])) continue;
    if (!topMost && jPreviewGetBitmapSelectFlag(canvas, i) == 1) return i;
    if (best < 0 || a.zOrder > bestZ) {
      best = i;
      bestZ = a.zOrder;
    }
  }
  return best;
}

HCURSOR HandleCursor(int kind, int handle, const float *box, float x, float y) {
  if (kind == NEST_DRAG_TURN) return gCanvas.rotateCursor ? gCanvas.rotateCursor : LoadCursorA(NULL, IDC_SIZEALL);
  if (kind == NEST_DRAG_SCALE) {
    switch (handle) {
      case 3: case 4: return LoadCursorA(NULL, IDC_SIZEWE);
      case 1: case 6: return LoadCursorA(NULL, IDC_SIZENS);
      case 5: case 2: return LoadCursorA(NULL, IDC_SIZENESW);
      default: return LoadCursorA(NULL, IDC_SIZENWSE);
    }
  }
  if (box && x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3]) return LoadCursorA(NULL, IDC_SIZEALL);
  return NULL;
}

LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  LRESULT result = NoThrow((LRESULT)0, [&] { return Handle(window, message, wParam, lParam, &handled); });
  if (message == WM_DESTROY) {
    // Destroyed with its parent rather than by CanvasDestroy: nothing stays.
    CanvasState *s = (CanvasState *)WindowStateTake(window, WindowSlot::Property(CANVAS_PROP));
    if (s) jMemFree(s);
    CanvasCloseCoordinate();
    CanvasFreeSnapshot();
    if (GetCapture() == window) ReleaseCapture();
  }
  if (handled && message != WM_SIZE) return result;
  return WindowSubclassSlotNext(window, WindowSlot::UserData(), message, wParam, lParam);
}
