// The tab control: answers the system tab control's TCM_* messages and
// notifications and draws its tabs from \TABCTRL_DESIGN: a tiled body, end
// caps and joints between neighbours, each in a normal, selected and hot
// cell. Images are designed for tabs above the content and turned or
// mirrored for the other sides. At every layout the whole strip is
// pre-rendered once per shape code (the states of a tab and its
// neighbours); a tab is repainted by copying its area from the picture of
// its current shape code.
#include "tabctrl_internal.h"
#include <string.h>
#include <utility>

namespace {

const char kKind[] = "\\TABCTRL_DESIGN";
const int kFirstCapacity = 200;


// (previous, this, next) of each shape code.
const int kShapeRows[kShapeCodes][3] = {
    {kTabNormal, kTabNormal, kTabNormal},   {kTabSelected, kTabNormal, kTabNormal},
    {kTabSelected, kTabHot, kTabNormal},    {kTabSelected, kTabNormal, kTabHot},
    {kTabNormal, kTabSelected, kTabNormal}, {kTabHot, kTabSelected, kTabNormal},
    {kTabNormal, kTabSelected, kTabHot},    {kTabNormal, kTabNormal, kTabSelected},
    {kTabHot, kTabNormal, kTabSelected},    {kTabNormal, kTabHot, kTabSelected},
    {kTabHot, kTabNormal, kTabNormal},      {kTabNormal, kTabHot, kTabNormal},
    {kTabNormal, kTabNormal, kTabHot},
};

// The style is read from the window on each call and kept nowhere, so a changed style counts from
// the next layout or paint on.
DWORD StyleOf(HWND window) { return (DWORD)GetWindowLongA(window, GWL_STYLE); }

// ---------------------------------------------------------------------
// Orientation
// ---------------------------------------------------------------------

enum Side { kTop, kBottom, kLeft, kRight };

struct Geometry {
  Side side;
  bool vertical;
  // Mirrors the design's setting alone, so it can be true for a strip on top too; kImageTurns then
  // gives that side no turn.
  bool imagesTurned;
  // True for side strips only: a bottom strip turns its images but leaves its text upright.
  bool textsTurned;
  int32_t image[4];  // tab image space to the picture
  int32_t text[4];   // tab text space to the picture
};

Geometry GeometryOf(HWND window, const TabDesign &d) {
  Geometry g;
  DWORD style = StyleOf(window);
  g.vertical = (style & TCS_VERTICAL) != 0;
  // TCS_RIGHT and TCS_BOTTOM share one bit value, so this single test covers the right side of a
  // vertical strip and the bottom of a horizontal one.
  bool outer = (style & TCS_RIGHT) != 0;
  g.side = g.vertical ? (outer ? kRight : kLeft) : (outer ? kBottom : kTop);
  g.imagesTurned = d.imgAutoRotate == 1;
  g.textsTurned = g.vertical && d.textAutoRotate == 1;
  static const int kImageTurns[4][2] = {{0, 0}, {0, 2}, {1, 1}, {1, 0}};  // by side
  // When the design forbids turning, the entry of the top side is used, so image space and picture
  // space then run the same way.
  int side = g.imagesTurned ? g.side : kTop;
  RotationCoefficients(kImageTurns[side][0], kImageTurns[side][1], g.image, NULL);
  int textTurns = !g.textsTurned ? 0 : g.side == kRight ? 1 : 3;
  RotationCoefficients(textTurns, 0, g.text, NULL);
  return g;
}

// Copies between a w x h image and its place in the picture, whose corner
// nearest the origin is (left, top); m maps image offsets to the picture.
void MapCopy(DibImage *image, int w, int h, uint32_t *picture, int pw, int ph, int left, int top,
             const int32_t m[4], bool toPicture) {
  // A turned or mirrored offset can be negative, so the four corners are mapped first and the
  // smallest result is subtracted from each pixel's place. With m = {0, -1, 1, 0} and a 3 x 2
  // image, the corners give u from -1 to 0 and v from 0 to 2: minU is -1, pixel (0, 0) lands at
  // (left + 1, top), and the image fills an area 2 wide and 3 high.
  int minU = 0, minV = 0;
  const int cx[4] = {0, w - 1, 0, w - 1}, cy[4] = {0, 0, h - 1, h - 1};
  for (int i = 0; i < 4; ++i) {
    int u = m[0] * cx[i] + m[1] * cy[i], v = m[2] * cx[i] + m[3] * cy[i];
    if (u < minU) minU = u;
    if (v < minV) minV = v;
  }
  // GDI may still hold batched drawing for these bitmaps. Their bits are touched directly below,
  // so the batch has to be finished first or stale pixels would be copied.
  GdiFlush();
  for (int y = 0; y < h; ++y) {
    // The row step is the image's own width, not w, because DrawTab hands in a shared work image
    // that can be larger than the tab.
    uint32_t *row = image->bits + (size_t)y * image->width;
    for (int x = 0; x < w; ++x) {
      int px = left + m[0] * x + m[1] * y - minU, py = top + m[2] * x + m[3] * y - minV;
      // Pixels that fall outside the picture are skipped in both directions; when copying from the
      // picture, the image keeps what it held there.
      if (px < 0 || py < 0 || px >= pw || py >= ph) continue;
      uint32_t &p = picture[(size_t)py * pw + px];
      if (toPicture)
        p = row[x];
      else
        row[x] = p;
    }
  }
}

// ---------------------------------------------------------------------
// Design
// ---------------------------------------------------------------------

void FreeCells(TabCells *cells) {
  // The whole struct is reset after the list is destroyed, so a second call finds no list and
  // DrawCells sees a step of zero.
  if (cells->list) ImageList_Destroy(cells->list);
  *cells = TabCells{0, 0, NULL};
}

// Leaves the list NULL when a size is missing or zero, and empty when the bitmap can't be had.
// DrawCell skips both, so a design may leave out a part of the tab.
void ReadCells(DesignReader *reader, const char *x, const char *y, const char *image,
               TabCells *cells) {
  reader->IntAtLeast(x, &cells->width, 0);
  reader->IntAtLeast(y, &cells->height, 0);
  if (cells->width <= 0 || cells->height <= 0) return;
  cells->list = ImageList_Create(cells->width, cells->height, ILC_COLOR24, 0, 8);
  if (!cells->list) return;
  if (HBITMAP bitmap = reader->Bitmap(image)) {
    // The image list cuts the bitmap into cells of the given width and keeps its own copy, which
    // is why the bitmap can be deleted at once.
    ImageList_Add(cells->list, bitmap, NULL);
    DeleteObject(bitmap);
  }
}

// Releases the handles of the design and the turned background, but leaves numbers such as margins
// and colours as they are; SetDefaults writes those.
void FreeDesign(TabCtrlState *s) {
  DesignImageFree(&s->design.background.image);
  DesignImageFree(&s->turnedBackground);
  FreeCells(&s->design.bg);
  FreeCells(&s->design.term);
  FreeCells(&s->design.joint);
}

// Puts NULL over the background's image without freeing it and doesn't touch the three cell sets,
// so a design loaded earlier has to go through FreeDesign first.
void SetDefaults(TabCtrlState *s) {
  TabDesign *d = &s->design;
  d->background = DesignBackground{GetSysColor(COLOR_MENU), {NULL, 0, 0}, 0, 0, 0};
  d->bgAutoRotate = 1;
  for (int &m : d->margin) m = 0;
  for (int &p : d->pad) p = 0;
  // -1 means no minimum: PlaceTabs applies a width above 0 and MeasureTabs a height of 0 or more.
  d->minWidth = d->minHeight = -1;
  d->linefeed = 0;
  d->textOffset = 3;
  d->liftUp = 0;
  d->textAutoRotate = 1;
  for (COLORREF &c : d->textColor) c = RGB(0, 0, 0);
  d->jointFront = d->jointRear = 0;
  d->imgAutoRotate = 1;
}

// Relies on SetDefaults having filled the fields: without a TAB section the function returns early
// and the tabs keep those defaults, though a background read before it still counts.
void ReadDesign(TabCtrlState *s, DesignReader *reader) {
  TabDesign *d = &s->design;
  if (reader->Open("\\TABCTRL_DESIGN\\BACKGROUND")) {
    DesignBackgroundRead(reader, &d->background, false);
    reader->IntInSet("IMG_AUTO_ROTATE", &d->bgAutoRotate, 0, 1);
  }
  if (!reader->Open("\\TABCTRL_DESIGN\\TAB")) return;
  // Margins and paddings are used in the order left, top, right, bottom, seen from a strip above
  // the content.
  reader->Sides(kMarginKeys, d->margin);
  reader->Pads("TAB", d->pad);
  reader->IntClamp("MIN_WIDTH", &d->minWidth, 0, 1000);
  reader->IntClamp("MIN_HEIGHT", &d->minHeight, 0, 500);
  reader->IntInSet("TEXT_LINEFEED", &d->linefeed, 0, 1);
  reader->IntAtLeast("TEXT_OFFSET", &d->textOffset, 0);
  reader->IntClamp("TEXT_LIFTUP", &d->liftUp, -100, 100);
  reader->IntInSet("TEXT_AUTO_ROTATE", &d->textAutoRotate, 0, 1);
  static const char *const kStates[3] = {"NOR", "SEL", "HOV"};  // by TabState
  reader->Colors("TEXT_COLOR", kStates, d->textColor, 3, false);
  ReadCells(reader, "BG_XSIZE", "BG_YSIZE", "BG_IMG", &d->bg);
  ReadCells(reader, "TERM_XSIZE", "TERM_YSIZE", "TERM_IMG", &d->term);
  ReadCells(reader, "JOINT_XSIZE", "JOINT_YSIZE", "JOINT_IMG", &d->joint);
  // The offsets are limited by the joint's width, so they can be read only after its cells;
  // without a joint list they stay 0.
  if (d->joint.list) {
    reader->IntClamp("JOINT_FRONT_OFFSET", &d->jointFront, 0, d->joint.width);
    reader->IntClamp("JOINT_REAR_OFFSET", &d->jointRear, 0, d->joint.width);
  }
  reader->IntInSet("IMG_AUTO_ROTATE", &d->imgAutoRotate, 0, 1);
}

// The background image turned for the strip's side (when asked for).
void TurnBackground(HWND window, TabCtrlState *s) {
  DesignImageFree(&s->turnedBackground);
  const DesignImage &source = s->design.background.image;
  Geometry g = GeometryOf(window, s->design);
  // On these exits turnedBackground has already been freed, and BackgroundOf goes back to the
  // design's own image.
  if (!source.bitmap || !s->design.bgAutoRotate || g.side == kTop) return;
  static const int kTurns[4][2] = {{0, 0}, {0, 2}, {1, 1}, {1, 0}};
  int32_t m[4];
  RotationCoefficients(kTurns[g.side][0], kTurns[g.side][1], m, NULL);
  // MapCopy needs direct access to 32-bit pixels, so the source bitmap is first drawn into a
  // temporary image of that kind.
  DibImage from(NULL, source.width, source.height);
  if (!from.ok()) return;
  DrawBitmapAt(from.dc, source.bitmap, 0, 0);
  // A quarter turn swaps the sides: a 200 x 30 background becomes 30 x 200 for a left or right
  // strip.
  int w = g.vertical ? source.height : source.width, h = g.vertical ? source.width : source.height;
  uint32_t *bits = NULL;
  HBITMAP turned = CreateDib32(NULL, w, h, &bits);
  if (!turned) return;
  MapCopy(&from, source.width, source.height, bits, w, h, 0, 0, m, true);
  // The state owns this bitmap from here on; the next TurnBackground or FreeDesign releases it.
  s->turnedBackground = DesignImage{turned, w, h};
}

// The result is a plain copy that shares the bitmap handle with the state. Callers must not free
// it, nor keep it across a new layout, which replaces the turned image.
DesignBackground BackgroundOf(const TabCtrlState *s) {
  DesignBackground b = s->design.background;
  if (s->turnedBackground.bitmap) b.image = s->turnedBackground;
  return b;
}

// ---------------------------------------------------------------------
// Tabs
// ---------------------------------------------------------------------

int Count(const TabCtrlState *s) { return s->tabs ? s->tabs->count : 0; }

void ClearItem(TabItem *item) {
  FreeBlock(item->pszText);
  memset(item, 0, sizeof *item);
  // 0 is a valid image index, so an empty item needs -1 to have no icon.
  item->iImage = -1;
}

// Here cchTextMax holds the size of the item's own buffer, terminator included, and the buffer is
// reused when the new text fits. "Page" takes 5 bytes, and a later "Tab" needs 4 and goes into the
// same block. NULL is stored as an empty string.
bool SetText(TabItem *item, const char *text) {
  size_t length = text ? strlen(text) : 0;
  if (!item->pszText || (size_t)item->cchTextMax < length + 1) {
    // The new block is allocated before the old one is freed, so a failed allocation leaves the
    // item with its former text.
    char *copy = (char *)jMemAlloc((DWORD)(length + 1));
    if (!copy) return false;
    FreeBlock(item->pszText);
    item->pszText = copy;
    item->cchTextMax = (int)(length + 1);
  }
  if (length) memcpy(item->pszText, text, length);
  item->pszText[length] = '\0';
  return true;
}

// The fields the mask names.
bool ApplyItem(TabItem *item, const TCITEMA *from) {
  // Text comes first because it is the one step that can fail; a false result then means that no
  // other field has changed.
  if ((from->mask & TCIF_TEXT) && !SetText(item, from->pszText)) return false;
  if (from->mask & TCIF_IMAGE) item->iImage = from->iImage;
  if (from->mask & TCIF_PARAM) item->lParam = from->lParam;
  // Bits outside dwStateMask keep their value: state 3 with mask 2 and new state 0 becomes 1.
  if (from->mask & TCIF_STATE)
    item->dwState = (item->dwState & ~from->dwStateMask) | (from->dwState & from->dwStateMask);
  item->mask |= from->mask;
  return true;
}

// laidOut goes to 0 together with the arrays, since the loops over rects and marks are bounded by
// it and not by the number of tabs.
void ForgetRects(TabCtrlState *s) {
  FreeBlock(s->rects);
  FreeBlock(s->marks);
  s->laidOut = 0;
}

// Doesn't reset the selected and hot indices; a caller that goes on using the state has to set
// both to -1, as TCM_DELETEALLITEMS does.
void FreeTabs(TabCtrlState *s) {
  if (s->tabs) {
    for (int i = 0; i < s->tabs->count; ++i) ClearItem(&s->tabs->items[i]);
    FreeBlock(s->tabs->items);
    FreeBlock(s->tabs);
  }
  ForgetRects(s);
}

// Returns the index, or -1 when it is out of range or memory runs out. An index equal to the count
// appends. Selection and hot tab are left alone here, so the caller has to drop or correct them.
int Insert(TabCtrlState *s, int index, const TCITEMA *from) {
  if (!s->tabs) s->tabs = (TabArray *)jMemAlloc(sizeof(TabArray));
  TabArray *a = s->tabs;
  if (!a || index < 0 || index > a->count) return -1;
  // The capacity before growing, so that only newly added slots are given the "no image" index
  // below.
  int32_t used = a->capacity;
  if (!ArrayGrow(&a->items, &a->capacity, a->count, kFirstCapacity)) return -1;
  for (int i = used; i < a->capacity; ++i) a->items[i].iImage = -1;
  // The item is completed outside the array. If its text can't be allocated, the tabs have not
  // moved yet and stay as they were.
  TabItem item = {};
  item.iImage = -1;
  if (!ApplyItem(&item, from)) return -1;
  // With 3 tabs and index 1, items 1 and 2 move to 2 and 3. ArrayGrow must already have made room
  // for the extra one.
  memmove(&a->items[index + 1], &a->items[index], (a->count - index) * sizeof(TabItem));
  // The plain copy hands the text block over to the array; the local item must not be cleared
  // afterwards.
  a->items[index] = item;
  ++a->count;
  return index;
}

// Without a usable icon both sizes are 0 at the first exit, so MeasureTabs can add them without
// asking whether there is an icon.
bool IconOf(HIMAGELIST list, int image, int *width, int *height) {
  *width = *height = 0;
  if (!list || image < 0 || image >= ImageList_GetImageCount(list)) return false;
  return ImageList_GetIconSize(list, width, height) != FALSE;
}

// ---------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------

void FreePictures(TabCtrlState *s) {
  FreePictureSet(s->pictureDc, s->pictureBitmap, s->pictureOld, kShapeCodes);
  // The bits belong to the bitmaps released above, so the pointers are only forgotten and not
  // freed.
  for (uint32_t *&bits : s->pictureBits) bits = NULL;
  s->pictureWidth = s->pictureHeight = 0;
}

// Fills the slot of one shape code only when both the DC and the bitmap exist; on failure nothing
// is stored and the slot stays as FreePictures left it.
bool NewPicture(TabCtrlState *s, int code, int width, int height) {
  HDC dc = CreateCompatibleDC(NULL);
  if (!dc) return false;
  uint32_t *bits = NULL;
  HBITMAP bitmap = CreateDib32(dc, width, height, &bits);
  if (!bitmap) {
    DeleteDC(dc);
    return false;
  }
  s->pictureDc[code] = dc;
  s->pictureBitmap[code] = bitmap;
  // The DC's first bitmap is kept because a bitmap can't be deleted while it is selected; it has
  // to go back in before the DC and picture are released.
  s->pictureOld[code] = SelectObject(dc, bitmap);
  s->pictureBits[code] = bits;
  return true;
}

// A cell at `along` on the strip's axis of the image space (x, or y for a
// side strip whose images are not turned); `outer` anchors it to the outer
// edge of a right or bottom strip.
void DrawCell(HDC dc, const TabCells &cells, int cell, int along, bool alongY, bool outer, int w,
              int h) {
  // A design may have fewer cells than there are states, and a missing cell is simply not drawn.
  if (!cells.list || cell >= ImageList_GetImageCount(cells.list)) return;
  int x, y;
  if (alongY) {
    x = outer ? w - cells.width : 0;
    y = along;
  } else {
    x = along;
    y = outer ? h - 1 - cells.height : 0;
  }
  ImageList_Draw(cells.list, cell, dc, x, y, ILD_NORMAL);
}

// Picks the joint for the states of the tabs before and after it, indexed in the order normal,
// selected, hot. Normal then selected gives cell 1, and selected then normal gives cell 3. The
// diagonal is 0, but only normal beside normal occurs there, as there is at most one selected and
// one hot tab.
int JointCell(int a, int b) {
  static const int kCells[3][3] = {{0, 1, 2}, {3, 0, 4}, {5, 6, 0}};
  return kCells[a][b];
}

struct TabDraw {
  int prev, self, next;  // states; prev and next -1 at the ends
};

// The rectangle is the padded area in text space and is passed by value, so the lift of a selected
// tab moves icon and text without affecting the caller.
void DrawTabText(TabCtrlState *s, HWND window, HDC dc, int index, int state, RECT r) {
  const TabDesign &d = s->design;
  const TabItem &item = s->tabs->items[index];
  // A selected tab falls back to the normal image list when no separate one is set. MeasureTabs
  // sizes icons from the normal list in either case.
  HIMAGELIST list =
      state == kTabSelected && s->selectedImageList ? s->selectedImageList : s->imageList;
  int iw, ih;
  bool icon = IconOf(list, item.iImage, &iw, &ih);
  if (state == kTabSelected) OffsetRect(&r, 0, -d.liftUp);
  const char *text = item.pszText && *item.pszText ? item.pszText : NULL;
  UINT flags = DT_VCENTER | (d.linefeed ? 0 : DT_SINGLELINE);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(&s->font, &s->metrics.lfMenuFont));
  SetTextColor(dc, d.textColor[state]);
  SetBkMode(dc, TRANSPARENT);
  DWORD style = StyleOf(window);
  RECT textRect = r;
  // With either style the icon sits at the left edge and the text gets the space after it.
  // TCS_FORCELABELLEFT puts the text right behind the icon, while TCS_FORCEICONLEFT alone centres
  // it in what remains.
  if (style & (TCS_FORCELABELLEFT | TCS_FORCEICONLEFT)) {
    if (icon) {
      ImageList_Draw(list, item.iImage, dc, r.left, (r.top + r.bottom - ih) / 2, ILD_NORMAL);
      textRect.left += iw + d.textOffset;
    }
    flags |= style & TCS_FORCELABELLEFT ? DT_LEFT : DT_CENTER;
  } else if (icon) {
    SIZE size = text ? ControlMeasureText(window, s->font, text, d.linefeed ? 0 : DT_SINGLELINE)
                     : SIZE{0, 0};
    // Icon, gap and text are centred as one group. In an area from 0 to 100, a 16 pixel icon, a
    // gap of 3 and a text of 41 make 60, so the icon starts at 20 and the text at 39.
    int group = iw + (text ? d.textOffset + size.cx : 0);
    int x = (r.left + r.right - group) / 2;
    ImageList_Draw(list, item.iImage, dc, x, (r.top + r.bottom - ih) / 2, ILD_NORMAL);
    textRect.left = x + iw + d.textOffset;
    flags |= DT_LEFT;
  } else {
    flags |= DT_CENTER;
  }
  if (text) DrawTextA(dc, text, -1, &textRect, flags);
  // The work DC outlives this call, so the control's font must not stay selected in it.
  SelectObject(dc, oldFont);
}

