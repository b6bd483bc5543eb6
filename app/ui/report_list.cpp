// The report-list control: a list view in report view inside a frame of
// the background colour. The control turns the list view's notifications
// into the owner's callbacks and runs the row drag: while the left button
// is held after a begin-drag, the control has the capture and draws a red
// triangle in a 5-pixel strip at the list's left edge where the drop goes.
#include <string.h>

#include "base.h"
#include "no_throw.h"
#include "report_list.h"
#include "window_layer.h"

namespace {

// Registers a window class for a control that wraps a list view, and offers functions to fill,
// query and rebuild it. ListReportCreate allocates a ListReportState, and the functions and
// messages reach it through StateOf, or through ListOf when they need the inner list.
// ListReportWndProc hands messages to the kHandlers table, where the list view's notifications
// become calls of the owner's callbacks. Rows carry the owner's element in their lParam, which is
// how rows and elements find each other. The owner's item callback fills the rows, and its columns
// callback runs in ListReportRebuild with recreate.
const int kMarkerWidth = 5;
// User-interface thread only: the control's class (1: registered by an
// earlier instance of this code, without the state in its extra bytes).
ATOM gClass = 0;
// The inner list's subclass.
const char kInnerProp[] = "ZQ_LISTREPORT_INNER";
// The state in the control's extra bytes (offset 0).
const WindowSlot kExtraSlot = {nullptr, 0};

// The state is on the window property and, for the control's own messages
// and operations, in the window's extra bytes too: a property lookup costs
// a round trip to the window server, and a paint or a fill asks thousands
// of times.
ListReportState *StateOf(HWND control) {
  if (!control) return NULL;
  // The class has to match before the extra bytes are read, since a window of another class keeps
  // its own data there or has none.
  if (gClass > 1 && (ATOM)GetClassLongPtrA(control, GCW_ATOM) == gClass)
    return WindowState<ListReportState>(control, kExtraSlot);
  return IsWindow(control) ? WindowState<ListReportState>(control, LISTREPORT_PROP) : NULL;
}

// For operations that need the inner list: it is NULL after a ListReportRebuild that could not
// make a new one.
ListReportState *ListOf(HWND control) {
  ListReportState *s = StateOf(control);
  return s && s->list ? s : NULL;
}

void ResetDrag(ListReportState *s) {
  s->dragging = 0;
  s->sourceRow = -1;
  s->targetRow = -1;
  s->below = 0;
}

// Answers 0 for no row, as after a click on empty space where iItem is -1; ListReportInsertRow
// therefore refuses 0 as an element.
intptr_t RowElement(HWND list, int row) {
  if (row < 0) return 0;
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item)) return 0;
  return item.lParam;
}

int RowCount(HWND list) { return (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); }

// The list's scroll messages go to the control first, so the owner's scroll callback runs before
// the list has scrolled.
LRESULT CALLBACK InnerProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL || message == WM_VSCROLL) SendMessageA(GetParent(list), message, wParam, lParam);
  return WindowSubclassNext(list, kInnerProp, message, wParam, lParam);
}

HWND CreateInner(HWND control, ListReportState *s) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
  if (s->ownerDraw) style |= LVS_OWNERDRAWFIXED;
  HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(control, GWLP_HINSTANCE);
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", style, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, control, (HMENU)0,
                              instance, NULL);
  if (!list) return NULL;
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
               LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  WindowSubclass(list, InnerProc, kInnerProp);
  return list;
}

// The marker strip: 5 pixels at the list's left edge, below the header.
RECT MarkerStrip(HWND list) {
  RECT client;
  GetClientRect(list, &client);
  HWND header = (HWND)SendMessageA(list, LVM_GETHEADER, 0, 0);
  if (header && IsWindowVisible(header)) {
    RECT h;
    GetWindowRect(header, &h);
    // The client area includes the header: with one 20 pixels high in a client of 300, the strip
    // runs from (0, 20) to (5, 300).
    client.top += h.bottom - h.top;
  }
  client.right = client.left + kMarkerWidth;
  return client;
}

void EraseMarker(ListReportState *s) {
  RECT strip = MarkerStrip(s->list);
  InvalidateRect(s->list, &strip, TRUE);
}

