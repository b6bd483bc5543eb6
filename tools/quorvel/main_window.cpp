// The main window of the separation tool: menu with icons, toolbar, status
// bar, the view of the image (tiles stretched to the zoom, a rubber-band
// zoom tool) and the commands: open, load, separate, plate views, send,
// environment, profiles, version and help.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "no_throw.h"
#include "quorvel_rc.h"
#include "quorvel_window.h"
#include "text_field.h"
#include "window_layer.h"

namespace {

// Two window procedures share one QuorvelWindow record: MainProc stores it on the main window at
// WM_NCCREATE and deletes it at WM_NCDESTROY, and ViewProc finds it through the view's parent.
// Both pass messages through handler tables. Menu and toolbar commands reach Command, which loads
// images or changes the zoom; scroll bars and mouse drags move the centre. These paths change the
// state in the record and then invalidate the view, so the picture is drawn in WM_PAINT from the
// image's centre, zoom and tiles. Scaled-down tiles are cached in the record and must be cleared
// whenever the image is replaced.
const char kViewClass[] = "QUORVEL_VIEW";
const COLORREF kEmpty = RGB(0x64, 0x64, 0x64);
const COLORREF kFailed = RGB(0x96, 0x96, 0x96);

HINSTANCE gInstance = NULL;  // the module of the resources; set at creation

void ErrorBox(HWND owner, const std::string &text) {
  MessageBoxA(owner, text.c_str(), QUORVEL_NAME, MB_OK | MB_ICONERROR);
}

// ---------------------------------------------------------------------
// Status bar, caption, scroll bars

void ShowMemory(QuorvelWindow *w) {
  // The temporary string lives to the end of the statement, and SendMessageA returns only after
  // the status bar has handled the text, so the pointer stays valid as long as it is needed.
  SendMessageA(w->status, SB_SETTEXTA, 1, (LPARAM)QuorvelMemoryText(jMemGetMemorySize(0)).c_str());
}

void ShowCaption(QuorvelWindow *w) {
  std::string caption = QUORVEL_NAME;
  if (w->image.status == 1) caption += std::string(" - [") + w->settings.imagePath + "]";
  SetWindowTextA(w->window, caption.c_str());
}

void ShowInfo(QuorvelWindow *w) {
  SendMessageA(w->status, SB_SETTEXTA, 0, (LPARAM)QuorvelImageInfo(&w->image).c_str());
}

void SetScrollBars(QuorvelWindow *w) {
  // The thumb stands for the image pixel at the centre of the view, not for its left or top edge,
  // so the range is the image size at any zoom. With a page of 0 the thumb can reach nMax itself.
  // Scroll reads the position back in the same unit.
  SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_POS | SIF_PAGE, 0, 0, 0, 0, 0};
  info.nMax = w->image.width;
  info.nPos = (int)w->image.centreX;
  SetScrollInfo(w->hScroll, SB_CTL, &info, TRUE);
  info.nMax = w->image.height;
  info.nPos = (int)w->image.centreY;
  SetScrollInfo(w->vScroll, SB_CTL, &info, TRUE);
}

void Refresh(QuorvelWindow *w) {
  // viewRect is kept in the main window's coordinates, while invalidation needs the view's own.
  // The background is not erased, because painting covers the whole rectangle.
  RECT r = w->viewRect;
  MapWindowPoints(w->window, w->view, (POINT *)&r, 2);
  InvalidateRect(w->view, &r, FALSE);
  SetScrollBars(w);
}

// ---------------------------------------------------------------------
// Layout and painting

void Layout(QuorvelWindow *w) {
  RECT client;
  GetClientRect(w->window, &client);
  const int width = client.right, height = client.bottom;
  // Both bars size themselves from the parent, so this must come before their rectangles are
  // measured for the heights below.
  SendMessageA(w->toolbar, TB_AUTOSIZE, 0, 0);
  SendMessageA(w->status, WM_SIZE, 0, 0);
  RECT tb = {0, 0, 0, 0}, sb = {0, 0, 0, 0};
  GetWindowRect(w->toolbar, &tb);
  GetWindowRect(w->status, &sb);
  const int t = tb.bottom - tb.top, s = sb.bottom - sb.top;
  // With a client area of 700 x 500, t = 28 and s = 22, the view covers y 30 to 478. The image
  // rectangle is (2, 32) to (683, 461), and the scroll bars start exactly at x 683 and y 461, with
  // the corner piece where they meet. A change to one of these offsets has to be made in the
  // others too.
  MoveWindow(w->view, 0, t + 2, width, height - t - s - 2, TRUE);
  MoveWindow(w->hScroll, 2, height - s - 17, width - 19, 16, TRUE);
  MoveWindow(w->vScroll, width - 17, t + 4, 16, height - t - s - 21, TRUE);
  MoveWindow(w->corner, width - 17, height - s - 17, 16, 16, TRUE);
  w->viewRect = {2, t + 4, width - 17, height - s - 17};
  // These are right edges, and -1 runs to the end of the bar. Part 0 holds the image information,
  // part 1 the memory use and part 2 the display state written on each paint.
  const int parts[3] = {500, 680, -1};
  SendMessageA(w->status, SB_SETPARTS, 3, (LPARAM)parts);
  InvalidateRect(w->view, NULL, FALSE);
}

