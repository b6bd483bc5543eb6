// Step-and-repeat: a page whose drawing context carries a STEP_N_REPEAT
// text has its tile rendered once through Device; the copies that fill the
// repeat area are made row by row from a disk cache of the tile's rows.
//
// Cache files "<folder>\<stem>_<nnnn>.tmp": tile row k (from the tile's top)
// lies in file k / R at offset (k % R) x row bytes, R = rows per file, so
// no file passes 2,000,000,000 bytes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "hv527kz_internal.h"

// Plain data, allocated and zeroed by CreateState. Edges are in dots with y growing upward, so
// tileTop is greater than tileBottom. Overlaps stay below half the tile size, which keeps the
// repeat periods in SourceRow and SourceColumn above zero.
struct StepRepeatState {
  char cacheFolder[MAX_PATH];
  char stem[64];
  int32_t rowBytes;
  int32_t rowsPerFile;
  int32_t tileLeft, tileBottom, tileRight, tileTop;
  int32_t areaLeft, areaBottom, areaRight, areaTop;
  int32_t invert;
  int32_t xOverlap, yOverlap;
  // Name of the file behind the handle; CacheRow reopens only when the wanted name differs, so
  // consecutive rows share one handle.
  char openName[MAX_PATH];
  HANDLE file;
  GdcPixel *row;  // one tile row
};

struct PostExtHandle {
  int32_t flags;  // bit 0: a state is present
  StepRepeatState *state;
};

namespace {

const char kOpen[] = "<STEP_N_REPEAT>";
const char kClose[] = "</STEP_N_REPEAT>";

struct RepeatText {
  // Left, bottom, right, top in millimetres. A text without an area leaves zeros, and CreateState
  // then refuses the empty tile.
  double area[4] = {0, 0, 0, 0};
  double width = 0, height = 0, xlap = 0, ylap = 0;
  int32_t invert = 0;
};

// Items "key=value" separated by ";" between the two tags.
RepeatText ParseRepeat(const char *begin, const char *end) {
  RepeatText t;
  while (begin < end) {
    const char *stop = std::find(begin, end, ';');
    const char *eq = std::find(begin, stop, '=');
    // An item without "=" has eq == stop and is skipped. Keys are compared exactly, so a blank or
    // line break before a key makes it unknown.
    if (eq < stop) {
      char key[32] = "", value[128] = "";
      size_t kl = std::min<size_t>((size_t)(eq - begin), sizeof key - 1);
      size_t vl = std::min<size_t>((size_t)(stop - eq - 1), sizeof value - 1);
      memcpy(key, begin, kl);
      memcpy(value, eq + 1, vl);
      key[kl] = value[vl] = 0;
      if (strcmp(key, "area") == 0) {
        // When numbers run out, strtod returns 0 and leaves p in place, so missing edges become 0.
        char *p = value;
        for (int i = 0; i < 4; ++i) {
          t.area[i] = strtod(p, &p);
          while (*p == ',' || *p == ' ') ++p;
        }
      } else if (strcmp(key, "width") == 0) {
        t.width = atof(value);
      } else if (strcmp(key, "height") == 0) {
        t.height = atof(value);
      } else if (strcmp(key, "xlap") == 0) {
        t.xlap = atof(value);
      } else if (strcmp(key, "ylap") == 0) {
        t.ylap = atof(value);
      } else if (strcmp(key, "invert") == 0) {
        t.invert = atoi(value);
      }
    }
    begin = stop < end ? stop + 1 : end;
  }
  return t;
}

void CacheName(const StepRepeatState *s, int32_t number, char *out) {
  snprintf(out, MAX_PATH, "%s\\%s_%04d.tmp", s->cacheFolder, s->stem, number);
}

void CacheCloseFile(StepRepeatState *s) {
  if (s->file != INVALID_HANDLE_VALUE) CloseHandle(s->file);
  s->file = INVALID_HANDLE_VALUE;
  s->openName[0] = 0;
}

// Reads (write false) or writes one cached tile row.
bool CacheRow(StepRepeatState *s, int32_t k, GdcPixel *row, bool write) {
  if (k < 0) return false;
  char name[MAX_PATH];
  CacheName(s, k / s->rowsPerFile, name);
  // One handle serves reading and writing. OPEN_ALWAYS also creates a missing file on a read; the
  // byte count check below then makes that read fail.
  if (s->file == INVALID_HANDLE_VALUE || strcmp(name, s->openName) != 0) {
    CacheCloseFile(s);
    s->file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_TEMPORARY, NULL);
    if (s->file == INVALID_HANDLE_VALUE) return false;
    strcpy(s->openName, name);
  }
  LARGE_INTEGER offset;
  offset.QuadPart = (LONGLONG)(k % s->rowsPerFile) * s->rowBytes;
  if (!SetFilePointerEx(s->file, offset, NULL, FILE_BEGIN)) return false;
  DWORD done = 0;
  if (write) return WriteFile(s->file, row, (DWORD)s->rowBytes, &done, NULL) && done == (DWORD)s->rowBytes;
  memset(row, 0, (size_t)s->rowBytes);
  // ReadFile succeeds with fewer bytes at the end of a file, so the count has to be compared too:
  // a row past the written end is reported as a failure.
  return ReadFile(s->file, row, (DWORD)s->rowBytes, &done, NULL) && done == (DWORD)s->rowBytes;
}