void DrawMarker(ListReportState *s, int y) {
  HDC dc = GetDC(s->list);
  if (!dc) return;
  RECT strip = MarkerStrip(s->list);
  HRGN clip = CreateRectRgnIndirect(&strip);
  // Keeps a triangle next to the header or the bottom from reaching beyond the strip.
  SelectClipRgn(dc, clip);
  // Filling the strip first removes the triangle from its last position.
  FillRect(dc, &strip, GetSysColorBrush(COLOR_WINDOW));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // For y = 40 the corners are (5, 40), (0, 37) and (0, 43): a triangle pointing right at the row
  // edge.
  POINT corners[3] = {{kMarkerWidth, y}, {0, y - 3}, {0, y + 3}};
  Polygon(dc, corners, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(red);
  SelectClipRgn(dc, NULL);
  if (clip) DeleteObject(clip);
  ReleaseDC(s->list, dc);
}

void EndDrag(ListReportState *s) {
  // The capture is let go only if the control has it, so that another window's capture is left
  // alone.
  if (GetCapture() == GetParent(s->list)) ReleaseCapture();
  SetCursor(LoadCursor(NULL, IDC_ARROW));
  ResetDrag(s);
}

void DragMove(HWND control, ListReportState *s, LPARAM lParam) {
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  // The mouse position arrives in the control's coordinates because of the capture, while the hit
  // test and the row bounds use the list's.
  MapWindowPoints(control, s->list, &p, 1);
  LVHITTESTINFO hit = {};
  hit.pt = p;
  int row = (int)SendMessageA(s->list, LVM_HITTEST, 0, (LPARAM)&hit);
  s->targetRow = row >= 0 && (hit.flags & LVHT_ONITEM) ? row : -1;
  if (s->targetRow < 0) return;
  RECT bounds = {};
  bounds.left = LVIR_BOUNDS;
  if (!SendMessageA(s->list, LVM_GETITEMRECT, s->targetRow, (LPARAM)&bounds)) return;
  // A row from 40 to 60 has its middle at 50: the cursor at 55 means below and puts the marker at
  // 60, at 50 it means above and puts it at 40.
  s->below = p.y > (bounds.top + bounds.bottom) / 2 ? 1 : 0;
  DrawMarker(s, s->below ? bounds.bottom : bounds.top);
}

void DragDrop(HWND control, ListReportState *s) {
  // Copied first because EndDrag resets them.
  const int target = s->targetRow, source = s->sourceRow, below = s->below;
  EndDrag(s);
  // A release outside the rows or on the dragged row itself only clears the marker.
  if (target >= 0 && target != source && s->callbacks.drop) {
    EraseMarker(s);
    s->callbacks.drop(control, s->style, target, below, RowElement(s->list, target), s->user);
  } else {
    EraseMarker(s);
  }
}

// The owner's cells of one row, drawn over the list's own drawing of the
// row: one notification a row instead of one a cell (the list's per-cell
// notifications cost more than its drawing). The owner fills each cell it
// draws, so what the list drew there first does not show.
void DrawOwnerCells(ListReportState *s, NMLVCUSTOMDRAW *cd) {
  const int row = (int)cd->nmcd.dwItemSpec;
  const intptr_t element = RowElement(s->list, row);
  HWND header = (HWND)SendMessageA(s->list, LVM_GETHEADER, 0, 0);
  const int columns = header ? (int)SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) : 0;
  for (int column = 0; column < columns; ++column) {
    RECT cell = {};
    // LVM_GETSUBITEMRECT takes the column in top and the kind of rectangle in left. For column 0
    // the bounds cover the whole row, so the order matters: the later cells are drawn over what
    // the owner drew there.
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageA(s->list, LVM_GETSUBITEMRECT, row, (LPARAM)&cell)) continue;
    s->callbacks.draw(s->list, s->style, row, column, cd->nmcd.hdc, cell, 0, element, s->user);
  }
}

