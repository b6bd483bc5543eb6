// The print dialog's preview: a Glimpet preview window showing the sheet
// and the job's thumbnail placed, scaled, mirrored and rotated on it, the
// copies of a pagination or the parts of a partition with guides along the
// cuts; zoom, scroll, scroll bars, keys, wheel, dragging and part clicks.
//
// Model space is millimetres, x to the right, y upwards. The single and
// pagination sheets hang below the x axis with their top-left corner at
// the origin; a partition shows the data itself, placed by REV and ROTATE.
#include "print_dialog_internal.h"
#include "print_dialog_rc.h"
#include "glimpet.h"
#include "dib_section.h"
#include "window_layer.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

namespace {

// Scroll distances in pixels: PreviewNavigate divides them by the scale, so at 2 pixels per mm a
// line step moves the view by 10 mm.
const int kStepLine = 20, kStepPage = 60;
const char kSubclassProp[] = "DorvaskPreview";  // the preview's own procedure

// The drag of the view with the left button (one preview at a time).
struct Drag {
  // Set by OnPress together with the mouse capture; cleared by EndDrag or when the capture is
  // lost.
  bool running;
  POINT cursor;
  // The view's origin at the press. OnDragStep always starts from it and from the cursor at the
  // press, so rounding does not add up from one mouse move to the next.
  float startX, startY;
};
Drag gDrag;

// Three corners fix size, mirroring and rotation at once, since the fourth follows from them.
// AlignOf copies them as one block, so their order has to match BitmapAlign.
struct Corners {
  float p[6];  // p0, p1, p2: top-left, top-right, bottom-left of the image
};

// The single page's corners for the image scaled by g, without offsets.
Corners SingleCorners(const PrintLayoutParam *l, float g) {
  float w = l->JW * g, h = l->JH * g;
  int rev = l->REV ? 1 : 0, rot = l->ROTATE ? 1 : 0;
  // Each case keeps the top-left of the covered area at the origin, so the offsets mean the same
  // in all four. A 100 x 50 job gives p0 (0,0), p1 (100,0), p2 (0,-50) here and p0 (100,0), p1
  // (0,0), p2 (100,-50) when mirrored.
  if (!rev && !rot) return {{0, 0, w, 0, 0, -h}};
  if (rev && !rot) return {{w, 0, 0, 0, w, -h}};
  // The image's top edge now runs up the left side: the 100 x 50 job gets p0 (0,-100), p1 (0,0),
  // p2 (50,-100). Mirrored as well, the same edge runs down that side.
  if (!rev && rot) return {{0, -w, 0, 0, h, -w}};
  return {{0, 0, 0, -w, h, 0}};
}

// Callers pass the layout's vertical offsets negated, because they count downwards from the
// sheet's top while y grows upwards.
void Move(Corners *c, float dx, float dy) {
  for (int i = 0; i < 6; i += 2) {
    c->p[i] += dx;
    c->p[i + 1] += dy;
  }
}

BitmapAlign AlignOf(const Corners &c, int count) {
  BitmapAlign a = {};
  // Fills six floats from p0x on, so BitmapAlign must keep its three points adjacent and in the
  // order p0, p1, p2.
  memcpy(&a.p0x, c.p, sizeof c.p);
  a.repeatCount = count;
  return a;
}

// SCALE is a percentage, 150 giving 1.5, and counts only while SCFLG is 1.
float SingleScale(const PrintLayoutParam *l) { return l->SCFLG == 1 ? (float)l->SCALE / 100.0f : 1.0f; }

// Stands in for a thumbnail that is missing or cannot be read, so that the
// placements still show: a plain pale blue picture with a darker edge, of
// the job's proportions (the preview stretches it onto each copy).
HBITMAP StandInPicture(const PrintLayoutParam *l) {
  const int kLong = 120, kEdge = 2;
  const COLORREF kFill = RGB(200, 214, 232), kLine = RGB(90, 120, 160);
  // A zero or negative size counts as 1, which keeps the two divisions below defined.
  float jw = l->JW > 0 ? l->JW : 1, jh = l->JH > 0 ? l->JH : 1;
  int w = kLong, h = kLong;
  // The longer side gets 120 pixels and the other follows the proportions: 100 x 50 gives 120 x
  // 60.
  if (jw >= jh)
    h = (int)(kLong * (jh / jw) + 0.5f);
  else
    w = (int)(kLong * (jw / jh) + 0.5f);
  // At least 6 pixels, so that two pixels of fill remain between the edges: a 1000 x 10 job would
  // otherwise be only 1 pixel high.
  w = w < 2 * kEdge + 2 ? 2 * kEdge + 2 : w;
  h = h < 2 * kEdge + 2 ? 2 * kEdge + 2 : h;
  uint32_t *bits = NULL;
  HBITMAP bitmap = CreateDib32(NULL, w, h, &bits);
  if (!bitmap) return NULL;
  // A COLORREF holds red in its lowest byte, a 32-bit bitmap pixel holds blue there, so the
  // channels are put together anew: RGB(200, 214, 232) becomes 0xC8D6E8.
  const uint32_t fill = (GetRValue(kFill) << 16) | (GetGValue(kFill) << 8) | GetBValue(kFill);
  const uint32_t line = (GetRValue(kLine) << 16) | (GetGValue(kLine) << 8) | GetBValue(kLine);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool edge = x < kEdge || y < kEdge || x >= w - kEdge || y >= h - kEdge;
      bits[(size_t)y * w + x] = edge ? line : fill;
    }
  return bitmap;
}