void DeleteCache(StepRepeatState *s) {
  // The handle is opened without delete sharing, so it must be closed before DeleteFileA can
  // succeed.
  CacheCloseFile(s);
  for (int32_t i = 0; i < 10; ++i) {
    char name[MAX_PATH];
    CacheName(s, i, name);
    if (!DeleteFileA(name)) break;
  }
}

// The row of the repeat area at f (covering y = f - 1 ... f), tile columns.
bool SourceRow(StepRepeatState *s, HGDC gdc, int32_t f, int32_t space) {
  int32_t tileW = s->tileRight - s->tileLeft, tileH = s->tileTop - s->tileBottom;
  // Rows above the lower overlap are drawn at full tile width, whatever columns the caller wants,
  // and stored. Rows below are only read back, so calls must run from the top of the page
  // downward. With the tile from 0 to 100 and yOverlap 10, f = 100 ... 11 fill cache rows 0 ...
  // 89.
  if (f > s->tileBottom + s->yOverlap) {
    if (!jGdcDraw(gdc, s->row, s->tileLeft, f - 1, s->tileRight, f, space)) return false;
    return CacheRow(s, s->tileTop - f, s->row, true);
  }
  // m counts rows below the drawn part, p is the height each copy adds, q the copy's number. In
  // the same example p = 80: f = 10 gives m = 0 and cache row 10, or row 89 with invert, which
  // mirrors copies 0, 2, 4 and so on. f = -70 starts copy 1 at row 10 either way.
  int32_t m = s->tileBottom + s->yOverlap - f, p = tileH - 2 * s->yOverlap, q = m / p;
  int32_t k = s->invert && q % 2 == 0 ? tileH - s->yOverlap - 1 - m % p : s->yOverlap + m % p;
  (void)tileW;
  return CacheRow(s, k, s->row, false);
}

// Horizontal counterpart of SourceRow's row choice, giving an index into s->row. Needs i >=
// tileLeft, which the drawing loop ensures by starting at areaLeft. For a tile 0 to 100 with
// xOverlap 10, column 90 takes source column 10, or 89 with invert.
int32_t SourceColumn(const StepRepeatState *s, int32_t i) {
  int32_t tileW = s->tileRight - s->tileLeft;
  if (i >= s->tileLeft && i < s->tileRight - s->xOverlap) return i - s->tileLeft;
  int32_t r = i - (s->tileRight - s->xOverlap), p = tileW - 2 * s->xOverlap, q = r / p;
  return s->invert && q % 2 == 0 ? tileW - s->xOverlap - 1 - r % p : s->xOverlap + r % p;
}