// The stages lead to each other: the answer at CDDS_PREPAINT asks for one notification a row, the
// one at CDDS_ITEMPREPAINT for another after the row is drawn, and there DrawOwnerCells runs. An
// owner-drawn list stays out of this, as OnDrawItem draws it.
LRESULT CustomDraw(ListReportState *s, NMLVCUSTOMDRAW *cd) {
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return s->ownerDraw || !s->callbacks.draw ? CDRF_DODEFAULT : CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT:
      if (s->callbacks.draw) DrawOwnerCells(s, cd);
      return CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      // A cell asked for by itself: the owner draws it instead of the list.
      if (!s->callbacks.draw) return CDRF_DODEFAULT;
      const int row = (int)cd->nmcd.dwItemSpec;
      return s->callbacks.draw(s->list, s->style, row, cd->iSubItem, cd->nmcd.hdc, cd->nmcd.rc, 0,
                               RowElement(s->list, row), s->user)
                 ? CDRF_SKIPDEFAULT
                 : CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

// Notifications of the inner list; handled = false leaves the default.
LRESULT Notify(HWND control, ListReportState *s, NMHDR *n, bool *handled) {
  *handled = false;
  if (n->hwndFrom != s->list) return 0;
  ListReportCallbacks &cb = s->callbacks;
  switch (n->code) {
    case LVN_KEYDOWN:
      if (cb.keyDown) cb.keyDown(control, (NMLVKEYDOWN *)n, s->style, s->user);
      return 0;
    case LVN_ITEMCHANGED:
      if (cb.selChange) cb.selChange(control, (NMLISTVIEW *)n, s->style, s->user);
      return 0;
    case LVN_BEGINDRAG:
      // A drag starts only while the list has the focus; either way the notification counts as
      // answered.
      if (GetFocus() == s->list) {
        s->dragging = 1;
        s->sourceRow = ((NMLISTVIEW *)n)->iItem;
        s->targetRow = -1;
        // From here the mouse messages go to the control, where OnMouseMove, OnButtonUp and
        // OnRightButton carry the drag on.
        SetCapture(control);
        SetCursor(LoadCursor(NULL, IDC_SIZEALL));
      }
      *handled = true;
      return 0;
    case NM_CUSTOMDRAW:
      *handled = true;
      return CustomDraw(s, (NMLVCUSTOMDRAW *)n);
    case NM_RCLICK:
      if (!cb.rClick) return 0;
      *handled = true;
      // The owner's return value becomes the answer to NM_RCLICK, where nonzero keeps the list
      // from its own handling.
      return cb.rClick(control, (NMITEMACTIVATE *)n, s->style, RowElement(s->list, ((NMITEMACTIVATE *)n)->iItem),
                       s->user);
    case NM_DBLCLK:
      if (cb.dblClick)
        cb.dblClick(control, (NMITEMACTIVATE *)n, s->style, RowElement(s->list, ((NMITEMACTIVATE *)n)->iItem),
                    s->user);
      return 0;
    default:
      return 0;
  }
}

void PaintFrame(HWND control, ListReportState *s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(control, &ps);
  RECT all;
  GetClientRect(control, &all);
  HRGN frame = CreateRectRgnIndirect(&all);
  if (s->list) {
    RECT inner;
    GetWindowRect(s->list, &inner);
    MapWindowPoints(NULL, control, (POINT *)&inner, 2);
    HRGN hole = CreateRectRgnIndirect(&inner);
    // The list is cut out because the control has no WS_CLIPCHILDREN, and a fill of the whole
    // client would paint over it.
    CombineRgn(frame, frame, hole, RGN_DIFF);
    DeleteObject(hole);
  }
  FillRgn(dc, frame, s->background);
  DeleteObject(frame);
  EndPaint(control, &ps);
}

void Destroy(HWND control, ListReportState *s) {
  // Taken off the window first, so that a message arriving during or after the cleanup finds no
  // state instead of freed memory.
  WindowStateTake(control, WindowSlot::Property(LISTREPORT_PROP));
  if (gClass > 1) WindowStateTake(control, kExtraSlot);
  if (s->rowHeightImages) ImageList_Destroy(s->rowHeightImages);
  if (s->callbacks.free) s->callbacks.free(control, s->user);
  if (s->background) DeleteObject(s->background);
  jMemFree(s);
}

}  // namespace

