// The toolbar: a child control that answers the system toolbar's TB_*
// messages and notifications and draws itself from \TOOLBAR_DESIGN. At
// every layout it renders four face images of its whole ideal area, one per
// button state (normal, disabled, hot, pressed), and paints a button by
// copying its rectangle from the image of the button's current state.
#include "toolbar_internal.h"
#include <string.h>
#include <initializer_list>

namespace {

// Root of the bar's design; ReadDesign takes the values themselves from its BACKGROUND and BUTTON
// directories.
const char kKind[] = "\\TOOLBAR_DESIGN";
const int kStringMax = 298;  // characters of a string resource
// Used for disabled text whatever the design says, since the design has text colours for the
// normal, hot and pressed states alone.
const COLORREF kDisabledText = 0x808080;


// The style is read from the window at each use and not kept in the state, so a change by
// TB_SETSTYLE counts from the next layout or paint on.
DWORD StyleOf(HWND window) { return (DWORD)GetWindowLongA(window, GWL_STYLE); }

// ---------------------------------------------------------------------
// Design
// ---------------------------------------------------------------------

void FreeDesign(ToolbarState *s) { DesignImageFree(&s->design.background.image); }

// Gives the design fields their starting values, which hold wherever ReadDesign finds no key for
// them.
void SetDefaults(ToolbarState *s) {
  ToolbarDesign *d = &s->design;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  d->background = DesignBackground{face, {NULL, 0, 0}, 0, 0, 0};
  d->headerType = 0;
  for (int &m : d->margin) m = 0;
  // Margins and paddings are ordered left, top, right, bottom, as the layout and the painting
  // index them.
  for (int &p : d->pad) p = 4;
  d->xsep = d->ysep = 0;
  d->linefeed = 0;
  d->textOffset = 3;
  // With an offset of 2 on both sides a default separator takes 2 + 2 + 2 = 6 pixels of the row.
  d->sepWidth = 2;
  d->sepOffset = 2;
  d->buttonType = 0;
  d->dented = 0;
  d->markDropdown = 1;
  d->markWidth = 7;
  d->markOffset = 5;
  // The three entries stand for normal, hot and pressed, the order that ReadDesign fills and the
  // painting picks from.
  for (int i = 0; i < 3; ++i) {
    d->face[i] = face;
    d->edge[i] = kNoColor;
    d->text[i] = RGB(0, 0, 0);
  }
  d->opacity = 255;
  d->cornerRadius = 0;
}

// The two directories are read independently, so a design without BACKGROUND can still set its
// buttons. Without BUTTON the function leaves early and the defaults stay.
void ReadDesign(ToolbarState *s, DesignReader *reader) {
  ToolbarDesign *d = &s->design;
  if (reader->Open("\\TOOLBAR_DESIGN\\BACKGROUND")) {
    DesignBackgroundRead(reader, &d->background, false);
    reader->IntInSet("HEADER_TYPE", &d->headerType, 0, 2);
  }
  if (!reader->Open("\\TOOLBAR_DESIGN\\BUTTON")) return;
  reader->Sides(kMarginKeys, d->margin);
  reader->Pads("BTN", d->pad);
  reader->IntAtLeast("BTN_XSEP", &d->xsep, 0);
  reader->IntAtLeast("BTN_YSEP", &d->ysep, 0);
  reader->IntInSet("TEXT_LINEFEED", &d->linefeed, 0, 1);
  reader->IntAtLeast("TEXT_OFFSET", &d->textOffset, 0);
  reader->IntAtLeast("SEP_WIDTH", &d->sepWidth, 0);
  reader->IntAtLeast("SEP_OFFSET", &d->sepOffset, 0);
  reader->IntInSet("BTN_TYPE", &d->buttonType, 0, 2);
  reader->IntInSet("BTN_DENTED", &d->dented, 0, 1);
  reader->IntInSet("MARK_DROPDOWN", &d->markDropdown, 0, 1);
  int mark;
  if (reader->Int("MARK_WIDTH", &mark)) {
    // The mark needs an odd width to have a middle column for its tip. Rounding up comes before
    // the limits, which are odd themselves: 6 becomes 7, and 12 becomes 13 and then 11.
    if (mark % 2 == 0) ++mark;
    d->markWidth = mark < 5 ? 5 : mark > 11 ? 11 : mark;
  }
  reader->IntAtLeast("MARK_OFFSET", &d->markOffset, 0);
  // The order has to match the indexes 0, 1 and 2 that PaintFace and PaintButtonFace use for the
  // normal, hot and pressed states.
  static const char *const kStates[3] = {"NOR", "HOV", "ACT"};
  reader->Colors("FACE_COLOR", kStates, d->face, 3, true);
  reader->Colors("EDGE_COLOR", kStates, d->edge, 3, true);
  reader->Colors("TEXT_COLOR", kStates, d->text, 3, false);
  // The key is a percentage while the blend wants 0 to 255, so 50 becomes 50 * 255 / 100 = 127.
  // Starting at 100 makes a missing key opaque.
  int opacity = 100;
  reader->IntClamp("OPACITY", &opacity, 0, 100);
  d->opacity = opacity * 255 / 100;
  reader->IntAtLeast("CORNER_RADIUS", &d->cornerRadius, 0);
}

// ---------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------

int Count(const ToolbarState *s) { return s->buttons ? s->buttons->count : 0; }
// NULL for an index outside the list, including the -1 of IndexOfCommand. Handlers can therefore
// chain the two lookups and test just the pointer.
TBBUTTON *Button(ToolbarState *s, int index) {
  return index >= 0 && index < Count(s) ? &s->buttons->buttons[index] : NULL;
}

// The first match wins, so of several buttons with one command id the later ones are out of reach
// by command. Separators take part as well, under whatever id they were given.
int IndexOfCommand(ToolbarState *s, WPARAM command) {
  for (int i = 0; i < Count(s); ++i)
    if (s->buttons->buttons[i].idCommand == (int)command) return i;
  return -1;
}

// Entries gained by growing are marked as having neither image nor text; a 0 there would name the
// first of each.
bool Grow(ToolbarButtonArray *a) {
  int32_t used = a->capacity;
  if (!ArrayGrow(&a->buttons, &a->capacity, a->count, 200)) return false;
  for (int i = used; i < a->capacity; ++i) a->buttons[i].iBitmap = -1, a->buttons[i].iString = -1;
  return true;
}

// Expects 0 <= index <= count. Room is made first because the shift writes to the slot at count.
// With 3 buttons and index 1, two entries move up; with index equal to count none do, and the
// button is appended.
bool Insert(ToolbarButtonArray *a, int index, const TBBUTTON *button) {
  if (!Grow(a)) return false;
  memmove(&a->buttons[index + 1], &a->buttons[index], (a->count - index) * sizeof(TBBUTTON));
  a->buttons[index] = *button;
  ++a->count;
  return true;
}

// Expects a valid index. With 3 buttons and index 0, two entries move down, and the slot left over
// at the end returns to the unused form that Grow gives its entries.
void RemoveAt(ToolbarButtonArray *a, int index) {
  memmove(&a->buttons[index], &a->buttons[index + 1], (a->count - index - 1) * sizeof(TBBUTTON));
  --a->count;
  TBBUTTON &last = a->buttons[a->count];
  memset(&last, 0, sizeof last);
  last.iBitmap = -1;
  last.iString = -1;
}

// The rectangles go along with the buttons because they are indexed in parallel. The pointers are
// cleared so that later calls see an empty bar; AddButtons also uses this to undo a half-made
// array.
void FreeButtons(ToolbarState *s) {
  if (s->buttons) {
    FreeBlock(s->buttons->buttons);
    FreeBlock(s->buttons);
  }
  s->buttons = NULL;
  FreeBlock(s->rects);
  s->rects = NULL;
  s->rectCount = 0;
}

bool IsSeparator(const TBBUTTON &b) { return (b.fsStyle & BTNS_SEP) != 0; }
bool IsHidden(const TBBUTTON &b) { return (b.fsState & TBSTATE_HIDDEN) != 0; }
bool IsEnabled(const TBBUTTON &b) { return (b.fsState & TBSTATE_ENABLED) != 0; }
bool IsChecked(const TBBUTTON &b) { return (b.fsState & TBSTATE_CHECKED) != 0; }
// Either flag is enough, so a plain check button right beside a group counts as part of its run.
bool InGroupRun(const TBBUTTON &b) { return (b.fsStyle & (BTNS_CHECK | BTNS_GROUP)) != 0; }

// iString is taken as an index into the bar's own string list. It is compared at its full width
// before being narrowed to int, so a value far outside the list gives NULL and does not wrap into
// it.
const char *TextOf(ToolbarState *s, const TBBUTTON &b) {
  if (!s->texts || b.iString < 0 || b.iString >= StringListCount(s->texts)) return NULL;
  return StringListGetPtr(s->texts, (int)b.iString);
}

// Text is left out just when three things meet: the list style, the mixed-buttons extended style,
// and a button without BTNS_SHOWTEXT. In other bars text is shown whether or not the button has
// that flag.
bool TextShown(HWND window, const ToolbarState *s, const TBBUTTON &b) {
  return !((StyleOf(window) & TBSTYLE_LIST) && (s->exStyle & TBSTYLE_EX_MIXEDBUTTONS) &&
           !(b.fsStyle & BTNS_SHOWTEXT));
}

// The run of adjacent check or group buttons around index.
void GroupRun(ToolbarState *s, int index, int *first, int *last) {
  *first = *last = index;
  while (*first > 0 && InGroupRun(s->buttons->buttons[*first - 1])) --*first;
  while (*last + 1 < Count(s) && InGroupRun(s->buttons->buttons[*last + 1])) ++*last;
}

// ---------------------------------------------------------------------
// Background
// ---------------------------------------------------------------------

void Dot(HDC dc, int x, int y, COLORREF light, COLORREF dark) {
  // The light square lies one pixel right of and below the dark one and is drawn first, so the
  // pixel they share ends up dark. Together they cover 3 x 3 pixels.
  RECT r = {x + 1, y + 1, x + 3, y + 3};
  FillColor(dc, &r, light);
  OffsetRect(&r, -1, -1);
  FillColor(dc, &r, dark);
}

// Draws the dots along the bar's start: one line of them for type 1, two staggered lines for type
// 2. The lines are 3 and 6 pixels wide, and with 2 on both sides this is the 3 * type + 4 that
// PlaceButtons keeps free.
void PaintGripper(HDC dc, const RECT *area, int type, bool vertical, COLORREF color) {
  RECT a = {area->left + 2, area->top + 2, area->right - 2, area->bottom - 2};
  int length = vertical ? a.right - a.left : a.bottom - a.top;
  if (length <= 0) return;
  COLORREF light = ColorLighten(color, 50.0f), dark = ColorDarken(color, 30.0f);
  if (type == 1) {
    // Dots repeat every 4 pixels over about four fifths of the length. A length of 26 gives (1 +
    // 20) / 4 = 5 dots.
    int n = (1 + (int)(0.8f * (float)length)) / 4;
    // Centres the row of dots: for a length of 26 and 5 dots, (26 - 20 + 1) / 2 = 3 pixels stay
    // free before the first.
    int start = (length - 4 * n + 1) / 2;
    for (int i = 0; i < n; ++i) {
      if (vertical)
        Dot(dc, a.left + start + 4 * i, a.top, light, dark);
      else
        Dot(dc, a.left, a.top + start + 4 * i, light, dark);
    }
  } else if (type == 2) {
    // Here the dots follow each other every 3 pixels without a gap, and half of what the division
    // leaves goes in front. A length of 26 gives 8 dots and an offset of 1.
    int n = length / 3;
    int along = (vertical ? a.left : a.top) + (length % 3) / 2;
    int cross = vertical ? a.top : a.left;
    int crossStart = cross;
    for (int i = 0; i < n; ++i) {
      if (vertical)
        Dot(dc, along, cross, light, dark);
      else
        Dot(dc, cross, along, light, dark);
      along += 3;
      cross += 3;
      // The second dot of each pair lies 3 further across, and after it the line starts over,
      // which gives the zigzag.
      if (i % 2 == 1) cross = crossStart;
    }
  }
}

// Background of the area client, clipped to clip when given.
void PaintBarBackground(HWND window, ToolbarState *s, HDC dc, const RECT *client,
                        const RECT *clip) {
  const ToolbarDesign &d = s->design;
  PaintBackground(dc, client, &d.background, clip, true);
  // Holds the clip for the divider and the gripper too, so that repainting a single button leaves
  // its neighbours alone.
  ScopedClip clipped(dc, clip);
  DWORD style = StyleOf(window);
  RECT rest = *client;
  if (!(style & CCS_NODIVIDER)) {
    ControlPaintDivider(dc, client, d.background.color);
    // The divider takes the top two rows, so the gripper is centred in what remains below it.
    rest.top += 2;
  }
  if (d.headerType)
    PaintGripper(dc, &rest, d.headerType, (style & CCS_VERT) != 0, d.background.color);
}

// ---------------------------------------------------------------------
// Faces
// ---------------------------------------------------------------------

// Frame in `first`, then the frame again in `second` within the upper-left
// triangle: a raised or sunken edge.
void ThreeDEdge(HDC dc, int width, int height, COLORREF first, COLORREF second) {
  RECT all = {0, 0, width, height};
  FrameColor(dc, &all, first);
  // The triangle covers the top and left sides of the frame, so these take the second colour while
  // the right and bottom keep the first.
  POINT triangle[3] = {{0, 0}, {width - 1, 0}, {0, height - 1}};
  HRGN region = CreatePolygonRgn(triangle, 3, WINDING);
  // Without the region the frame stays in one colour, which is still a complete edge.
  if (!region) return;
  SelectClipRgn(dc, region);
  FrameColor(dc, &all, second);
  // The caller goes on drawing with this context, so the clip must not outlive the edge.
  SelectClipRgn(dc, NULL);
  DeleteObject(region);
}

// kNoColor stands for transparent and leaves what is already there.
void FillRegion(HDC dc, HRGN region, COLORREF color) {
  if (color == kNoColor || !region) return;
  HBRUSH brush = CreateSolidBrush(color);
  FillRgn(dc, region, brush);
  DeleteObject(brush);
}

// Rounded face drawn at twice the size and averaged down: anti-aliased.
void RoundedFace(HDC work, int width, int height, bool pressedLook, COLORREF face, COLORREF edge,
                 int radius) {
  DibImage big(work, 2 * width, 2 * height);
  if (!big.ok()) return;
  // The background is enlarged along with the face, so pixels the curve cuts are averaged with
  // what lies behind the button and not with black.
  StretchBlt(big.dc, 0, 0, 2 * width, 2 * height, work, 0, 0, width, height, SRCCOPY);
  int corner = 2 * radius;
  HRGN faceRegion = pressedLook
                        ? CreateRoundRectRgn(0, 0, 2 * width + 1, 2 * height + 1, corner, corner)
                        : CreateRoundRectRgn(2, 2, 2 * width - 1, 2 * height - 1, corner, corner);
  // CombineRgn needs an existing region to write into, so an empty one is made first.
  HRGN edgeRegion = CreateRectRgn(0, 0, 0, 0);
  HRGN other = pressedLook
                   ? CreateRoundRectRgn(2, 2, 2 * width, 2 * height, corner, corner)
                   : CreateRoundRectRgn(1, 1, 2 * width + 1, 2 * height + 1, corner, corner);
  // If one region could not be made, the enlarged background is scaled back without a face, which
  // leaves the picture much as it was.
  if (faceRegion && edgeRegion && other) {
    FillRegion(big.dc, faceRegion, face);
    if (pressedLook)
      CombineRgn(edgeRegion, faceRegion, other, RGN_DIFF);
    else
      CombineRgn(edgeRegion, other, faceRegion, RGN_DIFF);
    FillRegion(big.dc, edgeRegion, edge);
  }
  for (HRGN r : {faceRegion, edgeRegion, other})
    if (r) DeleteObject(r);
  // GDI may still hold drawing calls back, and the loop reads the pixels straight from memory.
  GdiFlush();
  DibImage small(work, width, height);
  if (!small.ok()) return;
  for (int y = 0; y < height; ++y) {
    // The enlarged picture is 2 * width pixels per row without gaps, so output row 1 is made from
    // its rows 2 and 3.
    const uint32_t *row0 = big.bits + (size_t)(2 * y) * (2 * width);
    const uint32_t *row1 = row0 + 2 * width;
    uint32_t *out = small.bits + (size_t)y * width;
    for (int x = 0; x < width; ++x) {
      uint32_t p[4] = {row0[2 * x], row0[2 * x + 1], row1[2 * x], row1[2 * x + 1]};
      uint32_t v = 0;
      // The channels are averaged one by one so that no carry runs from one into the next. Three
      // black pixels and a white one give 255 / 4 = 63 in each channel.
      for (int shift = 0; shift < 24; shift += 8) {
        uint32_t sum = 0;
        for (uint32_t q : p) sum += (q >> shift) & 255;
        v |= (sum / 4) << shift;
      }
      out[x] = v;
    }
  }
  BitBlt(work, 0, 0, width, height, small.dc, 0, 0, SRCCOPY);
}

// The face of one button in state `face` over the background in dc.
void PaintFace(HWND window, ToolbarState *s, HDC dc, const RECT &r, int face) {
  const ToolbarDesign &d = s->design;
  // A disabled button has no face; its image and text stand directly on the background.
  if (face == kFaceDisabled) return;
  int colour = face == kFacePressed ? 2 : face == kFaceHot ? 1 : 0;
  COLORREF fill = d.face[colour], edge = d.edge[colour];
  int width = r.right - r.left, height = r.bottom - r.top;
  // A transparent fill means no face for type 0, and type 2 shows its face just for hot and
  // pressed buttons. In both cases the background stays as it is.
  if (d.buttonType == 0 && fill == kNoColor) return;
  if (d.buttonType == 2 && face == kFaceNormal) return;
  DibImage work(dc, width, height);
  if (!work.ok()) return;
  // Starting from a copy of the background keeps it wherever the face is transparent or rounded
  // off, also when the result is blended below.
  BitBlt(work.dc, 0, 0, width, height, dc, r.left, r.top, SRCCOPY);
  RECT all = {0, 0, width, height};
  if (d.buttonType == 0) {
    FillColor(work.dc, &all, fill);
    // In a flat bar the edge appears just for the hot and pressed faces. Pressing swaps the light
    // and dark sides, which makes the button look sunken.
    if (!(StyleOf(window) & TBSTYLE_FLAT) || face != kFaceNormal) {
      COLORREF light = ColorLighten(fill, 50.0f), dark = ColorDarken(fill, 30.0f);
      if (face == kFacePressed)
        ThreeDEdge(work.dc, width, height, light, dark);
      else
        ThreeDEdge(work.dc, width, height, dark, light);
    }
  } else if (d.buttonType == 1) {
    FillColor(work.dc, &all, fill);
    FrameColor(work.dc, &all, edge);
  } else {
    RoundedFace(work.dc, width, height, face == kFacePressed, fill, edge, d.cornerRadius);
  }
  if (d.opacity >= 255) {
    BitBlt(dc, r.left, r.top, width, height, work.dc, 0, 0, SRCCOPY);
  } else {
    // One constant opacity applies to the whole button, so the unused top byte of the work pixels
    // plays no part. A value of 127 puts red 255 over 100 at about 177.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, (BYTE)d.opacity, 0};
    AlphaBlend(dc, r.left, r.top, width, height, work.dc, 0, 0, width, height, blend);
  }
}

// The normal image list decides the size for all states, so lists of other sizes do not alter the
// layout. Without it the cell size of the strip counts, and without either it is 0 x 0.
SIZE ImageSize(const ToolbarState *s) {
  SIZE size = {0, 0};
  int cx, cy;
  if (s->lists[kFaceNormal] && ImageList_GetIconSize(s->lists[kFaceNormal], &cx, &cy)) {
    size.cx = cx;
    size.cy = cy;
  } else if (s->strip) {
    size.cx = s->bitmapWidth;
    size.cy = s->bitmapHeight;
  }
  return size;
}

void PaintDropMark(HDC dc, const RECT &padded, int m, COLORREF color) {
  // The mark is (m + 1) / 2 rows high and centred in the padded area. For m = 7 and an area from 4
  // to 30 its top row is (34 - 4) / 2 = 15 and its tip lies in row 18, in the middle column.
  int y0 = (padded.top + padded.bottom - (m + 1) / 2) / 2;
  POINT p[3] = {{padded.right - m, y0},
                {padded.right - 1, y0},
                {padded.right - m + (m - 1) / 2, y0 + (m + 1) / 2 - 1}};
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  Polygon(dc, p, 3);
  // The pen and brush have to leave the context before they are deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// One button drawn into the face image of `face`.
void PaintButtonFace(HWND window, ToolbarState *s, HDC dc, int index, int face) {
  const TBBUTTON &b = s->buttons->buttons[index];
  const RECT &r = s->rects[index];
  // Separators are drawn straight to the window by PaintButton, so the faces show plain background
  // in their place.
  if (IsSeparator(b) || IsHidden(b) || IsRectEmpty(&r)) return;
  const ToolbarDesign &d = s->design;
  PaintFace(window, s, dc, r, face);
  DWORD style = StyleOf(window);
  bool list = (style & TBSTYLE_LIST) != 0;
  bool mark = d.markDropdown && (b.fsStyle & BTNS_DROPDOWN);
  // The button's rectangle is 2 larger each way than its measured size; this takes off that border
  // of one pixel per side.
  RECT c = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  // Moves the image and text of a pressed button, not its drop-down mark, which is placed from the
  // button's own rectangle further down.
  if (face == kFacePressed && d.dented) OffsetRect(&c, 1, 1);
  c.left += d.pad[0];
  c.top += d.pad[1];
  c.right -= d.pad[2];
  c.bottom -= d.pad[3];
  // Keeps the image and text clear of the mark, with the same amount that ButtonSize added for it.
  if (mark) c.right -= d.markWidth + d.markOffset;
  const char *text = TextShown(window, s, b) ? TextOf(s, b) : NULL;
  bool hasText = text && *text;
  // Starts as the whole content area; below, the image takes its share from the left in a
  // list-style bar and from the top otherwise.
  RECT textArea = c;
  if (b.iBitmap >= 0) {
    SIZE size = ImageSize(s);
    int x, y;
    // An image without text is centred both ways, which also applies to a mixed button whose text
    // is not shown.
    if (!hasText) {
      x = (c.left + c.right - size.cx) / 2;
      y = (c.top + c.bottom - size.cy) / 2;
    } else if (list) {
      x = c.left;
      y = (c.top + c.bottom - size.cy) / 2;
      textArea.left = x + size.cx + d.textOffset;
    } else {
      x = (c.left + c.right - size.cx) / 2;
      y = c.top;
      textArea.top = y + size.cy + d.textOffset;
    }
    HIMAGELIST imageList = s->lists[face];
    // A disabled button without its own images greys the normal ones.
    bool grey = face == kFaceDisabled && !imageList;
    if (!imageList) imageList = s->lists[kFaceNormal];
    // Written as a function because greying needs to draw the image into a target of its own
    // choice.
    auto drawImage = [&](HDC target, int left, int top) {
      if (imageList) {
        ImageList_Draw(imageList, b.iBitmap, target, left, top, ILD_NORMAL);
      } else if (s->strip) {
        HDC source = CreateCompatibleDC(target);
        if (source) {
          HGDIOBJ old = SelectObject(source, s->strip);
          // The cells of the strip stand side by side, so with cells 24 wide image 1 is taken from
          // x = 24.
          BitBlt(target, left, top, size.cx, size.cy, source, size.cx * b.iBitmap, 0, SRCCOPY);
          SelectObject(source, old);
          DeleteDC(source);
        }
      }
    };
    if (grey)
      DrawGreyed(dc, x, y, size.cx, size.cy, drawImage);
    else
      drawImage(dc, x, y);
  }
  COLORREF color = face == kFaceDisabled  ? kDisabledText
                   : face == kFacePressed ? d.text[2]
                   : face == kFaceHot     ? d.text[1]
                                          : d.text[0];
  if (hasText) {
    // These have to agree with the flags in MeasureTexts about line breaks, or the text would not
    // fit the room laid out for it.
    UINT flags =
        (d.linefeed ? 0 : DT_SINGLELINE) | (list ? DT_VCENTER | DT_LEFT : DT_CENTER | DT_TOP);
    ControlDrawText(dc, ControlFont(&s->font, &s->metrics.lfMenuFont), text, &textArea, color,
                    flags);
  }
  if (mark) {
    // Unlike the content area this ignores the border, so the mark ends exactly at the right
    // padding.
    RECT padded = {r.left + d.pad[0], r.top + d.pad[1], r.right - d.pad[2], r.bottom - d.pad[3]};
    PaintDropMark(dc, padded, d.markWidth, color);
  }
}

void FreeFaces(ToolbarState *s) { FreePictureSet(s->faceDc, s->faceBitmap, s->faceOld, kFaces); }

// The four face images of the ideal area.
void RenderFaces(HWND window, ToolbarState *s) {
  // The old images go first, as the ideal size may have changed. If the area is empty or no screen
  // context is available the bar is left without faces, and PaintButton then draws just the
  // background.
  FreeFaces(s);
  if (s->idealWidth <= 0 || s->idealHeight <= 0) return;
  HDC screen = GetDC(window);
  if (!screen) return;
  RECT area = {0, 0, s->idealWidth, s->idealHeight};
  for (int face = 0; face < kFaces; ++face) {
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = dc ? CreateCompatibleBitmap(screen, s->idealWidth, s->idealHeight) : NULL;
    if (!bitmap) {
      if (dc) DeleteDC(dc);
      continue;  // the buttons of this state are not drawn
    }
    s->faceDc[face] = dc;
    s->faceBitmap[face] = bitmap;
    s->faceOld[face] = SelectObject(dc, bitmap);
    // Each image carries the background as well, so a button can be copied to the window as an
    // opaque rectangle.
    PaintBarBackground(window, s, dc, &area, &area);
    // Buttons are drawn into all four images regardless of their current state. A change of state
    // therefore costs one copy and no new rendering.
    for (int i = 0; i < s->rectCount; ++i) PaintButtonFace(window, s, dc, i, face);
  }
  ReleaseDC(window, screen);
}

// ---------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------

// The layout's view of the bar: its orientation and the widest text.
struct LayoutFrame {
  DWORD style;
  bool vertical, list;
  SIZE image;    // the image size of every button
  SIZE maxText;  // the largest text of a shown button
  SIZE unionSize;  // the largest button
};

// Each shown button's text measured into textSizes; the largest kept.
void MeasureTexts(HWND window, ToolbarState *s, int count, SIZE *textSizes, LayoutFrame *f) {
  UINT measure = s->design.linefeed ? 0 : DT_SINGLELINE;
  HFONT font = ControlFont(&s->font, &s->metrics.lfMenuFont);
  f->maxText = SIZE{0, 0};
  for (int i = 0; i < count; ++i) {
    const TBBUTTON &b = s->buttons->buttons[i];
    // Their entries in textSizes stay unset, and MeasureButtons does not read them.
    if (IsSeparator(b) || IsHidden(b)) continue;
    // Text is measured even when a mixed button does not show it, so it still widens the buttons
    // that do.
    textSizes[i] = ControlMeasureText(window, font, TextOf(s, b), measure);
    if (textSizes[i].cx > f->maxText.cx) f->maxText.cx = textSizes[i].cx;
    if (textSizes[i].cy > f->maxText.cy) f->maxText.cy = textSizes[i].cy;
  }
}

// The size of one button that is neither a separator nor hidden: its
// image and text (its own when autosized, else the largest) inside the
// padding, the buttons' least size when no button has text.
SIZE ButtonSize(HWND window, ToolbarState *s, const TBBUTTON &b, SIZE ownText, const LayoutFrame &f) {
  const ToolbarDesign &d = s->design;
  SIZE size;
  int w = f.image.cx, h = f.image.cy;
  // In a list-style bar a button without an image gives up the image's room; elsewhere the room
  // stays, so that texts line up.
  if (b.iBitmap < 0 && f.list) w = h = 0;
  bool autosize = (b.fsStyle & BTNS_AUTOSIZE) != 0;
  // This also covers a bar whose buttons have strings that measure as empty. The least sizes of
  // TB_SETBUTTONSIZE apply in this branch alone: an image of 24 with 4 on both sides gives 32, the
  // default least size.
  if (f.maxText.cx == 0 || f.maxText.cy == 0) {
    size.cy = h + d.pad[1] + d.pad[3];
    if (size.cy < s->buttonHeight) size.cy = s->buttonHeight;
    size.cx = w + d.pad[0] + d.pad[2];
    // An autosized button may be narrower than the least width, though not lower than the least
    // height.
    if (!autosize && size.cx < s->buttonWidth) size.cx = s->buttonWidth;
  } else {
    SIZE text = autosize ? ownText : f.maxText;
    if (!f.list) {
      // The text stands below the image, so the wider of the two counts and the heights add up,
      // with the offset between them if there is an image.
      w = w > text.cx ? w : text.cx;
      h = h + (h > 0 ? d.textOffset : 0) + text.cy;
    } else if (TextShown(window, s, b)) {
      // The text stands to the right of the image: 16 for the image and 3 for the offset before
      // the text's own width.
      w = w + (w > 0 ? d.textOffset : 0) + text.cx;
    }
    size.cx = w + d.pad[0] + d.pad[2];
    size.cy = h + d.pad[1] + d.pad[3];
  }
  // Added last, so the room for the mark comes on top of the least width. A 32 wide button grows
  // to 32 + 5 + 7 = 44.
  if ((b.fsStyle & BTNS_DROPDOWN) && d.markDropdown) size.cx += d.markOffset + d.markWidth;
  return size;
}

// Every button's size (separators as wide as SEP_WIDTH, hidden buttons
// none) and the largest of them.
void MeasureButtons(HWND window, ToolbarState *s, int count, SIZE *sizes, const SIZE *textSizes,
                    LayoutFrame *f) {
  const ToolbarDesign &d = s->design;
  f->unionSize = SIZE{0, 0};
  for (int i = 0; i < count; ++i) {
    const TBBUTTON &b = s->buttons->buttons[i];
    SIZE &size = sizes[i];
    if (IsSeparator(b))
      size = f->vertical ? SIZE{0, d.sepWidth} : SIZE{d.sepWidth, 0};
    else if (IsHidden(b))
      size = SIZE{0, 0};
    else
      size = ButtonSize(window, s, b, textSizes[i], *f);
    // Separators and hidden buttons have a side of 0 and so do not influence the largest size.
    if (size.cx > 0 && size.cy > 0) {
      if (size.cx > f->unionSize.cx) f->unionSize.cx = size.cx;
      if (size.cy > f->unionSize.cy) f->unionSize.cy = size.cy;
    }
  }
}

// The buttons' rectangles one after another from the margins, in a row or
// a column; the rectangle that holds them all.
RECT PlaceButtons(ToolbarState *s, const SIZE *sizes, const LayoutFrame &f) {
  const ToolbarDesign &d = s->design;
  int x = d.margin[0];
  // Keeps the buttons below the two rows of the divider.
  int y = d.margin[1] + ((f.style & WS_CHILD) && !(f.style & CCS_NODIVIDER) ? 2 : 0);
  // Leaves 7 pixels for the gripper of type 1 and 10 for type 2, at the top of a column or the
  // left of a row.
  if (d.headerType > 0) (f.vertical ? y : x) += 3 * d.headerType + 4;
  // Starting at one pixel keeps the ideal size from being empty when all buttons are hidden and
  // the margins are 0.
  RECT all = {0, 0, 1, 1};
  for (int i = 0; i < s->rectCount; ++i) {
    const TBBUTTON &b = s->buttons->buttons[i];
    RECT &r = s->rects[i];
    SetRectEmpty(&r);
    // A hidden button keeps an empty rectangle and does not advance the position, so the next one
    // closes up to it.
    if (IsHidden(b)) continue;
    int w, h;
    bool separator = IsSeparator(b);
    if (!separator) {
      // In a row the buttons share the height of the largest and keep their own widths; in a
      // column each also keeps its own width, and separators span the largest. The 2 are the
      // border that PaintButtonFace takes off again.
      w = sizes[i].cx + 2;
      h = f.unionSize.cy + 2;
    } else if (f.vertical) {
      y += d.sepOffset;
      w = f.unionSize.cx + 2;
      h = d.sepWidth;
    } else {
      x += d.sepOffset;
      w = d.sepWidth;
      h = f.unionSize.cy + 2;
    }
    SetRect(&r, x, y, x + w, y + h);
    // A separator was moved by the offset before it was placed and gets it once more after. Behind
    // a button that ends at 68 it lies at 70 to 72, and the next button starts at 74.
    if (f.vertical)
      y += h + d.ysep + (separator ? d.sepOffset : 0);
    else
      x += w + d.xsep + (separator ? d.sepOffset : 0);
    if (!IsRectEmpty(&r)) UnionRect(&all, &all, &r);
  }
  return all;
}

// The buttons' rectangles, the ideal size and the face images anew.
void Layout(HWND window, ToolbarState *s) {
  // Both are indexes, and after a change of the list they could point at another button. Relayout
  // restores them where the list stays the same.
  s->hot = s->pressed = -1;
  if (!s->buttons) return;
  FreeBlock(s->rects);
  int count = Count(s);
  s->rects = count > 0 ? (RECT *)ArrayAlloc(count, sizeof(RECT)) : NULL;
  s->rectCount = s->rects ? count : 0;
  // One block holds two arrays of count entries, the button sizes and behind them the text sizes,
  // so there is one allocation to check and one to free.
  SIZE *sizes = s->rectCount ? (SIZE *)ArrayAlloc(2LL * count, sizeof(SIZE)) : NULL;
  if (!sizes) {
    // With no rectangles the bar counts as empty: painting loops run zero times and the mouse is
    // ignored, though the buttons themselves are kept.
    FreeBlock(s->rects);
    s->rects = NULL;
    s->rectCount = 0;
    FreeFaces(s);
    return;
  }
  SIZE *textSizes = sizes + count;
  LayoutFrame f;
  f.style = StyleOf(window);
  f.vertical = (f.style & CCS_VERT) != 0;
  f.list = (f.style & TBSTYLE_LIST) != 0;
  // The order matters from here on: the button sizes need the widest text and the image size, and
  // placing needs the largest button.
  MeasureTexts(window, s, count, textSizes, &f);
  f.image = ImageSize(s);
  MeasureButtons(window, s, count, sizes, textSizes, &f);
  RECT all = PlaceButtons(s, sizes, f);
  FreeBlock(sizes);
  // The left and top margins are already in the rectangles, so just the right and bottom ones are
  // added.
  s->idealWidth = all.right + s->design.margin[2];
  s->idealHeight = all.bottom + s->design.margin[3];
  RenderFaces(window, s);
}

// The tools are thrown away and set again from the current rectangles, so this has to run after
// Layout. Each tool carries the button's command id, which is why TB_SETCMDID calls it too.
void SyncTooltips(HWND window, ToolbarState *s) {
  if (!s->tooltip || !s->buttons || !s->rects || !(StyleOf(window) & TBSTYLE_TOOLTIPS)) return;
  ControlTooltipClear(s->tooltip);
  for (int i = 0; i < s->rectCount; ++i) {
    const TBBUTTON &b = s->buttons->buttons[i];
    if (IsSeparator(b) || IsHidden(b)) continue;
    ControlTooltipSet(s->tooltip, window, (UINT_PTR)b.idCommand, &s->rects[i], s->instance);
  }
}

// CWM_RELAYOUT: clear 1 leaves hot and pressed at -1.
void Relayout(HWND window, ToolbarState *s, bool clear) {
  // Layout resets both, so they are saved first. Restoring is right just where the buttons keep
  // their indexes, as with a new padding or indent.
  int hot = s->hot, pressed = s->pressed;
  Layout(window, s);
  SyncTooltips(window, s);
  if (!clear) {
    s->hot = hot;
    s->pressed = pressed;
  }
}

// ---------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------

int FaceOf(const ToolbarState *s, int index, const TBBUTTON &b) {
  // The order of the tests is the rule of precedence: disabled wins over checked or pressed, and
  // these win over hot. A checked button shares the pressed image.
  if (!IsEnabled(b)) return kFaceDisabled;
  if (b.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED)) return kFacePressed;
  return index == s->hot ? kFaceHot : kFaceNormal;
}

// Follows the same precedence as FaceOf. A button that has the pressed bit without being checked
// or held by the mouse gives 0, and PaintButton then sends no notice for it.
UINT ItemState(const ToolbarState *s, int index, const TBBUTTON &b) {
  if (!IsEnabled(b)) return CDIS_DISABLED | CDIS_GRAYED;
  if (b.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED))
    return (IsChecked(b) ? CDIS_CHECKED : 0) | (index == s->pressed ? CDIS_SELECTED : 0);
  return index == s->hot ? CDIS_HOT : CDIS_DEFAULT;
}