// The view rectangle in the view window's coordinates.
RECT ViewRect(QuorvelWindow *w) {
  RECT r = w->viewRect;
  MapWindowPoints(w->window, w->view, (POINT *)&r, 2);
  return r;
}

}  // namespace

void QuorvelPaintView(QuorvelWindow *w, HDC dc) {
  const RECT v = ViewRect(w);
  HBRUSH empty = CreateSolidBrush(kEmpty);
  if (w->image.status != 1) {
    FillRect(dc, &v, empty);
    DeleteObject(empty);
    return;
  }
  const SeparatorImage &im = w->image;
  const float z = im.zoom;
  const int mx = (v.left + v.right) / 2, my = (v.top + v.bottom) / 2;
  // The image pixel (centreX, centreY) falls on the middle of the view. With mx = 340, a zoom of
  // 0.5 and centreX = 1000, image x 1200 maps to 340 + 100 = 440 and x 800 to 240.
  auto mapX = [&](int x) { return mx + (int)(z * (x - im.centreX)); };
  auto mapY = [&](int y) { return my + (int)(z * (y - im.centreY)); };
  const RECT whole = {mapX(0), mapY(0), mapX(im.width), mapY(im.height)};
  // Around the image.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, v.left, v.top, v.right, v.bottom);
  // Only the border round the image is filled here. Filling under the image as well would show as
  // flicker before the tiles cover it.
  ExcludeClipRect(dc, whole.left, whole.top, whole.right, whole.bottom);
  FillRect(dc, &v, empty);
  RestoreDC(dc, saved);
  DeleteObject(empty);

  bool failed = false;
  const int saved2 = SaveDC(dc);
  IntersectClipRect(dc, v.left, v.top, v.right, v.bottom);
  SetStretchBltMode(dc, COLORONCOLOR);
  // The first tile gives the spacing of the grid, while each tile's extent comes from its own
  // size, which may be smaller at the right and bottom. The right edge of a full-width tile and
  // the left edge of the next come from the same mapX value, so rounding leaves no gap between
  // them.
  const int tw = im.tiles[0][0].width, th = im.tiles[0][0].height;
  if (w->reduced.size() != (size_t)SEPARATOR_GRID * SEPARATOR_GRID) w->reduced.assign((size_t)SEPARATOR_GRID * SEPARATOR_GRID, {});
  for (int r = 0; r < im.tileRows; ++r) {
    for (int c = 0; c < im.tileColumns; ++c) {
      const SeparatorTile &tile = im.tiles[r][c];
      const RECT d = {mapX(c * tw), mapY(r * th), mapX(c * tw + tile.width), mapY(r * th + tile.height)};
      RECT meet;
      // Tiles outside the view are skipped before any reduction, so only visible ones cost time
      // and memory.
      if (!IntersectRect(&meet, &d, &v)) continue;
      const int dw = d.right - d.left, dh = d.bottom - d.top;
      // Below full size each screen pixel shows the mean of the tile
      // pixels it covers; at full size and above the pixels are repeated.
      QuorvelWindow::ReducedTile &small = w->reduced[(size_t)r * SEPARATOR_GRID + c];
      // A cached reduction is good as long as its size matches. Rounding can change dw or dh by a
      // pixel when the centre moves, and the tile is then reduced again. The size is zeroed first,
      // so after a failed reduction nothing matches and the tile is stretched by GDI instead.
      if (z < 1 && tile.block && (small.width != dw || small.height != dh)) {
        small.width = small.height = 0;
        if (TileReduce(&tile, im.depth, dw, dh, &small.bgr, &w->reduceSums)) small.width = dw, small.height = dh;
      }
      int drawn = 0;
      if (z < 1 && tile.block && small.width == dw && small.height == dh) {
        BITMAPINFOHEADER head = {};
        head.biSize = sizeof head;
        head.biWidth = dw;
        // A negative height marks the rows as running from top to bottom.
        head.biHeight = -dh;
        head.biPlanes = 1;
        head.biBitCount = 24;
        head.biCompression = BI_RGB;
        drawn = SetDIBitsToDevice(dc, d.left, d.top, (DWORD)dw, (DWORD)dh, 0, 0, 0, (UINT)dh, small.bgr.data(),
                                  (const BITMAPINFO *)&head, DIB_RGB_COLORS);
      } else if (tile.block) {
        drawn = StretchDIBits(dc, d.left, d.top, dw, dh, 0, 0, tile.width, tile.height, tile.rows,
                              (const BITMAPINFO *)tile.block, DIB_RGB_COLORS, SRCCOPY);
      }
      // A tile without a pixel block leaves drawn at 0 and so is shown in grey like one that GDI
      // could not draw. One such tile is enough to switch the status text to the failure message.
      if (drawn == 0 || drawn == (int)GDI_ERROR) {
        HBRUSH grey = CreateSolidBrush(kFailed);
        FillRect(dc, &d, grey);
        DeleteObject(grey);
        failed = true;
      }
    }
  }
  RestoreDC(dc, saved2);
  char text[256];
  if (!failed)
    snprintf(text, sizeof text, Tr("表示  分割数[%dx%d]  スケール[%.3f]倍"), 16, 16, (double)z);
  else
    snprintf(text, sizeof text, Tr(" ★画像の表示に失敗しました。  分割数[ %d x %d ]  スケール[ %f ]倍"), 16, 16,
             (double)z);
  SendMessageA(w->status, SB_SETTEXTA, 2, (LPARAM)text);
}

