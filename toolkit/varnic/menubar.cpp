// The menu bar: a child window that shows its menu's top-level items in the
// look of \MENUBAR_DESIGN, opens their popups itself with owner-drawn items
// and answers the keyboard (Alt, mnemonics, arrows) through thread hooks.
#include "menubar_internal.h"
#include <ctype.h>
#include <string.h>

namespace {

const char kKind[] = "\\MENUBAR_DESIGN";
const DWORD kMoveQuiet = 20;    // ms after menu activity in which the mouse is ignored
const DWORD kClickQuiet = 100;  // ms after menu activity in which a click does not reopen

// Process-wide, used on the one user-interface thread.
HHOOK gKeyboardHook = NULL;
int gMenubars = 0;  // live bars; the keyboard hook lives as long as one does
HHOOK gMouseHook = NULL;
HHOOK gCallHook = NULL;

MenubarState *StateOf(HWND window) { return WindowState<MenubarState>(window, VRC_MENUBAR_PROP); }

// Windows of other classes, and NULL, give false, so the hooks ask for a bar's state only after
// this test. The class name has 17 characters and fits the buffer whole.
bool IsMenubar(HWND window) {
  char name[32] = "";
  return window && GetClassNameA(window, name, sizeof name) && strcmp(name, VRC_MENUBAR_CLASS) == 0;
}

// ---------------------------------------------------------------------
// Design
// ---------------------------------------------------------------------

void FreeDesign(MenubarState *s) { DesignImageFree(&s->design.background.image); }

// Fills in a complete design, so a directory or key that ReadDesign does not find leaves a usable
// value behind.
void SetDefaults(MenubarState *s) {
  MenubarDesign *d = &s->design;
  d->background = DesignBackground{RGB(238, 238, 238), {NULL, 0, 0}, 0, 0, 0};
  for (int &m : d->margin) m = 0;
  // The four pads run left, top, right, bottom, as ComputeRects uses them: a text 40 pixels wide
  // gives an item of 8 + 40 + 8 = 56.
  const int topPad[4] = {8, 3, 8, 3};
  memcpy(d->topPad, topPad, sizeof topPad);
  // The triples are indexed by item state: 0 normal, 1 hot, 2 open. With no colour for the normal
  // state, DrawTopItem lets the bar's background show through.
  d->topBg[0] = kNoColor;
  d->topBg[1] = RGB(153, 204, 255);
  d->topBg[2] = RGB(238, 238, 238);
  d->topEdge[0] = kNoColor;
  d->topEdge[1] = RGB(102, 153, 204);
  d->topEdge[2] = RGB(102, 102, 102);
  for (COLORREF &c : d->topText) c = RGB(0, 0, 0);
  d->iconSize = 16;
  for (int &p : d->iconPad) p = 1;
  const int subPad[4] = {5, 0, 16, 0};
  memcpy(d->subPad, subPad, sizeof subPad);
  d->subIcon = RGB(204, 204, 204);
  d->subText = RGB(255, 255, 255);
  d->subHot = d->subAct = RGB(204, 204, 255);
  d->subEdgeHot = d->subEdgeAct = RGB(153, 153, 204);
  for (COLORREF &c : d->subTextColor) c = RGB(0, 0, 0);
  d->sepColor = RGB(204, 204, 204);
  d->sepHeight = 5;
}

void ReadDesign(MenubarState *s, DesignReader *reader) {
  MenubarDesign *d = &s->design;
  static const char *const kStates[3] = {"NOR", "HOV", "ACT"};
  if (reader->Open("\\MENUBAR_DESIGN\\BACKGROUND"))
    DesignBackgroundRead(reader, &d->background, true);
  if (reader->Open("\\MENUBAR_DESIGN\\TOPLEVELITEM")) {
    reader->Sides(kMarginKeys, d->margin);
    reader->Pads("TEXT", d->topPad);
    reader->Colors("BG_COLOR", kStates, d->topBg, 3, true);
    reader->Colors("EDGE_COLOR", kStates + 1, d->topEdge + 1, 2, true);  // no normal edge
    reader->Colors("TEXT_COLOR", kStates, d->topText, 3, false);
  }
  if (reader->Open("\\MENUBAR_DESIGN\\SUBMENUITEM")) {
    reader->IntClamp("ICON_SIZE", &d->iconSize, 8, 64);
    reader->Pads("ICON", d->iconPad);
    reader->Pads("TEXT", d->subPad);
    reader->Color("BG_COLOR_ICO", &d->subIcon, true);
    reader->Color("BG_COLOR_TXT", &d->subText, true);
    reader->Color("BG_COLOR_HOV", &d->subHot, true);
    reader->Color("BG_COLOR_ACT", &d->subAct, true);
    reader->Color("EDGE_COLOR_HOV", &d->subEdgeHot, true);
    reader->Color("EDGE_COLOR_ACT", &d->subEdgeAct, true);
    reader->Colors("TEXT_COLOR", kStates, d->subTextColor, 3, false);
    reader->Color("SEP_COLOR", &d->sepColor, true);
    // DrawItem puts its one-pixel line at sepHeight / 2, which for a height of 1 is row 0 and
    // still inside the item.
    reader->IntAtLeast("SEP_HEIGHT", &d->sepHeight, 1);
  }
}

// ---------------------------------------------------------------------
// Item table
// ---------------------------------------------------------------------

void FreeItems(MenubarState *s) {
  // The icons are the bar's own copies, made for CWM_SETMENUICON, and must be destroyed while the
  // array that holds their handles still exists.
  for (int i = 0; i < s->entryCount; ++i)
    if (s->items[i].icon) DestroyIcon(s->items[i].icon);
  if (s->items) jMemFree(s->items);
  if (s->rects) jMemFree(s->rects);
  // Cleared pointers and counts make a second call harmless and tell ComputeRects and ItemAt that
  // there is no table.
  s->items = NULL;
  s->rects = NULL;
  s->entryCount = s->entryCapacity = s->itemCount = 0;
}

// Counts the items of a menu and its submenus: three items, one of them with a popup of four, give
// 7. A failing or empty menu counts as 0. The depth limit equals the one in AddTree, so the table
// is sized for exactly the levels that AddTree will walk.
int CountTree(HMENU menu, int depth) {
  int count = GetMenuItemCount(menu);
  if (count <= 0 || depth > 32) return 0;
  int total = count;
  for (int i = 0; i < count; ++i)
    if (HMENU sub = GetSubMenu(menu, i)) total += CountTree(sub, depth + 1);
  return total;
}

bool AddEntry(MenubarState *s, HMENU menu, int index, int depth) {
  // Growing may move the array, so the entry's address is taken only afterwards.
  if (!ArrayGrow(&s->items, &s->entryCapacity, s->entryCount, 200)) return false;
  MenuItemEntry *e = &s->items[s->entryCount];
  memset(e, 0, sizeof *e);
  e->info.cbSize = sizeof e->info;
  e->info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_DATA | MIIM_FTYPE |
                  MIIM_STRING;
  e->info.dwTypeData = e->text;
  e->info.cch = sizeof e->text;
  // When the full query fails, the item is asked for again without text and check bitmaps. It gets
  // an entry in either case, because TopEntry finds a top-level item by counting entries and a gap
  // would shift those behind it.
  if (!GetMenuItemInfoA(menu, index, TRUE, &e->info)) {
    e->info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_FTYPE;
    GetMenuItemInfoA(menu, index, TRUE, &e->info);
    e->text[0] = '\0';
  }
  e->text[kMenuTextMax] = '\0';
  // The pointer led into this entry's own text and would go stale if the array moved; DrawCheck
  // also copies info as a whole.
  e->info.dwTypeData = NULL;
  // The mnemonic is the byte after the first ampersand, so "&File" gives 'F'; -1 means that the
  // item has none. CharNextA steps over whole characters, so the second byte of a double-byte
  // character is not tested.
  e->mnemonic = -1;
  for (const char *p = e->text; *p; p = CharNextA(p))
    if (*p == '&') {
      if (p[1]) e->mnemonic = (unsigned char)p[1];
      break;
    }
  e->depth = depth;
  ++s->entryCount;
  return true;
}

// Stores the tree depth first: File with New and Open, then Edit, becomes File, New, Open, Edit.
// Top-level entries therefore stand in menu order, though not side by side. Returns false only
// when the table cannot grow.
bool AddTree(MenubarState *s, HMENU menu, int depth) {
  int count = GetMenuItemCount(menu);
  if (depth > 32) return true;
  for (int i = 0; i < count; ++i) {
    if (!AddEntry(s, menu, i, depth)) return false;
    if (HMENU sub = GetSubMenu(menu, i))
      if (!AddTree(s, sub, depth + 1)) return false;
  }
  return true;
}

// The system sends WM_MEASUREITEM and WM_DRAWITEM only for items of type MFT_OWNERDRAW, so without
// this pass the popups would keep the system's look. It changes the application's own menu, not a
// copy.
void MakeOwnerDrawn(HMENU menu, int depth) {
  int count = GetMenuItemCount(menu);
  if (depth > 32) return;
  for (int i = 0; i < count; ++i) {
    // Two bytes are enough here, as the only question is whether the item has a text at all.
    char text[2] = "";
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    // A top-level item without text that is not yet owner-drawn keeps its type. In the popups
    // every item that can be read is converted, separators included.
    if (GetMenuItemInfoA(menu, i, TRUE, &info) &&
        !(depth == 0 && (info.cch == 0 || !text[0]) && !(info.fType & MFT_OWNERDRAW))) {
      MENUITEMINFOA set = {};
      set.cbSize = sizeof set;
      set.fMask = MIIM_FTYPE;
      // The other type bits stay set; DrawCheck reads MFT_RADIOCHECK from the menu again later.
      set.fType = info.fType | MFT_OWNERDRAW;
      SetMenuItemInfoA(menu, i, TRUE, &set);
    }
    if (HMENU sub = GetSubMenu(menu, i)) MakeOwnerDrawn(sub, depth + 1);
  }
}

// With duplicate ids the first entry in depth-first order wins; an unknown id gives NULL.
MenuItemEntry *EntryById(MenubarState *s, UINT id) {
  for (int i = 0; i < s->entryCount; ++i)
    if (s->items[i].info.wID == id) return &s->items[i];
  return NULL;
}

// The index counts down at top-level entries only. For index 1 in File, New, Open, Edit, File
// lowers it to 0, New and Open are passed over and Edit matches. An index of -1 finds nothing.
MenuItemEntry *TopEntry(MenubarState *s, int index) {
  for (int i = 0; i < s->entryCount; ++i)
    if (s->items[i].depth == 0 && index-- == 0) return &s->items[i];
  return NULL;
}

// The application may change its menu after CWM_SETMENU, while rects was sized for the old count,
// so the smaller number holds. A table of 5 gives 3 when the menu has shrunk to 3, and still 5
// when it has grown to 7; a destroyed menu reports -1 and gives 0.
int TopCount(MenubarState *s) {
  int current = s->menu ? GetMenuItemCount(s->menu) : 0;
  return s->itemCount < current ? s->itemCount : (current > 0 ? current : 0);
}

// Lays the items out from left to right in client coordinates. With no margin, pads of 8, 3, 8, 3
// and a text of 40 by 15, the first item is (0, 0, 56, 21) and the next begins at x = 56.
void ComputeRects(HWND window, MenubarState *s) {
  if (!s->rects) return;
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, ControlFont(&s->font, &s->metrics.lfMenuFont));
  const MenubarDesign &d = s->design;
  int x = d.margin[0];
  // Clears the whole table first, so items beyond TopCount do not keep an old position.
  for (int i = 0; i < s->itemCount; ++i) SetRectEmpty(&s->rects[i]);
  for (int i = 0; i < TopCount(s); ++i) {
    MenuItemEntry *e = TopEntry(s, i);
    RECT text = {0, 0, 0, 0};
    if (e && e->text[0]) DrawTextA(dc, e->text, -1, &text, DT_CALCRECT | DT_SINGLELINE);
    int width = d.topPad[0] + (text.right - text.left) + d.topPad[2];
    int height = d.topPad[1] + (text.bottom - text.top) + d.topPad[3];
    SetRect(&s->rects[i], x, d.margin[1], x + width, d.margin[1] + height);
    x += width;
  }
  SelectObject(dc, old);
  ReleaseDC(window, dc);
}

