// Toggle areas: a child dialog with one bitmap button, centred, filled
// with the area's colour. Panel bars: a subclass of an area that resizes
// its panel by dragging, with a grey-chequered ghost bar following the
// mouse within the panel's limits.
#include <string.h>

#include <memory>

#include "app_context.h"
#include "bmp_button.h"
#include "dialog_common.h"
#include "dialog_template.h"
#include "no_throw.h"
#include "panel_button_internal.h"
#include "toggle_area.h"
#include "window_layer.h"

namespace {

// The bar's record and its subclass.
const char kBarProp[] = "ZQ_PANELBAR";
const char kBarProcProp[] = "ZQ_PANELBAR_PROC";

// Allocated in ToggleAreaCreate, owned by the ToggleArea object and also reachable through the
// window property, which is how the exported functions find it.
struct ToggleAreaState {
  ToggleAreaParam param;
  // NULL when the area has no colour of its own; deleted at WM_DESTROY.
  HBRUSH brush;
  HWND button;
  UINT command;
  // 1 picks the open image and positions, 0 the closed ones. Other values are never stored.
  int state;
};

struct PanelBar {
  int kind;
  bool dragging;
  POINT start;        // cursor at the press, screen
  // The panel's width or height at the press; size is the last value within the limits since then.
  int startSize;
  int size;
  // NULL outside a drag, and during one if the ghost could not be made; the drag works without it.
  HWND ghost;
  HCURSOR restore;
};

// Gives NULL before OnInit has set the property and after WM_DESTROY has taken it, so callers
// check the result.
ToggleAreaState *StateOf(HWND area) { return WindowState<ToggleAreaState>(area, TOGGLEAREA_PROP); }

void DestroyButton(ToggleAreaState *s) {
  if (s->button) BmpButtonDestroy(s->button);
  s->button = NULL;
}

// The area: its state record hangs on it as TOGGLEAREA_CTRL.
class ToggleArea : public PanelDialog {
 public:
  // The area owns the record; it is freed at WM_DESTROY.
  explicit ToggleArea(ToggleAreaState *s) : s_(s) {}
  // After WM_DESTROY s_ is NULL and this does nothing. It frees the record only when the window
  // never got that far.
  ~ToggleArea() override { delete s_; }