// Puts the placement into the preview: the thumbnail (or its stand-in) is
// appended on the first build, later builds only move it.
void Place(PrintDialogArgs *args, HWND preview, const BitmapAlign &align) {
  // Only the placement of bitmap 0 changes from here on; the thumbnail's path is not read again
  // while the preview holds a bitmap.
  if (jPreviewGetBitmapNum(preview) > 0) {
    jPreviewSetBitmapAlign(preview, 0, &align);
    return;
  }
  HBITMAP bitmap = NULL;
  if (args->thumbnail[0])
    bitmap = (HBITMAP)LoadImageA(NULL, args->thumbnail, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  // Reached both for an empty path and for a file that failed to load.
  if (!bitmap) bitmap = StandInPicture(args->layout);
  if (!bitmap) return;
  jPreviewAppendBitmap(preview, bitmap, &align);
  DeleteObject(bitmap);
}

// Draws the guides and makes one frame per part, recording its rectangle in FRAME and the number
// of parts in DIV_NUM. PreviewBuild has to clear the old guides and frames first, so that frame i
// and FRAME[i] are the same part.
void PartitionGuidesAndParts(PrintLayoutParam *l, HWND preview) {
  // The signs move the parts into the quadrant that PreviewBuild chose for the data: left of the y
  // axis when mirrored or rotated, and below the x axis only when both.
  float sx = (l->ROTATE || l->REV) ? -1.0f : 1.0f;
  float sy = (l->ROTATE && l->REV) ? -1.0f : 1.0f;
  jPreviewSetGuideColor(preview, 255, 255, 0);
  jPreviewSetGuideMarker(preview, 7, 7);
  float g = 0;
  // Guides stand at 0 and at the far edges of the parts, not where the next part begins: with H
  // 120 and OVERLAP 10 they are at 0, 120 and 230, though the second part starts at 110.
  for (int k = 0; k < l->YNUM; ++k) {
    jPreviewAppendYGuide(preview, sy * g);
    g += k == 0 ? l->H : l->H - l->OVERLAP;
    // Stops past the data's edge. The limit on k ends the loop when OVERLAP is not smaller than H
    // and g never gets there.
    if (fabsf(g) > l->DH || k > 100) break;
  }
  jPreviewAppendYGuide(preview, sy * l->DH);
  g = 0;
  for (int k = 0; k < l->XNUM; ++k) {
    jPreviewAppendXGuide(preview, sx * g);
    g += k == 0 ? l->W : l->W - l->OVERLAP;
    if (fabsf(g) > l->DW || k > 100) break;
  }
  jPreviewAppendXGuide(preview, sx * l->DW);

  l->DIV_NUM = 0;
  // Only the parts the record holds, however large the counts.
  for (int r = 0; r < l->YNUM && l->DIV_NUM < PRINT_LAYOUT_MAX_PARTS; ++r) {
    for (int c = 0; c < l->XNUM && l->DIV_NUM < PRINT_LAYOUT_MAX_PARTS; ++c) {
      // Neighbours share OVERLAP mm: with W 300 and OVERLAP 20 the first two columns cover 0 to
      // 300 and 280 to 580.
      float y0 = r * (l->H - l->OVERLAP), y1 = y0 + l->H;
      float x0 = c * (l->W - l->OVERLAP), x1 = x0 + l->W;
      // Negating a range also swaps its ends, so 0 to 300 becomes -300 to 0 and the lower value
      // stays first.
      if (sy < 0) {
        float t = y0;
        y0 = -y1;
        y1 = -t;
      }
      if (sx < 0) {
        float t = x0;
        x0 = -x1;
        x1 = -t;
      }
      jPreviewAppendFrame(preview, x0, y0, x1, y1, 1);
      float *frame = l->FRAME[l->DIV_NUM];
      frame[0] = x0;
      frame[1] = y0;
      frame[2] = x1;
      frame[3] = y1;
      ++l->DIV_NUM;
    }
  }
}

// The selection follows the rotated data: column-major becomes row-major.
void TransposeSelection(PrintLayoutParam *l) {
  // Multiplied in 64 bits, because two large counts such as 65536 x 65536 overflow 32 bits and
  // could slip past the limit below.
  const int64_t parts = (int64_t)l->XNUM * l->YNUM;
  if (l->XNUM <= 0 || l->YNUM <= 0 || parts > PRINT_LAYOUT_MAX_PARTS) return;
  const int n = (int)parts;
  static int32_t copy[PRINT_LAYOUT_MAX_PARTS];  // user-interface thread only
  memcpy(copy, l->SELECT, sizeof(int32_t) * (size_t)n);
  // XNUM and YNUM must already be the new grid's counts. With 3 columns and 2 rows the old entries
  // 0 to 5 go to 0, 3, 1, 4, 2, 5. The copy is needed because entries would otherwise be
  // overwritten before they are read.
  for (int i = 0; i < n; ++i) l->SELECT[(i % l->YNUM) * l->XNUM + i / l->YNUM] = copy[i];
}

// The domain is kept as left, bottom, right, top in mm. Scrolling, fitting and the scroll bars
// work from this copy, so it must be set along with the preview's own domain.
void SetDomain(PrintDialogState *state, float x0, float y0, float x1, float y1) {
  state->domain[0] = x0;
  state->domain[1] = y0;
  state->domain[2] = x1;
  state->domain[3] = y1;
}

// The visible part of the model: r is the drawing area in client pixels, sx and sy the model point
// at its lower-left corner, scx and scy the pixels per mm.
struct View {
  RECT r;
  float sx, sy, scx, scy;
};

bool GetView(PrintDialogState *state, View *v) {
  return jPreviewGetScopingRect(state->preview, &v->r) &&
         jPreviewGetScope(state->preview, &v->sx, &v->sy, &v->scx, &v->scy);
}

// The bars are not updated here but by a frame command, which PreviewNavigate answers with
// UpdateScrollBars.
void Repaint(PrintDialogState *state, bool erase) {
  FramePostCommand(CMD_SCROLL_BARS);
  InvalidateRect(state->preview, NULL, erase ? TRUE : FALSE);
}

// Scrolling, zooming and dragging end here. When the preview refuses the scope, neither the
// picture nor the bars are refreshed.
void ApplyView(PrintDialogState *state, const View &v) {
  if (jPreviewSetScope(state->preview, v.sx, v.sy, v.scx, v.scy)) Repaint(state, true);
}

// Scales the view about the middle of the drawing area; lower and upper bound the pixels per mm on
// each axis.
void Zoom(PrintDialogState *state, View v, float factor, float lower, float upper) {
  float cx, cy;
  if (!jPreviewGetPointByScope(state->preview, (v.r.left + v.r.right) / 2, (v.r.top + v.r.bottom) / 2, &cx, &cy))
    return;
  float nx = v.scx * factor, ny = v.scy * factor;
  nx = nx > upper ? upper : nx < lower ? lower : nx;
  ny = ny > upper ? upper : ny < lower ? lower : ny;
  // Keeps the centre's distance to the edge constant in pixels. With the centre at 200, the left
  // edge at 100 and the scale going from 2 to 3, the edge moves to 133.3, which is 200 pixels away
  // before and after. It uses the bounded scale, so the centre also holds at a limit.
  v.sx = cx + (v.sx - cx) * v.scx / nx;
  v.sy = cy + (v.sy - cy) * v.scy / ny;
  v.scx = nx;
  v.scy = ny;
  ApplyView(state, v);
}

// One scroll bar over a domain of `extent` mm at `scale` pixels per mm,
// `offset` mm of it left of (or above) the view; values truncated.
SCROLLINFO BarInfo(float extent, float scale, int margin, int page, float offset) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // The range covers the domain plus a margin on both sides, less one because nMax is inclusive:
  // 400 mm at 2 pixels per mm with margin 10 gives 0 to 819.
  info.nMax = (int)(extent * scale + 2 * margin - 1);
  info.nPage = (UINT)page;
  // Adding the margin makes position 0 the view that starts one margin before the domain.
  info.nPos = (int)(offset * scale + margin);
  return info;
}

