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

bool gTabClass = false;  // process-wide, user-interface thread only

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

TabCtrlState *StateOf(HWND window) { return (TabCtrlState *)GetPropA(window, VRC_TABCTRL_PROP); }
DWORD StyleOf(HWND window) { return (DWORD)GetWindowLongA(window, GWL_STYLE); }

// ---------------------------------------------------------------------
// Orientation
// ---------------------------------------------------------------------

enum Side { kTop, kBottom, kLeft, kRight };

struct Geometry {
  Side side;
  bool vertical;
  bool imagesTurned;
  bool textsTurned;
  int32_t image[4];  // tab image space to the picture
  int32_t text[4];   // tab text space to the picture
};

Geometry GeometryOf(HWND window, const TabDesign &d) {
  Geometry g;
  DWORD style = StyleOf(window);
  g.vertical = (style & TCS_VERTICAL) != 0;
  bool outer = (style & TCS_RIGHT) != 0;
  g.side = g.vertical ? (outer ? kRight : kLeft) : (outer ? kBottom : kTop);
  g.imagesTurned = d.imgAutoRotate == 1;
  g.textsTurned = g.vertical && d.textAutoRotate == 1;
  static const int kImageTurns[4][2] = {{0, 0}, {0, 2}, {1, 1}, {1, 0}};  // by side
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
  int minU = 0, minV = 0;
  const int cx[4] = {0, w - 1, 0, w - 1}, cy[4] = {0, 0, h - 1, h - 1};
  for (int i = 0; i < 4; ++i) {
    int u = m[0] * cx[i] + m[1] * cy[i], v = m[2] * cx[i] + m[3] * cy[i];
    if (u < minU) minU = u;
    if (v < minV) minV = v;
  }
  GdiFlush();
  for (int y = 0; y < h; ++y) {
    uint32_t *row = image->bits + (size_t)y * image->width;
    for (int x = 0; x < w; ++x) {
      int px = left + m[0] * x + m[1] * y - minU, py = top + m[2] * x + m[3] * y - minV;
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
  if (cells->list) ImageList_Destroy(cells->list);
  *cells = TabCells{0, 0, NULL};
}

void ReadCells(DesignReader *reader, const char *x, const char *y, const char *image,
               TabCells *cells) {
  reader->IntAtLeast(x, &cells->width, 0);
  reader->IntAtLeast(y, &cells->height, 0);
  if (cells->width <= 0 || cells->height <= 0) return;
  cells->list = ImageList_Create(cells->width, cells->height, ILC_COLOR24, 0, 8);
  if (!cells->list) return;
  if (HBITMAP bitmap = reader->Bitmap(image)) {
    ImageList_Add(cells->list, bitmap, NULL);
    DeleteObject(bitmap);
  }
}

void ReadDesign(TabCtrlState *s, HREGS design) {
  TabDesign *d = &s->design;
  DesignImageFree(&d->background.image);
  DesignImageFree(&s->turnedBackground);
  FreeCells(&d->bg);
  FreeCells(&d->term);
  FreeCells(&d->joint);
  d->background = DesignBackground{GetSysColor(COLOR_MENU), {NULL, 0, 0}, 0, 0, 0};
  d->bgAutoRotate = 1;
  for (int &m : d->margin) m = 0;
  for (int &p : d->pad) p = 0;
  d->minWidth = d->minHeight = -1;
  d->linefeed = 0;
  d->textOffset = 3;
  d->liftUp = 0;
  d->textAutoRotate = 1;
  for (COLORREF &c : d->textColor) c = RGB(0, 0, 0);
  d->jointFront = d->jointRear = 0;
  d->imgAutoRotate = 1;
  DesignReader reader(design);
  if (!DesignReadBegin(s->copy, design, kKind, &reader)) return;
  if (reader.Open("\\TABCTRL_DESIGN\\BACKGROUND")) {
    DesignBackgroundRead(&reader, &d->background, false);
    reader.IntInSet("IMG_AUTO_ROTATE", &d->bgAutoRotate, 0, 1);
  }
  if (!reader.Open("\\TABCTRL_DESIGN\\TAB")) return;
  static const char *const kPads[4] = {"TAB_LPAD", "TAB_TPAD", "TAB_RPAD", "TAB_BPAD"};
  reader.Sides(kMarginKeys, d->margin);
  reader.Sides(kPads, d->pad);
  reader.IntClamp("MIN_WIDTH", &d->minWidth, 0, 1000);
  reader.IntClamp("MIN_HEIGHT", &d->minHeight, 0, 500);
  reader.IntInSet("TEXT_LINEFEED", &d->linefeed, 0, 1);
  reader.IntAtLeast("TEXT_OFFSET", &d->textOffset, 0);
  reader.IntClamp("TEXT_LIFTUP", &d->liftUp, -100, 100);
  reader.IntInSet("TEXT_AUTO_ROTATE", &d->textAutoRotate, 0, 1);
  reader.Color("TEXT_COLOR_NOR", &d->textColor[kTabNormal], false);
  reader.Color("TEXT_COLOR_SEL", &d->textColor[kTabSelected], false);
  reader.Color("TEXT_COLOR_HOV", &d->textColor[kTabHot], false);
  ReadCells(&reader, "BG_XSIZE", "BG_YSIZE", "BG_IMG", &d->bg);
  ReadCells(&reader, "TERM_XSIZE", "TERM_YSIZE", "TERM_IMG", &d->term);
  ReadCells(&reader, "JOINT_XSIZE", "JOINT_YSIZE", "JOINT_IMG", &d->joint);
  if (d->joint.list) {
    reader.IntClamp("JOINT_FRONT_OFFSET", &d->jointFront, 0, d->joint.width);
    reader.IntClamp("JOINT_REAR_OFFSET", &d->jointRear, 0, d->joint.width);
  }
  reader.IntInSet("IMG_AUTO_ROTATE", &d->imgAutoRotate, 0, 1);
}

// The background image turned for the strip's side (when asked for).
void TurnBackground(HWND window, TabCtrlState *s) {
  DesignImageFree(&s->turnedBackground);
  const DesignImage &source = s->design.background.image;
  Geometry g = GeometryOf(window, s->design);
  if (!source.bitmap || !s->design.bgAutoRotate || g.side == kTop) return;
  static const int kTurns[4][2] = {{0, 0}, {0, 2}, {1, 1}, {1, 0}};
  int32_t m[4];
  RotationCoefficients(kTurns[g.side][0], kTurns[g.side][1], m, NULL);
  DibImage from(NULL, source.width, source.height);
  if (!from.ok()) return;
  DrawBitmapAt(from.dc, source.bitmap, 0, 0);
  int w = g.vertical ? source.height : source.width, h = g.vertical ? source.width : source.height;
  uint32_t *bits = NULL;
  HBITMAP turned = CreateDib32(NULL, w, h, &bits);
  if (!turned) return;
  MapCopy(&from, source.width, source.height, bits, w, h, 0, 0, m, true);
  s->turnedBackground = DesignImage{turned, w, h};
}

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
  item->iImage = -1;
}

bool SetText(TabItem *item, const char *text) {
  size_t length = text ? strlen(text) : 0;
  if (!item->pszText || (size_t)item->cchTextMax < length + 1) {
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
  if ((from->mask & TCIF_TEXT) && !SetText(item, from->pszText)) return false;
  if (from->mask & TCIF_IMAGE) item->iImage = from->iImage;
  if (from->mask & TCIF_PARAM) item->lParam = from->lParam;
  if (from->mask & TCIF_STATE)
    item->dwState = (item->dwState & ~from->dwStateMask) | (from->dwState & from->dwStateMask);
  item->mask |= from->mask;
  return true;
}

void FreeTabs(TabCtrlState *s) {
  if (s->tabs) {
    for (int i = 0; i < s->tabs->count; ++i) ClearItem(&s->tabs->items[i]);
    FreeBlock(s->tabs->items);
    FreeBlock(s->tabs);
  }
  s->tabs = NULL;
  FreeBlock(s->rects);
  FreeBlock(s->marks);
  s->rects = NULL;
  s->marks = NULL;
  s->laidOut = 0;
}

int Insert(TabCtrlState *s, int index, const TCITEMA *from) {
  if (!s->tabs) {
    s->tabs = (TabArray *)jMemAlloc(sizeof(TabArray));
    if (!s->tabs) return -1;
    s->tabs->items = (TabItem *)jMemAlloc(kFirstCapacity * sizeof(TabItem));
    if (!s->tabs->items) {
      FreeBlock(s->tabs);
      s->tabs = NULL;
      return -1;
    }
    s->tabs->capacity = kFirstCapacity;
    for (int i = 0; i < kFirstCapacity; ++i) s->tabs->items[i].iImage = -1;
  }
  TabArray *a = s->tabs;
  if (index < 0 || index > a->count) return -1;
  if (a->count == a->capacity) {
    long long capacity = 2LL * a->capacity;  // ArrayAlloc refuses what passes 2 GB
    TabItem *grown = (TabItem *)ArrayAlloc(capacity, sizeof(TabItem));
    if (!grown) return -1;
    memcpy(grown, a->items, a->count * sizeof(TabItem));
    for (int i = a->count; i < capacity; ++i) grown[i].iImage = -1;
    FreeBlock(a->items);
    a->items = grown;
    a->capacity = (int32_t)capacity;
  }
  TabItem item = {};
  item.iImage = -1;
  if (!ApplyItem(&item, from)) return -1;
  memmove(&a->items[index + 1], &a->items[index], (a->count - index) * sizeof(TabItem));
  a->items[index] = item;
  ++a->count;
  return index;
}

bool IconOf(HIMAGELIST list, int image, int *width, int *height) {
  *width = *height = 0;
  if (!list || image < 0 || image >= ImageList_GetImageCount(list)) return false;
  return ImageList_GetIconSize(list, width, height) != FALSE;
}

// ---------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------

void FreePictures(TabCtrlState *s) {
  for (int i = 0; i < kShapeCodes; ++i) {
    if (s->pictureDc[i]) {
      SelectObject(s->pictureDc[i], s->pictureOld[i]);
      DeleteDC(s->pictureDc[i]);
    }
    if (s->pictureBitmap[i]) DeleteObject(s->pictureBitmap[i]);
    s->pictureDc[i] = NULL;
    s->pictureBitmap[i] = NULL;
    s->pictureOld[i] = NULL;
    s->pictureBits[i] = NULL;
  }
  s->pictureWidth = s->pictureHeight = 0;
}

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
  s->pictureOld[code] = SelectObject(dc, bitmap);
  s->pictureBits[code] = bits;
  return true;
}

// A cell at `along` on the strip's axis of the image space (x, or y for a
// side strip whose images are not turned); `outer` anchors it to the outer
// edge of a right or bottom strip.
void DrawCell(HDC dc, const TabCells &cells, int cell, int along, bool alongY, bool outer, int w,
              int h) {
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

int JointCell(int a, int b) {
  static const int kCells[3][3] = {{0, 1, 2}, {3, 0, 4}, {5, 6, 0}};
  return kCells[a][b];
}

struct TabDraw {
  int prev, self, next;  // states; prev and next -1 at the ends
};

void DrawTabText(TabCtrlState *s, HWND window, HDC dc, int index, int state, RECT r) {
  const TabDesign &d = s->design;
  const TabItem &item = s->tabs->items[index];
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
  if (style & (TCS_FORCELABELLEFT | TCS_FORCEICONLEFT)) {
    if (icon) {
      ImageList_Draw(list, item.iImage, dc, r.left, (r.top + r.bottom - ih) / 2, ILD_NORMAL);
      textRect.left += iw + d.textOffset;
    }
    flags |= style & TCS_FORCELABELLEFT ? DT_LEFT : DT_CENTER;
  } else if (icon) {
    SIZE size = text ? ControlMeasureText(window, s->font, text, d.linefeed ? 0 : DT_SINGLELINE)
                     : SIZE{0, 0};
    int group = iw + (text ? d.textOffset + size.cx : 0);
    int x = (r.left + r.right - group) / 2;
    ImageList_Draw(list, item.iImage, dc, x, (r.top + r.bottom - ih) / 2, ILD_NORMAL);
    textRect.left = x + iw + d.textOffset;
    flags |= DT_LEFT;
  } else {
    flags |= DT_CENTER;
  }
  if (text) DrawTextA(dc, text, -1, &textRect, flags);
  SelectObject(dc, oldFont);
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
  MapCopy(work, w, h, picture, pw, ph, r.left, r.top, g.image, false);
  bool alongY = g.vertical && !g.imagesTurned;
  bool outer = !g.imagesTurned && (g.side == kRight || g.side == kBottom);
  int length = alongY ? h : w;
  auto step = [&](const TabCells &c) { return alongY ? c.height : c.width; };
  RECT clip = {0, 0, w, h};
  int saved = SaveDC(work->dc);
  IntersectClipRect(work->dc, clip.left, clip.top, clip.right, clip.bottom);
  if (int bgStep = step(d.bg)) {
    int copies = (length + bgStep - 1) / bgStep;
    for (int i = 0; i < copies; ++i)
      DrawCell(work->dc, d.bg, states.self, i * bgStep, alongY, outer, w, h);
  }
  if (states.prev < 0) DrawCell(work->dc, d.term, states.self, 0, alongY, outer, w, h);
  if (states.next < 0)
    DrawCell(work->dc, d.term, 3 + states.self, length - step(d.term), alongY, outer, w, h);
  if (states.prev >= 0)
    DrawCell(work->dc, d.joint, JointCell(states.prev, states.self), -d.jointFront, alongY, outer,
             w, h);
  if (states.next >= 0)
    DrawCell(work->dc, d.joint, JointCell(states.self, states.next),
             d.jointRear + length - step(d.joint), alongY, outer, w, h);
  RestoreDC(work->dc, saved);
  MapCopy(work, w, h, picture, pw, ph, r.left, r.top, g.image, true);
  // Icon and text: text space, turned for side tabs.
  bool swapText = g.textsTurned;
  w = swapText ? th : tw;
  h = swapText ? tw : th;
  MapCopy(work, w, h, picture, pw, ph, r.left, r.top, g.text, false);
  int pad[4] = {d.pad[0], d.pad[1], d.pad[2], d.pad[3]};
  if (g.imagesTurned && g.side == kBottom) std::swap(pad[1], pad[3]);
  if (g.imagesTurned && g.side == kLeft) std::swap(pad[0], pad[2]);
  RECT area = {pad[0], pad[1], w - pad[2], h - pad[3]};
  saved = SaveDC(work->dc);
  IntersectClipRect(work->dc, 0, 0, w, h);
  DrawTabText(s, window, work->dc, index, states.self, area);
  RestoreDC(work->dc, saved);
  MapCopy(work, w, h, picture, pw, ph, r.left, r.top, g.text, true);
}

int StateOfTab(const TabCtrlState *s, int index) {
  return index == s->selected ? kTabSelected : index == s->hot ? kTabHot : kTabNormal;
}

void RenderPictures(HWND window, TabCtrlState *s, const RECT &all) {
  FreePictures(s);
  int width = s->idealWidth > all.right ? s->idealWidth : all.right;
  int height = s->idealHeight > all.bottom ? s->idealHeight : all.bottom;
  if (width <= 0 || height <= 0) return;
  s->pictureWidth = width;
  s->pictureHeight = height;
  Geometry g = GeometryOf(window, s->design);
  int side = 1;
  for (int i = 0; i < s->laidOut; ++i) {
    const RECT &r = s->rects[i];
    if (r.right - r.left > side) side = r.right - r.left;
    if (r.bottom - r.top > side) side = r.bottom - r.top;
  }
  DibImage work(NULL, side, side);
  if (!work.ok()) return;
  RECT area = {0, 0, width, height};
  DesignBackground background = BackgroundOf(s);
  for (int code = 0; code < kShapeCodes; ++code) {
    if (!NewPicture(s, code, width, height)) continue;  // that picture is skipped
    PaintBackground(s->pictureDc[code], &area, &background, NULL, true);
    const int *row = kShapeRows[code];
    for (int i = 0; i < s->laidOut; ++i) {
      TabDraw states = {i > 0 ? row[0] : -1, row[1], i + 1 < s->laidOut ? row[2] : -1};
      DrawTab(s, window, code, i, states, g, &work);
    }
  }
}

// ---------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------

void Layout(HWND window, TabCtrlState *s) {
  int count = Count(s);
  if (count <= 0) return;
  FreeBlock(s->rects);
  FreeBlock(s->marks);
  s->rects = (RECT *)ArrayAlloc(count, sizeof(RECT));
  s->marks = (uint8_t *)ArrayAlloc(count, 1);
  if (!s->rects || !s->marks) {
    FreeBlock(s->rects);
    FreeBlock(s->marks);
    s->rects = NULL;
    s->marks = NULL;
    s->laidOut = 0;
    return;
  }
  s->laidOut = count;
  const TabDesign &d = s->design;
  Geometry g = GeometryOf(window, d);
  TurnBackground(window, s);
  HFONT font = ControlFont(&s->font, &s->metrics.lfMenuFont);
  UINT measure = d.linefeed ? 0 : DT_SINGLELINE;
  int maxTextH = 0;
  for (int i = 0; i < count; ++i) {
    SIZE size = ControlMeasureText(window, font, s->tabs->items[i].pszText, measure);
    if (size.cy > maxTextH) maxTextH = size.cy;
  }
  int thickness = 0;
  for (int i = 0; i < count; ++i) {
    const TabItem &item = s->tabs->items[i];
    SIZE text = ControlMeasureText(window, font, item.pszText, measure);
    int iw, ih;
    bool icon = IconOf(s->imageList, item.iImage, &iw, &ih);
    int w = iw + (icon && text.cx > 0 ? d.textOffset : 0) + text.cx;
    int textH = g.vertical && d.textAutoRotate == 0 ? text.cy : maxTextH;
    int h = ih > textH ? ih : textH;
    int bw, bh;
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
  if (d.minHeight >= 0 && thickness < d.minHeight) thickness = d.minHeight;
  RECT client;
  GetClientRect(window, &client);
  int x, y;
  if (!g.vertical) {
    x = d.margin[0];
    y = g.side == kTop ? d.margin[1]
                       : client.bottom - thickness - (g.imagesTurned ? d.margin[1] : d.margin[3]);
  } else if (g.imagesTurned) {
    y = d.margin[0];
    x = g.side == kLeft ? d.margin[1] : client.right - thickness - d.margin[1];
  } else {
    y = d.margin[1];
    x = g.side == kLeft ? d.margin[0] : client.right - thickness - d.margin[2];
  }
  RECT all = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    RECT &r = s->rects[i];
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
  bool swap = g.vertical && g.imagesTurned;
  int across = swap ? d.margin[1] + d.margin[3] : d.margin[0] + d.margin[2];
  int down = swap ? d.margin[0] + d.margin[2] : d.margin[1] + d.margin[3];
  s->idealWidth = all.right - all.left + across;
  s->idealHeight = all.bottom - all.top + down;
  RenderPictures(window, s, all);
}

void SyncTooltips(HWND window, TabCtrlState *s) {
  if (!s->tooltip || !s->rects || !(StyleOf(window) & TCS_TOOLTIPS)) return;
  ControlTooltipClear(s->tooltip);
  for (int i = 0; i < s->laidOut; ++i)
    ControlTooltipSet(s->tooltip, window, i, &s->rects[i], s->instance);
}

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
  if (erase || !picture) PaintBackground(dc, &client, &background, &r, true);
  if (picture)
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, picture, r.left, r.top, SRCCOPY);
  UINT state = index == s->selected ? CDIS_SELECTED : index == s->hot ? CDIS_HOT : CDIS_DEFAULT;
  ControlCustomDraw(window, CDDS_ITEMPOSTPAINT, dc, &r, (DWORD_PTR)index, state);
}

void Paint(HWND window, TabCtrlState *s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  for (int i = 0; i < s->laidOut; ++i)
    ExcludeClipRect(dc, s->rects[i].left, s->rects[i].top, s->rects[i].right, s->rects[i].bottom);
  DesignBackground background = BackgroundOf(s);
  PaintBackground(dc, &client, &background, NULL, true);
  ControlCustomDraw(window, CDDS_POSTPAINT, dc, &client, 0, 0);
  EndPaint(window, &ps);
  HDC wdc = GetDC(window);
  if (!wdc) return;
  for (int i = 0; i < s->laidOut; ++i) PaintTab(window, s, wdc, i, false);
  ReleaseDC(window, wdc);
}

void Mark(TabCtrlState *s, int index) {
  for (int i = index - 1; i <= index + 1; ++i)
    if (index >= 0 && i >= 0 && i < s->laidOut) s->marks[i] = 1;
}

void RepaintMarked(HWND window, TabCtrlState *s) {
  HDC dc = GetDC(window);
  if (!dc) return;
  for (int i = 0; i < s->laidOut; ++i)
    if (s->marks[i]) PaintTab(window, s, dc, i, true);
  ReleaseDC(window, dc);
}

int TabAt(const TabCtrlState *s, POINT p) {
  for (int i = 0; i < s->laidOut; ++i)
    if (PtInRect(&s->rects[i], p)) return i;
  return -1;
}

LRESULT Notify(HWND window, UINT code) {
  NMHDR header = {window, (UINT_PTR)GetDlgCtrlID(window), code};
  return SendMessageA(GetParent(window), WM_NOTIFY, header.idFrom, (LPARAM)&header);
}

void MouseMove(HWND window, TabCtrlState *s, LPARAM lParam) {
  memset(s->marks, 0, s->laidOut);
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  int old = s->hot;
  int tab = TabAt(s, p);
  s->hot = tab != s->selected ? tab : -1;
  if (old != s->hot) {
    Mark(s, old);
    Mark(s, s->hot);
    RepaintMarked(window, s);
  }
  if (s->hot != -1) {
    if (GetCapture() != window) SetCapture(window);
  } else if (GetCapture() == window) {
    ReleaseCapture();
  }
}

void ButtonDown(HWND window, TabCtrlState *s, LPARAM lParam) {
  memset(s->marks, 0, s->laidOut);
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  int oldHot = s->hot;
  s->hot = -1;
  Mark(s, oldHot);
  int tab = TabAt(s, p);
  bool changed = tab != -1 && tab != s->selected &&
                 (s->selected == -1 || Notify(window, TCN_SELCHANGING) != 1);
  if (changed) {
    Mark(s, s->selected);
    Mark(s, tab);
    s->selected = tab;
  }
  RepaintMarked(window, s);
  if (changed) Notify(window, TCN_SELCHANGE);
  if (GetCapture() == window) ReleaseCapture();
}

// ---------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------

void FreeState(HWND window, TabCtrlState *s) {
  DesignImageFree(&s->design.background.image);
  DesignImageFree(&s->turnedBackground);
  FreeCells(&s->design.bg);
  FreeCells(&s->design.term);
  FreeCells(&s->design.joint);
  DesignCopyClose(s->copy);
  FreeTabs(s);
  ControlSetFont(&s->font, NULL);
  if (s->tooltip) DestroyWindow(s->tooltip);
  if (s->imageList) ImageList_Destroy(s->imageList);
  if (s->selectedImageList) ImageList_Destroy(s->selectedImageList);
  FreePictures(s);
  FreeBlock(s);
  RemovePropA(window, VRC_TABCTRL_PROP);
}

LRESULT Stateless(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TCM_GETCURSEL:
    case TCM_SETCURSEL:
    case TCM_INSERTITEMA:
    case TCM_HITTEST:
      return -1;
    case WM_PAINT:
    case WM_NCCREATE:
    case WM_NCCALCSIZE:
    case WM_NCDESTROY:
      break;
    default:
      if ((message >= TCM_FIRST && message < TCM_FIRST + 0x100) ||
          (message >= CWM_GETIDEALSIZE && message <= CWM_RELAYOUT) || message == WM_CREATE ||
          message == WM_DESTROY || message == WM_SETFONT || message == WM_GETFONT)
        return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TabCtrlState *s = StateOf(window);
  if (!s) return Stateless(window, message, wParam, lParam);
  LRESULT result;
  if (ControlCommonMessage(message, wParam, lParam, &s->font, s->copy, &result)) return result;
  int index = (int)wParam;
  TabItem *item = s->tabs && index >= 0 && index < s->tabs->count ? &s->tabs->items[index] : NULL;
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_DESTROY:
      FreeState(window, s);
      return 0;
    case TCM_GETIMAGELIST:
      return (LRESULT)s->imageList;
    case TCM_SETIMAGELIST: {
      HIMAGELIST *slot = wParam == 0 ? &s->imageList : wParam == 1 ? &s->selectedImageList : NULL;
      if (!slot) return 0;
      HIMAGELIST previous = *slot;
      *slot = (HIMAGELIST)lParam;
      return (LRESULT)previous;
    }
    case TCM_GETITEMCOUNT:
      return Count(s);
    case TCM_GETITEMA: {
      TCITEMA *out = (TCITEMA *)lParam;
      if (!item || !out) return 0;
      if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0)
        CopyTextField(out->pszText, (size_t)out->cchTextMax, item->pszText);
      if (out->mask & TCIF_IMAGE) out->iImage = item->iImage;
      if (out->mask & TCIF_PARAM) out->lParam = item->lParam;
      if (out->mask & TCIF_STATE) out->dwState = item->dwState & out->dwStateMask;
      return 1;
    }
    case TCM_SETITEMA:
      if (!item || !lParam || !ApplyItem(item, (const TCITEMA *)lParam)) return 0;
      Relayout(window, s, false);
      return 1;
    case TCM_INSERTITEMA: {
      if (!lParam) return -1;
      int at = Insert(s, index, (const TCITEMA *)lParam);
      if (at < 0) return -1;
      Relayout(window, s, true);
      return at;
    }
    case TCM_DELETEITEM:
      if (!item) return 0;
      ClearItem(item);
      memmove(item, item + 1, (s->tabs->count - index - 1) * sizeof(TabItem));
      --s->tabs->count;
      memset(&s->tabs->items[s->tabs->count], 0, sizeof(TabItem));
      s->tabs->items[s->tabs->count].iImage = -1;
      if (s->tabs->count == 0) {
        FreeBlock(s->rects);
        FreeBlock(s->marks);
        s->rects = NULL;
        s->marks = NULL;
        s->laidOut = 0;
        s->selected = s->hot = -1;
        return 1;
      }
      Relayout(window, s, true);
      return 1;
    case TCM_DELETEALLITEMS:
      FreeTabs(s);
      s->selected = s->hot = -1;
      return 1;
    case TCM_GETITEMRECT:
      if (!s->rects) return 0;
      if (lParam && index >= 0 && index < s->laidOut) *(RECT *)lParam = s->rects[index];
      return 1;
    case TCM_GETCURSEL:
      return s->selected;
    case TCM_SETCURSEL: {
      if (index < -1 || index >= s->laidOut) return -1;
      int previous = s->selected;
      s->selected = index;
      if (s->hot == index) s->hot = -1;  // the selected tab is never hot
      return previous;
    }
    case TCM_HITTEST: {
      TCHITTESTINFO *hit = (TCHITTESTINFO *)lParam;
      if (!hit || !s->rects) return -1;
      int tab = TabAt(s, hit->pt);
      hit->flags = tab == -1 ? TCHT_NOWHERE : TCHT_ONITEM;
      return tab;
    }
    case TCM_SETPADDING:
      s->design.textOffset = s->design.pad[0] = s->design.pad[2] = LOWORD(lParam);
      s->design.pad[1] = s->design.pad[3] = HIWORD(lParam);
      Relayout(window, s, false);
      return 0;
    case TCM_GETTOOLTIPS:
      return (LRESULT)s->tooltip;
    case TCM_SETTOOLTIPS:
      if (s->tooltip && s->tooltip != (HWND)wParam) DestroyWindow(s->tooltip);
      s->tooltip = (HWND)wParam;
      return 0;
    case TCM_SETMINTABWIDTH: {
      int previous = s->design.minWidth;
      s->design.minWidth = (int)lParam;
      Relayout(window, s, false);
      return previous;
    }
    case TCM_SETEXTENDEDSTYLE:
      return SetWindowLongA(window, GWL_EXSTYLE, (LONG)lParam);
    case TCM_GETEXTENDEDSTYLE:
      return GetWindowLongA(window, GWL_EXSTYLE);
    case CWM_GETIDEALSIZE:
      if (!lParam) return 0;
      SetRect((RECT *)lParam, 0, 0, s->idealWidth, s->idealHeight);
      return 1;
    case CWM_SETDESIGN:
      if (!s->copy || !lParam) return 0;
      ReadDesign(s, (HREGS)lParam);
      Relayout(window, s, false);
      return 1;
    case CWM_RELAYOUT:
      Relayout(window, s, wParam == 1);
      return 1;
    case WM_NOTIFY:
      ControlForwardTooltipNotice(window, wParam, lParam);
      return 0;
    case WM_PAINT:
      Paint(window, s);
      return 0;
    case WM_MOUSEMOVE:
      if (s->rects) MouseMove(window, s, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      if (s->rects) ButtonDown(window, s, lParam);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

extern "C" HWND jCreateTabCtrlWindowEx(DWORD exStyle, DWORD style, int x, int y, int width,
                                       int height, HWND parent, UINT id, HINSTANCE instance,
                                       DesignStore design) {
  try {
    if (!design)
      return CreateWindowExA(exStyle, WC_TABCONTROLA, NULL, style, x, y, width, height, parent,
                             (HMENU)(UINT_PTR)id, instance, NULL);
    HWND window = ControlCreateWindow(VRC_TABCTRL_CLASS, TabProc, &gTabClass, exStyle, style, x, y,
                                      width, height, parent, id, instance);
    if (!window) return NULL;
    TabCtrlState *s = (TabCtrlState *)jMemAlloc(sizeof(TabCtrlState));
    if (!s) return window;
    s->instance = instance;
    s->selected = s->hot = -1;
    if (style & TCS_TOOLTIPS) s->tooltip = ControlTooltipCreate(parent, instance);
    s->copy = DesignCopyOpen();
    ReadDesign(s, design);
    CaptureMetrics(&s->metrics);
    SetPropA(window, VRC_TABCTRL_PROP, s);
    return window;
  } catch (...) {
    return NULL;
  }
}