// Replaces the item table: count, read the entries, make the items owner-drawn, then measure. If a
// step fails, the bar ends up with no menu and no tables rather than half of them. The menu handle
// is only remembered; nothing here or in Release destroys it.
void SetMenuOf(HWND window, MenubarState *s, HMENU menu) {
  FreeItems(s);
  s->menu = menu;
  s->hot = s->pending = s->open = -1;
  s->lastActivity = 0;
  if (!menu || !IsMenu(menu)) {
    s->menu = NULL;
    return;
  }
  int capacity = CountTree(menu, 0);
  // An empty menu counts 0 and still gets a block of non-zero size, so NULL from the allocation
  // means failure.
  if (capacity < 1) capacity = 200;
  s->items = (MenuItemEntry *)jMemAlloc((DWORD)(capacity * sizeof(MenuItemEntry)));
  s->entryCapacity = s->items ? capacity : 0;
  if (!s->items || !AddTree(s, menu, 0)) {
    FreeItems(s);
    s->menu = NULL;
    return;
  }
  MakeOwnerDrawn(menu, 0);
  s->itemCount = GetMenuItemCount(menu);
  if (s->itemCount < 0) s->itemCount = 0;
  // The extra element gives an empty menu a non-zero block too.
  s->rects = (RECT *)jMemAlloc((DWORD)((s->itemCount + 1) * sizeof(RECT)));
  if (!s->rects) {
    FreeItems(s);
    s->menu = NULL;
    return;
  }
  ComputeRects(window, s);
}