void UpdateScrollBars(PrintDialogState *state) {
  View v;
  if (!GetView(state, &v)) return;
  float tx, ty;
  if (!jPreviewGetPointByScope(state->preview, v.r.left, v.r.top, &tx, &ty)) return;
  const float *d = state->domain;
  int m = state->margin;
  SCROLLINFO h = BarInfo(d[2] - d[0], v.scx, m, v.r.right - v.r.left, tx - d[0]);
  // The vertical offset is measured down from the domain's top, so the position grows as the view
  // moves down although y shrinks.
  SCROLLINFO vv = BarInfo(d[3] - d[1], v.scy, m, v.r.bottom - v.r.top, d[3] - ty);
  // PreviewScrollBar turns thumb positions back into views with these copies.
  state->hScroll = h;
  state->vScroll = vv;
  HWND hb = GetDlgItem(state->dialog, IDC_PD_HSCROLL), vb = GetDlgItem(state->dialog, IDC_PD_VSCROLL);
  if (hb) SetScrollInfo(hb, SB_CTL, &h, TRUE);
  if (vb) SetScrollInfo(vb, SB_CTL, &vv, TRUE);
}

bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }
bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }
bool AltHeld() { return GetKeyState(VK_MENU) < 0; }

// The frame command of a Ctrl key, or 0.
int KeyCommand(WPARAM key) {
  switch (key) {
    case VK_PRIOR: case VK_NUMPAD8: return CMD_SCROLL_UP;
    case VK_NEXT: case VK_NUMPAD2: return CMD_SCROLL_DOWN;
    case '4': case VK_NUMPAD4: return CMD_SCROLL_LEFT;
    case '6': case VK_NUMPAD6: return CMD_SCROLL_RIGHT;
    case VK_HOME: return CMD_SHOW_TOP;
    case VK_END: return CMD_SHOW_BOTTOM;
    case 43: case VK_ADD: return CMD_ZOOM_IN;
    case 45: case VK_SUBTRACT: return CMD_ZOOM_OUT;
    case '0': case VK_NUMPAD0: return CMD_PREVIEW_REPAINT;
  }
  return 0;
}