namespace {

// The handlers of the control's messages; kDefault: the default handling
// follows.
const LRESULT kDefault = (LRESULT)0x7FFFFFFF;

LRESULT OnSize(ListReportState *s, HWND control, WPARAM, LPARAM) {
  if (!s->list) return 0;
  RECT r;
  GetClientRect(control, &r);
  // Margins are left, top, right, bottom. With 4, 2, 4, 2 in a client of 400 x 300 the list goes
  // to (4, 2) with a size of 392 x 296.
  SetWindowPos(s->list, NULL, r.left + s->margins[0], r.top + s->margins[1],
               (r.right - s->margins[2]) - (r.left + s->margins[0]),
               (r.bottom - s->margins[3]) - (r.top + s->margins[1]), SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(s->list, NULL, TRUE);
  return 0;
}

LRESULT OnPaint(ListReportState *s, HWND control, WPARAM, LPARAM) {
  PaintFrame(control, s);
  return 0;
}

LRESULT OnSetFocus(ListReportState *s, HWND, WPARAM, LPARAM) {
  // Keys and the check before a drag need the list, not the control, to have the focus.
  if (s->list) SetFocus(s->list);
  return 0;
}

LRESULT OnMeasureItem(ListReportState *s, HWND, WPARAM, LPARAM lParam) {
  // An owner-drawn list view asks for its row height when it is created, so a changed height is
  // picked up through ListReportRebuild with recreate.
  if (s->rowHeight <= 0) return kDefault;
  ((MEASUREITEMSTRUCT *)lParam)->itemHeight = (UINT)s->rowHeight;
  return 1;
}

LRESULT OnDrawItem(ListReportState *s, HWND, WPARAM, LPARAM lParam) {
  DRAWITEMSTRUCT *d = (DRAWITEMSTRUCT *)lParam;
  // Column -1 tells the draw callback to draw the whole row at once.
  if (d->CtlType == ODT_LISTVIEW && d->hwndItem == s->list && s->callbacks.draw &&
      s->callbacks.draw(s->list, s->style, (int)d->itemID, -1, d->hDC, d->rcItem, d->itemState,
                        RowElement(s->list, (int)d->itemID), s->user))
    return 1;
  return kDefault;
}

LRESULT OnScroll(ListReportState *s, HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  // The high word of wParam is a scroll position only while the thumb is dragged or dropped; with
  // other requests the owner gets no useful position.
  if (s->callbacks.scroll)
    s->callbacks.scroll(s->list, HIWORD(wParam), message == WM_HSCROLL ? 1 : 0, (HWND)lParam, s->user);
  return kDefault;
}
LRESULT OnHScroll(ListReportState *s, HWND c, WPARAM w, LPARAM l) { return OnScroll(s, c, WM_HSCROLL, w, l); }
LRESULT OnVScroll(ListReportState *s, HWND c, WPARAM w, LPARAM l) { return OnScroll(s, c, WM_VSCROLL, w, l); }

LRESULT OnNotify(ListReportState *s, HWND control, WPARAM, LPARAM lParam) {
  bool handled;
  LRESULT result = Notify(control, s, (NMHDR *)lParam, &handled);
  return handled ? result : kDefault;
}

LRESULT OnMouseMove(ListReportState *s, HWND control, WPARAM, LPARAM lParam) {
  if (!s->dragging || !s->list) return kDefault;
  DragMove(control, s, lParam);
  return 0;
}

LRESULT OnButtonUp(ListReportState *s, HWND control, WPARAM, LPARAM) {
  if (!s->dragging || !s->list) return kDefault;
  DragDrop(control, s);
  return 0;
}

LRESULT OnRightButton(ListReportState *s, HWND, WPARAM, LPARAM) {
  if (!s->dragging || !s->list) return kDefault;
  // The right button cancels the drag: no drop callback follows.
  EraseMarker(s);
  EndDrag(s);
  return 0;
}

LRESULT OnDestroy(ListReportState *s, HWND control, WPARAM, LPARAM) {
  Destroy(control, s);
  return 0;
}

// WM_CREATE is handled in ListReportWndProc itself, because the state is not attached to the
// window until creation is over.
const MessageHandler<ListReportState> kHandlers[] = {
    {WM_SIZE, OnSize},          {WM_PAINT, OnPaint},         {WM_SETFOCUS, OnSetFocus},
    {WM_MEASUREITEM, OnMeasureItem}, {WM_DRAWITEM, OnDrawItem}, {WM_HSCROLL, OnHScroll},
    {WM_VSCROLL, OnVScroll},    {WM_NOTIFY, OnNotify},       {WM_MOUSEMOVE, OnMouseMove},
    {WM_LBUTTONUP, OnButtonUp}, {WM_RBUTTONDOWN, OnRightButton}, {WM_DESTROY, OnDestroy},
};

}  // namespace

extern "C" LRESULT CALLBACK ListReportWndProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    ListReportState *s = (ListReportState *)((CREATESTRUCTA *)lParam)->lpCreateParams;
    // -1 makes CreateWindowExA fail. A WM_DESTROY that follows finds no state, so ListReportCreate
    // alone frees it.
    if (!s) return -1;
    s->list = CreateInner(control, s);
    if (!s->list) return -1;
    ResetDrag(s);
    return 0;
  }
  ListReportState *s = StateOf(control);
  if (!s) return DefWindowProcA(control, message, wParam, lParam);
  LRESULT result = 0;
  if (WindowDispatch(kHandlers, s, control, message, wParam, lParam, &result) && result != kDefault) return result;
  return DefWindowProcA(control, message, wParam, lParam);
}

