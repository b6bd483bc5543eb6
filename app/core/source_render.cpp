// Rendering a source into a screen bitmap of bounded size: drawings through
// the device layer band by band, images sampled row by row through the
// loader host, the row conversion between them, and the BMP file image
// that a rendered bitmap is written as.
//
// Neither renderer holds more than two source rows (or two device rows)
// at a time, whatever the size of the source.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <utility>
#include <vector>

#include "bmp_mem.h"
#include "device.h"
#include "imbrel.h"
#include "no_throw.h"
#include "pixel_rows.h"
#include "pixorb.h"
#include "source_loaders_internal.h"
#include "tintra.h"

namespace {

// Device coordinates beyond this are refused rather than wrapped.
const double kDeviceLimit = 1073741824.0;

}  // namespace

HBITMAP CreateDib24(HDC dc, int32_t width, int32_t height, uint8_t **bits) {
  BITMAPINFO bmi;
  memset(&bmi, 0, sizeof bmi);
  bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  bmi.bmiHeader.biCompression = BI_RGB;
  void *pixels = NULL;
  HBITMAP dib = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &pixels, NULL, 0);
  if (!dib || !pixels) {
    if (dib) DeleteObject(dib);
    return NULL;
  }
  *bits = (uint8_t *)pixels;
  return dib;
}

int32_t ScaledSide(double side, double scale, int32_t maximum) {
  double v = floor(side * scale);
  if (!(v >= 1)) return 1;
  return v > maximum ? maximum : (int32_t)v;
}

double FitScale(double width, double height, int32_t maxWidth, int32_t maxHeight) {
  double sx = maxWidth / width, sy = maxHeight / height;
  return sx < sy ? sx : sy;
}

namespace {

int32_t Stride24(int32_t width) { return ((width * 3 + 3) / 4) * 4; }

// The two samples of each output column (source columns x / s and
// (x + 0.5) / s) of two source rows, each row read from the loader host at
// most once: only the sampled pixels are taken from the host's row and
// converted (PixelRowToDib), so a wide source costs no more than its
// thumbnail's width.
class SampledRows {
 public:
  SampledRows(PixorbImage *image, int32_t colorSpace, std::vector<int32_t> columns)
      : image_(image), colorSpace_(colorSpace), bits_(BitsPerPixelOfColorSpace(colorSpace)),
        columns_(std::move(columns)) {
    for (int i = 0; i < 2; ++i) samples_[i].resize(columns_.size() * 4);
  }
  // The converted samples of a row; keep: a row that must stay loaded.
  // NULL on failure.
  const uint8_t *Row(int32_t row, int32_t keep) {
    for (int i = 0; i < 2; ++i)
      if (rows_[i] == row) return samples_[i].data();
    int victim = rows_[0] == keep ? 1 : 0;
    rows_[victim] = -1;
    const uint8_t *source = (const uint8_t *)jPixorb_ReadImage(image_, row, NULL);
    if (!source || bits_ == 0) return NULL;
    uint8_t *out = samples_[victim].data();
    const int32_t count = (int32_t)columns_.size();
    const int32_t *c = columns_.data();
    if (bits_ == 1) {
      memset(out, 0, samples_[victim].size());
      for (int32_t i = 0; i < count; ++i)
        if ((source[c[i] >> 3] >> (7 - (c[i] & 7))) & 1) out[i >> 3] |= (uint8_t)(0x80 >> (i & 7));
    } else if (bits_ == 8) {
      for (int32_t i = 0; i < count; ++i) out[i] = source[c[i]];
    } else if (bits_ == 24) {
      for (int32_t i = 0; i < count; ++i, out += 3) {
        const uint8_t *p = source + (size_t)c[i] * 3;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
      }
      out = samples_[victim].data();
    } else {
      for (int32_t i = 0; i < count; ++i) memcpy(out + (size_t)i * 4, source + (size_t)c[i] * 4, 4);
    }
    int32_t bytes = PixelRowToDib(colorSpace_, out, count);
    if (bytes == 0) return NULL;
    bytes_ = bytes;
    rows_[victim] = row;
    return out;
  }
  int32_t bytes() const { return bytes_; }