// The right and bottom edges lie outside, as with Win32 rectangles in general.
bool PointInRect(const RECT &r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void EndDrag() {
  if (!gDrag.running) return;
  // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED back into this
  // window's procedure.
  gDrag.running = false;
  ReleaseCapture();
}

// The preview's keys with Ctrl: zoom and scroll commands to the frame;
// true when the key was one of them.
bool OnKey(WPARAM key) {
  // Keys without Ctrl, and keys during a drag, stay with the preview's own handling.
  if (!CtrlHeld() || gDrag.running) return false;
  int command = KeyCommand(key);
  if (!command) return false;
  int step = ShiftHeld() ? kStepPage : kStepLine;
  // Relies on the four scroll commands having consecutive numbers, from CMD_SCROLL_UP to
  // CMD_SCROLL_RIGHT; other commands get no step.
  bool scroll = command >= CMD_SCROLL_UP && command <= CMD_SCROLL_RIGHT;
  FramePostCommand(command, scroll ? step : 0);
  return true;
}

void OnWheel(WPARAM wParam) {
  bool away = GET_WHEEL_DELTA_WPARAM(wParam) > 0;
  int step = ShiftHeld() ? kStepPage : kStepLine;
  // Alt zooms even if Ctrl is held too. Each message counts as one step, whatever the size of its
  // delta.
  if (AltHeld())
    FramePostCommand(away ? CMD_ZOOM_IN : CMD_ZOOM_OUT);
  else if (CtrlHeld())
    FramePostCommand(away ? CMD_SCROLL_LEFT : CMD_SCROLL_RIGHT, step);
  else
    FramePostCommand(away ? CMD_SCROLL_UP : CMD_SCROLL_DOWN, step);
}

// A press in the scope: a part's selection toggled, or the view's drag
// started; false when the press is left to the preview.
bool OnPress(PrintDialogState *state, HWND preview, LPARAM lParam) {
  // Takes the focus so that the key messages reach the preview, even for a press outside the
  // drawing area.
  SetFocus(preview);
  int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
  RECT r;
  float mx, my;
  if (!jPreviewGetScopingRect(preview, &r) || !PointInRect(r, x, y) ||
      !jPreviewGetPointByScope(preview, x, y, &mx, &my))
    return false;
  int part = jPreviewGetFrameByPoint(preview, mx, my, 0);
  if (part >= 0) {
    // The last selected part cannot be switched off; such a press goes on to the preview instead.
    if (jPreviewGetFrameFlag(preview, part) > 0 && PreviewSelectedCount(state) < 2) return false;
    jPreviewSetFrameFlag(preview, part, -1);
    InvalidateRect(preview, NULL, FALSE);
    FrameCommand(CMD_PARTITION_COUNTS, 1);
    return true;
  }
  float s1, s2;
  // Only the origin is kept; OnDragStep reads the current scale itself.
  if (!jPreviewGetScope(preview, &gDrag.startX, &gDrag.startY, &s1, &s2)) return false;
  gDrag.running = true;
  gDrag.cursor.x = x;
  gDrag.cursor.y = y;
  // With the capture, moves and the button's release arrive even when the cursor has left the
  // window.
  SetCapture(preview);
  return true;
}

void OnDragStep(PrintDialogState *state, LPARAM lParam) {
  View v;
  if (!GetView(state, &v) || v.scx <= 0 || v.scy <= 0) return;
  // The casts to short keep the sign: left of or above the window the captured coordinates are
  // negative, and -5 would otherwise read as 65531.
  int dx = (short)LOWORD(lParam) - gDrag.cursor.x, dy = (short)HIWORD(lParam) - gDrag.cursor.y;
  // The view moves against the cursor so that the picture follows it: 40 pixels to the right at 2
  // pixels per mm move the origin 20 mm to the left. The sign turns for y because pixels count
  // downwards.
  v.sx = gDrag.startX - dx / v.scx;
  v.sy = gDrag.startY + dy / v.scy;
  ApplyView(state, v);
}

// The preview's own messages; false for those it passes on.
bool OnPreviewMessage(PrintDialogState *state, HWND preview, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: return OnKey(wParam);
    case WM_MOUSEWHEEL: OnWheel(wParam); return true;
    case WM_LBUTTONDOWN: return OnPress(state, preview, lParam);
    case WM_MOUSEMOVE:
      if (!gDrag.running) return false;
      OnDragStep(state, lParam);
      return true;
    case WM_LBUTTONUP: EndDrag(); return false;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (wParam == VK_MENU) EndDrag();
      return false;
    // Only the flag is cleared, since the capture has already gone to another window and must not
    // be released here.
    case WM_CAPTURECHANGED: gDrag.running = false; return false;
  }
  return false;
}