// The point is in client coordinates, like the rectangles; MouseHookProc converts its screen
// position first. The result is -1 when no item is hit or no table exists.
int ItemAt(MenubarState *s, POINT p) { return s->rects ? ControlItemAt(s->rects, TopCount(s), p) : -1; }

// ---------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------

void PaintBackgroundArea(HWND window, MenubarState *s, HDC dc, const RECT *client, const RECT *area) {
  const DesignBackground &bg = s->design.background;
  if (bg.color == kNoColor) {
    // The parent paints under a transparent bar.
    NMCUSTOMDRAW draw = {};
    draw.hdr.hwndFrom = window;
    draw.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(window);
    draw.hdr.code = (UINT)NM_CUSTOMDRAW;
    draw.dwDrawStage = CDDS_PREPAINT;
    draw.hdc = dc;
    draw.rc = *area;
    // Sent, not posted: the structure lives on this stack, and the parent must have drawn into dc
    // before the bar's background goes on top.
    SendMessageA(GetParent(window), WM_NOTIFY, draw.hdr.idFrom, (LPARAM)&draw);
  }
  PaintBackground(dc, client, &bg, area, true);
}

// The index must be below TopCount and rects must exist; PaintBar and RepaintItem see to both.
void DrawTopItem(HWND window, MenubarState *s, HDC dc, int index, bool inPaint, const RECT *client) {
  MenuItemEntry *e = TopEntry(s, index);
  const MenubarDesign &d = s->design;
  // Hot goes before open, so an item that is both is drawn as hot.
  int set = index == s->hot ? 1 : index == s->open ? 2 : 0;
  RECT r = s->rects[index];
  // In a full paint the background is already there. When a single item is repainted, an item
  // without a colour of its own needs the background drawn under it first, since the buffer starts
  // without one.
  if (d.topBg[set] != kNoColor)
    FillColor(dc, &r, d.topBg[set]);
  else if (!inPaint)
    PaintBackgroundArea(window, s, dc, client, &r);
  FrameColor(dc, &r, d.topEdge[set]);
  if (!e || !e->text[0]) return;
  OffsetRect(&r, d.topPad[0], d.topPad[1]);
  // The mnemonic's underline shows only while the bar has the focus, which is why both focus
  // messages repaint the items.
  ControlDrawText(dc, ControlFont(&s->font, &s->metrics.lfMenuFont), e->text, &r, d.topText[set],
                  DT_SINGLELINE | (s->focused ? 0 : DT_HIDEPREFIX));
}