// One button on a window context; background first when `erase`.
void PaintButton(HWND window, ToolbarState *s, HDC dc, int index, bool erase) {
  // Callers pass hot and pressed without testing them, so -1 has to be accepted here.
  if (index < 0 || index >= s->rectCount) return;
  const TBBUTTON &b = s->buttons->buttons[index];
  const RECT &r = s->rects[index];
  if (IsRectEmpty(&r)) return;
  RECT client;
  GetClientRect(window, &client);
  if (IsSeparator(b)) {
    PaintBarBackground(window, s, dc, &client, &r);
    if (StyleOf(window) & TBSTYLE_FLAT) {
      const ToolbarDesign &d = s->design;
      // Flat bars show a line in the separator, one half dark and the other light. With the
      // default width of 2 each half is one pixel, and the padding shortens the line at both ends.
      COLORREF dark = ColorDarken(d.background.color, 30.0f);
      COLORREF light = ColorLighten(d.background.color, 50.0f);
      RECT first, second;
      if (StyleOf(window) & CCS_VERT) {
        RECT line = {r.left + d.pad[0], r.top, r.right - d.pad[2], r.bottom};
        int mid = (line.top + line.bottom) / 2;
        first = {line.left, line.top, line.right, mid};
        second = {line.left, mid, line.right, line.bottom};
      } else {
        RECT line = {r.left, r.top + d.pad[1], r.right, r.bottom - d.pad[3]};
        int mid = (line.left + line.right) / 2;
        first = {line.left, line.top, mid, line.bottom};
        second = {mid, line.top, line.right, line.bottom};
      }
      FillColor(dc, &first, dark);
      FillColor(dc, &second, light);
    }
    return;
  }
  // Needed when a button is repainted alone; a full paint has put the background down already.
  if (erase) PaintBarBackground(window, s, dc, &client, &r);
  // Face images and window share their coordinates, so the same rectangle serves as source and
  // target. A missing image leaves the background.
  if (HDC face = s->faceDc[FaceOf(s, index, b)])
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, face, r.left, r.top, SRCCOPY);
  if (UINT state = ItemState(s, index, b))
    ControlCustomDraw(window, CDDS_ITEMPOSTPAINT, dc, &r, (DWORD_PTR)b.idCommand, state);
}