extern "C" HWND ListReportCreate(DWORD exStyle, HWND parent, int id, HINSTANCE instance, DWORD style, int ownerDraw,
                                 COLORREF background, intptr_t user, const ListReportCallbacks *callbacks) {
  if (!parent || !callbacks) return NULL;
  return NoThrowAt(__func__, (HWND)NULL, [&]() -> HWND {
    // Runs until one registration succeeds. gClass then becomes the class atom when the class runs
    // ListReportWndProc, else 1, which makes StateOf use the property only.
    if (!gClass) {
      INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
      InitCommonControlsEx(&icc);
      WindowClassInfo wc;
      wc.name = LISTREPORT_CLASS;
      wc.proc = ListReportWndProc;
      wc.style = 0;
      wc.windowExtra = sizeof(LONG_PTR);  // the state, as on the property
      if (!WindowRegisterClass(instance, wc)) return NULL;
      WNDCLASSEXA known = {};
      known.cbSize = sizeof known;
      const ATOM atom = (ATOM)GetClassInfoExA(instance, LISTREPORT_CLASS, &known);
      // Registered by an earlier instance of this code: no state in its bytes.
      gClass = atom && known.lpfnWndProc == ListReportWndProc ? atom : 1;
    }
    ListReportState *s = (ListReportState *)jMemAlloc(sizeof(ListReportState));
    if (!s) return NULL;
    // Not a window style: it is kept for the owner and handed to the callbacks.
    s->style = style;
    s->ownerDraw = ownerDraw ? 1 : 0;
    s->rowHeight = -1;
    s->background = CreateSolidBrush(background);
    s->user = user;
    // Copied, so the caller's structure may go after the call.
    s->callbacks = *callbacks;
    ResetDrag(s);
    HWND control = CreateWindowExA(exStyle, LISTREPORT_CLASS, "", WS_CHILD, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                   parent, (HMENU)(INT_PTR)id, instance, s);
    if (!control) {
      if (s->background) DeleteObject(s->background);
      jMemFree(s);
      return NULL;
    }
    // Messages sent during creation went to the default handling, so the list gets its place at
    // the next WM_SIZE after this.
    WindowStateSet(control, WindowSlot::Property(LISTREPORT_PROP), s);
    if (gClass > 1) WindowStateSet(control, kExtraSlot, s);
    return control;
  });
}

extern "C" DWORD ListReportGetStyle(HWND control) {
  ListReportState *s = StateOf(control);
  return s ? s->style : (DWORD)-1;
}

extern "C" DWORD ListReportSetStyle(HWND control, DWORD style) {
  ListReportState *s = StateOf(control);
  if (!s) return (DWORD)-1;
  DWORD previous = s->style;
  s->style = style;
  return previous;
}

extern "C" int ListReportGetLayout(HWND control, int *rowHeight, int *margins) {
  ListReportState *s = StateOf(control);
  if (!s) return 0;
  if (rowHeight) *rowHeight = s->rowHeight;
  if (margins) memcpy(margins, s->margins, sizeof s->margins);
  return 1;
}

// Only stores: margins apply at the next WM_SIZE, the row height in ListReportRebuild. A NULL
// pointer leaves its part as it is.
extern "C" int ListReportSetLayout(HWND control, const int *rowHeight, const int *margins) {
  ListReportState *s = StateOf(control);
  if (!s) return 0;
  if (rowHeight) s->rowHeight = *rowHeight;
  if (margins) memcpy(s->margins, margins, sizeof s->margins);
  return 1;
}