namespace {

// ---------------------------------------------------------------------
// Zoom and scrolling

void Fit(QuorvelWindow *w) {
  if (w->image.status != 1) return;
  RECT frame;
  GetClientRect(w->view, &frame);
  // The halves are whole pixels: a width of 1001 gives a centre of 500.
  w->image.centreX = (float)(w->image.width / 2);
  w->image.centreY = (float)(w->image.height / 2);
  w->image.zoom = QuorvelFitZoom(frame.right, frame.bottom, w->image.width, w->image.height);
  Refresh(w);
}

void Scroll(QuorvelWindow *w, HWND bar, int code) {
  const bool horizontal = bar == w->hScroll;
  const int size = horizontal ? w->image.width : w->image.height;
  // A reference, so the assignment at the end changes the image's own centre on the axis of the
  // bar that was moved.
  float &centre = horizontal ? w->image.centreX : w->image.centreY;
  // The track position is asked of the bar because the scroll message carries only 16 bits of it,
  // too few for an image more than 65535 pixels wide or high.
  SCROLLINFO info = {sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, SB_CTL, &info);
  float c = centre;
  // Steps are fractions of the image, not of the visible part: with a width of 2000 an arrow moves
  // 100 pixels and a page 250, at any zoom.
  switch (code) {
    case SB_LINEUP: c -= size / 20; break;
    case SB_LINEDOWN: c += size / 20; break;
    case SB_PAGEUP: c -= size / 8; break;
    case SB_PAGEDOWN: c += size / 8; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: c = (float)info.nTrackPos; break;
    case SB_TOP: c = 0; break;
    case SB_BOTTOM: c = (float)size; break;
    // Other codes, such as the end of a scroll, change nothing and cause no repaint.
    default: return;
  }
  centre = c < 0 ? 0 : c > size ? (float)size : c;
  Refresh(w);
}

// Drawing with XOR a second time over the same corners restores the picture. Calls therefore come
// in pairs, and dragStart and dragNow must not change between the drawing and the erasing call.
void DrawDrag(QuorvelWindow *w) {
  HDC dc = GetDC(w->view);
  const int mode = SetROP2(dc, R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0xFF, 0xFF, 0x00) ^ 0);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, w->dragStart.x, w->dragStart.y, w->dragNow.x, w->dragNow.y);
  // The old objects go back first, because a pen must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SetROP2(dc, mode);
  ReleaseDC(w->view, dc);
}

void EndDrag(QuorvelWindow *w) {
  const RECT v = ViewRect(w);
  SeparatorImage &im = w->image;
  const float z = im.zoom;
  const int cx = (w->dragStart.x + w->dragNow.x) / 2, cy = (w->dragStart.y + w->dragNow.y) / 2;
  const int mx = (v.left + v.right) / 2, my = (v.top + v.bottom) / 2;
  // The distance from the middle of the view is turned back into image pixels: with mx = 340 and a
  // zoom of 0.5, a drag centred on x 490 moves the centre by 150 / 0.5 = 300. The old zoom is
  // needed here, so the new one is set afterwards. The result is held within the image.
  float nx = im.centreX + (float)(int)((cx - mx) / z), ny = im.centreY + (float)(int)((cy - my) / z);
  im.centreX = nx < 0 ? 0 : nx > im.width ? (float)im.width : nx;
  im.centreY = ny < 0 ? 0 : ny > im.height ? (float)im.height : ny;
  const int rw = abs(w->dragNow.x - w->dragStart.x), rh = abs(w->dragNow.y - w->dragStart.y);
  // A movement of at most two pixels both ways counts as a click and doubles the zoom.
  if (rw > 2 || rh > 2) {
    // The smaller factor wins, so the whole dragged area fits in the view. At a zoom of 0.5 with a
    // view 680 wide, a drag 100 wide gives 3.4. A drag with no extent on one axis gets the upper
    // zoom limit there, which avoids dividing by zero and leaves the choice to the other axis.
    const float a = rw ? z * (v.right - v.left) / rw : 20.0f, b = rh ? z * (v.bottom - v.top) / rh : 20.0f;
    im.zoom = a < b ? a : b;
  } else {
    im.zoom = z * 2;
  }
  im.zoom = QuorvelZoomClamp(im.zoom);
  Refresh(w);
}

// The view's record is its parent's.
QuorvelWindow *ViewOwner(HWND view) { return QuorvelWindowOf(GetParent(view)); }

