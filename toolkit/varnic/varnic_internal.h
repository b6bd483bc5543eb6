// Internals shared by the toolkit's windows: design values and their text
// forms, the private design copy, background tiling, colour arithmetic,
// rotation coefficients, StringList and the shadow's pixels.
#ifndef VARNIC_INTERNAL_H
#define VARNIC_INTERNAL_H

#include <windows.h>
#include <stdint.h>
#include "varnic.h"

// ---------------------------------------------------------------------
// Design values
// ---------------------------------------------------------------------

const COLORREF kNoColor = 0xFFFFFFFFu;  // "TRANSPARENT": nothing is filled

int DesignNumber(const char *text);
int DesignColorParse(const char *text, const char *separator, int32_t *red, int32_t *green,
                     int32_t *blue);
COLORREF ColorLighten(COLORREF color, float percent);
COLORREF ColorDarken(COLORREF color, float percent);

struct DesignImage {
  HBITMAP bitmap;
  int width;
  int height;
};

HBITMAP DesignImageLoad(const char *path);
void DesignImageFree(DesignImage *image);
// The path an image value names: "@name" joins the reference folder; 0 when
// the result would be longer than 259 characters.
int DesignImagePath(const char *refDir, const char *value, char *path, int size);

// Reads one kind's keys from a design store: Open() makes a directory
// current, the readers keep the default for a missing or refused value.
class DesignReader {
 public:
  explicit DesignReader(HREGS store) : store_(store) { refDir_[0] = '\0'; }
  bool Open(const char *path) { return jRegsOpenDirectory(store_, path) == 1; }
  // REF_DIR of the current (kind) directory, else the current folder.
  void ReadRefDir();
  const char *refDir() const { return refDir_; }
  bool Int(const char *key, int *value);
  void IntClamp(const char *key, int *value, int low, int high);
  void IntAtLeast(const char *key, int *value, int low);
  // Four keys (margins, pads) of at least 0: left, top, right, bottom.
  void Sides(const char *const keys[4], int values[4]);
  // The pads prefix_LPAD, prefix_TPAD, prefix_RPAD and prefix_BPAD as Sides.
  void Pads(const char *prefix, int values[4]);
  // The colours prefix_SUFFIX of each of count suffixes, as Color.
  void Colors(const char *prefix, const char *const suffixes[], COLORREF *values, int count,
              bool transparent);
  void IntInSet(const char *key, int *value, int low, int high);  // outside: ignored
  void Color(const char *key, COLORREF *value, bool transparent);
  void Image(const char *key, DesignImage *image);
  HBITMAP Bitmap(const char *key);  // loaded bitmap or NULL

 private:
  HREGS store_;
  char refDir_[MAX_PATH];
  char value_[REGS_VALUE_BUFFER];
};

extern const char *const kMarginKeys[4];  // LMARGIN, TMARGIN, RMARGIN, BMARGIN

// The private "@cwtmp" copy: opened empty, filled with one kind directory.
HREGS DesignCopyOpen(void);
void DesignCopyClose(HREGS copy);
// Steps shared by every kind: clear the copy; without a design stop (false);
// open the kind directory in the design, copy its lines into the copy (which
// returns to its root) and read REF_DIR. The design is left at the kind.
bool DesignReadBegin(HREGS copy, HREGS design, const char *kind, DesignReader *reader);
// CWM_GETDESIGN: the whole copy appended at the target's current directory.
int DesignCopyGet(HREGS copy, HREGS target);

// The non-client metrics in their 340-byte form.
void CaptureMetrics(NONCLIENTMETRICSA *metrics);

// ---------------------------------------------------------------------
// Background tiling and drawing helpers
// ---------------------------------------------------------------------

struct DesignBackground {
  COLORREF color;
  DesignImage image;
  int xpos, ypos, repeat;
};

void DesignBackgroundRead(DesignReader *reader, DesignBackground *background, bool transparent);
// Start and copy count along one axis.
void TileAxis(int offset, int extent, int size, bool repeat, int *start, int *count);
// Fills with the colour (unless fill is false or no colour) and tiles the
// image over the client rectangle, clipped to clip when given.
void PaintBackground(HDC dc, const RECT *client, const DesignBackground *background,
                     const RECT *clip, bool fill);
void FillColor(HDC dc, const RECT *rect, COLORREF color);
void FrameColor(HDC dc, const RECT *rect, COLORREF color);
void DrawBitmapAt(HDC dc, HBITMAP bitmap, int x, int y);
// columns x rows copies at their natural size, touching, from (x, y).
void DrawBitmapGrid(HDC dc, const DesignImage *image, int x, int y, int columns, int rows);
// Copies of size step from start while below limit.
int TileCount(int start, int limit, int step);

int RotationCoefficients(int quarterTurns, int mirror, int32_t forward[4], int32_t inverse[4]);
// A menu item's check mark (a tick, or a dot for a radio item) centred in
// box; nothing in a box under 6 pixels.
void DrawMenuMark(HDC dc, const RECT *box, COLORREF color, bool radio);
BOOL CALLBACK IconDrawProc(HDC dc, LPARAM icon, WPARAM unused, int width, int height);

// ---------------------------------------------------------------------
// StringList: ordered list of private text copies (jMemAlloc)
// ---------------------------------------------------------------------

struct StringNode {
  int32_t size;  // text length + 1
  char *text;
  StringNode *prev;
  StringNode *next;
};

struct StringList {
  int32_t count;
  StringNode *head;
  StringNode *tail;
};

StringList *StringListCreate(void);
int StringListCount(const StringList *list);
int StringListAppend(StringList *list, const char *text);
int StringListInsert(StringList *list, int index, const char *text);
int StringListReplace(StringList *list, int index, const char *text);
int StringListRemove(StringList *list, int index);
const char *StringListGetPtr(const StringList *list, int index);
int StringListGetText(const StringList *list, int index, char *buffer, int length);
void StringListDestroy(StringList *list);

// ---------------------------------------------------------------------
// Shadow pixels: premultiplied BGRA, top-down, width x height.
// radii: LT, LB, RT, RB.
// ---------------------------------------------------------------------

void ShadowPixels(uint32_t *pixels, int width, int height, float depth, int length,
                  const int radii[4], COLORREF color);

#endif