// The body, end caps and joints of a w x h tab in image space.
void DrawCells(HDC dc, const TabDesign &d, const TabDraw &states, bool alongY, bool outer, int w,
               int h) {
  int length = alongY ? h : w;
  auto step = [&](const TabCells &c) { return alongY ? c.height : c.width; };
  RECT clip = {0, 0, w, h};
  // The last body cell and the joints can reach past the tab; the clip cuts them at its edges.
  ScopedClip clipped(dc, &clip);
  if (int bgStep = step(d.bg)) {
    // Rounded up so that no gap remains: a tab 100 long with a 30 pixel cell takes 4 copies, the
    // last one cut off. The test above also keeps a zero step out of this division.
    int copies = (length + bgStep - 1) / bgStep;
    for (int i = 0; i < copies; ++i) DrawCell(dc, d.bg, states.self, i * bgStep, alongY, outer, w, h);
  }
  // Cells 0 to 2 of the end caps are the start of the strip by state, and 3 to 5 are its end. A
  // single tab has neither neighbour and gets both caps.
  if (states.prev < 0) DrawCell(dc, d.term, states.self, 0, alongY, outer, w, h);
  if (states.next < 0)
    DrawCell(dc, d.term, 3 + states.self, length - step(d.term), alongY, outer, w, h);
  // Each of two neighbours draws its own part of their joint. With a joint 10 wide, a front offset
  // of 4 and a rear offset of 6, the later tab draws it at -4 and shows columns 4 to 9; the
  // earlier one, 100 long, draws it at 96 and shows columns 0 to 3. The halves meet when the two
  // offsets add up to the joint's width.
  if (states.prev >= 0)
    DrawCell(dc, d.joint, JointCell(states.prev, states.self), -d.jointFront, alongY, outer, w, h);
  if (states.next >= 0)
    DrawCell(dc, d.joint, JointCell(states.self, states.next), d.jointRear + length - step(d.joint),
             alongY, outer, w, h);
}