// Paints the bar (or the part in area) into dc: the background, then the
// items meeting area.
void PaintBar(HWND window, MenubarState *s, HDC dc, const RECT *area, bool inPaint) {
  RECT client;
  GetClientRect(window, &client);
  if (inPaint) PaintBackgroundArea(window, s, dc, &client, area);
  RECT meet;
  for (int i = 0; i < TopCount(s); ++i)
    if (IntersectRect(&meet, &s->rects[i], area)) DrawTopItem(window, s, dc, i, inPaint, &client);
}

// Repaints the area (client coordinates) outside WM_PAINT, double-buffered.
void RepaintArea(HWND window, MenubarState *s, const RECT *area, bool withBackground) {
  RECT client;
  GetClientRect(window, &client);
  RECT r;
  // An area outside the window, or an empty one, ends here before any drawing object is made.
  if (!IntersectRect(&r, area, &client)) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  HDC memory = CreateCompatibleDC(dc);
  // The bitmap covers the whole client area, so PaintBar can use window coordinates unchanged;
  // only the part in r is copied to the screen.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    PaintBar(window, s, memory, &r, withBackground);
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(window, dc);
}

// The range test lets SetHot pass -1 for "no item" without a check of its own.
void RepaintItem(HWND window, MenubarState *s, int index) {
  if (index >= 0 && index < TopCount(s) && s->rects) RepaintArea(window, s, &s->rects[index], false);
}

void RepaintItems(HWND window, MenubarState *s) {
  for (int i = 0; i < TopCount(s); ++i) RepaintItem(window, s, i);
}

// The state may be NULL when Stateless calls this; then no items or background are drawn.
void Paint(HWND window, MenubarState *s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  HDC memory = CreateCompatibleDC(dc);
  // Both sides are kept at 1 or more, because jCreateMenubar makes the bar with a size of 0 by 0.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right > 0 ? client.right : 1,
                                          client.bottom > 0 ? client.bottom : 1);
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (s) PaintBar(window, s, memory, &ps.rcPaint, true);
    const RECT &r = ps.rcPaint;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  EndPaint(window, &ps);
}

// ---------------------------------------------------------------------
// Popup items
// ---------------------------------------------------------------------

void MeasureItem(MenubarState *s, HWND window, MEASUREITEMSTRUCT *m) {
  const MenubarDesign &d = s->design;
  // Id 0 is taken as a separator, here and in DrawItem: it gets the separator's height and asks
  // for no width.
  if (m->itemID == 0) {
    m->itemWidth = 0;
    m->itemHeight = d.sepHeight;
    return;
  }
  // With the default pads of 1 and an icon of 16 a row is 18 pixels high. The font plays no part
  // in the height.
  m->itemHeight = d.iconPad[1] + d.iconSize + d.iconPad[3];
  MenuItemEntry *e = EntryById(s, m->itemID);
  if (!e) {
    m->itemWidth = 0;
    return;
  }
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, ControlFont(&s->font, &s->metrics.lfMenuFont));
  RECT text = {0, 0, 0, 0};
  // Expanding the tab leaves a gap between the text and the shortcut, which DrawItem aligns to
  // opposite sides.
  DrawTextA(dc, e->text, -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  // With the default design a text 60 pixels wide asks for 1 + 16 + 2 + 5 + 16 + 60 = 100.
  m->itemWidth = d.iconPad[0] + d.iconSize + 2 * d.iconPad[2] + d.subPad[0] + d.subPad[2] +
                 (text.right - text.left);
}

// The mark of a checked item in its icon column, as the system's menus
// show it: the item's own check bitmap when it has one, else a tick (a dot
// for a radio item); around an icon, a frame. The item's current type and
// bitmaps are read from its menu.
void DrawCheck(HDC dc, const DRAWITEMSTRUCT *di, const MenuItemEntry *e, const RECT *box,
               COLORREF color) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_CHECKMARKS;
  // For menu items hwndItem holds the menu's handle. When the query fails, the values saved by
  // AddEntry serve instead.
  if (!GetMenuItemInfoA((HMENU)di->hwndItem, di->itemID, FALSE, &info)) info = e->info;
  if (e->icon) {
    RECT around = *box;
    InflateRect(&around, 1, 1);
    FrameColor(dc, &around, color);
    return;
  }
  BITMAP bm;
  // A handle that does not describe a real bitmap fails this test, and the drawn tick or dot below
  // takes its place.
  if (info.hbmpChecked && GetObjectA(info.hbmpChecked, sizeof bm, &bm) == sizeof bm) {
    // A mark larger than the box is cropped, a smaller one centred: 13 pixels in a box of 16 start
    // (16 - 13) / 2 = 1 pixel in.
    int width = bm.bmWidth < box->right - box->left ? bm.bmWidth : box->right - box->left;
    int height = bm.bmHeight < box->bottom - box->top ? bm.bmHeight : box->bottom - box->top;
    HDC source = CreateCompatibleDC(dc);
    if (source) {
      HGDIOBJ old = SelectObject(source, info.hbmpChecked);
      // A monochrome mark takes the text colour on the column's colour.
      COLORREF oldText = SetTextColor(dc, color);
      // DrawItem has already filled the item, so the pixel at the box's corner gives the colour
      // behind the mark, whether column or highlight.
      COLORREF oldBack = SetBkColor(dc, GetPixel(dc, box->left, box->top));
      BitBlt(dc, box->left + (box->right - box->left - width) / 2,
             box->top + (box->bottom - box->top - height) / 2, width, height, source, 0, 0, SRCCOPY);
      SetBkColor(dc, oldBack);
      SetTextColor(dc, oldText);
      // The bitmap belongs to the menu item, so it is only selected out and not deleted.
      SelectObject(source, old);
      DeleteDC(source);
    }
    return;
  }
  DrawMenuMark(dc, box, color, (info.fType & MFT_RADIOCHECK) != 0);
}