StepRepeatState *CreateState(PrintJob *job, const char *folder) {
  HGDC gdc = job->drawingContext;
  int32_t count = gdc ? jGdcGetObjectNum(gdc) : 0;
  const char *begin = NULL, *end = NULL;
  // The search runs from the last object down, so the text with the highest index wins. If that
  // one lacks its closing tag, no state is made and lower objects are not tried.
  for (int32_t i = count - 1; i >= 0 && !begin; --i) {
    const char *text = jGdcGetObjectText(gdc, i);
    const char *open = text ? strstr(text, kOpen) : NULL;
    if (!open) continue;
    const char *close = strstr(open, kClose);
    if (!close) return NULL;
    begin = open + strlen(kOpen);
    end = close;
  }
  if (!begin || !folder) return NULL;
  RepeatText t = ParseRepeat(begin, end);
  const MachineEntry *m = job->machine;
  double dx, dy;
  JobDotsPerMm(m, &dx, &dy);
  // Clamping comes before the cast because an out-of-range double has no defined integer value.
  // Fractions are cut toward zero.
  auto dots = [](double v) -> int64_t { return v > 2e9 ? (int64_t)2e9 : v < -2e9 ? (int64_t)-2e9 : (int64_t)v; };
  int64_t left = dots(t.area[0] * dx), bottom = dots(t.area[1] * dy), right = dots(dx * t.area[2]),
          top = dots(dy * t.area[3]);
  int64_t xo = std::max<int64_t>(0, dots(dx * t.xlap)), yo = std::max<int64_t>(0, dots(dy * t.ylap));
  int64_t w = right - left, h = top - bottom;
  // The byte limit keeps rowBytes within 32 bits and rowsPerFile at 1 or more. The overlap tests
  // keep both periods positive, since they are used as divisors.
  if (w <= 0 || h <= 0 || w * 8 > 2000000000 || 2 * xo >= w || 2 * yo >= h) return NULL;
  DWORD attributes = GetFileAttributesA(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return NULL;

  StepRepeatState *s = (StepRepeatState *)jMemAlloc(sizeof(StepRepeatState));
  if (!s) return NULL;
  memset(s, 0, sizeof *s);
  // Zero from the memset does not mean "no file" here; CacheCloseFile tests for
  // INVALID_HANDLE_VALUE.
  s->file = INVALID_HANDLE_VALUE;
  s->row = (GdcPixel *)jMemAlloc((DWORD)(w * 8));
  if (!s->row) {
    jMemFree(s);
    return NULL;
  }
  CopyTextField(s->cacheFolder, sizeof s->cacheFolder, folder);
  SYSTEMTIME now;
  GetLocalTime(&now);
  snprintf(s->stem, sizeof s->stem, "StepRep%04d%02d%02d%02d%02d%02d%04d", now.wYear, now.wMonth, now.wDay,
           now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  s->rowBytes = (int32_t)(w * 8);
  // A tile 10000 dots wide has rows of 80000 bytes, so 25000 rows fit in a file and row 30000 lies
  // in file 1 at offset 400,000,000.
  s->rowsPerFile = 2000000000 / s->rowBytes;
  s->tileLeft = (int32_t)left, s->tileBottom = (int32_t)bottom, s->tileRight = (int32_t)right;
  s->tileTop = (int32_t)top;
  s->areaLeft = s->tileLeft;
  s->areaTop = s->tileTop;
  // Width and height are measured from the tile's left and top edges and include the tile itself.
  // If either is missing, the area is empty and everything is drawn directly.
  s->areaRight = (int32_t)std::min<int64_t>(INT32_MAX, left + dots(dx * t.width));
  s->areaBottom = (int32_t)std::max<int64_t>(INT32_MIN, top - dots(dy * t.height));
  s->invert = t.invert;
  s->xOverlap = (int32_t)xo, s->yOverlap = (int32_t)yo;
  DeleteCache(s);
  return s;
}

void DestroyState(StepRepeatState *s) {
  if (!s) return;
  DeleteCache(s);
  jMemFree(s->row);
  jMemFree(s);
}

}  // namespace

// A page without a usable repeat text still gets a handle, with flags 0, and then draws straight
// through jGdcDraw. The caller releases the handle with jPostExtDestroy, which also deletes the
// cache files.
extern "C" PostExtHandle *jPostExtCreate(PrintJob *job, const char *folder) {
  if (!job || !job->machine) return NULL;
  return NoThrow<PostExtHandle *>(NULL, [&]() -> PostExtHandle * {
    PostExtHandle *h = (PostExtHandle *)jMemAlloc(sizeof(PostExtHandle));
    if (!h) return NULL;
    h->state = NoThrow<StepRepeatState *>(NULL, [&] { return CreateState(job, folder); });
    h->flags = h->state ? 1 : 0;
    return h;
  });
}

extern "C" int32_t jPostExtDestroy(PostExtHandle *h) {
  if (!h) return 0;
  DestroyState(h->state);
  jMemFree(h);
  return 1;
}

extern "C" int32_t jPostExtGetGdcArea(PostExtHandle *h, HGDC gdc, RECT *area) {
  if (!gdc || !area || !jGdcGetExtent(gdc, area)) return 0;
  const StepRepeatState *s = h && (h->flags & 1) ? h->state : NULL;
  if (s) {
    // An all-zero extent counts as empty. Merging with it would pull the origin into the result:
    // an area starting at 100 would get left = 0.
    bool empty = !area->left && !area->right && !area->top && !area->bottom;
    area->left = empty ? s->areaLeft : std::min<LONG>(area->left, s->areaLeft);
    area->bottom = empty ? s->areaBottom : std::min<LONG>(area->bottom, s->areaBottom);
    area->right = empty ? s->areaRight : std::max<LONG>(area->right, s->areaRight);
    area->top = empty ? s->areaTop : std::max<LONG>(area->top, s->areaTop);
  }
  return 1;
}

extern "C" int32_t jPostExtGdcDraw(PostExtHandle *h, HGDC gdc, GdcPixel *out, int32_t x0, int32_t y0, int32_t x1,
                                   int32_t y1, int32_t space) {
  if (!gdc || !out) return 0;
  StepRepeatState *s = h && (h->flags & 1) ? h->state : NULL;
  if (!s) return jGdcDraw(gdc, out, x0, y0, x1, y1, space);
  if (x0 >= x1 || y0 >= y1) return 0;
  return NoThrow(0, [&]() -> int32_t {
    int32_t width = x1 - x0;
    GdcPixel *row = out;
    // The output is filled from the top row (f = y1) downward, the order the cache relies on. A
    // failure returns 0 and leaves the rows already written in place.
    for (int32_t f = y1; f > y0; --f, row += width) {
      if (f > s->areaTop || f <= s->areaBottom) {
        if (!jGdcDraw(gdc, row, x0, f - 1, x1, f, space)) return 0;
        continue;
      }
      // Splits the row into a part left of the area, the repeated part a ... b and a part to the
      // right; each may be empty. For x 0 to 1000 and an area of 100 to 700, a = 100 and b = 700.
      int32_t a = std::max(x0, std::min(x1, s->areaLeft)), b = std::max(a, std::min(x1, s->areaRight));
      if (a > x0 && !jGdcDraw(gdc, row, x0, f - 1, a, f, space)) return 0;
      if (b < x1 && !jGdcDraw(gdc, row + (b - x0), b, f - 1, x1, f, space)) return 0;
      if (a < b) {
        if (!SourceRow(s, gdc, f, space)) return 0;
        for (int32_t i = a; i < b; ++i) row[i - x0] = s->row[SourceColumn(s, i)];
      }
    }
    return 1;
  });
}