// One tab drawn into picture `code` with the given states.
void DrawTab(TabCtrlState *s, HWND window, int code, int index, const TabDraw &states,
             const Geometry &g, DibImage *work) {
  const TabDesign &d = s->design;
  const RECT &r = s->rects[index];
  int tw = r.right - r.left, th = r.bottom - r.top;
  if (tw <= 0 || th <= 0) return;
  uint32_t *picture = s->pictureBits[code];
  int pw = s->pictureWidth, ph = s->pictureHeight;
  // Images: tab space as for a strip above the content.
  bool swapImage = g.vertical && g.imagesTurned;
  int w = swapImage ? th : tw, h = swapImage ? tw : th;
  // Fetching the area first puts the painted background under the cells, so it shows wherever they
  // don't cover the tab.
  MapCopy(work, w, h, picture, pw, ph, r.left, r.top, g.image, false);
  bool alongY = g.vertical && !g.imagesTurned;
  bool outer = !g.imagesTurned && (g.side == kRight || g.side == kBottom);
  DrawCells(work->dc, d, states, alongY, outer, w, h);
  MapCopy(work, w, h, picture, pw, ph, r.left, r.top, g.image, true);
  // Icon and text: text space, turned for side tabs.
  bool swapText = g.textsTurned;
  w = swapText ? th : tw;
  h = swapText ? tw : th;
  // This reads back the finished cells, now in text space, so it must follow the copy above.
  MapCopy(work, w, h, picture, pw, ph, r.left, r.top, g.text, false);
  int pad[4] = {d.pad[0], d.pad[1], d.pad[2], d.pad[3]};
  // Images and text are mapped differently on these two sides, so opposite paddings change places
  // to stay with the edge of the image they were designed for. With images turned, paddings 2 and
  // 6 for top and bottom become 6 and 2 in a bottom strip.
  if (g.imagesTurned && g.side == kBottom) std::swap(pad[1], pad[3]);
  if (g.imagesTurned && g.side == kLeft) std::swap(pad[0], pad[2]);
  RECT area = {pad[0], pad[1], w - pad[2], h - pad[3]};
  {
    RECT all = {0, 0, w, h};
    // The work image is as large as the longest tab side; the clip keeps drawing inside the part
    // that belongs to this tab.
    ScopedClip clipped(work->dc, &all);
    DrawTabText(s, window, work->dc, index, states.self, area);
  }
  MapCopy(work, w, h, picture, pw, ph, r.left, r.top, g.text, true);
}