extern "C" HFONT ListReportGetFont(HWND control) {
  ListReportState *s = StateOf(control);
  return s ? s->font : NULL;
}

// The control does not own the font: it returns the old one and deletes neither, so the new one
// must live as long as the list uses it.
extern "C" HFONT ListReportSetFont(HWND control, HFONT font) {
  ListReportState *s = ListOf(control);
  if (!s) return NULL;
  HFONT previous = s->font;
  s->font = font;
  SendMessageA(s->list, WM_SETFONT, (WPARAM)font, FALSE);
  return previous;
}

extern "C" intptr_t ListReportGetUserData(HWND control) {
  ListReportState *s = StateOf(control);
  return s ? s->user : 0;
}

extern "C" intptr_t ListReportSetUserData(HWND control, intptr_t user) {
  ListReportState *s = StateOf(control);
  if (!s) return 0;
  intptr_t previous = s->user;
  s->user = user;
  return previous;
}

extern "C" int ListReportGetScrollPos(HWND control, int *x, int *y) {
  ListReportState *s = ListOf(control);
  if (!s) return 0;
  if (x) *x = GetScrollPos(s->list, SB_HORZ);
  if (y) {
    // The rows' real height: a grid line may add a pixel to the one set.
    RECT r = {};
    // The vertical position counts rows in report view, the horizontal one pixels: position 12
    // with rows of 19 pixels gives 228.
    r.left = LVIR_BOUNDS;
    int height = SendMessageA(s->list, LVM_GETITEMRECT, 0, (LPARAM)&r) ? r.bottom - r.top : s->rowHeight;
    *y = GetScrollPos(s->list, SB_VERT) * height;
  }
  return 1;
}

extern "C" int ListReportScroll(HWND control, const int *dx, const int *dy) {
  ListReportState *s = ListOf(control);
  if (!s) return 0;
  SendMessageA(s->list, LVM_SCROLL, dx ? *dx : 0, dy ? *dy : 0);
  return 1;
}

extern "C" int ListReportHasFocus(HWND control) {
  ListReportState *s = ListOf(control);
  return s && GetFocus() == s->list ? 1 : 0;
}

extern "C" HWND ListReportGetList(HWND control) {
  ListReportState *s = StateOf(control);
  return s ? s->list : NULL;
}

extern "C" int ListReportInsertRow(HWND control, int row, intptr_t element) {
  ListReportState *s = ListOf(control);
  const int before = s ? RowCount(s->list) : 0;
  if (!s || !element || !s->callbacks.item || row < 0 || row > before) return 0;
  // The owner's callback inserts the row; the 1 asks for an insert, where ListReportUpdateRows
  // passes 0 for a row that exists.
  if (!s->callbacks.item(s->list, s->style, row, 1, element, s->user)) return 0;
  // The callback may leave the element without a row (a filtered job).
  if (RowCount(s->list) <= before) return 1;
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  item.lParam = element;
  // Stored only once a new row is there, otherwise another row would lose its element.
  SendMessageA(s->list, LVM_SETITEMA, 0, (LPARAM)&item);
  return 1;
}

extern "C" int ListReportAppendRow(HWND control, intptr_t element) {
  ListReportState *s = ListOf(control);
  if (!s) return 0;
  return ListReportInsertRow(control, RowCount(s->list), element);
}

extern "C" intptr_t ListReportDeleteRow(HWND control, int row) {
  ListReportState *s = ListOf(control);
  if (!s || row < 0 || row >= RowCount(s->list)) return 0;
  // Read before the delete, so that the caller gets the element back and can release it.
  intptr_t element = RowElement(s->list, row);
  SendMessageA(s->list, LVM_DELETEITEM, row, 0);
  return element;
}

extern "C" int ListReportUpdateRows(HWND control, int row) {
  ListReportState *s = ListOf(control);
  if (!s || !s->callbacks.item) return 0;
  const int count = RowCount(s->list);
  // -1 means all rows, which succeeds on an empty list. With 3 rows, -1 covers 0 to 2 and row 3 is
  // refused.
  if (row >= count || row < -1) return count == 0 && row == -1 ? 1 : 0;
  int first = row < 0 ? 0 : row, last = row < 0 ? count - 1 : row;
  int all = 1;
  for (int i = first; i <= last; ++i)
    if (!s->callbacks.item(s->list, s->style, i, 0, RowElement(s->list, i), s->user)) all = 0;
  return all;
}