 private:
  PixorbImage *image_;
  int32_t colorSpace_, bits_;
  std::vector<int32_t> columns_;
  int32_t bytes_ = 0;
  std::vector<uint8_t> samples_[2];
  int32_t rows_[2] = {-1, -1};
};

using ScopedPixorbImage = ScopedBlock<PixorbImage, jPixorb_Close>;
using ScopedGdc = ScopedBlock<GdcContext, jGdcClose>;

// Source index of output index i at scale s, inside 0 .. count - 1.
int32_t SourceIndex(double position, double scale, int32_t count) {
  double v = floor(position / scale);
  if (!(v >= 0)) return 0;
  return v >= count ? count - 1 : (int32_t)v;
}

// The calling thread's cancel poll for the loader host (SourceRenderSetPoll).
thread_local ImgContinueFunc tPoll = NULL;
thread_local intptr_t tPollHandle = 0;

HBITMAP RenderImage(SourceInfo *info, HREGS store, HDC dc, const char *path, int32_t maxWidth, int32_t maxHeight) {
  ScopedPixorbImage image(jPixorb_CreateInstance(path));
  if (!image) return NULL;
  if (store) jPixorb_Setup(image.get(), store);
  if (tPoll) jPixorb_SetContinue(image.get(), tPoll, tPollHandle);
  if (!jPixorb_OpenImage(image.get())) return NULL;
  int32_t width = jPixorb_GetImageWidth(image.get()), height = jPixorb_GetImageHeight(image.get());
  int32_t colorSpace = jPixorb_GetColorSpace(image.get());
  if (width < 1 || height < 1 || (uint64_t)width * 8 > (uint64_t)PTRDIFF_MAX) return NULL;
  if (info) {
    info->pixelsX = width;
    info->pixelsY = height;
    info->dpiX = jPixorb_GetXResolution(image.get());
    info->dpiY = jPixorb_GetYResolution(image.get());
    info->colorSpace = colorSpace;
    info->fileSize = jFilesGetFileSize(path);
  }
  double s = FitScale(width, height, maxWidth, maxHeight);
  int32_t outWidth = width, outHeight = height;
  if (s >= 1) {
    s = 1;
  } else {
    outWidth = ScaledSide(width, s, maxWidth);
    outHeight = ScaledSide(height, s, maxHeight);
  }
  uint8_t *bits = NULL;
  ScopedGdi<HBITMAP> dib(CreateDib24(dc, outWidth, outHeight, &bits));
  if (!dib) return NULL;

  // The two sample columns of each output column, found once.
  std::vector<int32_t> columns((size_t)outWidth * 2);
  for (int32_t x = 0; x < outWidth; ++x) {
    columns[2 * (size_t)x] = SourceIndex(x, s, width);
    columns[2 * (size_t)x + 1] = SourceIndex(x + 0.5, s, width);
  }
  SampledRows rows(image.get(), colorSpace, std::move(columns));
  const int32_t stride = Stride24(outWidth);
  for (int32_t y = 0; y < outHeight; ++y) {
    int32_t a = SourceIndex(y, s, height), b = SourceIndex(y + 0.5, s, height);
    const uint8_t *rowA = rows.Row(a, -1);
    const uint8_t *rowB = rowA ? rows.Row(b, a) : NULL;
    if (!rowA || !rowB) return NULL;
    uint8_t *out = bits + (size_t)(outHeight - 1 - y) * stride;
    // Samples 2x and 2x + 1 of rows a and b: four a pixel, averaged.
    if (rows.bytes() == 3) {
      for (int32_t x = 0; x < outWidth; ++x, rowA += 6, rowB += 6, out += 3) {
        out[0] = (uint8_t)((rowA[0] + rowB[0] + rowA[3] + rowB[3]) / 4);
        out[1] = (uint8_t)((rowA[1] + rowB[1] + rowA[4] + rowB[4]) / 4);
        out[2] = (uint8_t)((rowA[2] + rowB[2] + rowA[5] + rowB[5]) / 4);
      }
    } else {
      for (int32_t x = 0; x < outWidth; ++x, rowA += 8, rowB += 8, out += 3) {
        uint32_t rgb = jColorCMYKtoRGB((rowA[0] + rowB[0] + rowA[4] + rowB[4]) / 4, (rowA[1] + rowB[1] + rowA[5] + rowB[5]) / 4,
                                       (rowA[2] + rowB[2] + rowA[6] + rowB[6]) / 4, (rowA[3] + rowB[3] + rowA[7] + rowB[7]) / 4);
        out[0] = (uint8_t)(rgb >> 16);
        out[1] = (uint8_t)(rgb >> 8);
        out[2] = (uint8_t)rgb;
      }
    }
  }
  return dib.release();
}

HBITMAP RenderDrawing(const char *path, SourceInfo *info, HDC dc, int32_t maxWidth, int32_t maxHeight) {
  float rect[4];
  if (!jImbrel_GetImgSize(path, rect)) return NULL;
  double w = (double)rect[2] - rect[0], h = (double)rect[3] - rect[1];
  if (!(w > 0) || !(h > 0) || !isfinite(w) || !isfinite(h)) return NULL;
  if (info) {
    info->realWidth = (float)w;
    info->realHeight = (float)h;
    info->colorSpace = IMGCS_BGR;
    info->fileSize = jFilesGetFileSize(path);
  }
  double s = FitScale(w, h, maxWidth, maxHeight);
  int32_t outWidth = ScaledSide(w, s, maxWidth), outHeight = ScaledSide(h, s, maxHeight);
  double left = floor(rect[0] * 2 * s), top = floor(rect[3] * 2 * s);
  if (!(fabs(left) < kDeviceLimit) || !(fabs(top) < kDeviceLimit)) return NULL;

  ScopedGdc gdc(jGdcOpen());
  if (!gdc) return NULL;
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  if (!jImbrel_GdcRegistImgFile(gdc.get(), path, NULL, rect[0], rect[1], rect[2], rect[3], identity, 1, 0, NULL))
    return NULL;
  if (!jGdcSetup(gdc.get(), 2 * s, 2 * s)) return NULL;
  uint8_t *bits = NULL;
  ScopedGdi<HBITMAP> dib(CreateDib24(dc, outWidth, outHeight, &bits));
  if (!dib) return NULL;

  // Two device rows of 2W pixels; output pixel x averages 2x and 2x + 1 of both.
  const int32_t px0 = (int32_t)left, px1 = px0 + 2 * outWidth, py1 = (int32_t)top;
  std::vector<GdcPixel> band((size_t)outWidth * 4);
  const int32_t stride = Stride24(outWidth);
  for (int32_t r = 0; r < outHeight; ++r) {
    if (!jGdcDraw(gdc.get(), band.data(), px0, py1 - 2 - 2 * r, px1, py1 - 2 * r, 255)) return NULL;
    const GdcPixel *upper = band.data(), *lower = band.data() + (size_t)outWidth * 2;
    uint8_t *out = bits + (size_t)(outHeight - 1 - r) * stride;
    for (int32_t x = 0; x < outWidth; ++x, out += 3) {
      const GdcPixel *p[4] = {&upper[2 * x], &upper[2 * x + 1], &lower[2 * x], &lower[2 * x + 1]};
      unsigned sum[3] = {0, 0, 0};
      for (const GdcPixel *q : p)
        for (int k = 0; k < 3; ++k) sum[k] += q->kind == 0 ? 255u : q->value[k];
      out[0] = (uint8_t)(sum[2] / 4);
      out[1] = (uint8_t)(sum[1] / 4);
      out[2] = (uint8_t)(sum[0] / 4);
    }
  }
  return dib.release();
}

}  // namespace