// Draws at once and does not wait for WM_PAINT. Indexes outside the list are ignored, so the mouse
// code can hand over an old hot index of -1.
void RepaintButton(HWND window, ToolbarState *s, int index) {
  if (index < 0 || index >= s->rectCount) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  PaintButton(window, s, dc, index, true);
  ReleaseDC(window, dc);
}

void Paint(HWND window, ToolbarState *s) {
  // The background is laid down once for the whole client area by the first function, and the
  // second draws the buttons on it without erasing.
  ControlPaint(
      window, s->rects, s->rectCount, true, true,
      [&](HDC dc, const RECT *client) { PaintBarBackground(window, s, dc, client, NULL); },
      [&](HDC dc, const RECT *) {
        for (int i = 0; i < s->rectCount; ++i) PaintButton(window, s, dc, i, false);
      });
}

// ---------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------

int ButtonAt(const ToolbarState *s, LPARAM lParam) {
  return ControlItemAt(s->rects, s->rectCount, ControlPoint(lParam));
}

void MouseMove(HWND window, ToolbarState *s, LPARAM lParam) {
  int old = s->hot;
  s->hot = -1;
  // While a button is held down no other turns hot, so hot stays at -1 until the release.
  if (s->pressed == -1) {
    POINT p = ControlPoint(lParam);
    for (int i = 0; i < s->rectCount; ++i) {
      const TBBUTTON &b = s->buttons->buttons[i];
      // Checked buttons are passed over because they already show the pressed image.
      if (IsSeparator(b) || IsHidden(b) || !IsEnabled(b) || IsChecked(b)) continue;
      if (PtInRect(&s->rects[i], p)) {
        s->hot = i;
        break;
      }
    }
  }
  if (old != s->hot) {
    // hot has its new value by now, so the first call draws the old button in its normal face and
    // the second draws the new one hot.
    RepaintButton(window, s, old);
    RepaintButton(window, s, s->hot);
  }
  // Holding the mouse while a button is hot lets the bar hear of a move outside its window and
  // cool the button down.
  ControlHoldCapture(window, s->hot != -1);
}