// Draws from back to front: row, icon column, edge, separator line, icon, check mark, text. Each
// step covers part of the one before, so the order matters.
void DrawItem(MenubarState *s, const DRAWITEMSTRUCT *di) {
  const MenubarDesign &d = s->design;
  HDC dc = di->hDC;
  RECT r = di->rcItem;
  bool selected = (di->itemState & ODS_SELECTED) != 0;
  bool hot = !selected && (di->itemState & ODS_HOTLIGHT) != 0;
  bool disabled = (di->itemState & ODS_DISABLED) != 0;
  bool grey = disabled || (di->itemState & ODS_GRAYED) != 0;
  // A disabled item keeps the plain row colour when selected or hot; only its edge then shows
  // where the selection is.
  FillColor(dc, &r, selected ? (disabled ? d.subText : d.subAct)
                    : hot    ? (disabled ? d.subText : d.subHot)
                             : d.subText);
  // A selected or hot row is filled in one colour over its full width, so the icon column is left
  // out.
  if (!selected && !hot) {
    RECT column = {r.left, r.top, r.left + d.iconPad[0] + d.iconSize + d.iconPad[2],
                   r.top + d.iconPad[1] + d.iconSize + d.iconPad[3]};
    FillColor(dc, &column, d.subIcon);
  }
  FrameColor(dc, &r, selected ? d.subEdgeAct : hot ? d.subEdgeHot : kNoColor);
  if (di->itemID == 0) {
    // With the default height of 5 the line lies in row 5 / 2 = 2, the middle one.
    RECT line = {r.left, r.top + d.sepHeight / 2, r.right, r.top + d.sepHeight / 2 + 1};
    FillColor(dc, &line, d.sepColor);
  }
  MenuItemEntry *e = di->itemID ? EntryById(s, di->itemID) : NULL;
  // Separators and ids that are not in the table end here, with background and edge drawn.
  if (!e) return;
  RECT iconBox = {r.left + d.iconPad[0], r.top + d.iconPad[1], r.left + d.iconPad[0] + d.iconSize,
                  r.top + d.iconPad[1] + d.iconSize};
  COLORREF textColor = grey ? RGB(128, 128, 128) : d.subTextColor[selected ? 2 : hot ? 1 : 0];
  if (e->icon)
    DrawStateA(dc, NULL, IconDrawProc, (LPARAM)e->icon, 0, iconBox.left, iconBox.top, d.iconSize,
               d.iconSize, DST_COMPLEX | (disabled ? DSS_DISABLED : DSS_NORMAL));
  if (di->itemState & ODS_CHECKED) DrawCheck(dc, di, e, &iconBox, textColor);
  RECT text = {r.left + d.iconPad[0] + d.iconSize + d.iconPad[2] + d.subPad[0], r.top + d.subPad[1],
               r.right - d.subPad[2], r.bottom - d.subPad[3]};
  HGDIOBJ old = SelectObject(dc, ControlFont(&s->font, &s->metrics.lfMenuFont));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, textColor);
  // The tab parts the label from the shortcut: in "Save\tCtrl+S" the first 4 characters are drawn
  // at the left and "Ctrl+S" at the right of the same rectangle. Without a tab, -1 draws the text
  // up to its end.
  const char *tab = strchr(e->text, '\t');
  int left = tab ? (int)(tab - e->text) : -1;
  DrawTextA(dc, e->text, left, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  if (tab) DrawTextA(dc, tab + 1, -1, &text, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, old);
}

// ---------------------------------------------------------------------
// Popups, focus and hooks
// ---------------------------------------------------------------------

void FocusBack(HWND window, MenubarState *s) {
  // The window that had the focus may have been destroyed meanwhile, and the parent then takes its
  // place. The target is settled before SetFocus, because that call sends the bar WM_KILLFOCUS,
  // which clears focusRestore.
  HWND target = s->focusRestore && IsWindow(s->focusRestore) ? s->focusRestore : GetParent(window);
  SetFocus(target);
}

// Cleared handles let this run at the end of every menu loop, and tell OpenPending to install the
// hooks again.
void RemovePopupHooks() {
  if (gMouseHook) UnhookWindowsHookEx(gMouseHook);
  if (gCallHook) UnhookWindowsHookEx(gCallHook);
  gMouseHook = gCallHook = NULL;
}