int StateOfTab(const TabCtrlState *s, int index) {
  return index == s->selected ? kTabSelected : index == s->hot ? kTabHot : kTabNormal;
}

void RenderPictures(HWND window, TabCtrlState *s, const RECT &all) {
  FreePictures(s);
  // The pictures use client coordinates, so they must reach the far edge of the strip and not just
  // hold its size. A bottom strip 24 thick in a client area 400 high ends at 400, and the picture
  // is made that high.
  int width = s->idealWidth > all.right ? s->idealWidth : all.right;
  int height = s->idealHeight > all.bottom ? s->idealHeight : all.bottom;
  if (width <= 0 || height <= 0) return;
  s->pictureWidth = width;
  s->pictureHeight = height;
  Geometry g = GeometryOf(window, s->design);
  // The work image is a square on the longest side of the tabs, so a tab fits whether it is turned
  // or not. Starting at 1 keeps its size above zero.
  int side = 1;
  for (int i = 0; i < s->laidOut; ++i) {
    const RECT &r = s->rects[i];
    if (r.right - r.left > side) side = r.right - r.left;
    if (r.bottom - r.top > side) side = r.bottom - r.top;
  }
  DibImage work(NULL, side, side);
  // The old pictures are gone by now, so all slots stay empty after this exit and PaintTab shows
  // plain background.
  if (!work.ok()) return;
  RECT area = {0, 0, width, height};
  DesignBackground background = BackgroundOf(s);
  for (int code = 0; code < kShapeCodes; ++code) {
    if (!NewPicture(s, code, width, height)) continue;  // that picture is skipped
    PaintBackground(s->pictureDc[code], &area, &background, NULL, true);
    const int *row = kShapeRows[code];
    for (int i = 0; i < s->laidOut; ++i) {
      // The first and last tab get -1 in place of the row's neighbour state, which makes DrawCells
      // use an end cap there.
      TabDraw states = {i > 0 ? row[0] : -1, row[1], i + 1 < s->laidOut ? row[2] : -1};
      DrawTab(s, window, code, i, states, g, &work);
    }
  }
}

