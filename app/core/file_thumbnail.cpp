// The open dialog's thumbnail of a file: the embedded preview of a drawing
// or the rows of an image through the loader host, placed at the top-left
// of a 100 x 100 grey square; and the row conversion between colour spaces.
#include "file_thumbnail.h"

#include <string.h>

#include <vector>

#include "app_helpers.h"
#include "image_plugin.h"
#include "imbrel.h"
#include "no_throw.h"
#include "pixorb.h"
#include "tintra.h"

namespace {

FileThumbnailState gState = {"", 1, {}};  // user-interface thread

int BitsPerPixel(int space) {
  switch (space) {
    case IMGCS_BILEVEL:
      return 1;
    case IMGCS_GRAY:
      return 8;
    case IMGCS_RGB:
    case IMGCS_BGR:
      return 24;
    default:
      return 32;
  }
}

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// One pixel in the working form: CMYK (c, m, y, k) or blue-green-red.
struct Pixel {
  int v[4];
};

Pixel Read(const uint8_t *row, int i, int from) {
  Pixel p = {{0, 0, 0, 0}};
  const uint8_t *s;
  switch (from) {
    case IMGCS_CMYK:
      s = row + 4 * i;
      p = {{s[0], s[1], s[2], s[3]}};
      break;
    case IMGCS_BGRA: {
      s = row + 4 * i;
      const int lift = 255 - s[3];
      p = {{Clamp(s[0] + lift), Clamp(s[1] + lift), Clamp(s[2] + lift), 0}};
      break;
    }
    case IMGCS_RGBA: {
      s = row + 4 * i;
      const int a = s[3];
      p = {{s[2] * a / 255 + 255 - a, s[1] * a / 255 + 255 - a, s[0] * a / 255 + 255 - a, 0}};
      break;
    }
    case IMGCS_BGR:
      s = row + 3 * i;
      p = {{s[0], s[1], s[2], 0}};
      break;
    case IMGCS_RGB:
      s = row + 3 * i;
      p = {{s[2], s[1], s[0], 0}};
      break;
    case IMGCS_GRAY:
      p = {{0, 0, 0, row[i]}};
      break;
    case IMGCS_BILEVEL:
      p = {{0, 0, 0, (row[i / 8] & (0x80 >> (i % 8))) ? 255 : 0}};
      break;
  }
  return p;
}

void Write(uint8_t *row, int i, int to, const Pixel &p, bool cmykForm) {
  if (to == IMGCS_RGB || to == IMGCS_BGR) {
    int b = p.v[0], g = p.v[1], r = p.v[2];
    if (cmykForm) {
      const uint32_t rgb = jColorCMYKtoRGB(p.v[0], p.v[1], p.v[2], p.v[3]);
      r = rgb & 0xFF;
      g = (rgb >> 8) & 0xFF;
      b = (rgb >> 16) & 0xFF;
    }
    uint8_t *d = row + 3 * i;
    d[0] = (uint8_t)(to == IMGCS_RGB ? r : b);
    d[1] = (uint8_t)g;
    d[2] = (uint8_t)(to == IMGCS_RGB ? b : r);
  } else if (to == IMGCS_CMYK) {
    uint8_t *d = row + 4 * i;
    if (cmykForm) {
      for (int k = 0; k < 4; ++k) d[k] = (uint8_t)p.v[k];
    } else {
      const uint32_t cmyk = jColorRGBtoCMYK(p.v[2], p.v[1], p.v[0]);
      for (int k = 0; k < 4; ++k) d[k] = (uint8_t)(cmyk >> (8 * k));
    }
  }
}

bool IsDrawingKind(const char *path) {
  const char *dot = strrchr(path, '.');
  if (!dot || strchr(dot, '\\')) return false;
  char extension[16];
  if (StrCopyN(extension, sizeof extension, dot) <= 0 || strlen(dot) >= sizeof extension) return false;
  StrToLowerSb(extension);
  for (const char *kind : {".zmr", ".svg", ".ps", ".ai", ".pdf", ".doc", ".xls", ".maf"})
    if (strcmp(extension, kind) == 0) return true;
  return false;
}

// Source column of each thumbnail column (-1 past the image), the same for
// rows.
std::vector<int> SourceIndexes(int size, double scale) {
  std::vector<int> index(FILE_THUMBNAIL_SIDE, -1);
  for (int i = 0; i < FILE_THUMBNAIL_SIDE; ++i) {
    const int s = (int)(i / scale);
    if (s >= size) break;
    index[i] = s;
  }
  return index;
}

double ScaleOf(int width, int height) {
  const double sx = (double)FILE_THUMBNAIL_SIDE / width, sy = (double)FILE_THUMBNAIL_SIDE / height;
  return sx < sy ? sx : sy;
}

// The drawing's embedded preview: 24-bit rows, B G R, padded to 4 bytes.
int FromEmbedded(FileThumbnailState *s) {
  int32_t width = 0, height = 0;
  const int size = jImbrel_GetEmbeddedThumb(s->path, NULL, &width, &height);
  if (size < 1 || width < 1 || height < 1) return 0;
  const int64_t stride = ((int64_t)width * 3 + 3) & ~3;
  if (stride * height > size) return 0;
  uint8_t *pixels = (uint8_t *)jMemAlloc((DWORD)size);
  if (!pixels) return 0;
  memset(pixels, 0, 4 < size ? 4 : size);
  if (jImbrel_GetEmbeddedThumb(s->path, pixels, &width, &height) < 1) {
    jMemFree(pixels);
    return 0;
  }
  const double scale = ScaleOf(width, height);
  const std::vector<int> rows = SourceIndexes(height, scale), columns = SourceIndexes(width, scale);
  for (int r = 0; r < FILE_THUMBNAIL_SIDE && rows[r] >= 0; ++r)
    for (int c = 0; c < FILE_THUMBNAIL_SIDE && columns[c] >= 0; ++c) {
      const uint8_t *p = pixels + rows[r] * stride + columns[c] * 3;
      s->pixels[r * FILE_THUMBNAIL_SIDE + c] = RGB(p[2], p[1], p[0]);
    }
  jMemFree(pixels);
  return 1;
}

// The rows the thumbnail needs, read through the loader host.
int FromLoader(FileThumbnailState *s) {
  if (jPixorb_IsPathAvailable(s->path) != 1) return 0;
  PixorbImage *image = jPixorb_CreateInstance(s->path);
  if (!image) return 0;
  if (!jPixorb_OpenImage(image)) {
    jPixorb_Close(image);
    return 0;
  }
  const int width = jPixorb_GetImageWidth(image), height = jPixorb_GetImageHeight(image);
  const int space = jPixorb_GetColorSpace(image);
  // Four bytes a pixel hold every colour space, and the row converted to RGB.
  const int length = jPixorb_GetImageLength(image);
  const int64_t bytes = (int64_t)width * 4 > length ? (int64_t)width * 4 : length;
  uint8_t *row = width > 0 && height > 0 && bytes < 0x7FFFFFFF ? (uint8_t *)jMemAlloc((DWORD)bytes) : NULL;
  if (!row) {
    jPixorb_Close(image);
    return width > 0 && height > 0 ? 1 : 0;
  }
  const double scale = ScaleOf(width, height);
  const std::vector<int> rows = SourceIndexes(height, scale), columns = SourceIndexes(width, scale);
  for (int r = 0; r < FILE_THUMBNAIL_SIDE && rows[r] >= 0; ++r) {
    if (!jPixorb_ReadImage(image, rows[r], row)) break;
    ScanlineConvert(row, width, space, IMGCS_RGB);
    for (int c = 0; c < FILE_THUMBNAIL_SIDE && columns[c] >= 0; ++c) {
      const uint8_t *p = row + columns[c] * 3;
      s->pixels[r * FILE_THUMBNAIL_SIDE + c] = RGB(p[0], p[1], p[2]);
    }
  }
  jMemFree(row);
  jPixorb_Close(image);
  return 1;
}

}  // namespace

