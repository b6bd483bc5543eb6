// Design input: the text forms of numbers, colours and image references in
// a DesignStore, the private "@cwtmp" copy every skinned window keeps, and
// the colour arithmetic the controls shade their edges with.
#include "varnic_internal.h"
#include <stddef.h>
#include <string.h>
#include <stdio.h>

// Turns the text values of a design store into numbers, colours, paths and bitmaps for the
// controls. DesignReadBegin has to run before the DesignReader getters: it opens the kind's
// directory on the design, refreshes the private copy and fills refDir_, which Bitmap needs for
// '@' paths. The getters fetch their text into the shared buffer value_, so a lookup overwrites
// the text of the one before. Int, Color and Image leave the caller's value alone when a key is
// missing, so defaults must be set before reading.
int DesignNumber(const char *text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Pinning at 0x80000000 keeps the next multiplication from overflowing however many digits
    // follow, and still lets "-2147483648" come out exact; the positive case is cut to 0x7FFFFFFF
    // after the loop.
    if (value > 0x7FFFFFFFLL) value = 0x80000000LL;  // saturate
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  return (int)value;
}

// Fields lie between runs of separator characters, so "10,,20,30" reads as 10, 20, 30 and text
// after the third field is ignored. With fewer than three fields the answer is 0 and the outputs
// stay untouched; an output may be NULL. Range is left to the caller.
int DesignColorParse(const char *text, const char *separator, int32_t *red, int32_t *green,
                     int32_t *blue) {
  if (!text || !separator) return 0;
  int32_t numbers[3] = {0, 0, 0};
  int found = 0;
  const char *p = text;
  while (*p && found < 3) {
    size_t skip = strspn(p, separator);
    p += skip;
    if (!*p) break;
    size_t field = strcspn(p, separator);
    char buffer[64];
    // A field over 63 characters is cut to fit the buffer, but p still moves past the whole field,
    // so its tail is not taken for the next number.
    size_t n = field < sizeof buffer - 1 ? field : sizeof buffer - 1;
    memcpy(buffer, p, n);
    buffer[n] = '\0';
    numbers[found++] = DesignNumber(buffer);
    p += field;
  }
  if (found < 3) return 0;
  if (red) *red = numbers[0];
  if (green) *green = numbers[1];
  if (blue) *blue = numbers[2];
  return 1;
}