// While a popup is open its menu loop takes the mouse input, so the bar learns of moves over its
// items only through this hook. It notes the new item in pending and cancels the popup;
// OpenPending, still waiting in its loop, then opens that item.
LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == WM_MOUSEMOVE && lParam) {
    const MOUSEHOOKSTRUCT *m = (const MOUSEHOOKSTRUCT *)lParam;
    HWND window = WindowFromPoint(m->pt);
    MenubarState *s = IsMenubar(window) ? StateOf(window) : NULL;
    // The unsigned difference stays right when the tick count wraps round to 0.
    if (s && s->open != -1 && GetTickCount() - s->lastActivity > kMoveQuiet) {
      POINT p = m->pt;
      ScreenToClient(window, &p);
      int item = ItemAt(s, p);
      if (item != -1 && item != s->open) {
        s->pending = item;
        SendMessageA(window, WM_CANCELMODE, 0, 0);
      }
    }
  }
  return CallNextHookEx(gMouseHook, code, wParam, lParam);
}

// Only notes an arrow key in the state of the active window's bar. Whether the popup itself used
// the key is not known yet; WM_ENTERIDLE in MenuMessage decides that later.
LRESULT CALLBACK CallHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && !wParam && lParam) {
    const CWPSTRUCT *c = (const CWPSTRUCT *)lParam;
    if (c->message == WM_KEYDOWN && (c->wParam == VK_LEFT || c->wParam == VK_RIGHT)) {
      HWND bar = jGetMenuWindow(GetActiveWindow());
      if (MenubarState *s = IsMenubar(bar) ? StateOf(bar) : NULL) s->arrowKey = (int)c->wParam;
    }
  }
  return CallNextHookEx(gCallHook, code, wParam, lParam);
}

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // Bit 31 of lParam is clear while the key goes down, so releasing Alt does nothing here.
  if (code == HC_ACTION && wParam == VK_MENU && !(lParam & 0x80000000)) {
    HWND bar = jGetMenuWindow(GetActiveWindow());
    if (IsMenubar(bar)) {
      HWND focus = GetFocus();
      // Held keys repeat. Once the bar has the focus it must not be recorded as its own window to
      // return to. With the focus on the bar, the release of Alt arrives there as WM_SYSKEYUP and
      // KeyMessage sets or drops the highlight.
      if (focus != bar) {
        SetFocus(bar);
        if (MenubarState *s = StateOf(bar)) s->focusRestore = focus;
      }
      PostMessageA(bar, WM_SYSKEYDOWN, VK_MENU, lParam);
    }
  }
  return CallNextHookEx(gKeyboardHook, code, wParam, lParam);
}