extern "C" int32_t SourceInfoColorMode(const SourceInfo *info) {
  if (!info) return -1;
  switch (info->colorSpace) {
    case IMGCS_RGB:
    case IMGCS_RGBA:
    case IMGCS_BGR:
    case IMGCS_BGRA:
      return 0;
    case IMGCS_BILEVEL:
    case IMGCS_GRAY:
    case IMGCS_CMYK:
      return 1;
    default:
      return -1;
  }
}

// Rows whose pixels widen (bilevel, gray) are turned from the last pixel
// backwards, the others from the first forwards, so that every input
// pixel is read before its bytes are written over.
extern "C" int32_t PixelRowToDib(int32_t colorSpace, uint8_t *row, int32_t width) {
  if (!row || width < 1) return 0;
  switch (colorSpace) {
    case IMGCS_BILEVEL:
      for (int32_t x = width - 1; x >= 0; --x) {
        uint8_t ink = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
        uint8_t *p = row + (size_t)x * 4;
        p[0] = p[1] = p[2] = 0;
        p[3] = ink;
      }
      return 4;
    case IMGCS_GRAY:
      for (int32_t x = width - 1; x >= 0; --x) {
        uint8_t k = row[x];
        uint8_t *p = row + (size_t)x * 4;
        p[0] = p[1] = p[2] = 0;
        p[3] = k;
      }
      return 4;
    case IMGCS_RGB:
      RowSwapFirstAndThird(row, row, width);
      return 3;
    case IMGCS_RGBA:
      RowStraightAlphaOverWhite(row, row, width, 1);
      return 3;
    case IMGCS_CMYK:
      return 4;
    case IMGCS_BGR:
      return 3;
    case IMGCS_BGRA:
      // Taken as premultiplied; a colour above its alpha is clamped at white.
      RowPremultipliedOverWhite(row, row, width, 0);
      return 3;
    default:
      return 0;
  }
}