namespace {

int ClampByte(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

float ClampPercent(float percent) {
  if (!(percent >= 0.0f)) return 0.0f;  // also NaN
  return percent > 100.0f ? 100.0f : percent;
}

}  // namespace

// Moves each channel by percent of its distance to 255: 100 at 50 % gains (int)77.5 = 77 and
// becomes 177. White stays white.
COLORREF ColorLighten(COLORREF color, float percent) {
  float p = ClampPercent(percent);
  int c[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  for (int &v : c) v = ClampByte(v + (int)(p * (float)(255 - v) / 100.0f));
  return RGB(c[0], c[1], c[2]);
}

// Scales each channel towards 0: 200 at 30 % becomes 70 * 200 / 100 = 140.
COLORREF ColorDarken(COLORREF color, float percent) {
  float p = ClampPercent(percent);
  int c[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  for (int &v : c) v = ClampByte((int)((100.0f - p) * (float)v / 100.0f));
  return RGB(c[0], c[1], c[2]);
}

HBITMAP DesignImageLoad(const char *path) {
  if (!path || !*path) return NULL;
  // Zero sizes without LR_DEFAULTSIZE load the picture at its own size. The caller owns the bitmap
  // and has to delete it.
  return (HBITMAP)LoadImageA(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
}

void DesignImageFree(DesignImage *image) {
  if (!image) return;
  if (image->bitmap) DeleteObject(image->bitmap);
  image->bitmap = NULL;
  image->width = image->height = 0;
}

int DesignImagePath(const char *refDir, const char *value, char *path, int size) {
  if (!refDir || !value || !path || size <= 0) return 0;
  path[0] = '\0';
  int n;
  if (value[0] == '@')
    n = snprintf(path, size, "%s\\%s", refDir, value + 1);
  else
    n = snprintf(path, size, "%s", value);
  // snprintf returns the length it wanted to write, so n >= size means a cut path. A cut path
  // could name another file, so it is emptied and refused; 259 is MAX_PATH less the terminator.
  if (n < 0 || n > 259 || n >= size) {
    path[0] = '\0';
    return 0;
  }
  return 1;
}

void DesignReader::ReadRefDir() {
  refDir_[0] = '\0';
  if (!jRegsGetKey(store_, "REF_DIR", value_)) {
    DWORD n = GetCurrentDirectoryA(sizeof refDir_, refDir_);
    // A result as large as the buffer is the length needed, not a path that was written, so the
    // directory is left empty.
    if (n == 0 || n >= sizeof refDir_) refDir_[0] = '\0';
  } else if (strlen(value_) < sizeof refDir_) {
    strcpy(refDir_, value_);
  } else {
    return;  // too long for any usable path
  }
  // One trailing backslash goes; a trail byte equal to it is no backslash.
  char *last = NULL;
  for (char *p = refDir_; *p; p = CharNextA(p)) last = p;
  // DesignImagePath puts its own backslash after the directory: "C:\" becomes "C:" here and
  // "C:\name" there.
  if (last && *last == '\\' && last[1] == '\0') *last = '\0';
}

bool DesignReader::Int(const char *key, int *value) {
  if (!jRegsGetKey(store_, key, value_)) return false;
  *value = DesignNumber(value_);
  return true;
}

void DesignReader::IntClamp(const char *key, int *value, int low, int high) {
  int v;
  if (Int(key, &v)) *value = v < low ? low : v > high ? high : v;
}

void DesignReader::IntAtLeast(const char *key, int *value, int low) {
  int v;
  if (Int(key, &v)) *value = v < low ? low : v;
}

// Left, top, right, bottom: the same order as kSides in Pads, so index i means the same side in
// both arrays.
const char *const kMarginKeys[4] = {"LMARGIN", "TMARGIN", "RMARGIN", "BMARGIN"};

void DesignReader::Sides(const char *const keys[4], int values[4]) {
  for (int i = 0; i < 4; ++i) IntAtLeast(keys[i], &values[i], 0);
}

void DesignReader::Pads(const char *prefix, int values[4]) {
  static const char kSides[4] = {'L', 'T', 'R', 'B'};
  char key[64];
  for (int i = 0; i < 4; ++i) {
    // The precision caps the prefix at 50 characters, which leaves room for "_LPAD" in the 64
    // bytes of key.
    snprintf(key, sizeof key, "%.50s_%cPAD", prefix, kSides[i]);
    IntAtLeast(key, &values[i], 0);
  }
}

void DesignReader::Colors(const char *prefix, const char *const suffixes[], COLORREF *values,
                          int count, bool transparent) {
  char key[64];
  for (int i = 0; i < count; ++i) {
    snprintf(key, sizeof key, "%.40s_%.20s", prefix, suffixes[i]);
    Color(key, &values[i], transparent);
  }
}

// Unlike IntClamp, a number outside low..high is dropped and the earlier value stays, which suits
// codes where the nearest valid number would mean something else.
void DesignReader::IntInSet(const char *key, int *value, int low, int high) {
  int v;
  if (Int(key, &v) && v >= low && v <= high) *value = v;
}

void DesignReader::Color(const char *key, COLORREF *value, bool transparent) {
  if (!jRegsGetKey(store_, key, value_)) return;
  if (transparent && strcmp(value_, "TRANSPARENT") == 0) {
    *value = kNoColor;
    return;
  }
  int32_t r, g, b;
  // Masking wraps rather than clamps: 256 becomes 0 and -1 becomes 255. Without transparent, the
  // word "TRANSPARENT" reaches this parse, yields one field and changes nothing.
  if (DesignColorParse(value_, ",", &r, &g, &b)) *value = RGB(r & 255, g & 255, b & 255);
}

HBITMAP DesignReader::Bitmap(const char *key) {
  if (!jRegsGetKey(store_, key, value_)) return NULL;
  char path[MAX_PATH];
  if (!DesignImagePath(refDir_, value_, path, sizeof path)) return NULL;
  return DesignImageLoad(path);
}

void DesignReader::Image(const char *key, DesignImage *image) {
  HBITMAP bitmap = Bitmap(key);
  if (!bitmap) return;
  BITMAP info;
  if (!GetObjectA(bitmap, sizeof info, &info)) {
    DeleteObject(bitmap);
    return;
  }
  // The old picture goes only once the new one is loaded and measured, so a failed load keeps the
  // earlier image. From here the DesignImage owns the bitmap.
  DesignImageFree(image);
  image->bitmap = bitmap;
  image->width = info.bmWidth;
  image->height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
}

HREGS DesignCopyOpen(void) {
  HREGS copy = jRegsOpen("@cwtmp");
  if (copy) jRegsClear(copy);  // whatever the file held is not ours
  return copy;
}

void DesignCopyClose(HREGS copy) {
  if (!copy) return;
  jRegsClear(copy);
  jRegsClose(copy);
}

// The copy is emptied before the checks, so after a failure it no longer holds the previous
// design. A NULL copy is allowed: the design is then read without being mirrored.
bool DesignReadBegin(HREGS copy, HREGS design, const char *kind, DesignReader *reader) {
  if (copy) jRegsClear(copy);
  if (!design || !kind || !reader) return false;
  if (!jRegsOpenDirectory(design, kind)) return false;
  if (copy) {
    if (jRegsOpenDirectory(copy, kind)) jRegsCopyRegs(copy, design);
    // Back to the root, so that the copy is not left standing in the kind's directory;
    // DesignCopyGet goes there again before it copies everything out.
    jRegsOpenDirectory(copy, "\\");
  }
  reader->ReadRefDir();
  return true;
}

int DesignCopyGet(HREGS copy, HREGS target) {
  if (!copy || !target) return 0;
  jRegsOpenDirectory(copy, "\\");
  return jRegsCopyRegs(target, copy) ? 1 : 0;
}

void CaptureMetrics(NONCLIENTMETRICSA *metrics) {
  if (!metrics) return;
  // Clearing first leaves zeros, not stray bytes, if the system call fails, and keeps
  // iPaddedBorderWidth at 0, since cbSize excludes it.
  memset(metrics, 0, sizeof *metrics);
  // The form without iPaddedBorderWidth, which every system version answers.
  metrics->cbSize = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, metrics->cbSize, metrics, 0);
}

void DesignBackgroundRead(DesignReader *reader, DesignBackground *background, bool transparent) {
  reader->Color("COLOR", &background->color, transparent);
  reader->Image("IMG_FILE", &background->image);
  reader->Int("IMG_XPOS", &background->xpos);
  reader->Int("IMG_YPOS", &background->ypos);
  // A pair of bits that PaintBackground tests: 1 repeats across, 2 repeats down, 3 does both.
  // Other numbers keep the earlier setting.
  reader->IntInSet("IMG_REPEAT", &background->repeat, 0, 3);
}