// ---------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------

// The tallest text of the tabs.
int TallestText(HWND window, TabCtrlState *s, HFONT font, UINT measure, int count) {
  int maxTextH = 0;
  for (int i = 0; i < count; ++i) {
    SIZE size = ControlMeasureText(window, font, s->tabs->items[i].pszText, measure);
    if (size.cy > maxTextH) maxTextH = size.cy;
  }
  return maxTextH;
}

// Each tab's box (icon and text inside the padding, turned as the side
// asks) into its rectangle at the origin; the thickness of the strip.
int MeasureTabs(HWND window, TabCtrlState *s, const Geometry &g, int count) {
  const TabDesign &d = s->design;
  HFONT font = ControlFont(&s->font, &s->metrics.lfMenuFont);
  UINT measure = d.linefeed ? 0 : DT_SINGLELINE;
  int maxTextH = TallestText(window, s, font, measure, count);
  int thickness = 0;
  for (int i = 0; i < count; ++i) {
    const TabItem &item = s->tabs->items[i];
    SIZE text = ControlMeasureText(window, font, item.pszText, measure);
    int iw, ih;
    bool icon = IconOf(s->imageList, item.iImage, &iw, &ih);
    int w = iw + (icon && text.cx > 0 ? d.textOffset : 0) + text.cx;
    // Upright text in a side strip sets the tab's length, so each tab takes its own text height.
    // Otherwise the tallest text counts for all tabs, which gives them equal thickness unless an
    // icon is taller.
    int textH = g.vertical && d.textAutoRotate == 0 ? text.cy : maxTextH;
    int h = ih > textH ? ih : textH;
    int bw, bh;
    // Turned text swaps width and height, and the paddings swap along only when the images turn
    // too. A content of 60 x 16 with paddings 4, 2, 4, 2 gives a box of 20 x 68 with both turned,
    // and 24 x 64 with the text alone turned.
    if (g.textsTurned && g.imagesTurned) {
      bw = h + d.pad[1] + d.pad[3];
      bh = w + d.pad[0] + d.pad[2];
    } else if (g.textsTurned) {
      bw = h + d.pad[0] + d.pad[2];
      bh = w + d.pad[1] + d.pad[3];
    } else {
      bw = w + d.pad[0] + d.pad[2];
      bh = h + d.pad[1] + d.pad[3];
    }
    SetRect(&s->rects[i], 0, 0, bw, bh);  // the box for now
    int across = g.vertical ? bw : bh;
    if (across > thickness) thickness = across;
  }
  // MIN_HEIGHT applies to the thickness of the strip, which for a side strip is its width.
  if (d.minHeight >= 0 && thickness < d.minHeight) thickness = d.minHeight;
  return thickness;
}

