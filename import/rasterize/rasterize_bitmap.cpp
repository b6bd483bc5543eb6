// Page images: one source rendered at its printed size into a file saved
// through the loader host. Drawings are drawn through Imbrel on a device
// drawing context and read back in bands; everything else is read through
// the loader host, PostScript and PDF at a resolution computed here.
#include "no_throw.h"
#include "text_field.h"
#include "rasterize_internal.h"
#include "pixel_rows.h"
#include "settings_store.h"

#include <math.h>
#include <stdio.h>

#include "device.h"
#include "imbrel.h"

namespace {

// Compared with width * height * 4, so the limit is in bytes at four per pixel. An A3 page at 600
// dpi needs about 278 million and passes; at 2400 dpi it needs over 4 billion and is refused.
const int64_t kImageLimit = (int64_t)1 << 31;
const int32_t kBandPixels = 1 << 21;   // GdcPixels drawn at once on the drawing road


// Leaves the store positioned in the given directory, so a caller that passes the store on may
// have to move it back. The 16 bytes hold any int with its sign.
void SetText(HREGS store, const char *directory, const char *key, int value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  if (jRegsOpenDirectory(store, directory)) jRegsSetKey(store, key, text);
}

// The destructor closes the saver on every early return, where the result no longer matters; a
// complete output goes through Close, which reports it.
struct Saver {
  PixorbSaver *handle = nullptr;
  ~Saver() {
    if (handle) jImgSaver_Close(handle);
  }
  // Completes the file; false when it could not be completed.
  bool Close() {
    PixorbSaver *h = handle;
    // Cleared before closing, so the destructor does not close the same saver a second time.
    handle = nullptr;
    return h && jImgSaver_Close(h);
  }
};

struct Loader {
  PixorbImage *handle = nullptr;
  ~Loader() {
    if (handle) jPixorb_Close(handle);
  }
};

struct Context {
  HGDC handle = nullptr;
  ~Context() {
    if (handle) jGdcClose(handle);
  }
};

// Size, colour space and resolution are set before the image is opened; the chain stops at the
// first call that fails.
bool OpenSaver(PixorbSaver *saver, int width, int height, int space, int xDpi, int yDpi) {
  return jImgSaver_SetImageWidth(saver, width) && jImgSaver_SetImageHeight(saver, height) &&
         jImgSaver_SetColorSpace(saver, space) && jImgSaver_SetResolution(saver, xDpi, yDpi) &&
         jImgSaver_OpenImage(saver);
}

int RenderDrawing(const char *source, const char *output, float sizeX, float sizeY, int xDpi, int yDpi, int quality,
                  void *store, int quarterTurns, bool mirror, int page, RastProgress *progress) {
  // Written as a negated comparison so that NaN is refused as well.
  if (!(sizeX > 0) || !(sizeY > 0)) return 0;
  Saver saver;
  saver.handle = jImgSaver_CreateInstance(output);
  if (!saver.handle) return 0;
  float box[4];
  // The box holds left, bottom, right, top; an empty or reversed one is refused, which also keeps
  // the divisions below away from zero.
  if (!jImbrel_GetImgSize(source, box) || !(box[2] > box[0]) || !(box[3] > box[1])) return 0;
  int rx, ry;
  if (quarterTurns == 1 || quarterTurns == 3) {
    rx = yDpi;
    ry = xDpi;
  } else {
    // The drawing keeps its own size and the resolution takes up the scaling: a box 100 wide
    // printed at 200 with 600 dpi asks for 1200 dpi. RastFitResolution then settles the values
    // used.
    RastFitResolution(sizeX, sizeY, (int)(sizeX * xDpi / (box[2] - box[0])), (int)(sizeY * yDpi / (box[3] - box[1])),
                      quality, &rx, &ry);
  }
  if (rx <= 0 || ry <= 0) return 0;
  // The page number goes into the store before the source is registered, because that call
  // receives the store.
  if (IsSettingsStoreHandle(store)) SetText((HREGS)store, "\\IMBREL_ZMR", "TARGET_PAGE", page);
  Context gdc;
  gdc.handle = jGdcOpen();
  if (!gdc.handle) return 0;
  if (!jImbrel_GdcRegistImgFile(gdc.handle, source, IsSettingsStoreHandle(store) ? (HREGS)store : nullptr, box[0], box[1], box[2],
                                box[3], nullptr, 1, 0, nullptr))
    return 0;
  double px = rx / 25.4, py = ry / 25.4;
  if (!jGdcSetup(gdc.handle, px, py)) return 0;
  // Each edge is converted to pixels by itself and the size is their difference, so the bands
  // drawn below meet these edges exactly.
  int left = (int)(box[0] * px), right = (int)(box[2] * px);
  int top = (int)(box[3] * py), bottom = (int)(box[1] * py);
  int width = right - left, height = top - bottom;
  if (width <= 0 || height <= 0 || (int64_t)width * height * 4 > kImageLimit) return 0;
  bool turned = quarterTurns == 1 || quarterTurns == 3;
  // The saver gets the size after turning, while the writer below gets the unturned size, since
  // rows are handed to it in the source's orientation.
  if (!OpenSaver(saver.handle, turned ? height : width, turned ? width : height, IMGCS_BGR, rx, ry)) return 0;
  RotationWriter writer(saver.handle, output, progress);
  if (!writer.Create(24, width, height, quarterTurns, mirror)) return 0;
  int bandRows = kBandPixels / width;
  // A drawing wider than kBandPixels would give 0 rows and a loop that never advances.
  if (bandRows < 1) bandRows = 1;
  std::vector<GdcPixel> band((size_t)width * (bandRows < height ? bandRows : height));
  std::vector<uint8_t> row((size_t)width * 3);
  for (int i = 0; i < height;) {
    int rows = height - i < bandRows ? height - i : bandRows;
    // Drawing coordinates grow upwards while rows are saved from the top: with top at 1000 and 298
    // rows, the first band covers 702 to 1000. The first row of the buffer is the highest one.
    if (!jGdcDraw(gdc.handle, band.data(), left, top - i - rows, right, top - i, RENDCOL_RGB)) return 0;
    for (int k = 0; k < rows; ++k, ++i) {
      // i advances in this inner loop, so progress and the check every 20 rows count over the
      // whole image, not per band. A zero from RastStep abandons the rendering.
      if (i % 20 == 0 && !RastStep(progress, (int)((int64_t)i * 100 / height))) return 0;
      const GdcPixel *p = band.data() + (size_t)k * width;
      uint8_t *d = row.data();
      for (int x = 0; x < width; ++x, d += 3) {
        // A pixel of kind 0 becomes white paper; the others are turned from R, G, B into the B, G,
        // R order the saver was opened with.
        if (p[x].kind == 0) {
          d[0] = d[1] = d[2] = 255;
        } else {
          d[0] = p[x].value[2];
          d[1] = p[x].value[1];
          d[2] = p[x].value[0];
        }
      }
      if (!writer.WriteRow(row.data())) return 0;
    }
  }
  if (!writer.Finish()) return 0;
  // The writer has to finish before the saver is closed, and only a successful close counts as a
  // complete file.
  return saver.Close() ? 1 : 0;
}

// Sets the PostScript loaders' resolution for the printed size from the
// source's bounding box; nothing when the source has none.
void SetupPostScript(PixorbImage *loader, const char *source, float sizeX, float sizeY, int xDpi, int yDpi,
                     int quality, HREGS store, int quarterTurns, int page) {
  // Called first without a buffer for the count alone, then again to fill the records.
  int count = jPixorb_GetFtype(nullptr);
  if (count <= 0) return;
  std::vector<FileTypeRecord> types(count);
  count = jPixorb_GetFtype(types.data());
  const FileTypeRecord *eps = nullptr;
  for (int i = 0; i < count && !eps; ++i) {
    // The copy has one byte more than the field, so the name is terminated even if the field is
    // full.
    char dll[sizeof types[i].DLL + 1];
    memcpy(dll, types[i].DLL, sizeof types[i].DLL);
    dll[sizeof types[i].DLL] = '\0';
    CharLowerA(dll);
    if (strstr(dll, "pixorb_eps.dll")) eps = &types[i];
  }
  if (!eps) return;
  // With this flag Windows looks for the library's own dependencies in its folder rather than in
  // that of the program.
  HMODULE module = LoadLibraryExA(eps->DLL, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return;
  typedef int (*BoundingBoxFunc)(const char *, float *);
  auto boundingBox = (BoundingBoxFunc)(void *)GetProcAddress(module, "jEps_GetBoundingBox");
  float bb[4];
  if (boundingBox && boundingBox(source, bb)) {
    // Points to millimetres: 595 points become 209.9.
    double c = (bb[2] - bb[0]) * 25.4 / 72, d = (bb[3] - bb[1]) * 25.4 / 72;
    int x = xDpi, y = yDpi;
    bool turned = quarterTurns == 1 || quarterTurns == 3;
    // Differences up to 1 percent keep the requested resolution, so an A4 box of 209.9 against 210
    // is not rescaled for mere rounding.
    if (c > 0 && d > 0 && (fabs(c - sizeX) / c > 0.01 || fabs(d - sizeY) / d > 0.01)) {
      if (turned) {
        x = (int)(sizeY * xDpi / d);
        y = (int)(sizeX * yDpi / c);
      } else {
        // A source 105 wide printed at 210 with 600 dpi is rendered at 1200 dpi, so its pixels
        // fill the printed width.
        x = (int)(sizeX * xDpi / c);
        y = (int)(sizeY * yDpi / d);
      }
    }
    int p, q, dpiX, dpiY;
    if (turned) {
      RastFitResolution(sizeY, sizeX, x, y, quality, &p, &q);
      dpiX = q;
      dpiY = p;
    } else {
      RastFitResolution(sizeX, sizeY, x, y, quality, &p, &q);
      dpiX = p;
      dpiY = q;
    }
    for (const char *directory : {"\\PIXORB_EPS", "\\PIXORB_DOC"}) {
      SetText(store, directory, "DPI_X", dpiX);
      SetText(store, directory, "DPI_Y", dpiY);
      SetText(store, directory, "TARGET_PAGE", page);
    }
    // SetText left the store in the last directory written, so it goes back to the root before the
    // loader reads its settings.
    jRegsOpenDirectory(store, "\\");
    jPixorb_Setup(loader, store);
  }
  // boundingBox points into this module, so it may not be called after this line.
  FreeLibrary(module);
}

// One row in place in the output's form (B, G, R; alpha laid over white).
void ConvertRow(uint8_t *row, int width, int space) {
  // Bilevel, grey, CMYK and BGR rows fall through to the default and stay as read, which matches
  // the output space RenderRaster picks for them. RGBA is blended as straight alpha, BGRA as
  // premultiplied.
  switch (space) {
    case IMGCS_RGB: RowSwapFirstAndThird(row, row, width); break;
    case IMGCS_RGBA: RowStraightAlphaOverWhite(row, row, width, 1); break;
    case IMGCS_BGRA: RowPremultipliedOverWhite(row, row, width, 0); break;
    default: break;
  }
}

// Nothing is resampled here: the output has the pixel size and resolution the loader reports. The
// printed size matters only through SetupPostScript, which therefore has to run before the image
// is opened.
int RenderRaster(const char *source, const char *output, float sizeX, float sizeY, int xDpi, int yDpi, int quality,
                 void *store, int quarterTurns, bool mirror, int page, RastProgress *progress) {
  if (!(sizeX > 0) || !(sizeY > 0)) return 0;
  Saver saver;
  saver.handle = jImgSaver_CreateInstance(output);
  Loader loader;
  loader.handle = jPixorb_CreateInstance(source);
  if (!saver.handle || !loader.handle) return 0;
  if (IsSettingsStoreHandle(store)) {
    SetupPostScript(loader.handle, source, sizeX, sizeY, xDpi, yDpi, quality, (HREGS)store, quarterTurns, page);
  }
  // A PostScript or PDF source is rendered at open: the job's cancel reaches it there.
  if (progress && progress->user && progress->cont) jPixorb_SetContinue(loader.handle, progress->cont, progress->handle);
  if (!jPixorb_OpenImage(loader.handle)) return 0;
  int w = jPixorb_GetImageWidth(loader.handle), h = jPixorb_GetImageHeight(loader.handle);
  int space = jPixorb_GetColorSpace(loader.handle);
  int sourceBits = ColorSpaceBits(space);
  if (w <= 0 || h <= 0 || sourceBits == 0) return 0;
  int bits = 24, outSpace = IMGCS_BGR;
  // These three spaces are saved as they are; all others that ColorSpaceBits knows are converted
  // to 24-bit B, G, R.
  if (space == IMGCS_BILEVEL || space == IMGCS_GRAY || space == IMGCS_CMYK) {
    bits = sourceBits;
    outSpace = space;
  }
  bool turned = quarterTurns == 1 || quarterTurns == 3;
  if (!OpenSaver(saver.handle, turned ? h : w, turned ? w : h, outSpace, jPixorb_GetXResolution(loader.handle),
                 jPixorb_GetYResolution(loader.handle)))
    return 0;
  RotationWriter writer(saver.handle, output, progress);
  if (!writer.Create(bits, w, h, quarterTurns, mirror)) return 0;
  // The buffer must hold the row as read, which at 32 bits is longer than the 24-bit row written
  // from it. A longer row length reported by the loader takes precedence.
  size_t rowBytes = PackedRowBytes(w, sourceBits > 24 ? sourceBits : 24);
  int length = jPixorb_GetImageLength(loader.handle);
  if (length > 0 && (size_t)length > rowBytes) rowBytes = length;
  std::vector<uint8_t> row(rowBytes + 4);
  for (int i = 0; i < h; ++i) {
    if (i % 20 == 0 && !RastStep(progress, (int)((int64_t)i * 100 / h))) return 0;
    if (!jPixorb_ReadImage(loader.handle, i, row.data())) return 0;
    ConvertRow(row.data(), w, space);
    if (!writer.WriteRow(row.data())) return 0;
  }
  if (!writer.Finish()) return 0;
  return saver.Close() ? 1 : 0;
}

}  // namespace

// Only stores the callbacks; open is not called until a rendering starts, so handle stays 0 here.
extern "C" RastProgress *jRastPgsOpen(intptr_t user, RastOpenFunc open, RastCloseFunc close, intptr_t reserved,
                                      RastUpdateFunc update, RastContinueFunc cont, const char *text) {
  RastProgress *p = static_cast<RastProgress *>(jMemAlloc(sizeof(RastProgress)));
  if (!p) return nullptr;
  memset(p, 0, sizeof *p);
  p->user = user;
  p->open = open;
  p->close = close;
  p->reserved = reserved;
  p->update = update;
  p->cont = cont;
  if (text) CopyTextField(p->text, sizeof p->text, text);
  return p;
}

// Frees the record alone and does not call the close callback, which jRasterizeCreateBitmap does
// at the end of its run.
extern "C" void jRastPgsClose(RastProgress *progress) {
  if (progress) jMemFree(progress);
}

extern "C" int jRasterizeCreateBitmap(const char *source, const char *output, float sizeX, float sizeY, int32_t xDpi,
                                      int32_t yDpi, int32_t quality, void *store, int32_t rotation, int32_t mirror,
                                      int32_t page, RastProgress *progress) {
  if (!source || !output) return 0;
  bool opened = false;
  if (progress && progress->user && progress->open) {
    progress->handle = progress->open(progress->user);
    opened = true;
  }
  // A thrown exception becomes 0 here instead of crossing the C interface, so the progress
  // clean-up below still runs.
  int result = NoThrow(0, [&] {
    // Whole quarter turns only, with the remainder dropped: 270 gives 3, 100 counts as 90, and 360
    // gives 4 and is refused.
    int quarterTurns = rotation / 90;
    if (quarterTurns < 0 || quarterTurns > 3 || xDpi <= 0 || yDpi <= 0) return 0;
    // Imbrel is asked first, so a path that both sides accept is drawn rather than read as a
    // raster.
    if (jImbrel_IsPathAvailable(source))
      return RenderDrawing(source, output, sizeX, sizeY, xDpi, yDpi, quality, store, quarterTurns, mirror != 0, page,
                           progress);
    if (jPixorb_IsPathAvailable(source))
      return RenderRaster(source, output, sizeX, sizeY, xDpi, yDpi, quality, store, quarterTurns, mirror != 0, page,
                          progress);
    return 0;
  });
  // Goes by the flag and not the handle, because open may return 0 and still has to be paired with
  // a close.
  if (opened) {
    if (progress->close) progress->close(progress->handle);
    progress->handle = 0;
  }
  return result;
}
