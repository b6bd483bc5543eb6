// Skinned frame windows and dialogs: the frame procedure sits in front of
// the window's own procedure, draws the non-client area (border images,
// logo, caption, own caption buttons) from \WINDOW_DESIGN, runs the own
// system menu and keeps the shadow window behind the frame.
#include "frame_internal.h"
#include "no_throw.h"
#include <string.h>

namespace {

const char kKind[] = "\\WINDOW_DESIGN";
// Indexed by button number, so the order must match kMin, kMax, kClose. FrameState's hot and
// pressed hold these HT codes, not the button numbers, and 0 in them means no button.
const int kHitCodes[kButtons] = {HTMINBUTTON, HTMAXBUTTON, HTCLOSE};

// ---------------------------------------------------------------------
// Design
// ---------------------------------------------------------------------

void FreeDesign(FrameState *s) {
  // Every list handle is reset to NULL after it is destroyed, because ReadDesign calls this before
  // each reading and FrameStateFree calls it once more at the end.
  for (DesignImage &image : s->images) DesignImageFree(&image);
  for (HIMAGELIST &list : s->lists) {
    if (list) ImageList_Destroy(list);
    list = NULL;
  }
}

// Runs before any key is read, so a design that cannot be opened still leaves a frame that can be
// laid out: black fill, no images, buttons of zero size. Slots 0 and 1 of buttonSep are the x and
// y gaps of a normal window, slots 2 and 3 those of a maximised one.
void SetDefaults(FrameState *s) {
  s->fillColor = RGB(0, 0, 0);
  s->colorKey = kNoColor;
  s->logoOrigin = s->logoX = s->logoY = 0;
  s->shadowColor = RGB(0, 0, 0);
  s->shadowLength = 8;
  s->shadowDepth = 100;
  for (int &r : s->radii) r = 0;
  s->titleActive = RGB(0, 0, 0);
  s->titleInactive = RGB(102, 102, 102);
  s->iconWidth = s->iconHeight = 0;
  s->titleX = s->titleXZoomed = 2;
  s->titleY = s->titleYZoomed = 0;
  memset(s->buttonSep, 0, sizeof s->buttonSep);
  s->buttonSep[kClose][0] = s->buttonSep[kClose][2] = 5;
  memset(s->buttonSize, 0, sizeof s->buttonSize);
  s->expBorder = s->expHeight = 0;
}

// The first image makes the list (24-bit, no mask, its size); later images
// join it only when it exists.
void ListImage(DesignReader *reader, const char *key, HIMAGELIST *list, SIZE *size, bool first) {
  // Without a list there is no cell size to fit, so when the first image is missing or unreadable
  // the button gets no list and keeps its size of zero.
  if (!first && !*list) return;
  HBITMAP bitmap = reader->Bitmap(key);
  if (!bitmap) return;
  if (first) {
    BITMAP info;
    if (GetObjectA(bitmap, sizeof info, &info) && info.bmWidth > 0) {
      int height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
      *list = ImageList_Create(info.bmWidth, height, ILC_COLOR24, 6, 0);
      // The first image also fixes the button's size, which Layout uses for the rectangle that is
      // drawn and hit-tested.
      if (*list) {
        size->cx = info.bmWidth;
        size->cy = height;
      }
    }
  }
  if (*list) ImageList_Add(*list, bitmap, NULL);
  // ImageList_Add copies the pixels, so the bitmap read from the design is still ours to delete.
  DeleteObject(bitmap);
}

// Replaces the whole design: old images go first, then defaults, then whatever the new design
// sets. It does not lay out or repaint, so callers have to do that; OnSetDesign forces a frame
// change and posts WM_SIZE for it.
void ReadDesign(FrameState *s, HREGS design) {
  FreeDesign(s);
  SetDefaults(s);
  DesignReader reader(design);
  // On failure the defaults set above stay in force.
  if (!DesignReadBegin(s->copy, design, kKind, &reader)) return;

  if (reader.Open("\\WINDOW_DESIGN\\BACKGROUND")) {
    static const char *const kImageKeys[kFrameImages] = {"LT_IMG", "LM_IMG", "LB_IMG",
                                                         "CT_IMG", "CB_IMG", "RT_IMG",
                                                         "RM_IMG", "RB_IMG", "LOGO_IMG"};
    for (int i = 0; i < kFrameImages; ++i) reader.Image(kImageKeys[i], &s->images[i]);
    reader.Color("CM_COLOR", &s->fillColor, false);
    reader.Color("TP_COLOR", &s->colorKey, false);
    reader.IntInSet("LOGO_ORIGIN", &s->logoOrigin, 0, 3);
    reader.IntClamp("LOGO_XPOS", &s->logoX, 0, 1000);
    reader.IntClamp("LOGO_YPOS", &s->logoY, 0, 1000);
    reader.Color("SH_COLOR", &s->shadowColor, false);
    reader.IntClamp("SH_LENGTH", &s->shadowLength, 0, 50);
    reader.IntClamp("SH_DEPTH", &s->shadowDepth, 0, 500);
    static const char *const kRadii[4] = {"LT_RADIUS", "LB_RADIUS", "RT_RADIUS", "RB_RADIUS"};
    for (int i = 0; i < 4; ++i) reader.IntClamp(kRadii[i], &s->radii[i], 0, 50);
  }
  if (reader.Open("\\WINDOW_DESIGN\\CAPTION")) {
    static const char *const kMinKeys[] = {"MIN_UP_IMG", "MIN_HL_IMG", "MIN_DW_IMG"};
    // The position in this array becomes the index in the image list: 0 to 2 for maximise, 3 to 5
    // for restore. FramePaintPicture counts on it when it adds 3 for a maximised window.
    static const char *const kMaxKeys[] = {"MAX_UP_IMG",     "MAX_HL_IMG",     "MAX_DW_IMG",
                                           "RESTORE_UP_IMG", "RESTORE_HL_IMG", "RESTORE_DW_IMG"};
    static const char *const kCloseKeys[] = {"CLOSE_UP_IMG", "CLOSE_HL_IMG", "CLOSE_DW_IMG"};
    for (int i = 0; i < 3; ++i)
      ListImage(&reader, kMinKeys[i], &s->lists[kMin], &s->buttonSize[kMin], i == 0);
    for (int i = 0; i < 6; ++i)
      ListImage(&reader, kMaxKeys[i], &s->lists[kMax], &s->buttonSize[kMax], i == 0);
    for (int i = 0; i < 3; ++i)
      ListImage(&reader, kCloseKeys[i], &s->lists[kClose], &s->buttonSize[kClose], i == 0);
    reader.Color("TITLE_COLOR_ACTIVE", &s->titleActive, false);
    reader.Color("TITLE_COLOR_INACTIVE", &s->titleInactive, false);
    int icon;
    // A size that is given is held to 1..32, so 48 becomes 32 and 0 becomes 1. A stored width of 0
    // therefore means that the design gave no size, and IconRect then measures the icon itself.
    if (reader.Int("ICON_SIZE", &icon)) s->iconWidth = s->iconHeight = icon < 1 ? 1 : icon > 32 ? 32 : icon;
    int v;
    // The plain keys write the normal and the maximised value together, so they must be read
    // before the _ZOOMED keys. The other way round they would overwrite what the _ZOOMED keys had
    // set.
    if (reader.Int("TITLE_XSEP", &v)) s->titleX = s->titleXZoomed = v < 0 ? 0 : v;
    if (reader.Int("TITLE_YSEP", &v)) s->titleY = s->titleYZoomed = v;
    reader.IntAtLeast("TITLE_XSEP_ZOOMED", &s->titleXZoomed, 0);
    reader.Int("TITLE_YSEP_ZOOMED", &s->titleYZoomed);
    static const char *const kSeps[kButtons][2] = {
        {"MIN_XSEP", "MIN_YSEP"}, {"MAX_XSEP", "MAX_YSEP"}, {"CLOSE_XSEP", "CLOSE_YSEP"}};
    for (int b = 0; b < kButtons; ++b)
      for (int axis = 0; axis < 2; ++axis)
        if (reader.Int(kSeps[b][axis], &v)) s->buttonSep[b][axis] = s->buttonSep[b][axis + 2] = v < 0 ? 0 : v;
    char key[32];
    for (int b = 0; b < kButtons; ++b)
      for (int axis = 0; axis < 2; ++axis) {
        // The longest name, CLOSE_XSEP_ZOOMED, takes 17 characters and the terminator, which fits
        // the 32 bytes. Longer names in kSeps need a larger buffer, since wsprintfA does not know
        // its size.
        wsprintfA(key, "%s_ZOOMED", kSeps[b][axis]);
        reader.IntAtLeast(key, &s->buttonSep[b][axis + 2], 0);
      }
    reader.IntAtLeast("EXP_BORDER", &s->expBorder, 0);
    reader.IntAtLeast("EXP_HEIGHT", &s->expHeight, 0);
  }
}

// ---------------------------------------------------------------------
// System menu
// ---------------------------------------------------------------------

HMENU BuildSysMenu(const FrameState *s) {
  // The caller owns the menu; FrameStateFree destroys it. The flags in FrameState must be filled
  // in first, since they decide which items start greyed.
  HMENU menu = CreatePopupMenu();
  if (!menu) return NULL;
  struct Item {
    const char *text;
    UINT command;
    bool enabled;
  } items[] = {{"元のサイズに戻す", SC_RESTORE, s->maxBox != 0},
               {"移動", SC_MOVE, true},
               {"サイズ変更", SC_SIZE, s->sizable != 0},
               {"最小化", SC_MINIMIZE, s->minBox != 0},
               {"最大化", SC_MAXIMIZE, s->maxBox != 0}};
  for (const Item &item : items)
    AppendMenuA(menu, MF_STRING | (item.enabled ? 0 : MF_GRAYED), item.command, VarnicText(item.text));
  AppendMenuA(menu, MF_SEPARATOR, 0, NULL);
  AppendMenuA(menu, MF_STRING, SC_CLOSE, VarnicText("閉じる"));
  SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
  return menu;
}

// Enables the items for the window's present state, tracks the menu at a screen position and sends
// the choice on. The command is sent, not posted, so the window and s may be gone on return: a
// caller that goes on using s has to check first, as NcButtonDown does.
void ShowSysMenu(HWND window, FrameState *s, int x, int y, const RECT *exclude) {
  if (!s->sysMenu) return;
  bool zoomed = IsZoomed(window) != 0, iconic = IsIconic(window) != 0;
  auto enable = [&](UINT command, bool on) {
    EnableMenuItem(s->sysMenu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  };
  enable(SC_MAXIMIZE, s->maxBox && !zoomed);
  enable(SC_MINIMIZE, s->minBox && !iconic);
  // Restore also applies to a minimised window, but here it still needs the maximise box.
  enable(SC_RESTORE, s->maxBox && (zoomed || iconic));
  enable(SC_SIZE, s->sizable && !zoomed && !iconic);
  enable(SC_MOVE, !zoomed && !iconic);
  TPMPARAMS params = {sizeof params, {0, 0, 0, 0}};
  // The excluded rectangle is in screen coordinates. It keeps the menu from covering the caption
  // icon when it has to open elsewhere for lack of room.
  if (exclude) params.rcExclude = *exclude;
  // TPM_RETURNCMD hands the choice back as the return value instead of a WM_COMMAND message, so it
  // can go out as WM_SYSCOMMAND like a choice from the system's own menu.
  UINT command = (UINT)TrackPopupMenuEx(s->sysMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, window,
                                        exclude ? &params : NULL);
  SendMessageA(window, WM_SYSCOMMAND, command, 0);
}

// ---------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------

RECT VisibleRect(HWND window, const FrameState *s) {
  // The part of the window that can be seen, in window coordinates. A maximised window hangs over
  // the screen edge by the system's border. The stored borderWidth also contains expBorder, so
  // that is given back at the top: with a system border of 8 and expBorder 4, borderWidth is 12
  // and the top is 12 - 4 = 8.
  RECT w;
  GetWindowRect(window, &w);
  RECT r = {0, 0, w.right - w.left, w.bottom - w.top};
  if (IsZoomed(window)) {
    InflateRect(&r, -s->borderWidth, -s->borderWidth);
    r.top -= s->expBorder;
  }
  return r;
}

// Measures the frame from where the client area really starts, then places the buttons from right
// to left. It has to run again after each change of size, state or design, because painting and
// hit testing both use the stored rectangles.
void Layout(HWND window, FrameState *s) {
  RECT w;
  GetWindowRect(window, &w);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  bool zoomed = IsZoomed(window) != 0;
  s->borderWidth = origin.x - w.left;
  // For a maximised window the height counts from the visible top, not the window's top. With the
  // client 42 below the window's top, borderWidth 12 and expBorder 4 it is 42 + 4 - 12 = 34, that
  // is 42 less the 8 hidden rows.
  s->captionHeight = origin.y - w.top + (zoomed ? s->expBorder - s->borderWidth : 0);
  // VisibleRect reads borderWidth, so this must come after the two measurements above.
  RECT visible = VisibleRect(window, s);
  int x = visible.right;
  const bool shown[kButtons] = {s->minShown != 0, s->maxShown != 0, s->closeShown != 0};
  for (int b = kClose; b >= kMin; --b) {
    RECT &r = s->buttons[b];
    // A button that is not shown keeps an empty rectangle, which hit testing and painting pass
    // over, and takes no room in the row.
    SetRectEmpty(&r);
    if (!shown[b]) continue;
    // Each gap lies to the right of its button. With the right edge at 400, a close gap of 5 and
    // width of 20, close covers 375 to 395; a maximise button with gap 0 and the same width then
    // covers 355 to 375.
    r.right = x - s->buttonSep[b][zoomed ? 2 : 0];
    r.left = r.right - s->buttonSize[b].cx;
    r.top = visible.top + s->buttonSep[b][zoomed ? 3 : 1];
    r.bottom = r.top + s->buttonSize[b].cy;
    x = r.left;
  }
}

HICON SmallIcon(HWND window) { return (HICON)GetClassLongPtrA(window, GCLP_HICONSM); }

// The caption icon's rectangle in window coordinates; empty without one.
RECT IconRect(HWND window, const FrameState *s) {
  RECT r = {0, 0, 0, 0};
  HICON icon = SmallIcon(window);
  if (!s->caption || !s->iconShown || !icon) return r;
  bool zoomed = IsZoomed(window) != 0;
  RECT visible = VisibleRect(window, s);
  int width = s->iconWidth, height = s->iconHeight;
  // The design gave no size, so the icon's own bitmaps are measured.
  if (width == 0) {
    ICONINFO info;
    if (GetIconInfo(icon, &info)) {
      BITMAP bm;
      HBITMAP source = info.hbmColor ? info.hbmColor : info.hbmMask;
      if (GetObjectA(source, sizeof bm, &bm)) {
        width = bm.bmWidth;
        // An icon without a colour bitmap keeps its two masks one above the other in hbmMask, so a
        // 32-pixel icon has a mask 64 high.
        height = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
      }
      // GetIconInfo makes new bitmaps for the caller. Left undeleted they would leak at each paint
      // and each click on the caption.
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    }
  }
  r.left = visible.left + (zoomed ? 0 : s->borderWidth);
  // Centred in the caption and then moved by the title's y offset: a caption of 30 and an icon of
  // 16 give 7 below the visible top, plus the offset.
  r.top = visible.top + (zoomed ? s->titleYZoomed : s->titleY) + (s->captionHeight - height) / 2;
  r.right = r.left + width;
  r.bottom = r.top + height;
  return r;
}

// ---------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------

// The client area in window coordinates.
RECT ClientInWindow(HWND window) {
  RECT w, c;
  GetWindowRect(window, &w);
  GetClientRect(window, &c);
  MapWindowPoints(window, NULL, (POINT *)&c, 2);
  OffsetRect(&c, -w.left, -w.top);
  return c;
}

// The window's rectangle less the client area, in window coordinates. The caller deletes the
// region.
HRGN NonClientRegion(HWND window) {
  RECT w, c = ClientInWindow(window);
  GetWindowRect(window, &w);
  HRGN region = CreateRectRgn(0, 0, w.right - w.left, w.bottom - w.top);
  HRGN client = CreateRectRgnIndirect(&c);
  CombineRgn(region, region, client, RGN_DIFF);
  DeleteObject(client);
  return region;
}

// Paints the picture into target (a DC with window coordinates), clipped to
// the non-client region and, when given, to clip (window coordinates).
void PaintInto(HWND window, FrameState *s, HDC target, HRGN clip) {
  RECT w;
  GetWindowRect(window, &w);
  int width = w.right - w.left, height = w.bottom - w.top;
  if (width <= 0 || height <= 0) return;
  HDC memory = CreateCompatibleDC(target);
  // Made from target, not from memory: a new memory DC holds a one-pixel monochrome bitmap, and a
  // bitmap compatible with it would have no colour.
  HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The whole picture is composed off screen and copied in one step, so fill, tiles and text do
    // not flicker one after another.
    FramePaintPicture(window, s, memory);
    HRGN region = NonClientRegion(window);
    // The clip region stays the caller's; it is only combined into our own region here.
    if (clip) CombineRgn(region, region, clip, RGN_AND);
    // The target may be a caller's DC, as in OnPrint, so its clipping is put back after the copy.
    int saved = SaveDC(target);
    ExtSelectClipRgn(target, region, RGN_AND);
    BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    RestoreDC(target, saved);
    DeleteObject(region);
    // A bitmap cannot be deleted while a DC holds it, so the old one goes back in before the
    // clean-up.
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
}

// update: a region in window coordinates, or NULL for everything.
void PaintNonClient(HWND window, FrameState *s, HRGN update) {
  // A window DC has its origin at the window's top left corner, which matches the coordinates of
  // the picture and of the update region.
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  PaintInto(window, s, dc, update);
  ReleaseDC(window, dc);
}

// A WM_NCPAINT or WM_NCACTIVATE region (screen coordinates) in window
// coordinates; NULL for "everything".
HRGN UpdateRegion(HWND window, WPARAM region) {
  // The value 1 stands for the whole frame in WM_NCPAINT, and WM_NCACTIVATE may carry 0 or -1.
  // Neither these nor a handle that is not a region can be combined, so they all mean a full
  // paint.
  if (region <= 1 || (LONG_PTR)region == -1 || GetObjectType((HGDIOBJ)region) != OBJ_REGION)
    return NULL;
  RECT w;
  GetWindowRect(window, &w);
  // The region in the message is not ours to move, so a copy is shifted; the caller deletes it.
  // With the window's left edge at 100, a region from 150 to 200 on the screen becomes 50 to 100.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(copy, (HRGN)region, NULL, RGN_COPY);
  OffsetRgn(copy, -w.left, -w.top);
  return copy;
}

void RepaintButtons(HWND window, FrameState *s) {
  // Starts empty and gathers the placed buttons. With none placed it stays empty, so nothing is
  // copied to the window, whereas NULL would have painted the whole frame.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (const RECT &r : s->buttons) {
    if (IsRectEmpty(&r)) continue;
    HRGN part = CreateRectRgnIndirect(&r);
    CombineRgn(region, region, part, RGN_OR);
    DeleteObject(part);
  }
  PaintNonClient(window, s, region);
  DeleteObject(region);
}

// ---------------------------------------------------------------------
// Shadow placement
// ---------------------------------------------------------------------

RECT ShadowRect(HWND window, const FrameState *s) {
  RECT r;
  GetWindowRect(window, &r);
  // Equal margins on all four sides: a frame from 100 to 500 with length 8 gives a shadow from 92
  // to 508.
  InflateRect(&r, s->shadowLength, s->shadowLength);
  return r;
}

void ShadowRedraw(HWND window, const FrameState *s) {
  // Posted, so the frame does not wait for the shadow to draw itself.
  if (s->shadow) PostMessageA(s->shadow, WM_COMMAND, kShadowRedraw, (LPARAM)window);
}

void ShadowBehind(HWND window, const FrameState *s) {
  if (s->shadow)
    SetWindowPos(s->shadow, window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void ShadowMove(HWND window, const FrameState *s) {
  if (!s->shadow) return;
  RECT r = ShadowRect(window, s);
  SetWindowPos(s->shadow, window, r.left, r.top, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
}

void ShadowResize(HWND window, const FrameState *s) {
  if (!s->shadow) return;
  if (IsIconic(window) || IsZoomed(window)) {
    // Only hides. ShadowShow brings the shadow back at a later WM_NCPAINT or WM_NCACTIVATE, once
    // the frame is restored.
    ShowWindow(s->shadow, SW_HIDE);
    return;
  }
  RECT r = ShadowRect(window, s);
  SetWindowPos(s->shadow, window, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  ShadowRedraw(window, s);
}

// Shown behind a visible frame; hidden while the frame is hidden, minimised
// or maximised, or when the design asks for no shadow.
void ShadowShow(HWND window, const FrameState *s) {
  if (!s->shadow) return;
  bool wanted = IsWindowVisible(window) && !IsIconic(window) && !IsZoomed(window) &&
                s->shadowLength >= 1;
  if (!wanted) {
    if (IsWindowVisible(s->shadow)) ShowWindow(s->shadow, SW_HIDE);
    return;
  }
  // Shown in its place behind the frame; the shadow puts itself back there
  // whenever the system moves it in the Z order (shadow.cpp).
  if (!IsWindowVisible(s->shadow))
    SetWindowPos(s->shadow, window, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Changes the Z order only when another window has come between, since this runs at each
  // non-client paint.
  if (GetWindow(window, GW_HWNDNEXT) != s->shadow) ShadowBehind(window, s);
}

// ---------------------------------------------------------------------
// Caption buttons
// ---------------------------------------------------------------------

int ButtonCode(WPARAM hit) {
  // Undoes the offset HitTest adds. Plain hit codes such as HTCAPTION do not come out as a button
  // code and give 0, which callers read as no button.
  LRESULT code = (LRESULT)hit - kOwnHitBase;
  return code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE ? (int)code : 0;
}

void NcMouseMove(HWND window, FrameState *s, WPARAM hit) {
  int b = ButtonCode(hit);
  if (b) {
    // Sliding off the pressed button drops the press, so releasing elsewhere does nothing. The hot
    // button is left as it was and follows at the next move, when nothing is pressed any more.
    if (s->pressed && s->pressed != b) {
      s->pressed = 0;
      RepaintButtons(window, s);
    } else if (!s->pressed && s->hot != b) {
      s->hot = b;
      RepaintButtons(window, s);
    }
  } else if (s->hot || s->pressed) {
    s->hot = s->pressed = 0;
    RepaintButtons(window, s);
  }
}

void NcButtonDown(HWND window, FrameState *s, WPARAM hit) {
  s->pressed = 0;
  if (hit == HTCAPTION) {
    // The caption click may have raised the frame, so the shadow is brought along behind it.
    ShadowBehind(window, s);
    RECT icon = IconRect(window, s);
    POINT cursor;
    RECT w;
    if (!IsRectEmpty(&icon) && GetCursorPos(&cursor) && GetWindowRect(window, &w)) {
      // IconRect answers in window coordinates, while the cursor and the menu position are in
      // screen coordinates.
      OffsetRect(&icon, w.left, w.top);
      if (PtInRect(&icon, cursor)) {
        ShowSysMenu(window, s, icon.left, icon.bottom, &icon);
        // The chosen command may have closed the window.
        if (!IsWindow(window) || WindowState<FrameState>(window, VRC_WINDOW_PROP) != s) return;
      }
    }
  } else if (int b = ButtonCode(hit)) {
    // The press is only remembered here. The command follows in NcButtonUp, when the release falls
    // on the same button.
    s->pressed = b;
  }
  RepaintButtons(window, s);
}

void NcButtonUp(HWND window, FrameState *s, WPARAM hit) {
  int b = ButtonCode(hit);
  if (b && b == s->pressed) {
    WPARAM command = b == HTCLOSE ? SC_CLOSE
                     : b == HTMAXBUTTON ? (IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE)
                                        : SC_MINIMIZE;
    // Posted, not sent: closing at once would free s, which the lines below and the repaint still
    // use.
    PostMessageA(window, WM_SYSCOMMAND, command, 0);
  }
  s->hot = s->pressed = 0;
  RepaintButtons(window, s);
}

LRESULT HitTest(HWND window, FrameState *s, LRESULT hit, LPARAM lParam) {
  // Places where the system would have its own buttons count as plain caption, because the own
  // buttons may lie elsewhere.
  if (hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTCLOSE) hit = HTCAPTION;
  RECT w;
  GetWindowRect(window, &w);
  // The halves are signed, since screen coordinates are negative on a monitor left of or above the
  // main one. A low word of 0xFFF6 is -10, and with the window's left edge at -100 it gives x =
  // 90.
  POINT p = {(short)LOWORD(lParam) - w.left, (short)HIWORD(lParam) - w.top};
  for (int b = kClose; b >= kMin; --b)
    if (PtInRect(&s->buttons[b], p)) return kOwnHitBase + kHitCodes[b];
  return hit;
}

// The frame's art continues under a transparent menu bar linked to it.
void MenubarBackdrop(HWND window, FrameState *s, const NMHDR *header) {
  HWND menubar = jGetMenuWindow(window);
  if (!header || !menubar || header->hwndFrom != menubar || header->code != (UINT)NM_CUSTOMDRAW)
    return;
  const NMCUSTOMDRAW *draw = (const NMCUSTOMDRAW *)header;
  if (draw->dwDrawStage != CDDS_PREPAINT || !draw->hdc) return;
  RECT w, bar;
  GetWindowRect(window, &w);
  GetWindowRect(menubar, &bar);
  OffsetRect(&bar, -w.left, -w.top);
  int width = w.right - w.left, height = w.bottom - w.top;
  HDC memory = CreateCompatibleDC(draw->hdc);
  HBITMAP bitmap = CreateCompatibleBitmap(draw->hdc, width, height);
  if (memory && bitmap && width > 0 && height > 0) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Only the strip under the bar is needed, so drawing is limited to it although the bitmap has
    // the size of the whole window.
    IntersectClipRect(memory, bar.left, bar.top, bar.right, bar.bottom);
    FramePaintPicture(window, s, memory);
    const RECT &rc = draw->rc;
    // The rectangle to draw counts from the menu bar, the picture from the window. With the bar 8
    // to the right of the window's edge, column 0 of the bar comes from column 8 of the picture.
    BitBlt(draw->hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, memory,
           bar.left + rc.left, bar.top + rc.top, SRCCOPY);
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
}

// Takes over s: the window holds it until OnDestroy, or it is freed here if the subclass fails.
// The state is stored before FrameProc goes in front, so the messages that follow find it.
void Skin(HWND window, FrameState *s) {
  const WindowSlot slot = WindowSlot::Property(VRC_WINDOW_PROP);
  WindowStateSet(window, slot, s);
  SetWindowLongPtrA(window, GWL_EXSTYLE, (LONG_PTR)(s->exStyle | WS_EX_LAYERED));
  // Without WS_SYSMENU the system shows no buttons or menu of its own in the caption. The original
  // style stays in s for the frame's decisions and for OnDestroy to put back.
  SetWindowLongPtrA(window, GWL_STYLE, (LONG_PTR)(s->style & ~WS_SYSMENU));
  if (!WindowSubclass(window, FrameProc, kFrameProcProp)) {
    // No memory for the subclass: the window stays plain.
    SetWindowLongPtrA(window, GWL_STYLE, (LONG_PTR)s->style);
    SetWindowLongPtrA(window, GWL_EXSTYLE, (LONG_PTR)s->exStyle);
    // Taken off the window before s is freed, or a later lookup would return a dead pointer.
    WindowStateTake(window, slot);
    FrameStateFree(s);
    return;
  }
  s->inner = WindowSubclassPrevious(window, kFrameProcProp);
  FrameApplyLayered(window, s);
  // The client area follows EXP_BORDER and EXP_HEIGHT from now on.
  SetWindowPos(window, NULL, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Makes OnSize measure again, since the layout made in FrameStateBuild came before the new style
  // and the larger borders.
  PostMessageA(window, WM_SIZE, 0, 0);
  PostMessageA(window, WM_PAINT, 0, 0);
}

// Returns the window it was given in each case, so a missing design or a failed build leaves a
// usable plain window.
HWND SkinCreated(HWND window, HREGS design) {
  // A dialog made inside a system-dialog bracket already wears the skin.
  if (!window || !design || WindowState<FrameState>(window, VRC_WINDOW_PROP)) return window;
  DWORD style = (DWORD)GetWindowLongPtrA(window, GWL_STYLE);
  DWORD exStyle = (DWORD)GetWindowLongPtrA(window, GWL_EXSTYLE);
  HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE);
  FrameState *s = FrameStateBuild(window, design, style, exStyle, instance, GetParent(window));
  if (s) Skin(window, s);
  return window;
}

}  // namespace

// ---------------------------------------------------------------------
// State
// ---------------------------------------------------------------------

FrameState *FrameStateBuild(HWND window, HREGS design, DWORD style, DWORD exStyle,
                            HINSTANCE instance, HWND owner) {
  if (!window || !design) return NULL;
  // The block has to come back zeroed: ReadDesign first frees the images and lists found in it,
  // and sysMenu is not written when the window has no system menu.
  FrameState *s = (FrameState *)jMemAlloc(sizeof(FrameState));
  if (!s) return NULL;
  s->active = 1;
  s->instance = instance;
  s->inner = NULL;  // set when the frame's procedure is put in front
  s->style = style;
  s->exStyle = exStyle;
  // An overlapped window has a caption whatever its style says. For child and popup windows both
  // bits of WS_CAPTION must be set: WS_BORDER alone is one of them and means no caption.
  s->caption = !(style & (WS_CHILD | WS_POPUP)) || (style & WS_CAPTION) == WS_CAPTION;
  s->sizable = (style & WS_THICKFRAME) != 0;
  s->maxBox = (style & WS_MAXIMIZEBOX) != 0;
  s->minBox = (style & WS_MINIMIZEBOX) != 0;
  s->hasSysMenu = (style & WS_SYSMENU) != 0;
  s->movable = s->closeDefault = 1;
  bool buttons = s->caption && s->hasSysMenu;
  s->closeShown = s->iconShown = buttons;
  s->minShown = buttons && s->minBox;
  s->maxShown = buttons && s->maxBox;
  if (s->hasSysMenu) s->sysMenu = BuildSysMenu(s);
  s->copy = DesignCopyOpen();
  ReadDesign(s, design);
  CaptureMetrics(&s->metrics);
  s->hot = s->pressed = 0;
  // Needs the button sizes and the expansion values from ReadDesign. It measures the window as it
  // stands now.
  Layout(window, s);
  s->shadow = ShadowCreate(window, owner);
  return s;
}

void FrameStateFree(FrameState *s) {
  if (!s) return;
  // Accepts NULL. The window must have let go of s before this call, as both OnDestroy and Skin
  // arrange.
  FreeDesign(s);
  DesignCopyClose(s->copy);
  if (s->sysMenu) DestroyMenu(s->sysMenu);
  if (s->shadow) DestroyWindow(s->shadow);
  jMemFree(s);
}

void FrameApplyLayered(HWND window, const FrameState *s) {
  if (s->colorKey != kNoColor)
    SetLayeredWindowAttributes(window, s->colorKey, 255, LWA_COLORKEY);
  else
    SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
}

// Draws the whole frame picture in window coordinates, client part included. Callers cut out what
// they need: PaintInto the non-client part, MenubarBackdrop the strip under the bar. Later steps
// cover earlier ones, so the order here is the stacking order.
void FramePaintPicture(HWND window, FrameState *s, HDC dc) {
  RECT w;
  GetWindowRect(window, &w);
  int width = w.right - w.left, height = w.bottom - w.top;
  RECT all = {0, 0, width, height};
  FillColor(dc, &all, s->fillColor);
  const DesignImage *im = s->images;
  // Edges, each tile whole, then the corners over them.
  DrawBitmapGrid(dc, &im[kCT], im[kLT].width, 0,
                 TileCount(im[kLT].width, width - im[kRT].width, im[kCT].width), 1);
  DrawBitmapGrid(dc, &im[kCB], im[kLB].width, height - im[kCB].height,
                 TileCount(im[kLB].width, width - im[kRB].width, im[kCB].width), 1);
  DrawBitmapGrid(dc, &im[kLM], 0, im[kLT].height, 1,
                 TileCount(im[kLT].height, height - im[kLB].height, im[kLM].height));
  DrawBitmapGrid(dc, &im[kRM], width - im[kRM].width, im[kRT].height, 1,
                 TileCount(im[kRT].height, height - im[kRB].height, im[kRM].height));
  DrawBitmapAt(dc, im[kLT].bitmap, 0, 0);
  DrawBitmapAt(dc, im[kLB].bitmap, 0, height - im[kLB].height);
  DrawBitmapAt(dc, im[kRT].bitmap, width - im[kRT].width, 0);
  DrawBitmapAt(dc, im[kRB].bitmap, width - im[kRB].width, height - im[kRB].height);
  const DesignImage &logo = im[kLogo];
  if (logo.bitmap) {
    int x = s->logoX, y = s->logoY;
    // Origins go clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3 bottom
    // left. With width 400, logoX 10 and a logo 50 wide, a right-hand origin gives x = 340.
    if (s->logoOrigin == 1 || s->logoOrigin == 2) x = width - s->logoX - logo.width;
    if (s->logoOrigin == 2 || s->logoOrigin == 3) y = height - s->logoY - logo.height;
    // The border the system gives may be narrower than the design's art:
    // a logo that would reach under the client area is left out.
    RECT logoRect = {x, y, x + logo.width, y + logo.height}, client = ClientInWindow(window), meet;
    if (!IntersectRect(&meet, &logoRect, &client)) DrawBitmapAt(dc, logo.bitmap, x, y);
  }
  if (!s->caption) return;

  bool zoomed = IsZoomed(window) != 0;
  RECT visible = VisibleRect(window, s);
  int x = visible.left + (zoomed ? 0 : s->borderWidth);
  RECT icon = IconRect(window, s);
  if (!IsRectEmpty(&icon)) {
    DrawIconEx(dc, icon.left, icon.top, SmallIcon(window), s->iconWidth, s->iconHeight, 0, NULL,
               DI_NORMAL);
    x += s->iconWidth;
  }
  char title[512];
  // The buffer holds 511 characters and the terminator; a longer title is cut.
  int length = GetWindowTextA(window, title, sizeof title);
  if (length > 0) {
    HFONT font = CreateFontIndirectA(&s->metrics.lfCaptionFont);
    // If the font cannot be made, the text is measured and drawn in whatever font the DC holds.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : NULL;
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, title, length, &extent);
    // Lets the frame's art show between the letters.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, s->active ? s->titleActive : s->titleInactive);
    int tx = x + (zoomed ? s->titleXZoomed : s->titleX);
    int ty = visible.top + (zoomed ? s->titleYZoomed : s->titleY) + (s->captionHeight - extent.cy) / 2;
    TextOutA(dc, tx, ty, title, length);
    if (font) {
      SelectObject(dc, oldFont);
      DeleteObject(font);
    }
  }
  for (int b = kClose; b >= kMin; --b) {
    const RECT &r = s->buttons[b];
    if (IsRectEmpty(&r) || !s->lists[b]) continue;
    // Pressed wins over hot: image 2 is down, 1 highlighted, 0 normal. A hot button on a maximised
    // window's restore image is 1 + 3 = 4.
    int image = s->pressed == kHitCodes[b] ? 2 : s->hot == kHitCodes[b] ? 1 : 0;
    if (b == kMax && zoomed) image += 3;
    ImageList_Draw(s->lists[b], image, dc, r.left, r.top, ILD_NORMAL);
  }
}

namespace {

// ---------------------------------------------------------------------
// Frame procedure: one handler a message, dispatched by the window layer
// ---------------------------------------------------------------------

LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowSubclassNext(window, kFrameProcProp, message, wParam, lParam);
}

// NULL once the state has been taken off, which is how handlers notice that the window was
// destroyed during a nested call.
FrameState *FrameOf(HWND window) { return WindowState<FrameState>(window, VRC_WINDOW_PROP); }

// The window's own state put back and the frame taken off.
LRESULT OnDestroy(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  // The styles go back while the state is still attached, since changing them sends messages
  // through FrameProc. After FrameStateFree nothing here may touch s.
  SetWindowLongPtrA(window, GWL_EXSTYLE, (LONG_PTR)s->exStyle);
  SetWindowLongPtrA(window, GWL_STYLE, (LONG_PTR)s->style);
  WindowStateTake(window, WindowSlot::Property(VRC_WINDOW_PROP));
  WindowStateTake(window, WindowSlot::Property(VRC_WINDOW_MENU_PROP));
  FrameStateFree(s);
  return WindowSubclassEnd(window, FrameProc, kFrameProcProp, WM_DESTROY, wParam, lParam);
}

// The handler is not told which message it serves, so the template parameter carries it for
// PassOn. WM_WINDOWPOSCHANGED must be passed on, because the default procedure derives WM_SIZE and
// WM_MOVE from it.
template <UINT kMessage>
LRESULT OnMove(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  ShadowMove(window, s);
  return PassOn(window, kMessage, wParam, lParam);
}

LRESULT OnSize(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  // New button rectangles come first, because the WM_NCPAINT sent next draws them at once. A
  // region value of 1 repaints the whole frame.
  Layout(window, s);
  SendMessageA(window, WM_NCPAINT, 1, 0);
  ShadowResize(window, s);
  return PassOn(window, WM_SIZE, wParam, lParam);
}

LRESULT OnActivate(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  ShadowBehind(window, s);
  ShadowRedraw(window, s);
  return PassOn(window, WM_ACTIVATE, wParam, lParam);
}

LRESULT OnSetText(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  // The default procedure stores the text and may draw the system's caption, so the own picture is
  // painted afterwards to cover it. The window's own procedure does not get this message.
  DefWindowProcA(window, WM_SETTEXT, wParam, lParam);
  PaintNonClient(window, s, NULL);
  return 1;
}

LRESULT OnNotify(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  // Drawn before the message goes on, so whatever the window's own procedure paints in reply lies
  // over the backdrop.
  MenubarBackdrop(window, s, (const NMHDR *)lParam);
  return PassOn(window, WM_NOTIFY, wParam, lParam);
}

// The non-client art goes into the caller's picture too.
LRESULT OnPrint(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  if ((lParam & PRF_NONCLIENT) && wParam) {
    PaintInto(window, s, (HDC)wParam, NULL);
    // The flag is cleared so that the default procedure does not print the system's frame over the
    // art.
    lParam &= ~PRF_NONCLIENT;
  }
  return PassOn(window, WM_PRINT, wParam, lParam);
}

LRESULT OnGetDesign(FrameState *s, HWND, WPARAM, LPARAM lParam) {
  return DesignCopyGet(s->copy, (HREGS)lParam);
}

LRESULT OnSetDesign(FrameState *s, HWND window, WPARAM, LPARAM lParam) {
  if (!s->copy || !lParam) return 0;
  // The layered attributes are set again after this because the colour key may have changed, and
  // the frame change below makes the system ask for the client area anew.
  ReadDesign(s, (HREGS)lParam);
  FrameApplyLayered(window, s);
  SetWindowPos(window, NULL, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PostMessageA(window, WM_SIZE, 0, 0);
  PostMessageA(window, WM_PAINT, 0, 0);
  return 1;
}

// The client area inside EXP_BORDER and below EXP_HEIGHT.
LRESULT OnNcCalcSize(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  // The system's answer comes first and is then made smaller. With expBorder 4 and expHeight 20, a
  // client area from 8 to 392 across and 30 to 292 down becomes 12 to 388 and 54 to 288.
  LRESULT result = PassOn(window, WM_NCCALCSIZE, wParam, lParam);
  if (!(GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) && lParam) {
    RECT *r = (RECT *)lParam;  // also the first rectangle of NCCALCSIZE_PARAMS
    r->left += s->expBorder;
    r->right -= s->expBorder;
    r->bottom -= s->expBorder;
    r->top += s->expBorder + s->expHeight;
    // In a very small window the insets could cross over; the client area then ends up empty
    // instead of inverted.
    if (r->right < r->left) r->right = r->left;
    if (r->bottom < r->top) r->bottom = r->top;
  }
  return result;
}

LRESULT OnNcHitTest(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  // The default answer is needed for borders and caption; HitTest only puts the own buttons on top
  // of it.
  return HitTest(window, s, PassOn(window, WM_NCHITTEST, wParam, lParam), lParam);
}

// WM_NCPAINT and WM_NCACTIVATE: the non-client picture and the shadow.
template <UINT kMessage>
LRESULT OnNcPaint(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  const bool activate = kMessage == WM_NCACTIVATE;
  // WM_NCACTIVATE goes on first, since the default procedure may draw the system's caption, which
  // the painting below covers. WM_NCPAINT is not passed on at all, so the system does not draw its
  // frame.
  LRESULT result = activate ? PassOn(window, kMessage, wParam, lParam) : 0;
  s->active = activate ? wParam != 0 : GetActiveWindow() == window;
  // WM_NCACTIVATE has its region in lParam, WM_NCPAINT in wParam.
  HRGN update = UpdateRegion(window, activate ? (WPARAM)lParam : wParam);
  PaintNonClient(window, s, update);
  if (update) DeleteObject(update);
  ShadowShow(window, s);
  return result;
}

LRESULT OnNcMouseMove(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  LRESULT result = PassOn(window, WM_NCMOUSEMOVE, wParam, lParam);
  NcMouseMove(window, s, wParam);
  return result;
}

LRESULT OnNcButtonDown(FrameState *, HWND window, WPARAM wParam, LPARAM lParam) {
  // On the caption the default procedure runs the move loop and returns only when that ends. The
  // state is looked up again afterwards for that reason, and the handler's own state parameter is
  // left unnamed.
  LRESULT result = PassOn(window, WM_NCLBUTTONDOWN, wParam, lParam);
  // The move or size loop may have closed the window.
  if (FrameState *s = FrameOf(window)) NcButtonDown(window, s, wParam);
  return result;
}

LRESULT OnNcButtonUp(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  NcButtonUp(window, s, wParam);
  return PassOn(window, WM_NCLBUTTONUP, wParam, lParam);
}

LRESULT OnNcRightButtonDown(FrameState *, HWND window, WPARAM wParam, LPARAM lParam) {
  LRESULT result = PassOn(window, WM_NCRBUTTONDOWN, wParam, lParam);
  FrameState *s = FrameOf(window);
  if (!s) return result;
  // The own minimise and maximise buttons count like the caption here. A right click on the close
  // button opens no menu.
  LRESULT hit = ButtonCode(wParam) ? (LRESULT)wParam - kOwnHitBase : (LRESULT)wParam;
  bool child = (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0;
  if (s->hasSysMenu && !child &&
      (hit == HTCAPTION || hit == HTSYSMENU || hit == HTMINBUTTON || hit == HTMAXBUTTON))
    ShowSysMenu(window, s, (short)LOWORD(lParam), (short)HIWORD(lParam), NULL);
  return result;
}

// The taskbar asks for the system menu.
LRESULT OnTaskbarMenu(FrameState *s, HWND window, WPARAM, LPARAM) {
  POINT cursor;
  GetCursorPos(&cursor);
  ShowSysMenu(window, s, cursor.x, cursor.y, NULL);
  return 0;
}

// The mouse in the client area: no caption button stays hot or pressed.
template <UINT kMessage>
LRESULT OnClientMouse(FrameState *s, HWND window, WPARAM wParam, LPARAM lParam) {
  if (s->hot || s->pressed) {
    // Once the pointer is over the client area no WM_NCMOUSEMOVE arrives to clear the highlight,
    // so it is cleared here. The test above avoids a repaint at each mouse move.
    s->hot = s->pressed = 0;
    RepaintButtons(window, s);
  }
  return PassOn(window, kMessage, wParam, lParam);
}

const UINT kTaskbarMenu = 0x0313;

// Pairs each message with its handler; FrameProc passes on what is not handled here. A handler
// that serves two messages is listed once for each, with the message as its template argument.
const MessageHandler<FrameState> kFrameHandlers[] = {
    // The window's life: destruction, place, size, activation, title,
    // printing and the design.
    {WM_DESTROY, OnDestroy},
    {WM_MOVE, OnMove<WM_MOVE>},
    {WM_WINDOWPOSCHANGED, OnMove<WM_WINDOWPOSCHANGED>},
    {WM_SIZE, OnSize},
    {WM_ACTIVATE, OnActivate},
    {WM_SETTEXT, OnSetText},
    {WM_NOTIFY, OnNotify},
    {WM_PRINT, OnPrint},
    {CWM_GETDESIGN, OnGetDesign},
    {CWM_SETDESIGN, OnSetDesign},
    // The non-client area: its size, hit codes and painting.
    {WM_NCCALCSIZE, OnNcCalcSize},
    {WM_NCHITTEST, OnNcHitTest},
    {WM_NCPAINT, OnNcPaint<WM_NCPAINT>},
    {WM_NCACTIVATE, OnNcPaint<WM_NCACTIVATE>},
    // The mouse over the own caption buttons, the system menu and the client.
    {WM_NCMOUSEMOVE, OnNcMouseMove},
    {WM_NCLBUTTONDOWN, OnNcButtonDown},
    {WM_NCLBUTTONUP, OnNcButtonUp},
    {WM_NCRBUTTONDOWN, OnNcRightButtonDown},
    {kTaskbarMenu, OnTaskbarMenu},
    {WM_MOUSEMOVE, OnClientMouse<WM_MOUSEMOVE>},
    {WM_LBUTTONDOWN, OnClientMouse<WM_LBUTTONDOWN>},
    {WM_LBUTTONUP, OnClientMouse<WM_LBUTTONUP>},
    {WM_LBUTTONDBLCLK, OnClientMouse<WM_LBUTTONDBLCLK>},
};

}  // namespace

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Messages can arrive before the state is attached or after it was taken off; they go straight
  // to the previous procedure. After a dispatch s is not touched, since OnDestroy frees it.
  if (FrameState *s = FrameOf(window))
    if (WindowDispatch(kFrameHandlers, s, window, message, wParam, lParam, &result)) return result;
  return PassOn(window, message, wParam, lParam);
}

// ---------------------------------------------------------------------
// Exports
// ---------------------------------------------------------------------

extern "C" HWND jCreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x,
                                int y, int width, int height, HWND parent, HMENU menu,
                                HINSTANCE instance, LPVOID param, DesignStore design) {
  return NoThrow((HWND)NULL, [&] {
    // The window is created plain and skinned afterwards, so WM_CREATE and the first sizing
    // normally reach its own procedure without the frame in front.
    HWND window = CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent,
                                  menu, instance, param);
    return SkinCreated(window, design);
  });
}

extern "C" HWND jCreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent,
                                   DLGPROC proc, LPARAM param, DesignStore design) {
  return NoThrow((HWND)NULL, [&] {
    // WM_INITDIALOG is handled inside this call, so the dialog procedure sees it before
    // SkinCreated adds the frame.
    HWND dialog = CreateDialogParamA(instance, templateName, parent, proc, param);
    return SkinCreated(dialog, design);
  });
}

// Links a menu bar to a frame and returns the one linked before; a NULL menubar removes the link.
// The frame does not own the bar: OnDestroy drops the link without destroying it.
extern "C" HWND jSetMenuWindow(HWND frame, HWND menubar) {
  if (!frame) return NULL;
  const WindowSlot slot = WindowSlot::Property(VRC_WINDOW_MENU_PROP);
  HWND old = (HWND)WindowStateGet(frame, slot);
  if (menubar)
    WindowStateSet(frame, slot, menubar);
  else
    WindowStateTake(frame, slot);
  return old;
}

// MenubarBackdrop uses this to tell the linked bar's notifications from those of other controls.
extern "C" HWND jGetMenuWindow(HWND window) {
  return (HWND)WindowStateGet(window, WindowSlot::Property(VRC_WINDOW_MENU_PROP));
}

extern "C" HWND jRemoveMenuWindow(HWND frame) {
  return (HWND)WindowStateTake(frame, WindowSlot::Property(VRC_WINDOW_MENU_PROP));
}