LRESULT CALLBACK PreviewSubclassProc(HWND preview, UINT message, WPARAM wParam, LPARAM lParam) {
  PrintDialogState *state = gDialog;
  // Until the caller has stored the new preview in the dialog's state, and after PreviewRelease,
  // messages go straight to the next procedure.
  if (state && state->preview == preview && OnPreviewMessage(state, preview, message, wParam, lParam)) return 0;
  return WindowSubclassNext(preview, kSubclassProp, message, wParam, lParam);
}

}  // namespace

HWND PreviewSetup(HWND dialog) {
  HWND preview = jCreatePreviewWindowEx(0, dialog, IDC_PD_PREVIEW, gModule);
  if (!preview) return NULL;
  jPreviewSetRulerFlag(preview, 1);
  jPreviewSetRulerDepth(preview, 18);
  jPreviewSetRulerStyle(preview, 8);
  jPreviewSetRulerColor(preview, 0x222222, 0xDDDDDD, 0xDDDDDD);
  jPreviewSetRulerLabel(preview, 12, 4);
  WindowSubclass(preview, PreviewSubclassProc, kSubclassProp);
  // Drops any drag left over from an earlier preview, as gDrag outlives the window.
  gDrag = Drag();
  return preview;
}

void PreviewRelease(PrintDialogState *state) {
  HWND preview = state->preview;
  if (!preview) return;
  if (gDrag.running) EndDrag();
  // Taken off before DestroyWindow, so the messages of the destruction no longer reach
  // PreviewSubclassProc.
  WindowUnsubclass(preview, PreviewSubclassProc, kSubclassProp);
  jPreviewClearXGuide(preview);
  jPreviewClearYGuide(preview);
  jPreviewClearFrame(preview);
  jPreviewClearBitmap(preview);
  DestroyWindow(preview);
  state->preview = NULL;
}