// While the mouse is captured it can be left of or above the view. The casts to short keep those
// positions negative: 0xFFF6 becomes -10 instead of 65526.
POINT MousePoint(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

LRESULT OnViewPaint(QuorvelWindow *w, HWND view, WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(view, &ps);
  // Painting allocates and may throw, and EndPaint has to follow BeginPaint even then.
  NoThrowVoid([&] { QuorvelPaintView(w, dc); });
  EndPaint(view, &ps);
  return 0;
}

// Reports the background as erased without drawing; QuorvelPaintView fills the border and the
// image area itself.
LRESULT OnViewErase(QuorvelWindow *, HWND, WPARAM, LPARAM) { return 1; }

LRESULT OnViewCursor(QuorvelWindow *w, HWND view, WPARAM, LPARAM) {
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(view, &p);
  const RECT v = ViewRect(w);
  SetCursor(LoadCursor(NULL, PtInRect(&v, p) ? IDC_CROSS : IDC_ARROW));
  return TRUE;
}

LRESULT OnViewLeftDown(QuorvelWindow *w, HWND view, WPARAM, LPARAM lParam) {
  const POINT at = MousePoint(lParam);
  const RECT v = ViewRect(w);
  if (w->image.status != 1 || !PtInRect(&v, at)) return 0;
  w->dragging = true;
  w->dragStart = w->dragNow = at;
  // Capture keeps the move and button-up messages coming when the mouse leaves the view during the
  // drag.
  SetCapture(view);
  DrawDrag(w);
  return 0;
}

LRESULT OnViewMouseMove(QuorvelWindow *w, HWND, WPARAM, LPARAM lParam) {
  if (w->dragging) {
    // The first call erases the old rectangle and so must run before dragNow changes; the second
    // draws the new one.
    DrawDrag(w);
    w->dragNow = MousePoint(lParam);
    DrawDrag(w);
  }
  return 0;
}

LRESULT OnViewRightDown(QuorvelWindow *w, HWND, WPARAM, LPARAM) {
  // The right button abandons the drag: the rectangle is erased and the centre and zoom stay as
  // they were.
  if (w->dragging) {
    DrawDrag(w);
    w->dragging = false;
    ReleaseCapture();
  }
  return 0;
}

LRESULT OnViewLeftUp(QuorvelWindow *w, HWND, WPARAM, LPARAM lParam) {
  if (w->dragging) {
    // The rectangle is erased with the corners it was drawn with, before the final position is
    // taken for EndDrag.
    DrawDrag(w);
    w->dragging = false;
    w->dragNow = MousePoint(lParam);
    ReleaseCapture();
    EndDrag(w);
  }
  return 0;
}

const MessageHandler<QuorvelWindow> kViewHandlers[] = {
    {WM_PAINT, OnViewPaint},         {WM_ERASEBKGND, OnViewErase},     {WM_SETCURSOR, OnViewCursor},
    {WM_LBUTTONDOWN, OnViewLeftDown}, {WM_MOUSEMOVE, OnViewMouseMove}, {WM_RBUTTONDOWN, OnViewRightDown},
    {WM_LBUTTONUP, OnViewLeftUp},
};

LRESULT CALLBACK ViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
  QuorvelWindow *w = ViewOwner(view);
  LRESULT result = 0;
  if (w && WindowDispatch(kViewHandlers, w, view, message, wParam, lParam, &result)) return result;
  return DefWindowProcA(view, message, wParam, lParam);
}

// ---------------------------------------------------------------------
// Commands

// The plate views and the masks they load, in menu order.
const int kPlateViews[5] = {IDM_PLATES_ALL, IDM_PLATE_C, IDM_PLATE_M, IDM_PLATE_Y, IDM_PLATE_K};
// One bit for each plate, 15 being all four. Command indexes this table with id - IDM_PLATES_ALL,
// so the five command numbers must be consecutive and in this order.
const int kPlateMasks[5] = {15, 1, 2, 4, 8};

// The View menu checks the plate view shown (mask 0: none).
void CheckPlateView(QuorvelWindow *w, int mask) {
  HMENU menu = GetMenu(w->window);
  for (int i = 0; i < 5; ++i)
    CheckMenuItem(menu, (UINT)kPlateViews[i], MF_BYCOMMAND | (kPlateMasks[i] == mask ? MF_CHECKED : MF_UNCHECKED));
}

// The icon menus draw no check mark of their own: a checked item without
// an icon gets one in the icon's place.
void DrawMenuCheck(const DRAWITEMSTRUCT *d) {
  if (!(d->itemState & ODS_CHECKED)) return;
  // A disabled item keeps the plain menu text colour even while the selection is on it.
  const bool selected = (d->itemState & ODS_SELECTED) && !(d->itemState & ODS_DISABLED);
  HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  HGDIOBJ old = SelectObject(d->hDC, pen);
  // The mark is centred in a 15-pixel height: in an item 21 pixels high it starts 3 pixels down.
  const int x = d->rcItem.left + 3, y = d->rcItem.top + (d->rcItem.bottom - d->rcItem.top - 15) / 2;
  const POINT mark[3] = {{x + 3, y + 7}, {x + 6, y + 10}, {x + 12, y + 3}};
  Polyline(d->hDC, mark, 3);
  SelectObject(d->hDC, old);
  DeleteObject(pen);
}

void Load(QuorvelWindow *w) {
  SeparatorImageReset(&w->image);
  // Cached tiles are matched by size alone, so one kept from the previous image could be drawn as
  // part of the new one.
  w->reduced.clear();
  CheckPlateView(w, 0);
  // The image path may hold a file dialog's list: two zero bytes end it.
  char list[sizeof w->settings.imagePath + 2];
  // The whole field is copied, because a multiple selection holds a folder and then names,
  // separated by zero bytes; a string copy would stop after the folder.
  memcpy(list, w->settings.imagePath, sizeof w->settings.imagePath);
  list[sizeof list - 2] = list[sizeof list - 1] = '\0';
  if (SeparatorImageLoad(&w->image, list, 0, w->window) != 1) {
    char text[2300];
    snprintf(text, sizeof text, Tr("入力ファイルを読み込めません。\n%s"), w->settings.imagePath);
    ErrorBox(w->window, text);
  } else {
    Fit(w);
  }
  ShowMemory(w);
  ShowCaption(w);
  ShowInfo(w);
  // Fit refreshes only for a loaded image. After a failure this call is what clears the old
  // picture from the view.
  Refresh(w);
}