 private:
  BOOL OnInit(HWND area) override {
    // 0xFFFFFFFF stands for no colour. It cannot clash with a real one, because RGB leaves the top
    // byte 0.
    if (s_->param.background != 0xFFFFFFFF) s_->brush = CreateSolidBrush(s_->param.background);
    // The property has to be set before ToggleAreaSetImages, which looks the record up through it
    // and would otherwise return -1 without making a button.
    WindowStateSet(area, WindowSlot::Property(TOGGLEAREA_PROP), s_);
    ToggleAreaSetImages(area, s_->state);
    return TRUE;
  }
  // The button's parent is the area, so its click arrives here. It is passed on to the area's
  // parent with the same ID and code, as if the button were that window's own child.
  bool OnCommand(HWND area, WORD id, WORD code) override {
    if (!s_ || id != s_->command) return false;
    SendMessageA(GetParent(area), WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)GetDlgItem(area, id));
    return true;
  }
  bool OnMessage(HWND area, UINT message, WPARAM, LPARAM, INT_PTR *answer) override {
    if (!s_) return false;
    switch (message) {
      case WM_SIZE:
        CentreButton(area);
        return true;
      case WM_ERASEBKGND:
        // 1 tells Windows that the background is dealt with, since WM_PAINT fills it; 0 without a
        // brush leaves it marked as not erased.
        SetDialogResult(area, s_->brush ? 1 : 0);
        return true;
      case WM_PAINT:
        Paint(area);
        return true;
      // For this message the dialog procedure's return value is itself the brush, so it goes into
      // answer and not through SetDialogResult.
      case WM_CTLCOLORDLG:
        *answer = (INT_PTR)(s_->brush ? s_->brush : GetStockObject(NULL_BRUSH));
        return true;
      // The brush and the button are released through s_, so they go before the record. Setting s_
      // to NULL keeps the destructor from deleting it again and makes OnMessage and OnCommand
      // ignore later messages.
      case WM_DESTROY:
        if (s_->brush) DeleteObject(s_->brush);
        DestroyButton(s_);
        delete (ToggleAreaState *)WindowStateTake(area, WindowSlot::Property(TOGGLEAREA_PROP));
        s_ = NULL;
        return true;
    }
    return false;
  }
  void CentreButton(HWND area) {
    if (!s_->button) return;
    RECT c, b;
    GetClientRect(area, &c);
    GetWindowRect(s_->button, &b);
    const int w = b.right - b.left, h = b.bottom - b.top;
    // An odd spare pixel goes to the right and above. With 31 spare pixels across, the left margin
    // is 15; with 81 down, the top margin is (81 + 1) / 2 = 41 and the bottom one 40.
    SetWindowPos(s_->button, NULL, (c.right - w) / 2, (c.bottom - h + 1) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void Paint(HWND area) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without a brush: they validate the area, and without them
    // WM_PAINT would keep coming.
    HDC dc = BeginPaint(area, &ps);
    if (s_->brush) {
      RECT c;
      GetClientRect(area, &c);
      FillRect(dc, &c, s_->brush);
    }
    EndPaint(area, &ps);
  }

  ToggleAreaState *s_;
};

// ---------------------------------------------------------------------
// Ghost bar

// The ghost bar: a pop-up filled with a grey chequer.
class GhostBar : public PanelDialog {
 private:
  BOOL OnInit(HWND) override {
    // 2 x 2: grey on the diagonal, white off it.
    HDC screen = GetDC(NULL);
    // Made compatible with the screen, because a new memory DC holds a monochrome bitmap and would
    // give a monochrome one.
    pattern_ = CreateCompatibleBitmap(screen, 2, 2);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    HGDIOBJ old = SelectObject(dc, pattern_);
    SetPixel(dc, 0, 0, RGB(127, 127, 127));
    SetPixel(dc, 1, 1, RGB(127, 127, 127));
    SetPixel(dc, 0, 1, RGB(255, 255, 255));
    SetPixel(dc, 1, 0, RGB(255, 255, 255));
    // The bitmap is taken out of the DC before the DC is deleted and before the brush is made from
    // it.
    SelectObject(dc, old);
    DeleteDC(dc);
    brush_ = CreatePatternBrush(pattern_);
    return TRUE;
  }
  bool OnMessage(HWND bar, UINT message, WPARAM, LPARAM, INT_PTR *) override {
    switch (message) {
      case WM_ERASEBKGND:
        SetDialogResult(bar, 1);
        return true;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(bar, &ps);
        RECT c;
        GetClientRect(bar, &c);
        if (brush_) FillRect(dc, &c, brush_);
        EndPaint(bar, &ps);
        return true;
      }
      case WM_DESTROY:
        // Deleting a pattern brush does not delete its bitmap, so both are released.
        if (brush_) DeleteObject(brush_);
        if (pattern_) DeleteObject(pattern_);
        brush_ = NULL;
        pattern_ = NULL;
        return true;
    }
    return false;
  }

  HBITMAP pattern_ = NULL;
  HBRUSH brush_ = NULL;
};