void ButtonDown(HWND window, ToolbarState *s, LPARAM lParam) {
  int oldHot = s->hot;
  // Cleared before repainting, since the face is chosen by comparing with hot.
  s->hot = s->pressed = -1;
  RepaintButton(window, s, oldHot);
  int i = ButtonAt(s, lParam);
  if (i < 0) return;
  TBBUTTON &b = s->buttons->buttons[i];
  if (IsSeparator(b) || IsHidden(b) || !IsEnabled(b)) return;
  if (b.fsStyle & BTNS_DROPDOWN) {
    NMTOOLBARA notice = {};
    notice.hdr.hwndFrom = window;
    notice.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(window);
    notice.hdr.code = TBN_DROPDOWN;
    notice.iItem = b.idCommand;
    // The parent is called synchronously and may run its menu before this returns. It may also
    // have changed the buttons, so the index and not the reference is used afterwards.
    SendMessageA(GetParent(window), WM_NOTIFY, notice.hdr.idFrom, (LPARAM)&notice);
    RepaintButton(window, s, i);
    return;
  }
  // The checked button of a group cannot be clicked off. Leaving pressed at -1 makes the release
  // do nothing as well.
  if ((b.fsStyle & BTNS_CHECK) && (b.fsStyle & BTNS_GROUP) && IsChecked(b)) return;
  s->pressed = i;
  // A checked button already shows the pressed face, so it needs no new bit or repaint, yet it is
  // remembered as pressed for the release.
  if (!((b.fsStyle & BTNS_CHECK) && IsChecked(b)) && !(b.fsState & TBSTATE_PRESSED)) {
    b.fsState |= TBSTATE_PRESSED;
    RepaintButton(window, s, i);
  }
  // Makes sure the release arrives here even if the mouse has left the bar by then.
  SetCapture(window);
}