void PreviewBuild(PrintDialogArgs *args, PrintDialogState *state, int rotation) {
  HWND preview = state ? state->preview : NULL;
  if (!preview) return;
  PrintLayoutParam *l = args->layout;
  // Guides and frames are rebuilt each time, while the bitmap stays for Place to move. A TYPE
  // outside the three layouts leaves the preview without guides and parts.
  jPreviewClearXGuide(preview);
  jPreviewClearYGuide(preview);
  jPreviewClearFrame(preview);
  if (l->TYPE < LAYOUT_SINGLE || l->TYPE > LAYOUT_PARTITION) return;
  jPreviewSetRulerStyle(preview, 8);
  float d[4];
  Corners c;
  BitmapAlign align;
  if (l->TYPE == LAYOUT_SINGLE) {
    d[0] = 0, d[1] = -l->PH, d[2] = l->PW, d[3] = 0;
    c = SingleCorners(l, SingleScale(l));
    Move(&c, l->OFSX, -l->OFSY);
    align = AlignOf(c, 1);
  } else if (l->TYPE == LAYOUT_PAGINATION) {
    d[0] = 0, d[1] = -l->SH, d[2] = l->SW, d[3] = 0;
    c = l->REV ? Corners{{l->JW, 0, 0, 0, l->JW, -l->JH}} : Corners{{0, 0, l->JW, 0, 0, -l->JH}};
    Move(&c, l->OFS_LEFT, -l->OFS_TOP);
    align = AlignOf(c, 1);
    // The copies get the sheet less its margins: SW 600 with 10 on either side leaves 580.
    align.wrapWidth = l->SW - (l->OFS_RIGHT + l->OFS_LEFT);
    align.fillHeight = l->SH - (l->OFS_BOTTOM + l->OFS_TOP);
    if (l->STEPREP == 1) {
      align.repeatCount = -1;
      // Overlaps go in as negative steps, the gaps DISX and DISY as positive ones.
      align.stepX = -l->LAPX;
      align.stepY = -l->LAPY;
      align.mirror = l->INVERT;
    } else {
      align.repeatCount = l->NUM;
      align.stepX = l->DISX;
      align.stepY = l->DISY;
    }
  } else {
    float jw = l->JW, jh = l->JH;
    int rev = l->REV ? 1 : 0, rot = l->ROTATE ? 1 : 0;
    if (!rev && !rot) {
      d[0] = 0, d[1] = 0, d[2] = jw, d[3] = jh;
      // The data stands on the x axis to the right of the origin; the mirrored case below flips it
      // across the y axis.
      c = {{0, jh, jw, jh, 0, 0}};
    } else if (rev && !rot) {
      d[0] = -jw, d[1] = 0, d[2] = 0, d[3] = jh;
      c = {{0, jh, -jw, jh, 0, 0}};
    } else if (!rev && rot) {
      d[0] = -jh, d[1] = 0, d[2] = 0, d[3] = jw;
      // A quarter turn counterclockwise about the origin takes (x, y) to (-y, x), so the top-left
      // corner (0, jh) lands on (-jh, 0). The last case turns the mirrored corners in the same
      // way.
      c = {{-jh, 0, -jh, jw, 0, 0}};
    } else {
      d[0] = -jh, d[1] = -jw, d[2] = 0, d[3] = 0;
      c = {{-jh, 0, -jh, -jw, 0, 0}};
    }
    align = AlignOf(c, 1);
  }
  SetDomain(state, d[0], d[1], d[2], d[3]);
  // A refused domain ends the build before any guide, placement or change of the selection.
  if (!jPreviewSetDomain(preview, d[0], d[1], d[2], d[3])) return;
  jPreviewSetDomainColor(preview, 0x666666, 0xEEEEEE, 0x999999, 2);
  if (l->TYPE == LAYOUT_PARTITION) PartitionGuidesAndParts(l, preview);
  Place(args, preview, align);
  // Only the values 0 and 1 of rotation transpose the selection, so a plain rebuild has to pass
  // another value or the parts would be shuffled again.
  if (rotation == 0 || (rotation == 1 && l->TYPE != LAYOUT_PAGINATION)) TransposeSelection(l);
}

