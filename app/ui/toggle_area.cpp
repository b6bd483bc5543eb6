// Toggle areas: a child dialog with one bitmap button, centred, filled
// with the area's colour. Panel bars: a subclass of an area that resizes
// its panel by dragging, with a grey-chequered ghost bar following the
// mouse within the panel's limits.
#include <string.h>

#include "app_context.h"
#include "bmp_button.h"
#include "dialog_template.h"
#include "no_throw.h"
#include "panel_button_internal.h"
#include "toggle_area.h"

namespace {

const char kBarProp[] = "ZQ_PANELBAR";

struct ToggleAreaState {
  ToggleAreaParam param;
  HBRUSH brush;
  HWND button;
  UINT command;
  int state;
};

struct PanelBar {
  int kind;
  WNDPROC previous;
  bool dragging;
  POINT start;        // cursor at the press, screen
  int startSize;
  int size;
  HWND ghost;
  HCURSOR restore;
};

ToggleAreaState *StateOf(HWND area) { return area ? (ToggleAreaState *)GetPropA(area, TOGGLEAREA_PROP) : NULL; }

void DestroyButton(ToggleAreaState *s) {
  if (s->button) BmpButtonDestroy(s->button);
  s->button = NULL;
}

INT_PTR CALLBACK ToggleAreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ToggleAreaState *s = (ToggleAreaState *)lParam;
    if (!s) {
      DestroyWindow(area);
      return TRUE;
    }
    if (s->param.background != 0xFFFFFFFF) s->brush = CreateSolidBrush(s->param.background);
    SetPropA(area, TOGGLEAREA_PROP, s);
    ToggleAreaSetImages(area, s->state);
    return TRUE;
  }
  ToggleAreaState *s = StateOf(area);
  if (!s) return FALSE;
  switch (message) {
    case WM_SIZE:
      if (s->button) {
        RECT c, b;
        GetClientRect(area, &c);
        GetWindowRect(s->button, &b);
        const int w = b.right - b.left, h = b.bottom - b.top;
        SetWindowPos(s->button, NULL, (c.right - w) / 2, (c.bottom - h + 1) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return TRUE;
    case WM_ERASEBKGND:
      SetWindowLongPtrA(area, DWLP_MSGRESULT, s->brush ? 1 : 0);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(area, &ps);
      if (s->brush) {
        RECT c;
        GetClientRect(area, &c);
        FillRect(dc, &c, s->brush);
      }
      EndPaint(area, &ps);
      return TRUE;
    }
    case WM_CTLCOLORDLG:
      return (INT_PTR)(s->brush ? s->brush : GetStockObject(NULL_BRUSH));
    case WM_COMMAND:
      if (LOWORD(wParam) == s->command) {
        SendMessageA(GetParent(area), WM_COMMAND, wParam, lParam);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (s->brush) DeleteObject(s->brush);
      DestroyButton(s);
      RemovePropA(area, TOGGLEAREA_PROP);
      delete s;
      return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------
// Ghost bar

const char kGhostProp[] = "ZQ_GHOSTBAR";

struct Ghost {
  HBITMAP pattern;
  HBRUSH brush;
};

INT_PTR CALLBACK PanelGhostBarProc(HWND bar, UINT message, WPARAM, LPARAM) {
  Ghost *g = (Ghost *)GetPropA(bar, kGhostProp);
  switch (message) {
    case WM_INITDIALOG: {
      g = NoThrowAt(__func__, (Ghost *)NULL, [] { return new Ghost(); });
      if (!g) return TRUE;
      // 2 x 2: grey on the diagonal, white off it.
      HDC screen = GetDC(NULL);
      g->pattern = CreateCompatibleBitmap(screen, 2, 2);
      HDC dc = CreateCompatibleDC(screen);
      ReleaseDC(NULL, screen);
      HGDIOBJ old = SelectObject(dc, g->pattern);
      SetPixel(dc, 0, 0, RGB(127, 127, 127));
      SetPixel(dc, 1, 1, RGB(127, 127, 127));
      SetPixel(dc, 0, 1, RGB(255, 255, 255));
      SetPixel(dc, 1, 0, RGB(255, 255, 255));
      SelectObject(dc, old);
      DeleteDC(dc);
      g->brush = CreatePatternBrush(g->pattern);
      SetPropA(bar, kGhostProp, g);
      return TRUE;
    }
    case WM_ERASEBKGND:
      SetWindowLongPtrA(bar, DWLP_MSGRESULT, 1);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(bar, &ps);
      RECT c;
      GetClientRect(bar, &c);
      if (g && g->brush) FillRect(dc, &c, g->brush);
      EndPaint(bar, &ps);
      return TRUE;
    }
    case WM_DESTROY:
      if (g) {
        RemovePropA(bar, kGhostProp);
        if (g->brush) DeleteObject(g->brush);
        if (g->pattern) DeleteObject(g->pattern);
        delete g;
      }
      return TRUE;
  }
  return FALSE;
}

HWND CreateGhost(HWND owner, const RECT &at) {
  DialogTemplate t("", 10, 10, WS_POPUP);
  HWND ghost = CreateDialogIndirectParamA((HINSTANCE)GetWindowLongPtrA(owner, GWLP_HINSTANCE), t.Get(), owner,
                                          PanelGhostBarProc, 0);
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
  PostMessageA(main, WM_SIZE, 0, 0);
}

// The mouse messages of a bar; false: the previous procedure handles it.
bool BarMouse(HWND area, PanelBar *b, UINT message, LPARAM lParam, LRESULT *result) {
  *result = 0;
  // The cursor in screen coordinates (the area holds the capture while dragging).
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  ClientToScreen(area, &p);
  switch (message) {
    case WM_MOUSEMOVE:
      if (!b->dragging) {
        if (ToggleAreaGetState(area) == 1) b->restore = SetCursor(LoadCursor(NULL, ResizeCursor(b)));
        return true;
      } else {
        const bool across = b->kind == PANEL_BAR_JOBPANEL;
        const int size = (across ? b->start.x - p.x : b->start.y - p.y) + b->startSize;
        const int low = across ? JOBPANEL_WIDTH_MIN : LOGPANEL_HEIGHT_MIN;
        const int high = across ? JOBPANEL_WIDTH_MAX : LOGPANEL_HEIGHT_MAX;
        if (size >= low && size <= high) {
          b->size = size;
          RECT r;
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
      if (!panel || !IsWindowVisible(panel)) return true;
      RECT r;
      GetWindowRect(area, &r);
      b->ghost = CreateGhost(GetParent(area), r);
      SetCapture(area);
      b->restore = SetCursor(LoadCursor(NULL, ResizeCursor(b)));
      b->start = p;
      b->startSize = b->size = PanelSize(panel, b);
      b->dragging = true;
      return true;
    }
    case WM_LBUTTONUP:
      if (b->dragging) EndDrag(area, b, true);
      return true;
    case WM_RBUTTONDOWN:
      if (b->dragging) EndDrag(area, b, false);
      return true;
    default:
      return false;  // the double click
  }
}

LRESULT CALLBACK PanelBarProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
  PanelBar *b = (PanelBar *)GetPropA(area, kBarProp);
  if (!b) return DefWindowProcA(area, message, wParam, lParam);
  WNDPROC previous = b->previous;
  if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDOWN) {
    LRESULT result;
    if (BarMouse(area, b, message, lParam, &result)) return result;
  }
  if (message == WM_NCDESTROY) {
    if (b->ghost) DestroyWindow(b->ghost);
    RemovePropA(area, kBarProp);
    SetWindowLongPtrA(area, GWLP_WNDPROC, (LONG_PTR)previous);
    delete b;
  }
  return CallWindowProcA(previous, area, message, wParam, lParam);
}

}  // namespace