void Open(QuorvelWindow *w) {
  std::string filter = "TIFF (*.tiff, *.tif)|*.tiff;*.tif|BMP (*.bmp, *.dib)|*.bmp;*.dib|"
                       "JPEG (*.jpeg, *.jpg)|*.jpeg;*.jpg|PNG (*.png)|*.png|GIF (*.gif)|*.gif|"
                       "PSD (*.psd)|*.psd|EPS (*.eps)|*.eps|PDF (*.pdf)|*.pdf|AI (*.ai)|*.ai|";
  filter += Tr("すべてのファイル (*.*)|*.*|");
  // The dialog wants its filter as zero-terminated pairs with one more zero at the end. A literal
  // with zeros inside would be cut at the first when it becomes a std::string, so bars stand in
  // for them until here.
  for (char &c : filter)
    if (c == '|') c = '\0';
  filter += '\0';
  // The dialog works on a copy, so cancelling leaves the stored path as it was. The copy also
  // offers the last path as the starting choice.
  char selection[sizeof w->settings.imagePath];
  memcpy(selection, w->settings.imagePath, sizeof selection);
  selection[sizeof selection - 1] = '\0';
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = w->window;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = selection;
  ofn.nMaxFile = sizeof selection;
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&ofn)) return;
  memcpy(w->settings.imagePath, selection, sizeof selection);
  Load(w);
}

void ShowPlates(QuorvelWindow *w, int mask) {
  SeparatorImageReset(&w->image);
  w->reduced.clear();
  // The plate paths are put into the image itself, so the load below gets no list. The count of 4
  // is also how Command recognises that plates are on show.
  for (int i = 0; i < 4; ++i) CopyTextField(w->image.paths[i], MAX_PATH, w->settings.screening.platePaths[i]);
  w->image.count = 4;
  if (SeparatorImageLoad(&w->image, NULL, mask, w->window) == 1) {
    Fit(w);
    CheckPlateView(w, mask);
  } else {
    CheckPlateView(w, 0);
    ErrorBox(w->window, Tr("入力ファイルを読み込めません。"));
  }
  ShowMemory(w);
  ShowCaption(w);
  ShowInfo(w);
  Refresh(w);
}

void Separate(QuorvelWindow *w) {
  // Only a single loaded image can be separated; a plate view has a count of 4 and is turned away.
  // Each later step must return 1 before the next one runs, and the finished plates are then shown
  // together.
  if (w->image.status != 1 || w->image.count != 1) return;
  if (ScreenDialog(w->window, &w->settings) != 1) return;
  if (SeparatePlates(&w->settings, w->image.paths[0], w->window) != 1) return;
  ShowPlates(w, 15);
}

void Command(QuorvelWindow *w, int id) {
  const bool shown = w->image.status == 1;
  switch (id) {
    case IDM_OPEN: Open(w); break;
    case IDM_LOAD:
    case IDM_RELOAD: Load(w); break;
    case IDM_SEPARATE: Separate(w); break;
    case IDM_PLATES_ALL:
    case IDM_PLATE_C:
    case IDM_PLATE_M:
    case IDM_PLATE_Y:
    case IDM_PLATE_K: {
      if (shown && w->image.count == 4) ShowPlates(w, kPlateMasks[id - IDM_PLATES_ALL]);
      break;
    }
    case IDM_PROFILE: {
      // The selection dialog of the colour library, where it offers one.
      typedef int (*SelectFn)(HWND, ProfileSelection *);
      // This finds the library only if it is already loaded and takes no reference, so there is
      // nothing to release.
      HMODULE tintra = GetModuleHandleA("Tintra.dll");
      SelectFn select = tintra ? (SelectFn)(void *)GetProcAddress(tintra, "jColorProfileSelectDlg") : NULL;
      if (select && select(w->window, &w->settings.profile) == 1)
        jColorSetupProfile(w->settings.profile.rgbPath, w->settings.profile.cmykPath, w->settings.profile.intent);
      break;
    }
    case IDM_SEND:
      // The close is posted, not sent, because closing deletes the record that this command is
      // still using.
      if (shown && SendDialog(w->window, &w->settings, w->image.paths) == 1 && w->settings.sendEnd == 1)
        PostMessageA(w->window, WM_CLOSE, 0, 0);
      break;
    case IDM_ENVIRONMENT: EnvironmentDialog(w->window, &w->settings); break;
    case IDM_VERSION: VersionDialog(w->window); break;
    case IDM_HELP: ShowHelp(w->settings.helpPath); break;
    case IDM_EXIT: PostMessageA(w->window, WM_CLOSE, 0, 0); break;
    case IDM_FIT: Fit(w); break;
    case IDM_ZOOM_IN:
      if (shown) w->image.zoom = QuorvelZoomIn(w->image.zoom), Refresh(w);
      break;
    case IDM_ZOOM_OUT:
      if (shown) w->image.zoom = QuorvelZoomOut(w->image.zoom), Refresh(w);
      break;
  }
}