void PreviewFitSheet(PrintDialogArgs *args, PrintDialogState *state, int mode) {
  HWND preview = state ? state->preview : NULL;
  PrintLayoutParam *l = args->layout;
  if (!preview || l->TYPE != LAYOUT_SINGLE || jPreviewGetBitmapNum(preview) < 1) return;
  // Mode 1 measures the job at its natural size, because it works out a new scale.
  float g = (l->SCFLG == 1 && mode != 1) ? (float)l->SCALE / 100.0f : 1.0f;
  Corners c = SingleCorners(l, g);
  // The bounding box of the four corners (the fourth is p1 + p2 - p0).
  float xs[4] = {c.p[0], c.p[2], c.p[4], c.p[2] + c.p[4] - c.p[0]};
  float ys[4] = {c.p[1], c.p[3], c.p[5], c.p[3] + c.p[5] - c.p[1]};
  float x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
  for (int i = 1; i < 4; ++i) {
    x0 = fminf(x0, xs[i]), x1 = fmaxf(x1, xs[i]);
    y0 = fminf(y0, ys[i]), y1 = fmaxf(y1, ys[i]);
  }
  float iw = x1 - x0, ih = y1 - y0;
  if (mode == 0) {
    // Centres the job across the sheet: 100 mm wide on 400 mm gives 200 - 50 = 150.
    l->OFSX = l->PW / 2 - iw / 2;
  } else if (mode == 1) {
    float f = 1;
    if (l->PW > 0 && l->PH > 0 && iw > 0 && ih > 0) f = fminf(l->PW / iw, l->PH / ih);
    l->OFSX = l->PW / 2 - iw * f / 2;
    l->OFSY = 0;
    float s = fminf(1.0f, f);
    // Rounded to whole percent and never above 100: a fit of 0.333 is stored as 33. The corners
    // are then taken from the stored value, so that the preview shows the scale the record holds.
    l->SCALE = (int)floorf(s * 100.0f + 0.5f);
    l->SCFLG = l->SCALE != 100 ? 1 : 0;
    c = SingleCorners(l, (float)l->SCALE / 100.0f);
  } else {
    l->OFSX = l->OFSY = 0;
    // The sheet shrinks to the placed job, so the domain has to follow both in the state and in
    // the preview.
    l->PW = iw;
    l->PH = ih;
    SetDomain(state, 0, -l->PH, l->PW, 0);
    jPreviewSetDomain(preview, 0, -l->PH, l->PW, 0);
  }
  Move(&c, l->OFSX, -l->OFSY);
  BitmapAlign align = AlignOf(c, 1);
  jPreviewSetBitmapAlign(preview, 0, &align);
}

void PreviewPartsToFrames(PrintDialogState *state) {
  if (!state || !state->preview) return;
  PrintLayoutParam *l = state->args->layout;
  int n = jPreviewGetFrameNum(state->preview);
  // Covers only the parts that both the record and the preview have; a negative selection is shown
  // as not selected.
  for (int i = 0; i < l->DIV_NUM && i < n; ++i)
    jPreviewSetFrameFlag(state->preview, i, l->SELECT[i] < 0 ? 0 : l->SELECT[i]);
}

void PreviewPartsFromFrames(PrintDialogState *state) {
  if (!state || !state->preview) return;
  PrintLayoutParam *l = state->args->layout;
  int n = jPreviewGetFrameNum(state->preview);
  // A failed count leaves the record's parts as they were.
  if (n < 0) return;
  if (n > PRINT_LAYOUT_MAX_PARTS) n = PRINT_LAYOUT_MAX_PARTS;
  l->DIV_NUM = n;
  for (int i = 0; i < n; ++i) l->SELECT[i] = jPreviewGetFrameFlag(state->preview, i);
}

int PreviewSelectedCount(PrintDialogState *state) {
  if (!state || !state->preview) return 0;
  int n = jPreviewGetFrameNum(state->preview), count = 0;
  // Only a flag of exactly 1 counts; a negative number of frames gives 0.
  for (int i = 0; i < n; ++i) count += jPreviewGetFrameFlag(state->preview, i) == 1;
  return count;
}