void ButtonUp(HWND window, ToolbarState *s, LPARAM lParam) {
  int pressed = s->pressed;
  // Reset before anything is repainted, so the button is not drawn as still held down.
  s->hot = s->pressed = -1;
  int i = ButtonAt(s, lParam);
  // A release elsewhere, or one without a press before it, skips the command and goes straight to
  // the clean-up below.
  if (i >= 0 && i == pressed) {
    TBBUTTON &b = s->buttons->buttons[i];
    if (!IsSeparator(b) && !IsHidden(b) && IsEnabled(b)) {
      // Posted and not sent, so the parent sees the command after the check states below have been
      // updated. Just the low 16 bits of the id travel: 0x12345 arrives as 0x2345.
      PostMessageA(GetParent(window), WM_COMMAND, (WPARAM)LOWORD(b.idCommand), (LPARAM)window);
      if ((b.fsStyle & BTNS_CHECK) && (b.fsStyle & BTNS_GROUP)) {
        int first, last;
        GroupRun(s, i, &first, &last);
        for (int j = first; j <= last; ++j) {
          if (j == i)
            s->buttons->buttons[j].fsState |= TBSTATE_CHECKED;
          else
            s->buttons->buttons[j].fsState &= ~TBSTATE_CHECKED;
        }
        // Cleared before the run is repainted, so the clicked button is drawn as checked and not
        // also as pressed.
        b.fsState &= ~TBSTATE_PRESSED;
        for (int j = first; j <= last; ++j) RepaintButton(window, s, j);
      } else if (b.fsStyle & BTNS_CHECK) {
        // No repaint is needed here, as the clean-up below draws the pressed button anyway.
        b.fsState ^= TBSTATE_CHECKED;
      }
    }
  }
  // Runs for each release, also away from the button, so the pressed bit cannot stay behind.
  // Button answers NULL when nothing was pressed.
  if (TBBUTTON *b = Button(s, pressed)) {
    b->fsState &= ~TBSTATE_PRESSED;
    RepaintButton(window, s, pressed);
  }
  ControlHoldCapture(window, false);
}