// ---------------------------------------------------------------------
// Creation and closing

void CreateChildren(QuorvelWindow *w, HWND window) {
  HINSTANCE instance = gInstance;
  const DWORD child = WS_CHILD | WS_VISIBLE;
  w->toolbarBitmap = LoadBitmapA(instance, "QUORVEL_TOOLBAR");
  w->menuIcons = jMenuInit(window);
  // The second number is the picture's index in the toolbar bitmap, the same as in kButtons below;
  // the two tables have to agree.
  static const int kMenuIcons[][2] = {{IDM_OPEN, 0}, {IDM_SEND, 2},     {IDM_SEPARATE, 3}, {IDM_FIT, 4},
                                      {IDM_ZOOM_IN, 5}, {IDM_ZOOM_OUT, 6}, {IDM_HELP, 7}};
  for (const auto &item : kMenuIcons) jMenuSetIcon(w->menuIcons, (UINT)item[0], w->toolbarBitmap, item[1]);
  // The bars and the corner lie over the view frame, which clips them out.
  w->hScroll = CreateWindowA("SCROLLBAR", "", child | SBS_HORZ, 0, 0, 0, 0, window, NULL, instance, NULL);
  w->vScroll = CreateWindowA("SCROLLBAR", "", child | SBS_VERT, 0, 0, 0, 0, window, NULL, instance, NULL);
  w->corner = CreateWindowA("STATIC", "", child, 0, 0, 0, 0, window, NULL, instance, NULL);
  w->view = CreateWindowExA(WS_EX_CLIENTEDGE, kViewClass, "", child | WS_CLIPSIBLINGS, 0, 0, 0, 0, window, NULL,
                            instance, NULL);
  w->toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", child | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP, 0, 0, 0, 0,
                               window, NULL, instance, NULL);
  // The toolbar must know the size of TBBUTTON before the first button is added.
  SendMessageA(w->toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  w->toolbarImages = ImageList_LoadImageA(instance, "QUORVEL_TOOLBAR", 16, 0, RGB(0xC0, 0xC0, 0xC0), IMAGE_BITMAP,
                                          LR_CREATEDIBSECTION);
  SendMessageA(w->toolbar, TB_SETIMAGELIST, 0, (LPARAM)w->toolbarImages);
  const struct {
    int id, image;
  } kButtons[] = {{0, -1}, {IDM_OPEN, 0}, {IDM_SEND, 2}, {0, -1}, {IDM_SEPARATE, 3}, {0, -1},
                  {IDM_FIT, 4}, {IDM_ZOOM_IN, 5}, {IDM_ZOOM_OUT, 6}, {0, -1}};
  for (const auto &b : kButtons) {
    TBBUTTON button = {};
    // For a separator this field is a width, and 0 asks for the default one.
    button.iBitmap = b.image < 0 ? 0 : b.image;
    button.idCommand = b.id;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = b.image < 0 ? BTNS_SEP : BTNS_BUTTON;
    SendMessageA(w->toolbar, TB_ADDBUTTONSA, 1, (LPARAM)&button);
  }
  w->status = CreateWindowExA(0, STATUSCLASSNAMEA, "", child | SBARS_SIZEGRIP, 0, 0, 0, 0, window, NULL, instance, NULL);
}

const char *ToolTip(int id) {
  switch (id) {
    case IDM_OPEN: return "ファイルを開く";
    case IDM_EXIT: return "終了";
    case IDM_ZOOM_IN: return "拡大";
    case IDM_ZOOM_OUT: return "縮小";
    case IDM_HELP: return "ヘルプ";
    case IDM_FIT: return "全体表示";
    case IDM_SEND: return "アプリケーションに送信";
    case IDM_SEPARATE: return "分版";
  }
  return NULL;
}

void Start(QuorvelWindow *w, HWND window) {
  w->window = window;
  SetWindowTextA(window, QUORVEL_NAME " " QUORVEL_VERSION);
  CreateChildren(w, window);
  char program[MAX_PATH] = "";
  GetModuleFileNameA(NULL, program, sizeof program);
  SeparatorSettingsInit(&w->settings, program);
  RECT r;
  // The present rectangle goes in before the settings are loaded, so that fields the load leaves
  // alone still give MoveWindow a usable place.
  if (GetWindowRect(window, &r)) {
    w->settings.winLeft = r.left, w->settings.winTop = r.top;
    w->settings.winRight = r.right, w->settings.winBottom = r.bottom;
  }
  SeparatorImageInit(&w->image);
  SeparatorSettingsLoad(&w->settings);
  MoveWindow(window, w->settings.winLeft, w->settings.winTop, w->settings.winRight - w->settings.winLeft,
             w->settings.winBottom - w->settings.winTop, TRUE);
  jColorSetupProfile(w->settings.profile.rgbPath, w->settings.profile.cmykPath, w->settings.profile.intent);
  // MoveWindow leads to a layout only when the size really changes, so the first layout is done
  // here in any case.
  Layout(w);
  ShowMemory(w);
  ShowCaption(w);
  SetScrollBars(w);
  if (w->argument[0]) {
    // Load passes on the whole field as a list, so names left from a stored multiple selection
    // must not follow the argument.
    memset(w->settings.imagePath, 0, sizeof w->settings.imagePath);
    CopyTextField(w->settings.imagePath, sizeof w->settings.imagePath, w->argument);
    // Posted, so that loading starts from the message loop, after WM_CREATE has returned.
    PostMessageA(window, WM_COMMAND, IDM_LOAD, 0);
  }
}