// Where the strip starts: at the margins of its side.
POINT StripOrigin(HWND window, const TabDesign &d, const Geometry &g, int thickness) {
  RECT client;
  GetClientRect(window, &client);
  POINT p;
  if (!g.vertical) {
    p.x = d.margin[0];
    p.y = g.side == kTop ? d.margin[1]
                         : client.bottom - thickness - (g.imagesTurned ? d.margin[1] : d.margin[3]);
  } else if (g.imagesTurned) {
    p.y = d.margin[0];
    p.x = g.side == kLeft ? d.margin[1] : client.right - thickness - d.margin[1];
  } else {
    p.y = d.margin[1];
    p.x = g.side == kLeft ? d.margin[0] : client.right - thickness - d.margin[2];
  }
  return p;
}

// The boxes put one after another along the strip (each at least
// MIN_WIDTH long); the rectangle that holds them all.
RECT PlaceTabs(TabCtrlState *s, const Geometry &g, POINT at, int thickness, int count) {
  const TabDesign &d = s->design;
  int x = at.x, y = at.y;
  RECT all = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    RECT &r = s->rects[i];
    // MeasureTabs left a box at the origin, so right and bottom are still its sizes. They are read
    // before SetRect overwrites them with the final place. From x = 5, boxes 40 and 70 long with a
    // MIN_WIDTH of 50 end up at 5 to 55 and 55 to 125.
    int length = g.vertical ? r.bottom : r.right;
    if (d.minWidth > 0 && length < d.minWidth) length = d.minWidth;
    if (g.vertical) {
      SetRect(&r, x, y, x + thickness, y + length);
      y += length;
    } else {
      SetRect(&r, x, y, x + length, y + thickness);
      x += length;
    }
    if (i == 0)
      all = r;
    else
      UnionRect(&all, &all, &r);
  }
  return all;
}

// The tabs' rectangles, the ideal size and the strip's pictures anew.
void Layout(HWND window, TabCtrlState *s) {
  int count = Count(s);
  // With no tabs nothing is touched, old rectangles included; whoever removes the last tab has to
  // call ForgetRects, as DeleteItem and FreeTabs do.
  if (count <= 0) return;
  FreeBlock(s->rects);
  FreeBlock(s->marks);
  s->rects = (RECT *)ArrayAlloc(count, sizeof(RECT));
  s->marks = (uint8_t *)ArrayAlloc(count, 1);
  if (!s->rects || !s->marks) {
    // Both arrays are given up together, so that code which finds rects can count on marks as
    // well. The tabs stay, but none is painted or hit.
    ForgetRects(s);
    return;
  }
  s->laidOut = count;
  const TabDesign &d = s->design;
  Geometry g = GeometryOf(window, d);
  // Has to come before the pictures are rendered, as their background is taken from the turned
  // image.
  TurnBackground(window, s);
  int thickness = MeasureTabs(window, s, g, count);
  RECT all = PlaceTabs(s, g, StripOrigin(window, d, g, thickness), thickness, count);
  // Turned images in a side strip take their margins along, so the design's top and bottom margins
  // then add to the width and the left and right ones to the height.
  bool swap = g.vertical && g.imagesTurned;
  int across = swap ? d.margin[1] + d.margin[3] : d.margin[0] + d.margin[2];
  int down = swap ? d.margin[0] + d.margin[2] : d.margin[1] + d.margin[3];
  s->idealWidth = all.right - all.left + across;
  s->idealHeight = all.bottom - all.top + down;
  RenderPictures(window, s, all);
}

void SyncTooltips(HWND window, TabCtrlState *s) {
  // Needs the rectangles of a finished layout, so Relayout calls it after Layout.
  if (!s->tooltip || !s->rects || !(StyleOf(window) & TCS_TOOLTIPS)) return;
  ControlTooltipClear(s->tooltip);
  for (int i = 0; i < s->laidOut; ++i)
    ControlTooltipSet(s->tooltip, window, i, &s->rects[i], s->instance);
}

// Pass true for forget when tabs were added or removed, since the old indices may then name other
// tabs. Otherwise selection and hot tab survive as long as their index is still laid out, and
// become -1 if not.
void Relayout(HWND window, TabCtrlState *s, bool forget) {
  int selected = forget ? -1 : s->selected, hot = forget ? -1 : s->hot;
  Layout(window, s);
  SyncTooltips(window, s);
  s->selected = selected < s->laidOut ? selected : -1;
  s->hot = hot < s->laidOut ? hot : -1;
}

// ---------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------

int ShapeOf(const TabCtrlState *s, int index) {
  return TabShapeCode(index > 0 ? StateOfTab(s, index - 1) : -1, StateOfTab(s, index),
                      index + 1 < s->laidOut ? StateOfTab(s, index + 1) : -1);
}

void PaintTab(HWND window, TabCtrlState *s, HDC dc, int index, bool erase) {
  const RECT &r = s->rects[index];
  RECT client;
  GetClientRect(window, &client);
  DesignBackground background = BackgroundOf(s);
  HDC picture = s->pictureDc[ShapeOf(s, index)];
  // Paint has already laid down the background, so it passes false for erase; RepaintMarked draws
  // straight to the window and passes true. A missing picture needs the background in either case.
  if (erase || !picture) PaintBackground(dc, &client, &background, &r, true);
  if (picture)
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, picture, r.left, r.top, SRCCOPY);
  UINT state = index == s->selected ? CDIS_SELECTED : index == s->hot ? CDIS_HOT : CDIS_DEFAULT;
  // Sent after the copy, so whatever the receiver draws on this DC lies on top of the finished
  // tab.
  ControlCustomDraw(window, CDDS_ITEMPOSTPAINT, dc, &r, (DWORD_PTR)index, state);
}