// The template's size is only a placeholder. The window is created hidden and appears once it has
// the rectangle at, in screen coordinates, without taking the activation from the owner.
HWND CreateGhost(HWND owner, const RECT &at) {
  DialogTemplate t("", 10, 10, WS_POPUP);
  std::unique_ptr<PanelDialog> bar(NoThrowAt(__func__, (GhostBar *)NULL, [] { return new GhostBar(); }));
  HWND ghost = bar ? PanelDialog::Open(std::move(bar), owner, t) : NULL;
  if (ghost)
    SetWindowPos(ghost, HWND_TOP, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return ghost;
}

// ---------------------------------------------------------------------
// Panel bar

HWND PanelOf(AppContext *c, const PanelBar *b) {
  return c ? (b->kind == PANEL_BAR_JOBPANEL ? c->parts.jobPanel : c->parts.logPanel) : NULL;
}

int PanelSize(HWND panel, const PanelBar *b) {
  RECT r;
  GetWindowRect(panel, &r);
  return b->kind == PANEL_BAR_JOBPANEL ? r.right - r.left : r.bottom - r.top;
}

LPCSTR ResizeCursor(const PanelBar *b) { return b->kind == PANEL_BAR_JOBPANEL ? IDC_SIZEWE : IDC_SIZENS; }

// Ends a drag in both ways: store true writes the new size to the settings and asks for a new
// layout, false drops it and leaves the settings alone.
void EndDrag(HWND area, PanelBar *b, bool store) {
  SetCursor(b->restore);
  if (GetCapture() == area) ReleaseCapture();
  if (b->ghost) DestroyWindow(b->ghost);
  b->ghost = NULL;
  b->dragging = false;
  if (!store) return;
  HWND main = GetParent(area);
  AppContext *c = AppContextGet(main);
  if (c) {
    if (b->kind == PANEL_BAR_JOBPANEL)
      c->env.jobPanelWidth = b->size;
    else
      c->env.logPanelHeight = b->size;
  }
  // Posted, not sent, so the parent handles it after the current mouse message is finished.
  PostMessageA(main, WM_SIZE, 0, 0);
}

// The mouse messages of a bar; false: the previous procedure handles it.
bool BarMouse(HWND area, PanelBar *b, UINT message, LPARAM lParam, LRESULT *result) {
  *result = 0;
  // The cursor in screen coordinates (the area holds the capture while dragging).
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  // During a drag the cursor can be left of or above the area, hence the signed reading of the
  // coordinates: 0xFFF6 means -10, not 65526.
  ClientToScreen(area, &p);
  switch (message) {
    case WM_MOUSEMOVE:
      if (!b->dragging) {
        if (ToggleAreaGetState(area) == 1) b->restore = SetCursor(LoadCursor(NULL, ResizeCursor(b)));
        return true;
      } else {
        const bool across = b->kind == PANEL_BAR_JOBPANEL;
        // Moving left or up enlarges the panel. With a press at x = 800 on a panel 200 wide, a
        // cursor at 750 gives 800 - 750 + 200 = 250.
        const int size = (across ? b->start.x - p.x : b->start.y - p.y) + b->startSize;
        const int low = across ? JOBPANEL_WIDTH_MIN : LOGPANEL_HEIGHT_MIN;
        const int high = across ? JOBPANEL_WIDTH_MAX : LOGPANEL_HEIGHT_MAX;
        // A size outside the limits is skipped, not clamped: the ghost and size stay at the last
        // accepted value.
        if (size >= low && size <= high) {
          b->size = size;
          RECT r;
          // The area itself stays put while dragging, so the ghost is placed from it. With its
          // left edge at 790, a start size of 200 and a new size of 250, the ghost goes to 740.
          GetWindowRect(area, &r);
          if (b->ghost)
            SetWindowPos(b->ghost, NULL, across ? r.left + b->startSize - size : r.left,
                         across ? r.top : r.top + b->startSize - size, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return true;
      }
    case WM_LBUTTONDOWN: {
      if (b->dragging) return true;
      HWND panel = PanelOf(AppContextGet(GetParent(area)), b);
      // Without a visible panel there is nothing to resize: the press is swallowed and no drag
      // begins.
      if (!panel || !IsWindowVisible(panel)) return true;
      RECT r;
      GetWindowRect(area, &r);
      b->ghost = CreateGhost(GetParent(area), r);
      // The capture brings the moves and the release here even when the cursor leaves the narrow
      // bar.
      SetCapture(area);
      b->restore = SetCursor(LoadCursor(NULL, ResizeCursor(b)));
      b->start = p;
      // size starts equal to startSize, so a release without a move stores the present size.
      b->startSize = b->size = PanelSize(panel, b);
      b->dragging = true;
      return true;
    }
    case WM_LBUTTONUP:
      if (b->dragging) EndDrag(area, b, true);
      return true;
    // The right button cancels the drag.
    case WM_RBUTTONDOWN:
      if (b->dragging) EndDrag(area, b, false);
      return true;
    default:
      return false;  // the double click
  }
}

PanelBar *BarOf(HWND area) { return WindowState<PanelBar>(area, kBarProp); }

LRESULT CALLBACK PanelBarProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
  PanelBar *b = BarOf(area);
  // This range covers the move, the left press, release and double click, and the right press.
  if (b && message >= WM_MOUSEMOVE && message <= WM_RBUTTONDOWN) {
    LRESULT result;
    if (BarMouse(area, b, message, lParam, &result)) return result;
  }
  // The last message a window gets, so the record lives through WM_DESTROY. A ghost still up from
  // an unfinished drag goes too.
  if (b && message == WM_NCDESTROY) {
    if (b->ghost) DestroyWindow(b->ghost);
    delete (PanelBar *)WindowStateTake(area, WindowSlot::Property(kBarProp));
  }
  return WindowSubclassNext(area, kBarProcProp, message, wParam, lParam);
}

}  // namespace

extern "C" HWND ToggleAreaCreate(HWND parent, int id, UINT command, const ToggleAreaParam *param, int state) {
  if (!parent || !param) return NULL;
  return NoThrowAt(__func__, (HWND)NULL, [&]() -> HWND {
    std::unique_ptr<ToggleAreaState> s(new ToggleAreaState());
    s->param = *param;
    s->command = command;
    s->state = state == 1 ? 1 : 0;
    DialogTemplate t("", 10, 10, WS_CHILD | WS_VISIBLE | DS_CONTROL);
    // OnInit runs inside Open, so the parameters, the command and the state must be filled in
    // before. From release on, the ToggleArea object owns the record.
    HWND area = PanelDialog::Open(std::unique_ptr<PanelDialog>(new ToggleArea(s.release())), parent, t);
    if (!area) return NULL;
    SetWindowLongPtrA(area, GWLP_ID, id);
    return area;
  });
}

extern "C" int ToggleAreaSetImages(HWND area, int state) {
  ToggleAreaState *s = StateOf(area);
  if (!s || (state != 0 && state != 1)) return -1;
  s->state = state;
  const ToggleAreaParam &p = s->param;
  DestroyButton(s);
  s->button = PanelButtonFromFile(area, s->command, state ? p.openImage : p.closedImage, p.buttonWidth,
                                  p.buttonHeight, state ? p.openPositions : p.closedPositions, 0);
  // Centres the new button. The zero size does no harm, because CentreButton reads the client
  // rectangle itself.
  SendMessageA(area, WM_SIZE, 0, 0);
  return 1;
}

extern "C" int ToggleAreaGetState(HWND area) {
  ToggleAreaState *s = StateOf(area);
  return s ? s->state : -1;
}

// The handle is good only until the next ToggleAreaSetImages, which destroys the button and makes
// another.
extern "C" HWND ToggleAreaButton(HWND area) {
  ToggleAreaState *s = StateOf(area);
  return s ? s->button : NULL;
}

// Works on a toggle area only and once per area; 0 when refused or failed.
extern "C" int PanelBarInstall(HWND area, int kind) {
  if (!StateOf(area) || BarOf(area) || (kind != PANEL_BAR_JOBPANEL && kind != PANEL_BAR_LOGPANEL)) return 0;
  PanelBar *b = NoThrowAt(__func__, (PanelBar *)NULL, [] { return new PanelBar(); });
  if (!b) return 0;
  b->kind = kind;
  // The record is attached before the subclass, so PanelBarProc finds it from its first message.
  // On failure it is detached before it is deleted, leaving no stale pointer on the window.
  if (!WindowStateSet(area, WindowSlot::Property(kBarProp), b) || !WindowSubclass(area, PanelBarProc, kBarProcProp)) {
    WindowStateTake(area, WindowSlot::Property(kBarProp));
    delete b;
    return 0;
  }
  return 1;
}

extern "C" HWND PanelBarGhost(HWND area) {
  PanelBar *b = BarOf(area);
  return b ? b->ghost : NULL;
}
