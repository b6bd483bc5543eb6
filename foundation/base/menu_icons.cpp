// Owner-drawn menus with icons: jMenuInit takes over the drawing of a
// window's command items (and of sub-menu items below the bar), icons are
// cut from 16 x 16 cells of a strip bitmap, and the window hands its
// WM_MEASUREITEM and WM_DRAWITEM to jMenuMeasureItem and jMenuDrawItem.
#include "base_internal.h"

namespace {

// Keeps one record per menu position, with its text, its state at scan time and an optional icon,
// in a context that later calls search by command id. jMenuInit counts the positions, allocates
// the records and fills them while switching items to owner drawing; jMenuSetIcon then attaches
// icons. Measuring and drawing read only these records, so items added or renamed after jMenuInit
// are not picked up. jMenuEnd releases the icons and the context.
const int kIconSize = 16;
const int kMenuTextMax = 128;  // 127 characters and the NUL

// Counts separators and sub-menu entries as well, because ScanMenu uses up a record for each
// position: a bar of two sub-menus with 3 and 4 plain items gives 9.
int CountItems(HMENU menu) {
  int n = GetMenuItemCount(menu), total = 0;
  for (int i = 0; i < n; ++i) {
    ++total;
    HMENU sub = GetSubMenu(menu, i);
    if (sub) total += CountItems(sub);
  }
  return total;
}

// Appends one record per position, depth first, up to `capacity` records.
void ScanMenu(MenuIconContext *ctx, int capacity, HMENU menu, bool isBar) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n && ctx->itemCount < capacity; ++i) {
    MenuIconItem *item = &ctx->items[ctx->itemCount++];
    GetMenuStringA(menu, (UINT)i, item->text, kMenuTextMax, MF_BYPOSITION);
    item->info.cbSize = sizeof item->info;
    item->info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE | MIIM_DATA;
    GetMenuItemInfoA(menu, (UINT)i, TRUE, &item->info);
    UINT id = GetMenuItemID(menu, i);
    HMENU sub = GetSubMenu(menu, i);
    // GetMenuItemID gives 0 for a separator and -1 for an entry that opens a sub-menu. Separators
    // and the bar's own sub-menu entries thus stay drawn by the system.
    if ((id != 0 && id != (UINT)-1) || (sub && !isBar)) {
      item->info.fType |= MFT_OWNERDRAW;
      MENUITEMINFOA change = {};
      change.cbSize = sizeof change;
      // Only the type is written back, so the item's id, state and sub-menu stay untouched.
      change.fMask = MIIM_FTYPE;
      change.fType = item->info.fType;
      SetMenuItemInfoA(menu, (UINT)i, TRUE, &change);
    }
    if (sub) ScanMenu(ctx, capacity, sub, false);
  }
}

// With duplicate ids the first record in scan order wins.
MenuIconItem *FindItem(MenuIconContext *ctx, UINT id) {
  for (int i = 0; i < ctx->itemCount; ++i)
    if (ctx->items[i].info.wID == id) return &ctx->items[i];
  return NULL;
}

// Draws one line of text: before the first tab left-aligned, after it
// right-aligned, both vertically centred.
void DrawMenuText(HDC dc, const char *text, RECT *r) {
  const char *tab = strchr(text, '\t');
  // -1 makes DrawTextA run to the NUL; with "Open\tCtrl+O" the head is 4 characters and "Ctrl+O"
  // is drawn at the right edge of the same rectangle.
  int head = tab ? (int)(tab - text) : -1;
  DrawTextA(dc, text, head, r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (tab) DrawTextA(dc, tab + 1, -1, r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

void FillSolid(HDC dc, const RECT *r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, r, brush);
  DeleteObject(brush);
}

}  // namespace

// The caller owns the context and ends it with jMenuEnd. A window without a menu still gets one,
// with no records.
extern "C" MenuIconContext *jMenuInit(HWND window) {
  if (!window || jWindowsOS() == 95) return NULL;
  MenuIconContext *ctx = (MenuIconContext *)jMemAlloc(sizeof(MenuIconContext));
  if (!ctx) return NULL;
  ctx->window = window;
  ctx->menu = GetMenu(window);
  int count = ctx->menu ? CountItems(ctx->menu) : 0;
  ctx->items = (MenuIconItem *)jMemAlloc((DWORD)(sizeof(MenuIconItem) * (size_t)(count ? count : 1)));
  if (!ctx->items) {
    jMemFree(ctx);
    return NULL;
  }
  if (ctx->menu) ScanMenu(ctx, count, ctx->menu, true);
  ctx->metrics.cbSize = sizeof ctx->metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ctx->metrics, &ctx->metrics, 0);
  ctx->iconWidth = 16;
  ctx->iconHeight = 15;
  ctx->itemHeight = 18;
  return ctx;
}