void Paint(HWND window, TabCtrlState *s) {
  DesignBackground background = BackgroundOf(s);
  ControlPaint(
      window, s->rects, s->laidOut, true, true,
      [&](HDC dc, const RECT *client) { PaintBackground(dc, client, &background, NULL, true); },
      [&](HDC dc, const RECT *) {
        for (int i = 0; i < s->laidOut; ++i) PaintTab(window, s, dc, i, false);
      });
}

// The neighbours are marked too, because their joints and shape codes depend on this tab's state.
// An index of -1 marks nothing; without the index check its upper neighbour, tab 0, would be
// marked.
void Mark(TabCtrlState *s, int index) {
  for (int i = index - 1; i <= index + 1; ++i)
    if (index >= 0 && i >= 0 && i < s->laidOut) s->marks[i] = 1;
}

// Draws at once on a window DC and doesn't wait for WM_PAINT. The marks stay set afterwards, so
// callers clear them before they start marking.
void RepaintMarked(HWND window, TabCtrlState *s) {
  HDC dc = GetDC(window);
  if (!dc) return;
  for (int i = 0; i < s->laidOut; ++i)
    if (s->marks[i]) PaintTab(window, s, dc, i, true);
  ReleaseDC(window, dc);
}

void MouseMove(HWND window, TabCtrlState *s, LPARAM lParam) {
  memset(s->marks, 0, s->laidOut);
  int old = s->hot;
  int tab = ControlItemAt(s->rects, s->laidOut, ControlPoint(lParam));
  // The selected tab never becomes hot, which the shape codes count on.
  s->hot = tab != s->selected ? tab : -1;
  if (old != s->hot) {
    Mark(s, old);
    Mark(s, s->hot);
    RepaintMarked(window, s);
  }
  // While a tab is hot the capture is held, so that moves outside the window still arrive and can
  // end the hot state.
  ControlHoldCapture(window, s->hot != -1);
}

// The hot state ends with the click, whether or not the selection changes. Clicks beside the tabs
// or on the selected tab send no notification.
void ButtonDown(HWND window, TabCtrlState *s, LPARAM lParam) {
  memset(s->marks, 0, s->laidOut);
  int oldHot = s->hot;
  s->hot = -1;
  Mark(s, oldHot);
  int tab = ControlItemAt(s->rects, s->laidOut, ControlPoint(lParam));
  bool changed = tab != -1 && tab != s->selected &&
                 (s->selected == -1 || ControlNotify(window, TCN_SELCHANGING) != 1);
  if (changed) {
    Mark(s, s->selected);
    Mark(s, tab);
    s->selected = tab;
  }
  // The tabs are repainted before TCN_SELCHANGE goes out, so the new selection is on the screen
  // while the parent handles it.
  RepaintMarked(window, s);
  if (changed) ControlNotify(window, TCN_SELCHANGE);
  ControlHoldCapture(window, false);
}

// ---------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------

TabItem *ItemOf(TabCtrlState *s, WPARAM wParam) {
  int index = (int)wParam;
  return s->tabs && index >= 0 && index < s->tabs->count ? &s->tabs->items[index] : NULL;
}

LRESULT GetItem(const TabItem *item, TCITEMA *out) {
  if (!item || !out) return 0;
  // The text is copied into the caller's buffer, within its stated size; the control's own pointer
  // is never handed out.
  if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0)
    CopyTextField(out->pszText, (size_t)out->cchTextMax, item->pszText);
  if (out->mask & TCIF_IMAGE) out->iImage = item->iImage;
  if (out->mask & TCIF_PARAM) out->lParam = item->lParam;
  if (out->mask & TCIF_STATE) out->dwState = item->dwState & out->dwStateMask;
  return 1;
}

LRESULT DeleteItem(HWND window, TabCtrlState *s, TabItem *item) {
  if (!item) return 0;
  ClearItem(item);
  int index = (int)(item - s->tabs->items);
  // Closes the gap: with 4 tabs and index 1, items 2 and 3 move down to 1 and 2.
  memmove(item, item + 1, (s->tabs->count - index - 1) * sizeof(TabItem));
  --s->tabs->count;
  // The vacated slot still holds the text pointer of the item that moved down. It is wiped and not
  // freed, because the block now belongs to the slot before it.
  memset(&s->tabs->items[s->tabs->count], 0, sizeof(TabItem));
  s->tabs->items[s->tabs->count].iImage = -1;
  // Layout does nothing without tabs, so the last rectangles and indices are cleared here.
  if (s->tabs->count == 0) {
    ForgetRects(s);
    s->selected = s->hot = -1;
    return 1;
  }
  Relayout(window, s, true);
  return 1;
}

// The tabs: count, items, insertion and deletion.
bool ItemMessage(TabCtrlState *s, const ControlMessage &m, LRESULT *result) {
  TabItem *item = ItemOf(s, m.wParam);
  *result = 0;
  switch (m.message) {
    case TCM_GETITEMCOUNT:
      *result = Count(s);
      return true;
    case TCM_GETITEMA:
      *result = GetItem(item, (TCITEMA *)m.lParam);
      return true;
    case TCM_SETITEMA:
      // A bad index, a null pointer or a failed text allocation leaves the result at 0 and skips
      // the layout.
      if (!item || !m.lParam || !ApplyItem(item, (const TCITEMA *)m.lParam)) return true;
      Relayout(m.window, s, false);
      *result = 1;
      return true;
    case TCM_INSERTITEMA: {
      int at = m.lParam ? Insert(s, (int)m.wParam, (const TCITEMA *)m.lParam) : -1;
      // Inserting shifts the later tabs, so the selection is dropped; TCM_SETITEMA above keeps it
      // because the indices stay the same.
      if (at >= 0) Relayout(m.window, s, true);
      *result = at;
      return true;
    }
    case TCM_DELETEITEM:
      *result = DeleteItem(m.window, s, item);
      return true;
    case TCM_DELETEALLITEMS:
      FreeTabs(s);
      s->selected = s->hot = -1;
      *result = 1;
      return true;
  }
  return false;
}