// Opens the item in pending and stays here until no further item is asked for. TrackPopupMenuEx
// returns when its popup closes; if the mouse hook or the idle handler cancelled it, they have set
// pending to the neighbour and the loop goes round again. Callers set pending first and must
// expect the bar to be gone on return.
void OpenPending(HWND window, MenubarState *s) {
  // The menu loop dispatches messages, so a call can arrive while a popup is open; it must not
  // start a second loop.
  if (s->open != -1 || s->pending == -1) return;
  UINT command = 0;
  while (s->pending != -1 && s->pending < TopCount(s)) {
    DWORD thread = GetCurrentThreadId();
    // WM_EXITMENULOOP removes both hooks after each popup, so every round has to install them
    // again.
    if (!gMouseHook) gMouseHook = SetWindowsHookExA(WH_MOUSE, MouseHookProc, NULL, thread);
    if (!gCallHook) gCallHook = SetWindowsHookExA(WH_CALLWNDPROC, CallHookProc, NULL, thread);
    s->open = s->pending;
    // Emptied before tracking, so a value found afterwards is a new request made while the popup
    // was open.
    s->hot = s->pending = -1;
    RepaintItems(window, s);
    if (GetCapture() == window) ReleaseCapture();
    RECT r = s->rects[s->open];
    // The popup needs screen coordinates. It opens at the item's lower left corner, and the same
    // rectangle goes in as the area it must not cover.
    MapWindowPoints(window, NULL, (POINT *)&r, 2);
    HMENU sub = GetSubMenu(s->menu, s->open);
    TPMPARAMS params = {sizeof params, r};
    command = sub ? (UINT)TrackPopupMenuEx(sub, TPM_RETURNCMD | TPM_VERTICAL, r.left, r.bottom,
                                           window, &params)
                  : 0;
    // Code run by the menu loop may have destroyed the bar, so the window is tested and its state
    // fetched anew before either is used again.
    if (!IsWindow(window) || (s = StateOf(window)) == NULL) return;
    // TPM_RETURNCMD hands back the chosen id instead of sending it. Posting it lets this loop
    // finish first; MenuMessage then passes it to the parent.
    if (command) PostMessageA(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    s->open = -1;
  }
  s->pending = -1;
  // The focus goes back only after a command was chosen. A popup closed without one leaves the
  // keyboard with the bar.
  if (command && GetFocus() == window) FocusBack(window, s);
}

// Ignores case, and the first matching item wins. The mask keeps the value in the range toupper
// accepts. The call returns after the popup has closed, and the state is not touched after that.
bool OpenByMnemonic(HWND window, MenubarState *s, int character) {
  int upper = toupper(character & 0xFF);
  for (int i = 0; i < TopCount(s); ++i) {
    MenuItemEntry *e = TopEntry(s, i);
    if (e && e->mnemonic != -1 && toupper(e->mnemonic) == upper) {
      s->pending = i;
      s->lastActivity = GetTickCount();
      OpenPending(window, s);
      return true;
    }
  }
  return false;
}

void SetHot(HWND window, MenubarState *s, int hot) {
  if (hot == s->hot) return;
  int old = s->hot;
  // Set before painting, since DrawTopItem reads hot to choose the colours for both the old and
  // the new item.
  s->hot = hot;
  RepaintItem(window, s, old);
  RepaintItem(window, s, hot);
}

bool KeyDown(HWND window, MenubarState *s, WPARAM key) {
  int count = TopCount(s);
  // Keys count only while an item is highlighted; otherwise they are left unhandled.
  if (s->hot == -1 || count <= 0) return false;
  // The virtual key codes of digits and letters equal their characters, so they can be compared
  // with mnemonics directly. The key counts as handled even when no item matches.
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
    OpenByMnemonic(window, s, (int)key);
  } else if (key == VK_TAB || key == VK_RIGHT) {
    // Both directions wrap round: with 3 items, right from 2 gives 0, and left from 0 gives (0 + 3
    // - 1) % 3 = 2.
    SetHot(window, s, (s->hot + 1) % count);
  } else if (key == VK_LEFT) {
    SetHot(window, s, (s->hot + count - 1) % count);
  } else if (key == VK_RETURN || key == VK_UP || key == VK_DOWN) {
    s->pending = s->hot;
    OpenPending(window, s);
  } else if (key == VK_ESCAPE) {
    FocusBack(window, s);
  } else {
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------

// The keyboard hook lives while a bar does.
void BarMade() {
  ++gMenubars;
  // If installing failed for an earlier bar, the next one tries again.
  if (!gKeyboardHook)
    gKeyboardHook = SetWindowsHookExA(WH_KEYBOARD, KeyboardHookProc, NULL, GetCurrentThreadId());
}

void BarGone() {
  if (--gMenubars > 0) return;
  gMenubars = 0;
  if (gKeyboardHook) UnhookWindowsHookEx(gKeyboardHook);
  gKeyboardHook = NULL;
}

// The union of the item rectangles plus the margins: items covering 116 by 21 with margins of 4,
// 2, 4, 2 give 124 by 25. Without items the result is 0 and the caller's rectangle stays as it
// was.
LRESULT IdealSize(MenubarState *s, RECT *out) {
  int count = TopCount(s);
  if (!out || count <= 0 || !s->rects) return 0;
  RECT all = s->rects[0];
  for (int i = 1; i < count; ++i) UnionRect(&all, &all, &s->rects[i]);
  const MenubarDesign &d = s->design;
  SetRect(out, 0, 0, all.right - all.left + d.margin[0] + d.margin[2],
          all.bottom - all.top + d.margin[1] + d.margin[3]);
  return 1;
}

// The bar's own messages: its menu, icons, ideal size and printing.
bool BarMessage(MenubarState *s, const ControlMessage &m, LRESULT *result) {
  *result = 0;
  switch (m.message) {
    case WM_CREATE:
      // Paired with BarGone in Release; Stateless keeps its own pair for bars without state.
      BarMade();
      return true;
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(m.window, &client);
      if (m.wParam) PaintBar(m.window, s, (HDC)m.wParam, &client, true);
      return true;
    }
    case CWM_SETMENU:
      SetMenuOf(m.window, s, (HMENU)m.wParam);
      return true;
    case CWM_SETMENUICON:
      // Id 0 is refused because separators use it.
      if (MenuItemEntry *e = m.wParam ? EntryById(s, (UINT)m.wParam) : NULL) {
        // The entry owns its icon, so the old copy is destroyed before the new one is stored, and
        // the caller keeps the icon it passed. An lParam of 0 just removes the icon.
        if (e->icon) DestroyIcon(e->icon);
        e->icon = m.lParam ? CopyIcon((HICON)m.lParam) : NULL;
      }
      return true;
    case CWM_GETIDEALSIZE:
      *result = IdealSize(s, (RECT *)m.lParam);
      return true;
  }
  return false;
}

// The menu loop of an open popup: owner-drawn items, idle arrows, the end.
bool MenuMessage(MenubarState *s, const ControlMessage &m, LRESULT *result) {
  *result = 0;
  switch (m.message) {
    case WM_COMMAND:
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_MENUSELECT:
    case WM_UNINITMENUPOPUP:
      // Any of these messages shows that the menu reacted to input, so a noted arrow key was the
      // popup's own and is dropped. The bar owns the popups and receives their messages, so it
      // passes them on to the parent.
      s->idleCount = 0;
      s->arrowKey = 0;
      s->lastActivity = GetTickCount();
      *result = SendMessageA(GetParent(m.window), m.message, m.wParam, m.lParam);
      return true;
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT *measure = (MEASUREITEMSTRUCT *)m.lParam;
      // An owner-drawn control in the bar's place would send a non-zero id or another type; such
      // messages are left to others.
      if (m.wParam != 0 || !measure || measure->CtlType != ODT_MENU) return false;
      MeasureItem(s, m.window, measure);
      *result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT *di = (const DRAWITEMSTRUCT *)m.lParam;
      if (m.wParam != 0 || !di || di->CtlType != ODT_MENU) return false;
      DrawItem(s, di);
      *result = TRUE;
      return true;
    }
    case WM_ENTERIDLE:
      if (m.wParam != MSGF_MENU) return false;
      // An arrow key that is still noted after an earlier idle message was of no use to the popup,
      // so it moves along the bar. With 4 items and item 3 open, right gives 0 and left gives 2.
      // Cancelling ends the popup, and OpenPending goes on with pending.
      if (s->idleCount > 0 && s->arrowKey && s->open != -1) {
        int count = TopCount(s);
        s->pending = s->arrowKey == VK_LEFT ? (s->open + count - 1) % count : (s->open + 1) % count;
        SendMessageA(m.window, WM_CANCELMODE, 0, 0);
        s->arrowKey = 0;
      }
      ++s->idleCount;
      return true;
    case WM_EXITMENULOOP:
      // This arrives before OpenPending clears open, so with the focus on the bar the closed item
      // stays highlighted and the arrows continue from it.
      s->hot = GetFocus() == m.window ? s->open : -1;
      // While a popup of the bar is open, a pending item is the next to open.
      if (s->open == -1) s->pending = -1;
      RepaintItems(m.window, s);
      RemovePopupHooks();
      return true;
  }
  return false;
}