extern "C" int ListReportFindRow(HWND control, intptr_t element) {
  ListReportState *s = ListOf(control);
  if (!s) return -1;
  LVFINDINFOA find = {};
  find.flags = LVFI_PARAM;
  find.lParam = element;
  // Starting at -1 searches from the first row; -1 comes back when no row has the element.
  return (int)SendMessageA(s->list, LVM_FINDITEMA, (WPARAM)-1, (LPARAM)&find);
}

extern "C" int ListReportSetFocusedRow(HWND control, int row) {
  ListReportState *s = ListOf(control);
  if (!s || row < 0 || row >= RowCount(s->list)) return 0;
  LVITEMA item = {};
  item.stateMask = LVIS_FOCUSED;
  item.state = LVIS_FOCUSED;
  SendMessageA(s->list, LVM_SETITEMSTATE, row, (LPARAM)&item);
  return 1;
}

extern "C" int ListReportGetRowCount(HWND control) {
  ListReportState *s = ListOf(control);
  return s ? RowCount(s->list) : -1;
}

extern "C" intptr_t ListReportGetRow(HWND control, int row, UINT *state) {
  ListReportState *s = ListOf(control);
  if (!s || row < 0 || row >= RowCount(s->list)) return 0;
  if (state)
    *state = (UINT)SendMessageA(s->list, LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_FOCUSED) &
             (LVIS_SELECTED | LVIS_FOCUSED);
  return RowElement(s->list, row);
}

extern "C" intptr_t ListReportGetNextRow(HWND control, int start, UINT flags, int *row) {
  ListReportState *s = ListOf(control);
  if (!s) return 0;
  // The search begins after start, so -1 begins with row 0, and passing the found row back in
  // walks through the matches. flags are LVNI_ values.
  int found = (int)SendMessageA(s->list, LVM_GETNEXTITEM, (WPARAM)start, MAKELPARAM(flags & 0xFFFF, 0));
  if (found < 0) return 0;
  if (row) *row = found;
  return RowElement(s->list, found);
}

// Without recreate the rows go and the columns stay. With it the list view is made anew, and the
// result is that of the columns callback. Either way the owner has to insert the rows again.
extern "C" int ListReportRebuild(HWND control, int recreate) {
  ListReportState *s = StateOf(control);
  if (!s || (!recreate && !s->list)) return 0;
  if (recreate) {
    if (s->list) DestroyWindow(s->list);
    s->list = CreateInner(control, s);
    // list is NULL now, and a later call with recreate may try again.
    if (!s->list) return 0;
    // A new list view knows neither the font nor its place, so both are given again.
    if (s->font) SendMessageA(s->list, WM_SETFONT, (WPARAM)s->font, FALSE);
    SendMessageA(control, WM_SIZE, 0, 0);
  }
  if (!s->ownerDraw) {
    if (s->rowHeightImages) ImageList_Destroy(s->rowHeightImages);
    s->rowHeightImages = NULL;
    if (s->rowHeight > 0) {
      // The rows of a list view are at least as high as its images, so a state image 1 pixel wide
      // and rowHeight high sets the height.
      s->rowHeightImages = ImageList_Create(1, s->rowHeight, ILC_COLOR, 1, 1);
      SendMessageA(s->list, LVM_SETIMAGELIST, LVSIL_STATE, (LPARAM)s->rowHeightImages);
    }
  }
  if (RowCount(s->list) > 0) SendMessageA(s->list, LVM_DELETEALLITEMS, 0, 0);
  if (!recreate) return 1;
  HWND header = (HWND)SendMessageA(s->list, LVM_GETHEADER, 0, 0);
  // Deleting column 0 moves the next one up; the break stops the loop when a delete fails.
  while (header && SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) > 0)
    if (!SendMessageA(s->list, LVM_DELETECOLUMN, 0, 0)) break;
  return s->callbacks.columns ? s->callbacks.columns(s->list, s->style, s->user) : 0;
}