void Finish(QuorvelWindow *w) {
  // The menu icons were set from toolbarBitmap, so they are ended before the bitmap is deleted.
  if (w->menuIcons) jMenuEnd(w->menuIcons);
  w->menuIcons = NULL;
  if (w->toolbarImages) ImageList_Destroy(w->toolbarImages);
  if (w->toolbarBitmap) DeleteObject(w->toolbarBitmap);
  RECT r;
  // The rectangle of a minimised window is not its real place, so the earlier values are kept.
  // This has to happen before the settings are closed below.
  if (!IsIconic(w->window) && GetWindowRect(w->window, &r)) {
    w->settings.winLeft = r.left, w->settings.winTop = r.top;
    w->settings.winRight = r.right, w->settings.winBottom = r.bottom;
  }
  SeparatorSettingsExit(&w->settings);
  SeparatorImageReset(&w->image);
  w->reduced.clear();
  jColorEndProfile();
}

const WindowSlot kMainSlot = WindowSlot::UserData();

LRESULT OnCreate(QuorvelWindow *w, HWND window, WPARAM, LPARAM) {
  const bool started = NoThrow(false, [&] {
    Start(w, window);
    return true;
  });
  // Returning -1 from WM_CREATE makes CreateWindowExA destroy the window and return NULL.
  return started ? 0 : -1;
}

LRESULT OnSize(QuorvelWindow *w, HWND, WPARAM, LPARAM) {
  // Layout measures the toolbar, so size messages are ignored while there is none.
  if (w->toolbar) Layout(w);
  return 0;
}

LRESULT OnCommand(QuorvelWindow *w, HWND, WPARAM wParam, LPARAM) {
  NoThrowVoid([&] { Command(w, LOWORD(wParam)); });
  return 0;
}

LRESULT OnScroll(QuorvelWindow *w, HWND, WPARAM wParam, LPARAM lParam) {
  // lParam is the handle of the bar, by which Scroll tells the axis; one handler therefore serves
  // both messages.
  if (w->image.status == 1) Scroll(w, (HWND)lParam, LOWORD(wParam));
  return 0;
}

LRESULT OnClose(QuorvelWindow *, HWND window, WPARAM, LPARAM) {
  DestroyWindow(window);
  return 0;
}

LRESULT OnDestroy(QuorvelWindow *w, HWND, WPARAM, LPARAM) {
  NoThrowVoid([&] { Finish(w); });
  // The message loop is ended only if the creator asked for it, so the window can also live in a
  // program that goes on after it closes.
  if (w->quitOnDestroy) PostQuitMessage(0);
  return 0;
}

const MessageHandler<QuorvelWindow> kMainHandlers[] = {
    {WM_CREATE, OnCreate}, {WM_SIZE, OnSize},   {WM_COMMAND, OnCommand},
    {WM_HSCROLL, OnScroll}, {WM_VSCROLL, OnScroll}, {WM_CLOSE, OnClose}, {WM_DESTROY, OnDestroy},
};

LRESULT OnNotify(LPARAM lParam) {
  NMHDR *header = (NMHDR *)lParam;
  if (header && header->code == TTN_GETDISPINFOA) {
    NMTTDISPINFOA *tip = (NMTTDISPINFOA *)lParam;
    const char *text = ToolTip((int)header->idFrom);
    // Only the pointer is handed over, so the text must outlive this call. An unknown id leaves
    // the tip as it was.
    if (text) tip->lpszText = (char *)Tr(text);
  }
  return 0;
}

// The menu icons' items (wParam 0); false for any other control's.
bool OnMenuItem(QuorvelWindow *w, HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  if (!w || !w->menuIcons || wParam != 0) return false;
  if (message == WM_MEASUREITEM) {
    *result = jMenuMeasureItem(w->menuIcons, window, (MEASUREITEMSTRUCT *)lParam);
    return true;
  }
  const DRAWITEMSTRUCT *d = (const DRAWITEMSTRUCT *)lParam;
  const int drawn = jMenuDrawItem(w->menuIcons, d);
  const MenuIconItem *item = jMenuFindInfo(w->menuIcons, d->itemID);
  if (drawn && item && !item->icon) DrawMenuCheck(d);
  *result = drawn;
  return true;
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The record comes in through the last argument of CreateWindowExA. Messages sent before this
  // one find no record, which is why w can be NULL below.
  if (message == WM_NCCREATE)
    WindowStateSet(window, kMainSlot, ((CREATESTRUCTA *)lParam)->lpCreateParams);
  QuorvelWindow *w = QuorvelWindowOf(window);
  LRESULT result = 0;
  switch (message) {
    case WM_CREATE:
      if (!w) return -1;
      break;
    case WM_SIZE:
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_DESTROY:
      // These handlers use the record without a check of their own. WM_CLOSE is not listed because
      // its handler does not touch it.
      if (!w) return 0;
      break;
    case WM_NOTIFY: return OnNotify(lParam);
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      if (OnMenuItem(w, window, message, wParam, lParam, &result)) return result;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_NCDESTROY:
      // This is the last message a window gets, and WM_DESTROY, which still needs the record, has
      // already been handled.
      delete (QuorvelWindow *)WindowStateTake(window, kMainSlot);
      return DefWindowProcA(window, message, wParam, lParam);
  }
  if (WindowDispatch(kMainHandlers, w, window, message, wParam, lParam, &result)) return result;
  return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterClasses(HINSTANCE instance) {
  WindowClassInfo main;
  main.name = QUORVEL_CLASS;
  main.proc = MainProc;
  main.style = 0;
  main.icon = LoadIconA(instance, "QUORVEL_ICON");
  main.smallIcon = (HICON)LoadImageA(instance, "SMALL", IMAGE_ICON, 16, 16, 0);
  main.background = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  WindowClassInfo view;
  view.name = kViewClass;
  view.proc = ViewProc;
  view.style = 0;
  return WindowRegisterClass(instance, main) && WindowRegisterClass(instance, view);
}

}  // namespace