// Carries out one view command and returns false for a command it does not know or a view it
// cannot read; step is in pixels.
bool PreviewNavigate(PrintDialogState *state, int id, int step) {
  if (!state->preview) return false;
  if (id == CMD_SCROLL_BARS) {
    UpdateScrollBars(state);
    return true;
  }
  if (id == CMD_PREVIEW_REPAINT) {
    Repaint(state, false);
    return true;
  }
  const float *d = state->domain;
  float m = (float)state->margin;
  if (id == CMD_FIT_PAGE) {
    if (jPreviewFitScopeToArea(state->preview, d[0], d[1], d[2], d[3], state->margin)) Repaint(state, true);
    return true;
  }
  View v;
  if (!GetView(state, &v)) return false;
  float rw = (float)(v.r.right - v.r.left), rh = (float)(v.r.bottom - v.r.top);
  switch (id) {
    case CMD_ZOOM_IN: Zoom(state, v, 1.5f, 0.05f, 10.0f); return true;
    case CMD_ZOOM_OUT: Zoom(state, v, 1.0f / 1.5f, 0.05f, 10.0f); return true;
    case CMD_SCROLL_UP: v.sy += step / v.scy; break;
    case CMD_SCROLL_DOWN: v.sy -= step / v.scy; break;
    case CMD_SCROLL_LEFT: v.sx -= step / v.scx; break;
    case CMD_SCROLL_RIGHT: v.sx += step / v.scx; break;
    // sy is the lower edge, so the visible height less one margin is taken off the domain's top:
    // with top 0, height 420, margin 10 and scale 2 it becomes -205, which leaves 10 pixels above
    // the sheet.
    case CMD_SHOW_TOP: v.sy = d[3] - (rh - m) / v.scy; break;
    case CMD_SHOW_BOTTOM: v.sy = d[1] - m / v.scy; break;
    case CMD_SHOW_LEFT: v.sx = d[0] - m / v.scx; break;
    case CMD_SHOW_RIGHT: v.sx = d[2] - (rw - m) / v.scx; break;
    case CMD_FIT_WIDTH: {
      if (d[2] <= d[0]) return true;
      float cx, cy;
      if (!jPreviewGetPointByScope(state->preview, (v.r.left + v.r.right) / 2, (v.r.top + v.r.bottom) / 2, &cx, &cy))
        return true;
      // The domain's width fills the area between the two margins: 820 pixels with margin 10 over
      // 400 mm gives 2 pixels per mm. The vertical centre keeps its place.
      float s = (rw - 2 * m) / (d[2] - d[0]);
      v.sx = d[0] - m / s;
      v.sy = cy + (v.sy - cy) * v.scy / s;
      v.scx = v.scy = s;
      break;
    }
    default: return false;
  }
  ApplyView(state, v);
  return true;
}

void PreviewScrollBar(PrintDialogState *state, HWND bar, int action, int position) {
  bool vertical = GetDlgCtrlID(bar) == IDC_PD_VSCROLL;
  if (!vertical && GetDlgCtrlID(bar) != IDC_PD_HSCROLL) return;
  switch (action) {
    // A horizontal bar sends the same codes, as SB_LINELEFT equals SB_LINEUP and so on.
    case SB_LINEUP: FramePostCommand(vertical ? CMD_SCROLL_UP : CMD_SCROLL_LEFT, kStepLine); return;
    case SB_LINEDOWN: FramePostCommand(vertical ? CMD_SCROLL_DOWN : CMD_SCROLL_RIGHT, kStepLine); return;
    case SB_PAGEUP: FramePostCommand(vertical ? CMD_SCROLL_UP : CMD_SCROLL_LEFT, kStepPage); return;
    case SB_PAGEDOWN: FramePostCommand(vertical ? CMD_SCROLL_DOWN : CMD_SCROLL_RIGHT, kStepPage); return;
    case SB_TOP: FramePostCommand(vertical ? CMD_SHOW_TOP : CMD_SHOW_LEFT); return;
    case SB_BOTTOM: FramePostCommand(vertical ? CMD_SHOW_BOTTOM : CMD_SHOW_RIGHT); return;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: break;
    default: return;
  }
  if (!state->preview) return;
  const SCROLLINFO &info = vertical ? state->vScroll : state->hScroll;
  // The number of positions the thumb can travel: 819 - 500 - 0 + 1 = 320. Nothing is left to
  // scroll when the page covers the range.
  float range = (float)info.nMax - (float)info.nPage - (float)info.nMin + 1;
  if (range <= 0) return;
  View v;
  if (!GetView(state, &v)) return;
  const float *d = state->domain;
  float m = (float)state->margin, p = (float)position;
  if (vertical) {
    float rh = (float)(v.r.bottom - v.r.top);
    // Blends the views of CMD_SHOW_TOP and CMD_SHOW_BOTTOM by the thumb's position: 0 gives the
    // top, range the bottom, and 80 of 320 a quarter of the way.
    v.sy = ((d[3] - (rh - m) / v.scy) * (range - p) + (d[1] - m / v.scy) * p) / range;
  } else {
    float rw = (float)(v.r.right - v.r.left);
    v.sx = ((d[0] - m / v.scx) * (range - p) + (d[2] - (rw - m) / v.scx) * p) / range;
  }
  ApplyView(state, v);
}