extern "C" HWND ToggleAreaCreate(HWND parent, int id, UINT command, const ToggleAreaParam *param, int state) {
  if (!parent || !param) return NULL;
  return NoThrowAt(__func__, (HWND)NULL, [&]() -> HWND {
    ToggleAreaState *s = new ToggleAreaState();
    s->param = *param;
    s->command = command;
    s->state = state == 1 ? 1 : 0;
    DialogTemplate t("", 10, 10, WS_CHILD | WS_VISIBLE | DS_CONTROL);
    HWND area = CreateDialogIndirectParamA((HINSTANCE)GetWindowLongPtrA(parent, GWLP_HINSTANCE), t.Get(), parent,
                                           ToggleAreaProc, (LPARAM)s);
    if (!area) {
      delete s;
      return NULL;
    }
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
  SendMessageA(area, WM_SIZE, 0, 0);
  return 1;
}

extern "C" int ToggleAreaGetState(HWND area) {
  ToggleAreaState *s = StateOf(area);
  return s ? s->state : -1;
}

extern "C" HWND ToggleAreaButton(HWND area) {
  ToggleAreaState *s = StateOf(area);
  return s ? s->button : NULL;
}

extern "C" int PanelBarInstall(HWND area, int kind) {
  if (!StateOf(area) || GetPropA(area, kBarProp) || (kind != PANEL_BAR_JOBPANEL && kind != PANEL_BAR_LOGPANEL))
    return 0;
  PanelBar *b = NoThrowAt(__func__, (PanelBar *)NULL, [] { return new PanelBar(); });
  if (!b) return 0;
  b->kind = kind;
  b->previous = (WNDPROC)GetWindowLongPtrA(area, GWLP_WNDPROC);
  SetPropA(area, kBarProp, b);
  SetWindowLongPtrA(area, GWLP_WNDPROC, (LONG_PTR)PanelBarProc);
  return 1;
}

extern "C" HWND PanelBarGhost(HWND area) {
  PanelBar *b = area ? (PanelBar *)GetPropA(area, kBarProp) : NULL;
  return b ? b->ghost : NULL;
}