HINSTANCE QuorvelInstance() { return gInstance ? gInstance : GetModuleHandleA(NULL); }

QuorvelWindow *QuorvelWindowOf(HWND window) {
  if (!window) return NULL;
  char name[32] = "";
  GetClassNameA(window, name, sizeof name);
  // The slot is the window's user data, which windows of other classes may use for their own
  // values. The class is checked first, so that such a value is not taken for a record.
  if (strcmp(name, QUORVEL_CLASS) != 0) return NULL;
  return WindowState<QuorvelWindow>(window, kMainSlot);
}

HWND QuorvelWindowCreate(HINSTANCE instance, const char *argument, bool quitOnDestroy) {
  gInstance = instance;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  if (!RegisterClasses(instance)) return NULL;
  QuorvelWindow *w = new (std::nothrow) QuorvelWindow;
  if (!w) return NULL;
  w->quitOnDestroy = quitOnDestroy;
  CopyTextField(w->argument, sizeof w->argument, argument ? argument : "");
  HMENU menu = LoadMenuA(instance, Tr("QUORVEL_MENU"));
  // Once MainProc has stored w, the window owns the record and the caller must not delete it.
  HWND window = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_OVERLAPPEDWINDOW, QUORVEL_CLASS, QUORVEL_NAME,
                                WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 700, 500, NULL, menu, instance, w);
  if (!window) {
    if (menu) DestroyMenu(menu);
    // WM_NCDESTROY freed the record when the window got that far.
  }
  return window;
}

float QuorvelZoomClamp(float zoom) { return zoom < 0.001f ? 0.001f : zoom > 20.0f ? 20.0f : zoom; }
// Zooming in and out again returns to the same value except at the limits: 16 goes to 20 instead
// of 24, and back to about 13.3.
float QuorvelZoomIn(float zoom) { return QuorvelZoomClamp(zoom * 1.5f); }
float QuorvelZoomOut(float zoom) { return QuorvelZoomClamp(zoom / 1.5f); }

float QuorvelFitZoom(int frameWidth, int frameHeight, int width, int height) {
  if (width <= 0 || height <= 0) return 1.0f;
  // Leaves about 10 pixels free on each side. A frame of 696 x 444 and an image of 2000 x 3000
  // give 0.338 and 0.141; the smaller one shows the whole image. A frame under 20 pixels gives a
  // negative factor, which the clamp raises to 0.001.
  const float a = (float)(frameWidth - 20) / width, b = (float)(frameHeight - 20) / height;
  return QuorvelZoomClamp(a < b ? a : b);
}

std::string QuorvelImageInfo(const SeparatorImage *image) {
  const char *kind = "";
  // A colour space not listed leaves the name empty; the rest of the text is still written.
  switch (image->colourSpace) {
    case IMGCS_BILEVEL: kind = Tr("2値カラー"); break;
    case IMGCS_GRAY: kind = Tr("モノカラー"); break;
    case IMGCS_RGB:
    case IMGCS_RGBA:
    case IMGCS_BGR:
    case IMGCS_BGRA: kind = "RGB"; break;
    case IMGCS_CMYK: kind = "CMYK"; break;
  }
  char text[256];
  snprintf(text, sizeof text, Tr(" 画像情報  %s(x%d)  [%dx%d]pixel  [%dx%d]dpi"), kind, image->count, image->width,
           image->height, image->xResolution, image->yResolution);
  return text;
}

std::string QuorvelMemoryText(unsigned long bytes) {
  char text[128];
  // The units are powers of ten and fractions are cut off: 999 stays in bytes, and 12345678
  // becomes 12,345 Kbytes. The last form pads the lower group with zeros, so 2005000 reads 2,005
  // and not 2,5.
  if (bytes < 1000)
    snprintf(text, sizeof text, Tr(" メモリー使用  %d bytes"), (int)bytes);
  else if (bytes < 1000000)
    snprintf(text, sizeof text, Tr(" メモリー使用  %d Kbytes"), (int)(bytes / 1000));
  else
    snprintf(text, sizeof text, Tr(" メモリー使用  %d,%03d Kbytes"), (int)(bytes / 1000000), (int)(bytes / 1000 % 1000));
  return text;
}