extern "C" void *BmpFileImageCreate(int32_t width, int32_t height, uint32_t *size, BITMAPINFOHEADER **info,
                                    uint8_t **pixels) {
  if (size) *size = 0;
  if (info) *info = NULL;
  if (pixels) *pixels = NULL;
  void *block = BmpMemCreate(width, height, 24, size);
  BmpMemDescription d;
  if (!block || !BmpMemDescribe(block, &d)) {
    BmpMemFree(block);
    if (size) *size = 0;
    return NULL;
  }
  d.info->biXPelsPerMeter = d.info->biYPelsPerMeter = 0;
  if (info) *info = d.info;
  if (pixels) *pixels = d.bits;
  return block;
}

extern "C" void BmpFileImageFree(void *image) { BmpMemFree(image); }

extern "C" HBITMAP DrawingRenderBitmap(const char *path, SourceInfo *info, HDC dc, int32_t maxWidth,
                                       int32_t maxHeight) {
  if (!path || !dc || maxWidth < 1 || maxHeight < 1) return NULL;
  return NoThrowAt(__func__, (HBITMAP)NULL, [&] { return RenderDrawing(path, info, dc, maxWidth, maxHeight); });
}

extern "C" HBITMAP ImageRenderBitmap(SourceInfo *info, HREGS store, HDC dc, const char *path, int32_t maxWidth,
                                     int32_t maxHeight) {
  if (!path || !dc || maxWidth < 1 || maxHeight < 1) return NULL;
  return NoThrowAt(__func__, (HBITMAP)NULL, [&] { return RenderImage(info, store, dc, path, maxWidth, maxHeight); });
}

HBITMAP RenderThumbnailSource(const char *path, SourceInfo *info, HDC dc, HREGS store) {
  if (jImbrel_IsPathAvailable(path)) return DrawingRenderBitmap(path, info, dc, 1000, 1000);
  if (jPixorb_IsPathAvailable(path)) return ImageRenderBitmap(info, store, dc, path, 1000, 1000);
  return NULL;
}

extern "C" void SourceRenderSetPoll(int32_t (*poll)(intptr_t handle), intptr_t handle) {
  tPoll = poll;
  tPollHandle = poll ? handle : 0;
}
