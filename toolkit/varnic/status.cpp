// The status bar: a child control that answers the system status bar's
// SB_* messages and draws its background, divider, size grip and parts
// from \STATUS_DESIGN. Entry 0 of the part array is the simple-mode part,
// entry p + 1 part p; text slot 0 is the simple-mode text, slot p + 1 the
// text of part p.
#include "control_internal.h"
#include <string.h>

namespace {

// Runs a status bar as one ControlClass: kStatusClass names the functions for its setup, design,
// layout, painting and release, and kHandlers its message handlers. Layout turns the part array
// into a parallel array of rectangles, which painting and SB_GETRECT then read, so a change to the
// parts, the minimum height or the window size has to go through Layout. Parts hold no text, only
// a slot number in the text list, so texts outlive the parts that show them. The size grip passes
// its drag on to the parent window and uses a process-wide mouse hook for the cursor meanwhile.
const char kKind[] = "\\STATUS_DESIGN";
// Covers each value of the low byte of SB_SETTEXT's wParam: 0 to 254 use slots 1 to 255, and 255
// uses slot 0.
const int kTextSlots = 256;
const int kFirstCapacity = 256;

// Process-wide, used on the one user-interface thread.
HHOOK gGripHook = NULL;

struct StatusPart {
  int32_t right;  // -1: up to the right limit
  uint16_t type;  // SBT_* bits
  int32_t slot;   // text slot, -1 none
  HICON icon;     // owned copy
};

// Once Init has added entry 0, SetParts keeps it, so real parts start at index 1 and their number
// is count - 1.
struct StatusPartArray {
  int32_t count;
  int32_t capacity;
  StatusPart *entries;
};

struct StatusDesign {
  DesignBackground background;
  DesignImage grip;
  int iconSize;
  int margin[4];  // LMARGIN, TMARGIN, RMARGIN, BMARGIN
  int pad[4];     // PARTS_LPAD, PARTS_TPAD, PARTS_RPAD, PARTS_BPAD
  int sep;
  int textOffset;
  COLORREF bgColor, edgeColor, textColor;
  int minHeight;
};

// rects runs parallel to parts->entries up to rectCount, which is 0 when the rectangles could not
// be allocated. savedCursor is set only while the pointer was last seen over the grip.
struct StatusBarState : ControlState {
  HCURSOR savedCursor;
  StringList *texts;
  StatusPartArray *parts;
  int32_t simple;
  int32_t rectCount;
  RECT *rects;
  StatusDesign design;
};

// ---------------------------------------------------------------------
// Design
// ---------------------------------------------------------------------

void FreeDesign(StatusBarState *s) {
  DesignImageFree(&s->design.background.image);
  DesignImageFree(&s->design.grip);
}

// The background is overwritten, not freed, so an image it already holds must go through
// FreeDesign first. The grip is left alone here.
void SetDefaults(StatusBarState *s) {
  StatusDesign *d = &s->design;
  d->background = DesignBackground{GetSysColor(COLOR_MENU), {NULL, 0, 0}, 0, 0, 0};
  d->iconSize = 16;
  for (int &m : d->margin) m = 0;
  for (int &p : d->pad) p = 0;
  d->sep = 0;
  d->textOffset = 3;
  d->bgColor = kNoColor;
  d->edgeColor = GetSysColor(COLOR_ACTIVEBORDER);
  d->textColor = RGB(0, 0, 0);
  d->minHeight = 20;
}

void ReadDesign(StatusBarState *s, DesignReader *reader) {
  StatusDesign *d = &s->design;
  if (reader->Open("\\STATUS_DESIGN\\BACKGROUND"))
    DesignBackgroundRead(reader, &d->background, false);
  // Without a PARTS directory the remaining fields keep their values, though the background may
  // already have been read.
  if (!reader->Open("\\STATUS_DESIGN\\PARTS")) return;
  reader->Image("GRIP_IMG", &d->grip);
  reader->IntClamp("ICON_SIZE", &d->iconSize, 8, 64);
  reader->Sides(kMarginKeys, d->margin);
  reader->Pads("PARTS", d->pad);
  reader->IntAtLeast("PARTS_SEP", &d->sep, 0);
  reader->IntAtLeast("TEXT_OFFSET", &d->textOffset, 0);
  reader->Color("BG_COLOR", &d->bgColor, true);
  reader->Color("EDGE_COLOR", &d->edgeColor, true);
  reader->Color("TEXT_COLOR", &d->textColor, false);
  reader->IntClamp("MIN_HEIGHT", &d->minHeight, 0, 500);
}

// ---------------------------------------------------------------------
// Part array
// ---------------------------------------------------------------------

StatusPartArray *PartsCreate() {
  StatusPartArray *a = (StatusPartArray *)jMemAlloc(sizeof(StatusPartArray));
  if (!a) return NULL;
  a->entries = (StatusPart *)jMemAlloc(kFirstCapacity * sizeof(StatusPart));
  if (!a->entries) {
    FreeBlock(a);
    return NULL;
  }
  // count is not set here: the first PartsAppend relies on jMemAlloc returning zeroed memory.
  a->capacity = kFirstCapacity;
  return a;
}

// ArrayGrow can replace the entries block, so a pointer obtained from Entry must not be kept
// across an append.
bool PartsAppend(StatusPartArray *a, int32_t right, uint16_t type, int32_t slot) {
  if (!ArrayGrow(&a->entries, &a->capacity, a->count, kFirstCapacity)) return false;
  a->entries[a->count++] = StatusPart{right, type, slot, NULL};
  return true;
}

// Entries from `keep` on are removed with their icons.
void PartsTruncate(StatusPartArray *a, int keep) {
  for (int i = keep; i < a->count; ++i)
    if (a->entries[i].icon) DestroyIcon(a->entries[i].icon);
  // A keep beyond count changes nothing. The block and its capacity stay for the next SB_SETPARTS.
  if (keep < a->count) a->count = keep;
}

void PartsDestroy(StatusPartArray *a) {
  if (!a) return;
  PartsTruncate(a, 0);
  FreeBlock(a->entries);
  FreeBlock(a);
}

// Returns NULL for a missing array or an index out of range, so callers can pass numbers taken
// straight from a message.
StatusPart *Entry(StatusBarState *s, int index) {
  return s->parts && index >= 0 && index < s->parts->count ? &s->parts->entries[index] : NULL;
}

// ---------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------

bool ParentMaximised(HWND window) { return IsZoomed(GetParent(window)) != FALSE; }

// Layout, painting and hit testing all ask here, so the space reserved, the picture and the
// clickable area agree.
bool GripShown(HWND window, const StatusBarState *s) {
  return (GetWindowLongA(window, GWL_STYLE) & SBARS_SIZEGRIP) && s->design.grip.bitmap &&
         !ParentMaximised(window);
}

void Layout(HWND window, StatusBarState *s) {
  if (!s->parts) return;
  FreeBlock(s->rects);
  s->rects = (RECT *)ArrayAlloc(s->parts->count, sizeof(RECT));
  // After a failed allocation rectCount is 0, so no part is painted, and idealHeight keeps its
  // last value.
  s->rectCount = s->rects ? s->parts->count : 0;
  if (!s->rects) return;
  const StatusDesign &d = s->design;
  HFONT font = ControlFont(&s->font, &s->metrics.lfStatusFont);
  // A fixed sample text is measured, so the height depends on the font and padding but not on the
  // texts shown.
  int h = d.pad[1] + ControlMeasureText(window, font, "DUMMY", DT_SINGLELINE).cy + d.pad[3];
  // Raises the part height until parts and margins fill minHeight. With margins of 2 and 2, no
  // padding, a text height of 13 and a minimum of 20, 17 is too small and h becomes 16. The
  // divider's 2 pixels are not counted here; they come on top through y.
  if (d.margin[1] + h + d.margin[3] < d.minHeight) h = d.minHeight - d.margin[1] - d.margin[3];
  DWORD style = GetWindowLongA(window, GWL_STYLE);
  int y = d.margin[1] + (style & CCS_NODIVIDER ? 0 : 2);
  RECT client;
  GetClientRect(window, &client);
  int limit = client.right - (GripShown(window, s) ? d.grip.width : 0) - d.margin[2];
  // The simple-mode part spans the whole width up to the limit. It is laid out in either mode, so
  // SB_SIMPLE needs no new layout.
  SetRect(&s->rects[0], d.margin[0], y, limit, y + h);
  int x = d.margin[0];
  for (int i = 1; i < s->rectCount; ++i) {
    if (x >= limit) continue;
    // A part gets a rectangle only if its edge lies right of x. With edges 100, 80, -1, a
    // separator of 2 and a limit of 282, the first part takes 0 to 100, the second stays empty
    // because 80 is left of 102, and the third takes 102 to 282. Skipped parts rely on
    // ArrayAlloc's rectangles starting out empty.
    int r = s->parts->entries[i].right == -1 ? limit : s->parts->entries[i].right;
    if (x < r) {
      SetRect(&s->rects[i], x, y, r, y + h);
      x = r + d.sep;
    }
  }
  s->idealHeight = y + h + d.margin[3];
}

// ---------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------

void PaintBackgroundAll(HWND window, StatusBarState *s, HDC dc, const RECT *clip) {
  RECT client;
  GetClientRect(window, &client);
  const StatusDesign &d = s->design;
  PaintBackground(dc, &client, &d.background, clip, true);
  // Keeps the grip and the divider inside clip as well, so repainting one part does not draw over
  // its neighbours. Paint passes NULL for the whole bar.
  ScopedClip clipped(dc, clip);
  if (GripShown(window, s))
    DrawBitmapAt(dc, d.grip.bitmap, client.right - d.grip.width, client.bottom - d.grip.height);
  if (!(GetWindowLongA(window, GWL_STYLE) & CCS_NODIVIDER))
    ControlPaintDivider(dc, &client, d.background.color);
}

void PaintPart(HWND window, StatusBarState *s, HDC dc, int entry) {
  if (entry >= s->rectCount || IsRectEmpty(&s->rects[entry])) return;
  const StatusPart *part = Entry(s, entry);
  // The rectangles can outnumber the entries after SB_SETPARTS with a count of 0, which drops the
  // parts without a new layout.
  if (!part) return;
  RECT r = s->rects[entry];
  const StatusDesign &d = s->design;
  PaintBackgroundAll(window, s, dc, &r);
  // Confines the parent's owner drawing, the icon and the text to the part's rectangle.
  HRGN region = CreateRectRgnIndirect(&r);
  SelectClipRgn(dc, region);
  bool done = false;
  // Only a type of exactly SBT_OWNERDRAW asks the parent, with itemID as the zero-based part
  // number. If the parent answers 0, the part is drawn in the normal way below.
  if (entry > 0 && part->type == SBT_OWNERDRAW) {
    DRAWITEMSTRUCT draw = {};
    draw.CtlID = GetDlgCtrlID(window);
    draw.itemID = entry - 1;
    draw.hDC = dc;
    draw.rcItem = r;
    done = SendMessageA(GetParent(window), WM_DRAWITEM, draw.CtlID, (LPARAM)&draw) != 0;
  }
  if (!done) {
    FillColor(dc, &r, d.bgColor);
    if (d.edgeColor != kNoColor && part->type != SBT_NOBORDERS) {
      // A strip one pixel wide, so framing it gives a single vertical line: a part ending at 100
      // has its edge in column 99.
      RECT edge = {r.right - 1, r.top, r.right, r.bottom};
      FrameColor(dc, &edge, d.edgeColor);
    }
    RECT c = {r.left + d.pad[0], r.top + d.pad[1], r.right - d.pad[2], r.bottom - d.pad[3]};
    if (part->icon) {
      // Centred vertically in the padded area: with top 2, bottom 22 and an icon size of 16 it
      // starts at 4.
      DrawIconEx(dc, c.left, (c.top + c.bottom - d.iconSize) / 2, part->icon, d.iconSize,
                 d.iconSize, 0, NULL, DI_NORMAL);
      c.left += d.iconSize + d.textOffset;
    }
    // NULL for a slot the list does not have, in which case the part shows no text.
    const char *text = StringListGetPtr(s->texts, part->slot);
    if (text && *text)
      ControlDrawText(dc, ControlFont(&s->font, &s->metrics.lfStatusFont), text, &c, d.textColor,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  // Lifts the clip so that the next part is not cut to this one. SelectClipRgn uses a copy of the
  // region, so the region is still ours to delete.
  SelectClipRgn(dc, NULL);
  DeleteObject(region);
}

// Simple mode draws entry 0 alone; otherwise only the parts that touch the update rectangle are
// drawn.
void Paint(HWND window, StatusBarState *s) {
  ControlPaint(
      window, s->rects, s->rectCount, false, false,
      [&](HDC dc, const RECT *) { PaintBackgroundAll(window, s, dc, NULL); },
      [&](HDC dc, const RECT *update) {
        if (s->simple) {
          PaintPart(window, s, dc, 0);
          return;
        }
        for (int i = 1; i < s->rectCount; ++i) {
          RECT common;
          if (IntersectRect(&common, &s->rects[i], update)) PaintPart(window, s, dc, i);
        }
      });
}

// ---------------------------------------------------------------------
// Size grip
// ---------------------------------------------------------------------

LRESULT CALLBACK GripHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // Copied first because the button-up branch clears gGripHook before CallNextHookEx is reached.
  HHOOK hook = gGripHook;
  if (code == HC_ACTION) {
    // For a WH_MOUSE hook wParam is the mouse message. Moves keep the sizing cursor during the
    // drag, and releasing the left button ends the hook.
    if (wParam == WM_MOUSEMOVE) {
      SetCursor(LoadCursor(NULL, IDC_SIZENWSE));
    } else if (wParam == WM_LBUTTONUP && gGripHook) {
      UnhookWindowsHookEx(gGripHook);
      gGripHook = NULL;
    }
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

bool InGrip(HWND window, StatusBarState *s, LPARAM lParam) {
  if (!GripShown(window, s)) return false;
  RECT client;
  GetClientRect(window, &client);
  RECT grip = {client.right - s->design.grip.width, client.bottom - s->design.grip.height,
               client.right, client.bottom};
  POINT p = ControlPoint(lParam);
  return PtInRect(&grip, p) != FALSE;
}

// ---------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------

// SB_GETTEXT and SB_GETTEXTLENGTH: the entry part + 1, or the simple one.
LRESULT GetText(StatusBarState *s, WPARAM wParam, char *buffer) {
  int part = (int)wParam;
  // The part must exist even in simple mode, where entry 0 answers instead. This check also
  // guarantees that e below is not NULL.
  if (part < 0 || !Entry(s, part + 1)) return 0;
  const StatusPart *e = Entry(s, s->simple ? 0 : part + 1);
  const char *text = StringListGetPtr(s->texts, e->slot);
  if (!text) return 0;
  size_t length = strlen(text);
  // The message carries no buffer size, so the caller must provide room for the text and its
  // terminator, as learnt from SB_GETTEXTLENGTH.
  if (buffer) memcpy(buffer, text, length + 1);
  WORD type =
      e->type == SBT_NOBORDERS || e->type == SBT_POPOUT || e->type == SBT_RTLREADING ? e->type : 0;
  // Length in the low word, type in the high word: "Ready" with SBT_NOBORDERS gives 0x01000005.
  return MAKELONG((WORD)length, type);
}

// The low byte of wParam is the part and the high byte its type: 0x0102 means part 2, entry 3,
// with SBT_NOBORDERS. The text is stored before the entry is looked up, so a text for a part not
// yet created returns 0 but appears once SB_SETPARTS adds that part. Entry 0 keeps its type.
LRESULT SetText(StatusBarState *s, WPARAM wParam, const char *text) {
  if (!text) return 0;
  int index = LOBYTE(wParam);
  int entry = index == 255 ? 0 : index + 1;
  if (!StringListReplace(s->texts, entry, text)) return 0;
  StatusPart *e = Entry(s, entry);
  if (!e) return 0;
  if (entry > 0) e->type = (uint16_t)(wParam & 0xFF00);
  return 1;
}

LRESULT SetParts(HWND window, StatusBarState *s, int count, const int *edges) {
  if (!s->parts || (count > 0 && !edges)) return 0;
  // Drops the old parts with their icons and types, but their texts stay in the list.
  PartsTruncate(s->parts, 1);
  if (count <= 0) return 0;
  bool ok = true;
  // If an append fails, the parts added so far are still laid out, and the result is 0.
  for (int i = 0; i < count && ok; ++i) ok = PartsAppend(s->parts, edges[i], 0, i + 1);
  Layout(window, s);
  return ok ? 1 : 0;
}

// Returns the full number of parts even if fewer edges were wanted. The edges are those given to
// SB_SETPARTS, so -1 comes back as -1.
LRESULT GetParts(StatusBarState *s, int wanted, int *edges) {
  int count = s->parts ? s->parts->count - 1 : 0;
  if (edges) {
    int n = wanted < count ? wanted : count;
    for (int i = 0; i < n; ++i) edges[i] = s->parts->entries[i + 1].right;
  }
  return count;
}

// SB_SETTEXT, SB_GETTEXT and SB_GETTEXTLENGTH.
bool TextMessage(StatusBarState *s, const ControlMessage &m, LRESULT *result) {
  switch (m.message) {
    case SB_SETTEXTA:
      *result = SetText(s, m.wParam, (const char *)m.lParam);
      return true;
    case SB_GETTEXTA:
      *result = GetText(s, m.wParam, (char *)m.lParam);
      return true;
    case SB_GETTEXTLENGTHA:
      *result = GetText(s, m.wParam, NULL);
      return true;
  }
  return false;
}

// The parts, their rectangles and icons, simple mode and the background.
bool PartMessage(StatusBarState *s, const ControlMessage &m, LRESULT *result) {
  // A wParam of -1 gives entry 0, so the icon messages can reach the simple-mode part too.
  StatusPart *e = Entry(s, (int)m.wParam + 1);
  *result = 0;
  switch (m.message) {
    case SB_SETPARTS:
      *result = SetParts(m.window, s, (int)m.wParam, (const int *)m.lParam);
      return true;
    case SB_GETPARTS:
      *result = GetParts(s, (int)m.wParam, (int *)m.lParam);
      return true;
    case SB_SETMINHEIGHT:
      s->design.minHeight = (int)m.wParam;
      Layout(m.window, s);
      return true;
    case SB_SIMPLE:
      s->simple = m.wParam == 1;
      return true;
    case SB_ISSIMPLE:
      *result = s->simple;
      return true;
    case SB_GETRECT: {
      int entry = (int)m.wParam + 1;
      if (s->simple || !m.lParam || (int)m.wParam < 0 || entry >= s->rectCount) return true;
      *(RECT *)m.lParam = s->rects[entry];
      *result = 1;
      return true;
    }
    case SB_SETICON:
      if (!e) return true;
      if (e->icon) DestroyIcon(e->icon);
      // The bar keeps its own copy, so the caller's icon stays the caller's.
      e->icon = m.lParam ? CopyIcon((HICON)m.lParam) : NULL;
      *result = 1;
      return true;
    case SB_GETICON:
      *result = e && e->icon ? (LRESULT)CopyIcon(e->icon) : 0;
      return true;
    case CCM_SETBKCOLOR:
      *result = s->design.background.color;
      s->design.background.color = (COLORREF)m.lParam;
      return true;
  }
  return false;
}

// Size and the size grip.
bool WindowMessage(StatusBarState *s, const ControlMessage &m, LRESULT *result) {
  *result = 0;
  switch (m.message) {
    case WM_SIZE:
      Layout(m.window, s);
      return true;
    case WM_MOUSEMOVE:
      if (InGrip(m.window, s, m.lParam)) {
        HCURSOR previous = SetCursor(LoadCursor(NULL, IDC_SIZENWSE));
        // Saved only on entering the grip; on later moves the previous cursor would be the sizing
        // cursor itself.
        if (!s->savedCursor) s->savedCursor = previous;
      } else if (s->savedCursor) {
        SetCursor(s->savedCursor);
        s->savedCursor = NULL;
      }
      return true;
    case WM_LBUTTONDOWN:
      if (InGrip(m.window, s, m.lParam)) {
        // At most one hook exists at a time, as the single handle could not track a second.
        if (!gGripHook)
          gGripHook = SetWindowsHookExA(WH_MOUSE, GripHookProc, NULL, GetCurrentThreadId());
        // To the parent this looks like a press on its bottom right corner, which starts the
        // system's own sizing.
        PostMessageA(GetParent(m.window), WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, m.lParam);
      }
      return true;
  }
  return false;
}

// The system bar's answers without state.
bool Stateless(const ControlMessage &m, LRESULT *result) {
  switch (m.message) {
    case CCM_SETBKCOLOR:
      *result = 0xFF000000;
      return true;
    case WM_SIZE:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
      *result = 0;
      return true;
  }
  return false;
}

// The slots are filled with empty texts because StringListReplace changes only items that exist.
// Either allocation may fail; the other functions cope with a missing list or array.
void Init(StatusBarState *s) {
  s->texts = StringListCreate();
  for (int i = 0; s->texts && i < kTextSlots; ++i)
    if (!StringListAppend(s->texts, "")) break;
  s->parts = PartsCreate();
  if (s->parts) PartsAppend(s->parts, -1, SBT_NOBORDERS, 0);
}

// Frees neither the state record nor the design images; the images are freed by FreeDesign.
void Release(HWND, StatusBarState *s) {
  PartsDestroy(s->parts);
  StringListDestroy(s->texts);
  FreeBlock(s->rects);
}

void Relayout(HWND window, StatusBarState *s, bool) { Layout(window, s); }

// Each handler returns false for messages it does not know, and no message is handled by two of
// them.
const ControlHandler<StatusBarState> kHandlers[] = {TextMessage, PartMessage, WindowMessage};

const ControlClass<StatusBarState> kStatusClass = {
    VRC_STATUS_CLASS, VRC_STATUS_PROP, kKind, 0, false, SB_SETTEXTA, SB_GETICON,
    Init, FreeDesign, SetDefaults, ReadDesign, Relayout, Paint, Release, Stateless,
    kHandlers, sizeof kHandlers / sizeof kHandlers[0]};

}  // namespace

extern "C" HWND jCreateStatusWindowEx(DWORD exStyle, DWORD style, HWND parent, UINT id,
                                      HINSTANCE instance, DesignStore design) {
  ControlCreateArgs args = {exStyle, style, 0, 0, 0, 0, parent, id, instance};
  if (!design) args.exStyle = 0;  // the system bar is made without extended styles
  return ControlEntry<StatusBarState, kStatusClass>(STATUSCLASSNAMEA, args, design);
}