// The menu items keep their owner-drawn type, so the window must not pass menu messages on with
// this context afterwards.
extern "C" int jMenuEnd(MenuIconContext *ctx) {
  if (!ctx) return 0;
  for (int i = 0; i < ctx->itemCount; ++i)
    if (ctx->items[i].icon) DestroyIcon(ctx->items[i].icon);
  jMemFree(ctx->items);
  jMemFree(ctx);
  return 1;
}

extern "C" MenuIconItem *jMenuFindInfo(MenuIconContext *ctx, UINT id) { return ctx ? FindItem(ctx, id) : NULL; }

// The colour of the cell's top left pixel becomes transparent throughout the cell. The caller owns
// the returned icon.
extern "C" HICON jMenuBmptoIcon(HWND window, HBITMAP bitmap, int x, int y) {
  if (!bitmap) return NULL;
  HDC windowDc = GetDC(window);
  if (!windowDc) return NULL;
  HDC source = CreateCompatibleDC(windowDc), cell = CreateCompatibleDC(windowDc);
  HBITMAP colour = CreateCompatibleBitmap(windowDc, kIconSize, kIconSize);
  HGDIOBJ oldSource = SelectObject(source, bitmap), oldCell = SelectObject(cell, colour);
  BitBlt(cell, 0, 0, kIconSize, kIconSize, source, x, y, SRCCOPY);
  // One-bit mask: 16 rows of two bytes, a set bit where the key colour was.
  BYTE mask[kIconSize * 2] = {};
  // Read before the loop, which blackens this very pixel first.
  COLORREF key = GetPixel(cell, 0, 0);
  for (int row = 0; row < kIconSize; ++row)
    for (int col = 0; col < kIconSize; ++col)
      if (GetPixel(cell, col, row) == key) {
        // Where the mask bit is set the icon's colour is combined with the background by XOR, so
        // only black leaves the background unchanged.
        SetPixel(cell, col, row, RGB(0, 0, 0));
        // The leftmost pixel is the highest bit: column 10 lands in the row's second byte as 0x80
        // >> 2 = 0x20.
        mask[row * 2 + col / 8] |= (BYTE)(0x80 >> (col % 8));
      }
  // Both bitmaps must leave their device contexts before the icon is made from one and the
  // contexts are deleted.
  SelectObject(cell, oldCell);
  SelectObject(source, oldSource);
  HBITMAP maskBitmap = CreateBitmap(kIconSize, kIconSize, 1, 1, mask);
  ICONINFO info = {TRUE, 0, 0, maskBitmap, colour};
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so these can go.
  DeleteObject(maskBitmap);
  DeleteObject(colour);
  DeleteDC(cell);
  DeleteDC(source);
  ReleaseDC(window, windowDc);
  return icon;
}

// Index 3 cuts the cell at x = 48. The record takes over the icon; if none could be made, for
// instance from a NULL strip, the old icon is removed and the result is still 1.
extern "C" int jMenuSetIcon(MenuIconContext *ctx, UINT id, HBITMAP strip, int index) {
  if (!ctx) return 0;
  HICON icon = jMenuBmptoIcon(ctx->window, strip, kIconSize * index, 0);
  MenuIconItem *item = FindItem(ctx, id);
  if (!item) {
    if (icon) DestroyIcon(icon);
    return 0;
  }
  if (item->icon) DestroyIcon(item->icon);
  item->icon = icon;
  return 1;
}