// ---------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------

void AutoSize(HWND window, ToolbarState *s) {
  DWORD style = StyleOf(window);
  if (style & CCS_NORESIZE) return;
  if (style & WS_CHILD) {
    RECT p;
    GetClientRect(GetParent(window), &p);
    RECT r;
    if (style & CCS_VERT) {
      // CCS_BOTTOM is made of two bits, one of them CCS_TOP, so a test for non-zero would take a
      // top bar for a bottom one.
      int x = (style & CCS_BOTTOM) == CCS_BOTTOM ? p.right - s->idealWidth : p.left;
      SetRect(&r, x, p.top, x + s->idealWidth, p.bottom);
    } else {
      int y = (style & CCS_BOTTOM) == CCS_BOTTOM ? p.bottom - s->idealHeight : p.top;
      SetRect(&r, p.left, y, p.right, y + s->idealHeight);
    }
    SetWindowPos(window, NULL, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  } else {
    // A bar that is a window of its own is sized so that its client area is the ideal one, and it
    // stays where it is.
    RECT r = {0, 0, s->idealWidth, s->idealHeight};
    AdjustWindowRectEx(&r, style, FALSE, (DWORD)GetWindowLongA(window, GWL_EXSTYLE));
    SetWindowPos(window, NULL, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOREDRAW);
  }
  // The move was made without redrawing, so the bar has to be marked for painting here.
  InvalidateRect(window, NULL, TRUE);
}

// Takes either one string resource of a module or, without a module, a series of strings closed by
// an empty one. Answers with the index of the first string added, so "Open" and "Save" on an empty
// list give 0 and a later addition gives 2.
LRESULT AddStrings(ToolbarState *s, WPARAM wParam, LPARAM lParam) {
  if (!wParam && !lParam) return -1;
  if (!s->texts) s->texts = StringListCreate();
  if (!s->texts) return -1;
  int first = StringListCount(s->texts);
  if (wParam) {
    char text[kStringMax + 1] = "";
    // A resource that cannot be loaded is added as an empty text, so the strings after it keep the
    // indexes the caller counts on.
    if (LoadStringA((HINSTANCE)wParam, LOWORD(lParam), text, sizeof text) <= 0) text[0] = '\0';
    return StringListAppend(s->texts, text) ? first : -1;
  }
  for (const char *p = (const char *)lParam; *p; p += strlen(p) + 1)
    if (!StringListAppend(s->texts, p)) return -1;
  return first;
}

// The list now belongs to the bar, which destroys it in Release. The previous one goes back to the
// caller, who becomes responsible for it.
LRESULT SetImageList(HWND window, ToolbarState *s, int slot, LPARAM lParam) {
  HIMAGELIST previous = s->lists[slot];
  s->lists[slot] = (HIMAGELIST)lParam;
  Layout(window, s);
  return (LRESULT)previous;
}

// Taking a check away touches this button alone, so a group may end up with none checked. Setting
// it in a group clears the other buttons of the run.
void CheckButton(ToolbarState *s, int index, bool check) {
  TBBUTTON &b = s->buttons->buttons[index];
  if (!check) {
    b.fsState &= ~TBSTATE_CHECKED;
    return;
  }
  if ((b.fsStyle & BTNS_GROUP) && IsChecked(b)) return;
  b.fsState |= TBSTATE_CHECKED;
  if (!(b.fsStyle & BTNS_GROUP)) return;
  int first, last;
  GroupRun(s, index, &first, &last);
  for (int j = first; j <= last; ++j)
    if (j != index) s->buttons->buttons[j].fsState &= ~TBSTATE_CHECKED;
}

// TB_ENABLEBUTTON, TB_PRESSBUTTON and TB_HIDEBUTTON: the state bit set when
// LOWORD(lParam) is 1, else cleared.
void SetStateBit(TBBUTTON *b, BYTE bit, LPARAM lParam) {
  // Just the low word counts and it has to be exactly 1; a 2, for example, disables a button.
  if (LOWORD(lParam) == 1)
    b->fsState |= bit;
  else
    b->fsState &= ~bit;
}

LRESULT AddButtons(HWND window, ToolbarState *s, int count, const TBBUTTON *add) {
  if (count <= 0 || !add) return 0;
  // The first call makes the array, with room for exactly the buttons that are coming.
  if (!s->buttons) {
    s->buttons = (ToolbarButtonArray *)jMemAlloc(sizeof(ToolbarButtonArray));
    // FreeButtons undoes both steps if either allocation failed, so the bar is back to having no
    // buttons.
    if (s->buttons) s->buttons->capacity = count;
    if (s->buttons) s->buttons->buttons = (TBBUTTON *)ArrayAlloc(count, sizeof(TBBUTTON));
    if (!s->buttons || !s->buttons->buttons) {
      FreeButtons(s);
      return 0;
    }
    for (int i = 0; i < count; ++i)
      s->buttons->buttons[i].iBitmap = -1, s->buttons->buttons[i].iString = -1;
  }
  bool ok = true;
  // Stops at the first button that finds no room. Those already inserted stay and are laid out,
  // while the answer 0 reports the failure.
  for (int i = 0; i < count && ok; ++i) ok = Insert(s->buttons, s->buttons->count, &add[i]);
  Relayout(window, s, true);
  return ok ? 1 : 0;
}

LRESULT ButtonInfo(HWND window, ToolbarState *s, bool get, WPARAM command, TBBUTTONINFOA *info) {
  int index = IndexOfCommand(s, command);
  TBBUTTON *b = Button(s, index);
  // The two messages report failure differently, because a successful read answers with an index
  // and 0 is a valid one.
  if (!b || !info || info->cbSize != sizeof(TBBUTTONINFOA)) return get ? -1 : 0;
  if (get) {
    if (info->dwMask & TBIF_IMAGE) info->iImage = b->iBitmap;
    if (info->dwMask & TBIF_STATE) info->fsState = b->fsState;
    if (info->dwMask & TBIF_STYLE) info->fsStyle = b->fsStyle;
    if (info->dwMask & TBIF_COMMAND) info->idCommand = b->idCommand;
    return index;
  }
  // Just the fields named by the mask are taken, and of these the image, state, style and command;
  // the others are ignored. The button was looked up before, so changing its own command here is
  // fine.
  if (info->dwMask & TBIF_IMAGE) b->iBitmap = info->iImage;
  if (info->dwMask & TBIF_STATE) b->fsState = info->fsState;
  if (info->dwMask & TBIF_STYLE) b->fsStyle = info->fsStyle;
  if (info->dwMask & TBIF_COMMAND) b->idCommand = info->idCommand;
  Relayout(window, s, true);
  return 1;
}

LRESULT MoveButton(HWND window, ToolbarState *s, int from, int to) {
  if (!Button(s, from) || !Button(s, to) || from == to) return 0;
  // Copied because RemoveAt shifts other buttons over the slot. The target index applies to the
  // list after the removal: moving 0 to 2 turns 1, 2, 3 into 2, 3 and then 2, 3, 1.
  TBBUTTON moved = s->buttons->buttons[from];
  RemoveAt(s->buttons, from);
  Insert(s->buttons, to, &moved);  // the slot just freed: no growth
  Layout(window, s);
  return 1;
}

// The states of the button with the command id wParam.
bool ButtonStateMessage(ToolbarState *s, const ControlMessage &m, LRESULT *result) {
  // Outside this range wParam is no command id, and the search through the buttons would be wasted
  // on each mouse move.
  if (m.message < WM_USER || m.message > TB_GETSTRINGA) return false;
  int index = IndexOfCommand(s, m.wParam);
  TBBUTTON *b = Button(s, index);
  *result = 0;
  switch (m.message) {
    case TB_ENABLEBUTTON:
    case TB_PRESSBUTTON:
      if (!b) return true;
      SetStateBit(b, m.message == TB_ENABLEBUTTON ? TBSTATE_ENABLED : TBSTATE_PRESSED, m.lParam);
      // Which of the ready images is shown changes, but no size, so a repaint is enough.
      InvalidateRect(m.window, NULL, FALSE);
      *result = 1;
      return true;
    case TB_CHECKBUTTON:
      if (!b || !(b->fsStyle & BTNS_CHECK)) return true;
      // Any non-zero low word checks the button here, whereas SetStateBit insists on 1.
      CheckButton(s, index, LOWORD(m.lParam) != 0);
      InvalidateRect(m.window, NULL, FALSE);
      *result = 1;
      return true;
    case TB_HIDEBUTTON:
      if (!b) return true;
      SetStateBit(b, TBSTATE_HIDDEN, m.lParam);
      // Hiding changes the positions of the buttons after it, so the bar is laid out anew.
      Relayout(m.window, s, true);
      *result = 1;
      return true;
    case TB_SETSTATE:
      if (!b) return true;
      // Replaces all state bits at once. The hidden bit may be among them, hence the new layout.
      b->fsState = LOBYTE(m.lParam);
      Relayout(m.window, s, true);
      *result = 1;
      return true;
    case TB_ISBUTTONENABLED:
      *result = b && IsEnabled(*b);
      return true;
    case TB_ISBUTTONCHECKED:
      *result = b && IsChecked(*b);
      return true;
    case TB_ISBUTTONPRESSED:
      *result = b && (b->fsState & TBSTATE_PRESSED);
      return true;
    case TB_ISBUTTONHIDDEN:
      *result = b && IsHidden(*b);
      return true;
    case TB_GETSTATE:
      *result = b ? b->fsState : 0;
      return true;
  }
  return false;
}

// The button list: adding, inserting, deleting, moving, reading and
// changing buttons, and command ids.
bool ButtonListMessage(ToolbarState *s, const ControlMessage &m, LRESULT *result) {
  // Looked up before the message is known, which costs nothing: an unsuitable wParam gives NULL,
  // and the messages that expect something else there do not use it.
  TBBUTTON *at = Button(s, (int)m.wParam);
  *result = 0;
  switch (m.message) {
    case TB_ADDBUTTONSA:
      *result = AddButtons(m.window, s, (int)m.wParam, (const TBBUTTON *)m.lParam);
      return true;
    case TB_INSERTBUTTONA:
      // A button goes in before an existing one, so an index equal to the count fails;
      // TB_ADDBUTTONS is the way to append.
      if (!m.lParam || !at || !Insert(s->buttons, (int)m.wParam, (const TBBUTTON *)m.lParam))
        return true;
      Relayout(m.window, s, true);
      *result = 1;
      return true;
    case TB_DELETEBUTTON:
      if (!at) return true;
      RemoveAt(s->buttons, (int)m.wParam);
      Relayout(m.window, s, true);
      *result = 1;
      return true;
    case TB_GETBUTTON:
      if (!at || !m.lParam) return true;
      *(TBBUTTON *)m.lParam = *at;
      *result = 1;
      return true;
    case TB_BUTTONCOUNT:
      *result = Count(s);
      return true;
    case TB_COMMANDTOINDEX:
      *result = IndexOfCommand(s, m.wParam);
      return true;
    case TB_SETCMDID:
      if (!at) return true;
      at->idCommand = (int)m.lParam;
      // The rectangles stay as they are, but the tooltip knows its tools by command id.
      SyncTooltips(m.window, s);
      *result = 1;
      return true;
    case TB_MOVEBUTTON:
      *result = MoveButton(m.window, s, (int)m.wParam, (int)m.lParam);
      return true;
    case TB_GETBUTTONINFOA:
    case TB_SETBUTTONINFOA:
      *result = ButtonInfo(m.window, s, m.message == TB_GETBUTTONINFOA, m.wParam,
                           (TBBUTTONINFOA *)m.lParam);
      return true;
  }
  return false;
}

// The bitmap strip, the image lists and the images of buttons.
bool ImageMessage(ToolbarState *s, const ControlMessage &m, LRESULT *result) {
  *result = 0;
  switch (m.message) {
    case TB_ADDBITMAP: {
      const TBADDBITMAP *add = (const TBADDBITMAP *)m.lParam;
      if (!add) {
        *result = -1;
        return true;
      }
      // The bar owns its strip, so the one before is deleted when another takes its place.
      if (s->strip) DeleteObject(s->strip);
      // With a module the id names a bitmap resource; without one it is the bitmap handle itself.
      // The new strip appears with the next layout.
      s->strip =
          add->hInst ? LoadBitmapA(add->hInst, MAKEINTRESOURCEA(add->nID)) : (HBITMAP)add->nID;
      return true;
    }
    case TB_SETBITMAPSIZE:
      // Stored for the next layout, which uses it as the size of the strip's cells.
      s->bitmapWidth = LOWORD(m.lParam);
      s->bitmapHeight = HIWORD(m.lParam);
      *result = 1;
      return true;
    case TB_CHANGEBITMAP: {
      TBBUTTON *b = Button(s, IndexOfCommand(s, m.wParam));
      if (!b) return true;
      b->iBitmap = (int)m.lParam;
      Layout(m.window, s);
      *result = 1;
      return true;
    }
    case TB_GETBITMAP: {
      TBBUTTON *b = Button(s, IndexOfCommand(s, m.wParam));
      *result = b ? b->iBitmap : 0;
      return true;
    }
    case TB_SETIMAGELIST:
      // Slot 0 is the normal list and 1 the pressed one; hot and disabled lists have messages of
      // their own. Other slots change no list.
      if (m.wParam == 0) *result = SetImageList(m.window, s, kFaceNormal, m.lParam);
      else if (m.wParam == 1) *result = SetImageList(m.window, s, kFacePressed, m.lParam);
      else Layout(m.window, s);
      return true;
    case TB_GETIMAGELIST:
      *result = (LRESULT)s->lists[kFaceNormal];
      return true;
    case TB_SETHOTIMAGELIST:
      *result = SetImageList(m.window, s, kFaceHot, m.lParam);
      return true;
    case TB_GETHOTIMAGELIST:
      *result = (LRESULT)s->lists[kFaceHot];
      return true;
    case TB_SETDISABLEDIMAGELIST:
      *result = SetImageList(m.window, s, kFaceDisabled, m.lParam);
      return true;
    case TB_GETDISABLEDIMAGELIST:
      *result = (LRESULT)s->lists[kFaceDisabled];
      return true;
  }
  return false;
}

// The string list and the buttons' texts.
bool TextMessage(ToolbarState *s, const ControlMessage &m, LRESULT *result) {
  switch (m.message) {
    case TB_ADDSTRINGA:
      *result = AddStrings(s, m.wParam, m.lParam);
      return true;
    case TB_GETBUTTONTEXTA: {
      TBBUTTON *b = Button(s, IndexOfCommand(s, m.wParam));
      const char *text = b ? TextOf(s, *b) : NULL;
      *result = -1;
      if (!text) return true;
      // The text is copied whole, so the caller's buffer must hold it with its closing zero. A
      // call without a buffer tells the length beforehand.
      if (m.lParam) strcpy((char *)m.lParam, text);
      *result = (LRESULT)strlen(text);
      return true;
    }
    case TB_GETSTRINGA: {
      int size = LOWORD(m.wParam);
      const char *text = s->texts ? StringListGetPtr(s->texts, HIWORD(m.wParam)) : NULL;
      *result = -1;
      if (!text || !m.lParam || size <= 0) return true;
      // The size includes the closing zero and a double-byte character is not cut in half, so the
      // answer is the length that was really copied and may be below size - 1.
      CopyTextField((char *)m.lParam, (size_t)size, text);
      *result = (LRESULT)strlen((const char *)m.lParam);
      return true;
    }
  }
  return false;
}

LRESULT ItemRect(ToolbarState *s, int index, RECT *out) {
  // The index is tested against the rectangles, which may be missing although the buttons exist. A
  // hidden button fails too, and the output then stays untouched.
  if (!out || index < 0 || index >= s->rectCount || IsHidden(s->buttons->buttons[index])) return 0;
  *out = s->rects[index];
  return 1;
}

LRESULT MaxSize(const ToolbarState *s, SIZE *size) {
  if (!size || s->rectCount <= 0) return 0;
  RECT all = s->rects[0];
  // UnionRect passes over empty rectangles, so hidden buttons do not stretch the result. The
  // margins are not part of it.
  for (int i = 1; i < s->rectCount; ++i) UnionRect(&all, &all, &s->rects[i]);
  size->cx = all.right - all.left;
  size->cy = all.bottom - all.top;
  return 1;
}

LRESULT SetPadding(HWND window, ToolbarState *s, LPARAM lParam) {
  // Answers with the left and top padding, thus with the amount per side and not with the total
  // the caller passes in.
  LRESULT previous = MAKELONG(s->design.pad[0], s->design.pad[1]);
  // The total is split over both sides and rounded up, so 9 gives 5 on each and 4 gives 2.
  s->design.pad[0] = s->design.pad[2] = (LOWORD(lParam) + 1) / 2;
  s->design.pad[1] = s->design.pad[3] = (HIWORD(lParam) + 1) / 2;
  // The buttons keep their indexes, so hot and pressed may stay.
  Relayout(window, s, false);
  return previous;
}

// Rectangles, sizes, padding and the hot button.
bool MetricsMessage(ToolbarState *s, const ControlMessage &m, LRESULT *result) {
  *result = 0;
  switch (m.message) {
    case TB_GETITEMRECT:
      *result = ItemRect(s, (int)m.wParam, (RECT *)m.lParam);
      return true;
    case TB_GETRECT:
      *result = ItemRect(s, IndexOfCommand(s, m.wParam), (RECT *)m.lParam);
      return true;
    case TB_BUTTONSTRUCTSIZE:
      s->structSize = (uint8_t)m.wParam;
      return true;
    case TB_SETBUTTONSIZE:
      // Stored for the next layout, where they are the least size of buttons in a bar without
      // texts.
      s->buttonWidth = LOWORD(m.lParam);
      s->buttonHeight = HIWORD(m.lParam);
      *result = 1;
      return true;
    case TB_GETBUTTONSIZE:
      *result = MAKELONG(s->buttonWidth, s->buttonHeight);
      return true;
    case TB_AUTOSIZE:
      AutoSize(m.window, s);
      return true;
    case TB_SETINDENT:
      // The indent is kept as the left margin of the design, so it stands in for the margin the
      // design had set.
      s->design.margin[0] = (int)m.wParam;
      Relayout(m.window, s, false);
      *result = 1;
      return true;
    case TB_GETMAXSIZE:
      *result = MaxSize(s, (SIZE *)m.lParam);
      return true;
    case TB_GETPADDING:
      *result = MAKELONG(s->design.pad[0], s->design.pad[1]);
      return true;
    case TB_SETPADDING:
      *result = SetPadding(m.window, s, m.lParam);
      return true;
    case TB_GETHOTITEM:
      *result = s->hot;
      return true;
    case TB_SETHOTITEM:
      *result = s->hot;
      // The index is taken over as given, and the repaint then shows that button in its hot face.
      s->hot = (int)m.wParam;
      InvalidateRect(m.window, NULL, FALSE);
      return true;
  }
  return false;
}

// Styles and tooltips.
bool StyleMessage(ToolbarState *s, const ControlMessage &m, LRESULT *result) {
  *result = 0;
  switch (m.message) {
    case TB_SETSTYLE:
      // The style is replaced whole, so the caller has to pass WS_CHILD and WS_VISIBLE again.
      // Orientation, divider and list style all influence the layout, which is why it runs anew.
      SetWindowLongA(m.window, GWL_STYLE, (LONG)m.lParam);
      Relayout(m.window, s, true);
      *result = 1;
      return true;
    case TB_GETSTYLE:
      *result = StyleOf(m.window);
      return true;
    case TB_SETEXTENDEDSTYLE:
      *result = s->exStyle;
      // Takes effect on sizes and texts with the next layout.
      s->exStyle = (DWORD)m.lParam;
      return true;
    case TB_GETEXTENDEDSTYLE:
      *result = s->exStyle;
      return true;
    case TB_GETTOOLTIPS:
      *result = (LRESULT)s->tooltip;
      return true;
    case TB_SETTOOLTIPS:
      ControlSetTooltip(s, (HWND)m.wParam);
      *result = 1;
      return true;
  }
  return false;
}

// Commands of child windows go on to the parent; the mouse.
bool WindowMessage(ToolbarState *s, const ControlMessage &m, LRESULT *result) {
  *result = 0;
  switch (m.message) {
    case WM_COMMAND:
      // Sent and not posted, so the parent has dealt with the command when the child window's call
      // returns.
      SendMessageA(GetParent(m.window), WM_COMMAND, m.wParam, m.lParam);
      return true;
    case WM_MOUSEMOVE:
      // Before the first layout there are no rectangles to hit; the message still counts as
      // answered.
      if (s->rects) MouseMove(m.window, s, m.lParam);
      return true;
    case WM_LBUTTONDOWN:
      if (s->rects) ButtonDown(m.window, s, m.lParam);
      return true;
    case WM_LBUTTONUP:
      if (s->rects) ButtonUp(m.window, s, m.lParam);
      return true;
  }
  return false;
}

// Answers of a toolbar without state.
bool Stateless(const ControlMessage &m, LRESULT *result) {
  // Styles still work without a state because they live in the window. Messages whose answer is an
  // index or a length report -1, as 0 would be a valid one.
  switch (m.message) {
    case TB_SETSTYLE:
      SetWindowLongA(m.window, GWL_STYLE, (LONG)m.lParam);
      *result = 1;
      return true;
    case TB_GETSTYLE:
      *result = StyleOf(m.window);
      return true;
    case TB_ADDBITMAP:
    case TB_COMMANDTOINDEX:
    case TB_ADDSTRINGA:
    case TB_GETBUTTONTEXTA:
    case TB_GETBUTTONINFOA:
    case TB_GETHOTITEM:
    case TB_SETHOTITEM:
    case TB_GETSTRINGA:
      *result = -1;
      return true;
  }
  return false;
}

// Sets the sizes that hold until messages change them. An image cell of 24 with the default
// padding of 4 on both sides just fills a button of 32.
void Init(ToolbarState *s) {
  s->hot = s->pressed = -1;
  s->buttonWidth = s->buttonHeight = 32;
  s->bitmapWidth = s->bitmapHeight = 24;
}

// Frees what the bar has taken over: the buttons, the strings, the strip and the image lists set
// at that time. Lists returned to a caller by SetImageList are no longer here.
void Release(HWND, ToolbarState *s) {
  FreeButtons(s);
  StringListDestroy(s->texts);
  if (s->strip) DeleteObject(s->strip);
  for (HIMAGELIST list : s->lists)
    if (list) ImageList_Destroy(list);
  FreeFaces(s);
}

// Each handler covers its own group of messages and returns false for the others, so a new message
// belongs into exactly one of them.
const ControlHandler<ToolbarState> kHandlers[] = {
    ButtonStateMessage, ButtonListMessage, ImageMessage, TextMessage,
    MetricsMessage,     StyleMessage,      WindowMessage};

// Ties the functions above to the shared control code. TBSTYLE_TOOLTIPS is the style that asks for
// a tooltip, and WM_USER to TB_GETSTRINGA is the range of the toolbar's own messages, the same
// that ButtonStateMessage tests.
const ControlClass<ToolbarState> kToolbarClass = {
    VRC_TOOLBAR_CLASS, VRC_TOOLBAR_PROP, kKind, TBSTYLE_TOOLTIPS, true, WM_USER, TB_GETSTRINGA,
    Init, FreeDesign, SetDefaults, ReadDesign, Relayout, Paint, Release, Stateless,
    kHandlers, sizeof kHandlers / sizeof kHandlers[0]};

}  // namespace

// Without a design the result is the system's own toolbar, named by TOOLBARCLASSNAMEA, and none of
// the code above takes part in it.
extern "C" HWND jCreateToolbarWindowEx(DWORD exStyle, DWORD style, int x, int y, int width,
                                       int height, HWND parent, UINT id, HINSTANCE instance,
                                       DesignStore design) {
  const ControlCreateArgs args = {exStyle, style, x, y, width, height, parent, id, instance};
  return ControlEntry<ToolbarState, kToolbarClass>(TOOLBARCLASSNAMEA, args, design);
}
