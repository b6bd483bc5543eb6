// The status bar: a child control that answers the system status bar's
// SB_* messages and draws its background, divider, size grip and parts
// from \STATUS_DESIGN. Entry 0 of the part array is the simple-mode part,
// entry p + 1 part p; text slot 0 is the simple-mode text, slot p + 1 the
// text of part p.
#include "control_internal.h"
#include <string.h>

namespace {

const char kKind[] = "\\STATUS_DESIGN";
const int kTextSlots = 256;
const int kFirstCapacity = 256;

// Process-wide, used on the one user-interface thread.
bool gStatusClass = false;
HHOOK gGripHook = NULL;

struct StatusPart {
  int32_t right;  // -1: up to the right limit
  uint16_t type;  // SBT_* bits
  int32_t slot;   // text slot, -1 none
  HICON icon;     // owned copy
};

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

struct StatusBarState {
  HINSTANCE instance;
  HFONT font;
  HCURSOR savedCursor;
  StringList *texts;
  StatusPartArray *parts;
  int32_t simple;
  int32_t rectCount;
  RECT *rects;
  NONCLIENTMETRICSA metrics;
  int32_t idealHeight;
  StatusDesign design;
  HREGS copy;
};

StatusBarState *StateOf(HWND window) { return (StatusBarState *)GetPropA(window, VRC_STATUS_PROP); }

// ---------------------------------------------------------------------
// Design
// ---------------------------------------------------------------------

void ReadDesign(StatusBarState *s, HREGS design) {
  StatusDesign *d = &s->design;
  DesignImageFree(&d->background.image);
  DesignImageFree(&d->grip);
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
  DesignReader reader(design);
  if (!DesignReadBegin(s->copy, design, kKind, &reader)) return;
  if (reader.Open("\\STATUS_DESIGN\\BACKGROUND"))
    DesignBackgroundRead(&reader, &d->background, false);
  if (reader.Open("\\STATUS_DESIGN\\PARTS")) {
    reader.Image("GRIP_IMG", &d->grip);
    reader.IntClamp("ICON_SIZE", &d->iconSize, 8, 64);
    static const char *const kPads[4] = {"PARTS_LPAD", "PARTS_TPAD", "PARTS_RPAD", "PARTS_BPAD"};
    reader.Sides(kMarginKeys, d->margin);
    reader.Sides(kPads, d->pad);
    reader.IntAtLeast("PARTS_SEP", &d->sep, 0);
    reader.IntAtLeast("TEXT_OFFSET", &d->textOffset, 0);
    reader.Color("BG_COLOR", &d->bgColor, true);
    reader.Color("EDGE_COLOR", &d->edgeColor, true);
    reader.Color("TEXT_COLOR", &d->textColor, false);
    reader.IntClamp("MIN_HEIGHT", &d->minHeight, 0, 500);
  }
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
  a->capacity = kFirstCapacity;
  return a;
}

bool PartsAppend(StatusPartArray *a, int32_t right, uint16_t type, int32_t slot) {
  if (a->count == a->capacity) {
    long long capacity = 2LL * a->capacity;  // ArrayAlloc refuses what passes 2 GB
    StatusPart *grown = (StatusPart *)ArrayAlloc(capacity, sizeof(StatusPart));
    if (!grown) return false;
    memcpy(grown, a->entries, a->count * sizeof(StatusPart));
    FreeBlock(a->entries);
    a->entries = grown;
    a->capacity = (int32_t)capacity;
  }
  a->entries[a->count++] = StatusPart{right, type, slot, NULL};
  return true;
}

// Entries from `keep` on are removed with their icons.
void PartsTruncate(StatusPartArray *a, int keep) {
  for (int i = keep; i < a->count; ++i)
    if (a->entries[i].icon) DestroyIcon(a->entries[i].icon);
  if (keep < a->count) a->count = keep;
}

void PartsDestroy(StatusPartArray *a) {
  if (!a) return;
  PartsTruncate(a, 0);
  FreeBlock(a->entries);
  FreeBlock(a);
}

StatusPart *Entry(StatusBarState *s, int index) {
  return s->parts && index >= 0 && index < s->parts->count ? &s->parts->entries[index] : NULL;
}

// ---------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------

bool ParentMaximised(HWND window) { return IsZoomed(GetParent(window)) != FALSE; }

bool GripShown(HWND window, const StatusBarState *s) {
  return (GetWindowLongA(window, GWL_STYLE) & SBARS_SIZEGRIP) && s->design.grip.bitmap &&
         !ParentMaximised(window);
}

void Layout(HWND window, StatusBarState *s) {
  if (!s->parts) return;
  FreeBlock(s->rects);
  s->rects = (RECT *)ArrayAlloc(s->parts->count, sizeof(RECT));
  s->rectCount = s->rects ? s->parts->count : 0;
  if (!s->rects) return;
  const StatusDesign &d = s->design;
  HFONT font = ControlFont(&s->font, &s->metrics.lfStatusFont);
  int h = d.pad[1] + ControlMeasureText(window, font, "DUMMY", DT_SINGLELINE).cy + d.pad[3];
  if (d.margin[1] + h + d.margin[3] < d.minHeight) h = d.minHeight - d.margin[1] - d.margin[3];
  DWORD style = GetWindowLongA(window, GWL_STYLE);
  int y = d.margin[1] + (style & CCS_NODIVIDER ? 0 : 2);
  RECT client;
  GetClientRect(window, &client);
  int limit = client.right - (GripShown(window, s) ? d.grip.width : 0) - d.margin[2];
  SetRect(&s->rects[0], d.margin[0], y, limit, y + h);
  int x = d.margin[0];
  for (int i = 1; i < s->rectCount; ++i) {
    if (x >= limit) continue;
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
  int saved = 0;
  if (clip) {
    saved = SaveDC(dc);
    IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  }
  if (GripShown(window, s))
    DrawBitmapAt(dc, d.grip.bitmap, client.right - d.grip.width, client.bottom - d.grip.height);
  if (!(GetWindowLongA(window, GWL_STYLE) & CCS_NODIVIDER))
    ControlPaintDivider(dc, &client, d.background.color);
  if (clip) RestoreDC(dc, saved);
}

void PaintPart(HWND window, StatusBarState *s, HDC dc, int entry) {
  if (entry >= s->rectCount || IsRectEmpty(&s->rects[entry])) return;
  const StatusPart *part = Entry(s, entry);
  if (!part) return;
  RECT r = s->rects[entry];
  const StatusDesign &d = s->design;
  PaintBackgroundAll(window, s, dc, &r);
  HRGN region = CreateRectRgnIndirect(&r);
  SelectClipRgn(dc, region);
  bool done = false;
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
      RECT edge = {r.right - 1, r.top, r.right, r.bottom};
      FrameColor(dc, &edge, d.edgeColor);
    }
    RECT c = {r.left + d.pad[0], r.top + d.pad[1], r.right - d.pad[2], r.bottom - d.pad[3]};
    if (part->icon) {
      DrawIconEx(dc, c.left, (c.top + c.bottom - d.iconSize) / 2, part->icon, d.iconSize,
                 d.iconSize, 0, NULL, DI_NORMAL);
      c.left += d.iconSize + d.textOffset;
    }
    const char *text = StringListGetPtr(s->texts, part->slot);
    if (text && *text) {
      HGDIOBJ old = SelectObject(dc, ControlFont(&s->font, &s->metrics.lfStatusFont));
      SetTextColor(dc, d.textColor);
      SetBkMode(dc, TRANSPARENT);
      DrawTextA(dc, text, -1, &c, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      SelectObject(dc, old);
    }
  }
  SelectClipRgn(dc, NULL);
  DeleteObject(region);
}

void Paint(HWND window, StatusBarState *s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT update = ps.rcPaint;
  PaintBackgroundAll(window, s, dc, NULL);
  EndPaint(window, &ps);
  HDC wdc = GetDC(window);
  if (!wdc) return;
  if (s->simple) {
    PaintPart(window, s, wdc, 0);
  } else {
    for (int i = 1; i < s->rectCount; ++i) {
      RECT common;
      if (IntersectRect(&common, &s->rects[i], &update)) PaintPart(window, s, wdc, i);
    }
  }
  ReleaseDC(window, wdc);
}

// ---------------------------------------------------------------------
// Size grip
// ---------------------------------------------------------------------

LRESULT CALLBACK GripHookProc(int code, WPARAM wParam, LPARAM lParam) {
  HHOOK hook = gGripHook;
  if (code == HC_ACTION) {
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
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  return PtInRect(&grip, p) != FALSE;
}

// ---------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------

// SB_GETTEXT and SB_GETTEXTLENGTH: the entry part + 1, or the simple one.
LRESULT GetText(StatusBarState *s, WPARAM wParam, char *buffer) {
  int part = (int)wParam;
  if (part < 0 || !Entry(s, part + 1)) return 0;
  const StatusPart *e = Entry(s, s->simple ? 0 : part + 1);
  const char *text = StringListGetPtr(s->texts, e->slot);
  if (!text) return 0;
  size_t length = strlen(text);
  if (buffer) memcpy(buffer, text, length + 1);
  WORD type =
      e->type == SBT_NOBORDERS || e->type == SBT_POPOUT || e->type == SBT_RTLREADING ? e->type : 0;
  return MAKELONG((WORD)length, type);
}

LRESULT SetParts(HWND window, StatusBarState *s, int count, const int *edges) {
  if (!s->parts || (count > 0 && !edges)) return 0;
  PartsTruncate(s->parts, 1);
  if (count <= 0) return 0;
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) ok = PartsAppend(s->parts, edges[i], 0, i + 1);
  Layout(window, s);
  return ok ? 1 : 0;
}

void FreeState(HWND window, StatusBarState *s) {
  DesignImageFree(&s->design.background.image);
  DesignImageFree(&s->design.grip);
  DesignCopyClose(s->copy);
  ControlSetFont(&s->font, NULL);
  PartsDestroy(s->parts);
  StringListDestroy(s->texts);
  FreeBlock(s->rects);
  FreeBlock(s);
  RemovePropA(window, VRC_STATUS_PROP);
}

LRESULT CALLBACK StatusProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  StatusBarState *s = StateOf(window);
  if (!s) {
    switch (message) {
      case CCM_SETBKCOLOR:
        return 0xFF000000;
      case WM_CREATE:
      case SB_SETTEXTA:
      case SB_GETTEXTA:
      case SB_GETTEXTLENGTHA:
      case SB_SETPARTS:
      case SB_GETPARTS:
      case SB_SETMINHEIGHT:
      case SB_SIMPLE:
      case SB_GETRECT:
      case SB_ISSIMPLE:
      case SB_SETICON:
      case SB_GETICON:
      case CWM_GETIDEALSIZE:
      case CWM_GETDESIGN:
      case CWM_SETDESIGN:
      case WM_SIZE:
      case WM_SETFONT:
      case WM_GETFONT:
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_DESTROY:
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  LRESULT result;
  if (ControlCommonMessage(message, wParam, lParam, &s->font, s->copy, &result)) return result;
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_DESTROY:
      FreeState(window, s);
      return 0;
    case SB_SETTEXTA: {
      if (!lParam) return 0;
      int index = LOBYTE(wParam);
      int entry = index == 255 ? 0 : index + 1;
      if (!StringListReplace(s->texts, entry, (const char *)lParam)) return 0;
      StatusPart *e = Entry(s, entry);
      if (!e) return 0;
      if (entry > 0) e->type = (uint16_t)(wParam & 0xFF00);
      return 1;
    }
    case SB_GETTEXTA:
      return GetText(s, wParam, (char *)lParam);
    case SB_GETTEXTLENGTHA:
      return GetText(s, wParam, NULL);
    case SB_SETPARTS:
      return SetParts(window, s, (int)wParam, (const int *)lParam);
    case SB_GETPARTS: {
      int count = s->parts ? s->parts->count - 1 : 0;
      if (int *edges = (int *)lParam) {
        int n = (int)wParam < count ? (int)wParam : count;
        for (int i = 0; i < n; ++i) edges[i] = s->parts->entries[i + 1].right;
      }
      return count;
    }
    case SB_SETMINHEIGHT:
      s->design.minHeight = (int)wParam;
      Layout(window, s);
      return 0;
    case SB_SIMPLE:
      s->simple = wParam == 1;
      return 0;
    case SB_GETRECT: {
      int entry = (int)wParam + 1;
      if (s->simple || !lParam || (int)wParam < 0 || entry >= s->rectCount) return 0;
      *(RECT *)lParam = s->rects[entry];
      return 1;
    }
    case SB_ISSIMPLE:
      return s->simple;
    case SB_SETICON: {
      StatusPart *e = Entry(s, (int)wParam + 1);
      if (!e) return 0;
      if (e->icon) DestroyIcon(e->icon);
      e->icon = lParam ? CopyIcon((HICON)lParam) : NULL;
      return 1;
    }
    case SB_GETICON: {
      StatusPart *e = Entry(s, (int)wParam + 1);
      return e && e->icon ? (LRESULT)CopyIcon(e->icon) : 0;
    }
    case CCM_SETBKCOLOR: {
      COLORREF previous = s->design.background.color;
      s->design.background.color = (COLORREF)lParam;
      return previous;
    }
    case CWM_GETIDEALSIZE:
      if (!lParam) return 0;
      SetRect((RECT *)lParam, 0, 0, 0, s->idealHeight);
      return 1;
    case CWM_SETDESIGN:
      if (!s->copy || !lParam) return 0;
      ReadDesign(s, (HREGS)lParam);
      Layout(window, s);
      return 1;
    case WM_SIZE:
      Layout(window, s);
      return 0;
    case WM_PAINT:
      Paint(window, s);
      return 0;
    case WM_MOUSEMOVE:
      if (InGrip(window, s, lParam)) {
        HCURSOR previous = SetCursor(LoadCursor(NULL, IDC_SIZENWSE));
        if (!s->savedCursor) s->savedCursor = previous;
      } else if (s->savedCursor) {
        SetCursor(s->savedCursor);
        s->savedCursor = NULL;
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (InGrip(window, s, lParam)) {
        if (!gGripHook)
          gGripHook = SetWindowsHookExA(WH_MOUSE, GripHookProc, NULL, GetCurrentThreadId());
        PostMessageA(GetParent(window), WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, lParam);
      }
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

extern "C" HWND jCreateStatusWindowEx(DWORD exStyle, DWORD style, HWND parent, UINT id,
                                      HINSTANCE instance, DesignStore design) {
  try {
    if (!design)
      return CreateWindowExA(0, STATUSCLASSNAMEA, NULL, style, 0, 0, 0, 0, parent,
                             (HMENU)(UINT_PTR)id, instance, NULL);
    HWND window = ControlCreateWindow(VRC_STATUS_CLASS, StatusProc, &gStatusClass, exStyle, style,
                                      0, 0, 0, 0, parent, id, instance);
    if (!window) return NULL;
    StatusBarState *s = (StatusBarState *)jMemAlloc(sizeof(StatusBarState));
    if (!s) return window;
    s->instance = instance;
    s->texts = StringListCreate();
    for (int i = 0; s->texts && i < kTextSlots; ++i)
      if (!StringListAppend(s->texts, "")) break;
    s->parts = PartsCreate();
    if (s->parts) PartsAppend(s->parts, -1, SBT_NOBORDERS, 0);
    s->copy = DesignCopyOpen();
    ReadDesign(s, design);
    CaptureMetrics(&s->metrics);
    SetPropA(window, VRC_STATUS_PROP, s);
    return window;
  } catch (...) {
    return NULL;
  }
}