// Alt, mnemonics, arrows and the focus.
bool KeyMessage(MenubarState *s, const ControlMessage &m, LRESULT *result) {
  *result = 0;
  switch (m.message) {
    case WM_SYSKEYUP:
      if (m.wParam != VK_MENU) return false;
      // Alt works as a switch: with an item highlighted it gives the focus back, otherwise it
      // highlights the first item.
      if (s->hot != -1)
        FocusBack(m.window, s);
      else if (TopCount(s) > 0)
        SetHot(m.window, s, 0);
      return true;
    case WM_SYSCHAR:
      return OpenByMnemonic(m.window, s, (int)m.wParam);
    case WM_KEYDOWN:
      return KeyDown(m.window, s, m.wParam);
    case WM_SETFOCUS:
      s->focused = 1;
      s->idleCount = s->arrowKey = 0;
      RepaintItems(m.window, s);
      return true;
    case WM_KILLFOCUS:
      // The remembered window holds for one stay of the focus only; KeyboardHookProc records a new
      // one the next time.
      s->focusRestore = NULL;
      s->focused = 0;
      s->idleCount = s->arrowKey = 0;
      s->hot = -1;
      RepaintItems(m.window, s);
      return true;
  }
  return false;
}

bool MouseMessage(MenubarState *s, const ControlMessage &m, LRESULT *result) {
  *result = 0;
  switch (m.message) {
    case WM_MOUSEMOVE: {
      // A closing popup can cause a move message although the mouse stands still, which would take
      // the highlight from the item set by keyboard.
      if (s->hot != -1 && GetTickCount() - s->lastActivity <= kMoveQuiet) return true;
      int item = ItemAt(s, ControlPoint(m.lParam));
      // Off the items the highlight goes out, except while the bar has the focus, since KeyDown
      // needs an item to start from.
      SetHot(m.window, s, item == -1 && s->focused ? s->hot : item);
      ControlHoldCapture(m.window, item != -1);
      return true;
    }
    case WM_LBUTTONDOWN: {
      int item = ItemAt(s, ControlPoint(m.lParam));
      if (item != -1) {
        // The click that closes a popup may reach the bar too. Coming 30 ms after the menu's last
        // message, it is ignored, so the popup does not open again at once.
        if (GetTickCount() - s->lastActivity > kClickQuiet) {
          s->pending = item;
          OpenPending(m.window, s);
        }
      } else if (s->focused) {
        FocusBack(m.window, s);
      }
      *result = 1;
      return true;
    }
  }
  return false;
}

// A bar without state still counts for the keyboard hook and paints.
bool Stateless(const ControlMessage &m, LRESULT *result) {
  switch (m.message) {
    case WM_CREATE:
      BarMade();
      *result = 0;
      return true;
    case WM_DESTROY:
      BarGone();
      *result = DefWindowProcA(m.window, m.message, m.wParam, m.lParam);
      return true;
    case WM_PAINT:
      Paint(m.window, NULL);
      *result = 0;
      return true;
  }
  *result = DefWindowProcA(m.window, m.message, m.wParam, m.lParam);
  return true;
}

// -1 stands for no item; zeros would name the first one.
void Init(MenubarState *s) { s->hot = s->pending = s->open = -1; }

void Release(HWND, MenubarState *s) {
  BarGone();
  FreeItems(s);
}

// Design, font and pads determine the item sizes, so the rectangles are measured again.
void Relayout(HWND window, MenubarState *s, bool) { ComputeRects(window, s); }

// No message is handled by two of these, so their order does not affect the result.
const ControlHandler<MenubarState> kHandlers[] = {BarMessage, MenuMessage, KeyMessage,
                                                  MouseMessage};

const ControlClass<MenubarState> kMenubarClass = {
    VRC_MENUBAR_CLASS, VRC_MENUBAR_PROP, kKind, 0, false, 0, 0,
    Init, FreeDesign, SetDefaults, ReadDesign, Relayout, Paint, Release, Stateless,
    kHandlers, sizeof kHandlers / sizeof kHandlers[0]};

}  // namespace

extern "C" HWND jCreateMenubar(DWORD exStyle, HWND parent, UINT id, HINSTANCE instance,
                               DesignStore design) {
  // Without WS_VISIBLE and with no size the bar stays unseen until the application has set a menu,
  // asked for the size with CWM_GETIDEALSIZE, and placed and shown it.
  const ControlCreateArgs args = {exStyle, WS_CHILD, 0, 0, 0, 0, parent, id, instance};
  return ControlEntry<MenubarState, kMenubarClass>(NULL, args, design);
}