extern "C" int jMenuMeasureItem(MenuIconContext *ctx, HWND window, MEASUREITEMSTRUCT *m) {
  if (!ctx || !m || m->CtlType != ODT_MENU) return 0;
  // An item with id 0 gets half the normal height, 18 / 2 = 9.
  if (m->itemID == 0) {
    m->itemWidth = 0;
    m->itemHeight = (UINT)(ctx->itemHeight / 2);
    return 1;
  }
  m->itemHeight = (UINT)ctx->itemHeight;
  MenuIconItem *item = FindItem(ctx, m->itemID);
  if (!item) {
    m->itemWidth = 0;
    return 1;
  }
  HDC dc = GetDC(window);
  HFONT font = CreateFontIndirectA(&ctx->metrics.lfMenuFont);
  // The text must be measured in the menu font, which a fresh window DC does not have selected.
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, item->text, (int)strlen(item->text), &size);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(window, dc);
  // A text 60 pixels wide asks for 60 + 2 * 16 = 92.
  m->itemWidth = (UINT)(size.cx + 2 * ctx->iconWidth);
  return 1;
}

extern "C" int jMenuDrawItem(MenuIconContext *ctx, const DRAWITEMSTRUCT *d) {
  if (!ctx || !d) return 0;
  if (d->itemID == 0) return 1;
  MenuIconItem *item = FindItem(ctx, d->itemID);
  UINT state = d->itemState;
  bool selected = (state & ODS_SELECTED) != 0, grayed = (state & ODS_GRAYED) != 0;
  bool disabled = (state & ODS_DISABLED) != 0, checked = (state & ODS_CHECKED) != 0;
  HICON icon = item ? item->icon : NULL;
  // An item that was checked when jMenuInit scanned it shows its icon only while it is checked.
  if (item && (item->info.fState & MFS_CHECKED) && !checked) icon = NULL;
  HDC dc = d->hDC;
  RECT r = d->rcItem;
  FillSolid(dc, &r, GetBkColor(dc));
  if (selected && !disabled) {
    // With an icon the highlight starts 16 + 5 = 21 pixels in, exactly where the raised edge
    // around the icon ends, so the icon keeps its plain background.
    RECT h = {r.left + (icon ? ctx->iconWidth + 5 : 2), r.top, r.right - 1, r.bottom};
    FillRect(dc, &h, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  // An unknown id still gets its background and highlight before 0 is returned.
  if (!item) return 0;
  if (icon) {
    if (disabled) {
      DrawStateA(dc, NULL, NULL, (LPARAM)icon, 0, r.left + 3, r.top + 1, 16, 15, DST_ICON | DSS_DISABLED);
    } else {
      DrawIconEx(dc, r.left + 3, r.top + 1, icon, 16, 15, 0, NULL, DI_NORMAL);
      if (selected) {
        RECT edge = {r.left + 1, r.top, r.left + 1 + 16 + 4, r.top + 15 + 3};
        DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
      }
    }
  }
  COLORREF text = GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  RECT t = {r.left + ctx->iconWidth + 9, r.top, r.right + 1 - ctx->iconWidth, r.bottom};
  // Transparent mode keeps the text from painting over the highlight and the embossed copy beneath
  // it.
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = GetTextColor(dc);
  if (grayed) {
    // Grayed text is drawn twice: a light copy one pixel down and right, then the gray text on
    // top, which gives the engraved look.
    RECT emboss = {t.left + 1, t.top + 1, t.right + 1, t.bottom + 1};
    SetTextColor(dc, GetSysColor(COLOR_3DHIGHLIGHT));
    DrawMenuText(dc, item->text, &emboss);
  }
  SetTextColor(dc, text);
  DrawMenuText(dc, item->text, &t);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  return 1;
}