// The selection, hit tests and the tabs' rectangles.
bool SelectionMessage(TabCtrlState *s, const ControlMessage &m, LRESULT *result) {
  int index = (int)m.wParam;
  switch (m.message) {
    case TCM_GETITEMRECT:
      *result = s->rects ? 1 : 0;
      if (s->rects && m.lParam && index >= 0 && index < s->laidOut)
        *(RECT *)m.lParam = s->rects[index];
      return true;
    case TCM_GETCURSEL:
      *result = s->selected;
      return true;
    case TCM_SETCURSEL:
      // -1 is allowed and clears the selection. The range is that of the laid out tabs, so a
      // selection can't be set before a layout has succeeded.
      if (index < -1 || index >= s->laidOut) {
        *result = -1;
        return true;
      }
      *result = s->selected;
      // The parent gets neither TCN_SELCHANGING nor TCN_SELCHANGE here, unlike after a click.
      s->selected = index;
      if (s->hot == index) s->hot = -1;  // the selected tab is never hot
      return true;
    case TCM_HITTEST: {
      TCHITTESTINFO *hit = (TCHITTESTINFO *)m.lParam;
      if (!hit || !s->rects) {
        *result = -1;
        return true;
      }
      int tab = ControlItemAt(s->rects, s->laidOut, hit->pt);
      hit->flags = tab == -1 ? TCHT_NOWHERE : TCHT_ONITEM;
      *result = tab;
      return true;
    }
  }
  return false;
}

// Image lists, padding, the least width, tooltips and extended styles.
bool LookMessage(TabCtrlState *s, const ControlMessage &m, LRESULT *result) {
  *result = 0;
  switch (m.message) {
    case TCM_GETIMAGELIST:
      *result = (LRESULT)s->imageList;
      return true;
    case TCM_SETIMAGELIST: {
      // The previous list is handed back and not destroyed, so it is the caller's again. The new
      // one belongs to the control, whose Release destroys it.
      HIMAGELIST *slot = m.wParam == 0   ? &s->imageList
                         : m.wParam == 1 ? &s->selectedImageList
                                         : NULL;
      if (!slot) return true;
      *result = (LRESULT)*slot;
      *slot = (HIMAGELIST)m.lParam;
      return true;
    }
    case TCM_SETPADDING:
      // The horizontal value serves as left and right padding and as the gap between icon and
      // text. These are the design's own fields, so reading a design later replaces them.
      s->design.textOffset = s->design.pad[0] = s->design.pad[2] = LOWORD(m.lParam);
      s->design.pad[1] = s->design.pad[3] = HIWORD(m.lParam);
      Relayout(m.window, s, false);
      return true;
    case TCM_SETMINTABWIDTH:
      *result = s->design.minWidth;
      // Any value of 0 or less switches the minimum off, as PlaceTabs tests for more than 0.
      s->design.minWidth = (int)m.lParam;
      Relayout(m.window, s, false);
      return true;
    case TCM_GETTOOLTIPS:
      *result = (LRESULT)s->tooltip;
      return true;
    case TCM_SETTOOLTIPS:
      ControlSetTooltip(s, (HWND)m.wParam);
      return true;
    case TCM_SETEXTENDEDSTYLE:
      *result = SetWindowLongA(m.window, GWL_EXSTYLE, (LONG)m.lParam);
      return true;
    case TCM_GETEXTENDEDSTYLE:
      *result = GetWindowLongA(m.window, GWL_EXSTYLE);
      return true;
  }
  return false;
}

bool MouseMessage(TabCtrlState *s, const ControlMessage &m, LRESULT *result) {
  *result = 0;
  switch (m.message) {
    case WM_MOUSEMOVE:
      // Without rectangles there are no marks either, and the handlers would write to them; the
      // message still counts as answered.
      if (s->rects) MouseMove(m.window, s, m.lParam);
      return true;
    case WM_LBUTTONDOWN:
      if (s->rects) ButtonDown(m.window, s, m.lParam);
      return true;
  }
  return false;
}

// Works without a state. These messages answer with an index, and 0 would name the first tab, so
// the answer is -1.
bool Stateless(const ControlMessage &m, LRESULT *result) {
  switch (m.message) {
    case TCM_GETCURSEL:
    case TCM_SETCURSEL:
    case TCM_INSERTITEMA:
    case TCM_HITTEST:
      *result = -1;
      return true;
  }
  return false;
}

// 0 would stand for the first tab, so "none" has to be set explicitly.
void Init(TabCtrlState *s) { s->selected = s->hot = -1; }

// Destroys the image lists that were set by message as well. The design's images are not included;
// FreeDesign is a separate entry of kTabClass.
void Release(HWND, TabCtrlState *s) {
  FreeTabs(s);
  if (s->imageList) ImageList_Destroy(s->imageList);
  if (s->selectedImageList) ImageList_Destroy(s->selectedImageList);
  FreePictures(s);
}

// A handler returns true once it has answered a message. No message appears in two of them, so
// their order doesn't change the outcome.
const ControlHandler<TabCtrlState> kHandlers[] = {ItemMessage, SelectionMessage, LookMessage,
                                                  MouseMessage};

// The entries are matched by position, so they must keep the order of ControlClass's members. The
// message range covers the 256 codes from TCM_FIRST.
const ControlClass<TabCtrlState> kTabClass = {
    VRC_TABCTRL_CLASS, VRC_TABCTRL_PROP, kKind, TCS_TOOLTIPS, true, TCM_FIRST, TCM_FIRST + 0xFF,
    Init, FreeDesign, SetDefaults, ReadDesign, Relayout, Paint, Release, Stateless,
    kHandlers, sizeof kHandlers / sizeof kHandlers[0]};

}  // namespace

extern "C" HWND jCreateTabCtrlWindowEx(DWORD exStyle, DWORD style, int x, int y, int width,
                                       int height, HWND parent, UINT id, HINSTANCE instance,
                                       DesignStore design) {
  const ControlCreateArgs args = {exStyle, style, x, y, width, height, parent, id, instance};
  return ControlEntry<TabCtrlState, kTabClass>(WC_TABCONTROLA, args, design);
}