extern "C" FileThumbnailState *FileThumbnailGlobal(void) { return &gState; }

extern "C" int FileThumbnailMakeFor(FileThumbnailState *s) {
  if (!s) return 0;
  for (COLORREF &p : s->pixels) p = FILE_THUMBNAIL_GREY;
  if (!s->preview) return 1;
  if (!s->path[0]) return 0;
  return NoThrowAt(__func__, 0, [&] {
    // A drawing is shown by the preview it carries; one that no drawing
    // plug-in reads is tried through the loader host as any other file.
    if (IsDrawingKind(s->path) && jImbrel_IsPathAvailable(s->path) == 1) return FromEmbedded(s);
    return FromLoader(s);
  });
}

extern "C" int FileThumbnailMake(void) { return FileThumbnailMakeFor(&gState); }

extern "C" int ScanlineConvert(void *buffer, int width, int from, int to) {
  if (!buffer || width < 1) return 0;
  if (from == to) return 1;
  uint8_t *row = (uint8_t *)buffer;
  const bool cmykForm = from == IMGCS_CMYK || from == IMGCS_GRAY || from == IMGCS_BILEVEL;
  // Growing pixels are converted from the last, so none is overwritten
  // before it is read.
  if (BitsPerPixel(from) < BitsPerPixel(to)) {
    for (int i = width - 1; i >= 0; --i) Write(row, i, to, Read(row, i, from), cmykForm);
  } else {
    for (int i = 0; i < width; ++i) Write(row, i, to, Read(row, i, from), cmykForm);
  }
  return 1;
}
