// Pixorb_Png: PNG files for the loader host. Every PNG is read as 8-bit RGB
// or RGBA; gray, RGB and RGBA PNGs are written from every ImageColorSpace
// with the compression of the saver options; a MemoryBmp is saved whole.
#include "png_internal.h"
#include "plugin_exports.h"

#include <stdlib.h>
#include <vector>

// Joins the host's image instances to the PNG sessions of the codec. On loading, the open call
// fills the instance header and rows are then read in ranges. On saving, options come from the
// settings file and may be overlaid by jImgSV_Setup before the open call fixes them in the PNG
// header; each host row is then converted into the instance's row buffer and written, and
// finishing fills up missing rows. A MemoryBmp takes a separate path that does all this in one
// call, sharing the row conversions and the writer.
PluginModule gPngPlugin;

const char kPngSection[] = "IMGSAVER_PNG";

namespace {

const PluginTypeDef kTypes[] = {{"PNGﾌｧｲﾙ", "(*.png)", "*.png"}};

struct PngInstance {
  ImageInstanceHeader head;
  bool saver = false;
  bool open = false;
  PngReader reader;
  // Saver
  PngSaveOptions options;
  ScopedFile file;   // closed after the writer has ended
  PngWriter writer;
  // One converted row in the PNG's layout, width times channels bytes.
  std::vector<uint8_t> row;
  // Rows written so far, which is also the index of the next one.
  int next = 0;

  // Abandons a PNG that was not finished. This body runs before the members are destroyed, so the
  // writer ends while its file is still open.
  ~PngInstance() {
    PngReaderClose(&reader);
    if (writer.png) PngWriterEnd(&writer, false);
  }
};

// A missing key leaves the value alone, so earlier options or defaults stay in force; text that is
// no number reads as 0.
bool KeyNumber(HREGS store, const char *name, int *value) {
  char text[REGS_VALUE_BUFFER];
  if (!jRegsGetKey(store, name, text)) return false;
  *value = atoi(text);
  return true;
}

// ---------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------

int ColorTypeOf(int colorSpace, int *channels) {
  // Channels are those of the PNG row, not of the source: CMYK comes in with 4 bytes a pixel and
  // leaves as RGB with 3, and bilevel is widened to 8-bit gray. The -1 makes jImgSV_OpenImage
  // refuse the colour space.
  switch (colorSpace) {
    case IMGCS_BILEVEL:
    case IMGCS_GRAY: *channels = 1; return PNG_COLOR_TYPE_GRAY;
    case IMGCS_RGB:
    case IMGCS_CMYK:
    case IMGCS_BGR: *channels = 3; return PNG_COLOR_TYPE_RGB;
    case IMGCS_RGBA:
    case IMGCS_BGRA: *channels = 4; return PNG_COLOR_TYPE_RGB_ALPHA;
    default: *channels = 0; return -1;
  }
}

// Premultiplied B, G, R, A to straight R, G, B, A.
inline void Unpremultiply(const uint8_t *bgra, uint8_t *rgba) {
  int a = bgra[3];
  for (int c = 0; c < 3; ++c) {
    // A stored 64 under alpha 128 becomes 64 * 255 / 128 = 127. A colour larger than its alpha
    // would pass 255 and is clamped; alpha 0 has no colour to recover and gives white.
    int v = a ? bgra[2 - c] * 255 / a : 255;
    rgba[c] = (uint8_t)(v > 255 ? 255 : v);
  }
  rgba[3] = (uint8_t)a;
}

// CMYK pixels (C, M, Y, K at the given byte positions) to R, G, B.
void CmykRowToRgb(const uint8_t *src, int width, int c, int m, int y, int k, uint8_t *dst) {
  uint32_t last = 0;
  uint8_t rgb[3] = {255, 255, 255};
  for (int x = 0; x < width; ++x, src += 4, dst += 3) {
    uint32_t pixel = Le32(src);
    // Runs of equal pixels are converted once. The test for x == 0 is needed because a first pixel
    // of 0 equals the starting value of `last` and would skip its conversion.
    if (x == 0 || pixel != last) {
      PluginCmykToRgb(src[c], src[m], src[y], src[k], rgb);
      last = pixel;
    }
    memcpy(dst, rgb, 3);
  }
}

// The destination must hold width times the channels that ColorTypeOf gives for the colour space.
void ConvertRow(int colorSpace, int width, const uint8_t *src, uint8_t *dst) {
  switch (colorSpace) {
    case IMGCS_BILEVEL:
      // The highest bit is the leftmost pixel and a set bit is black: 0xA0 gives 0, 255, 0, then
      // five times 255.
      for (int x = 0; x < width; ++x) dst[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
      break;
    case IMGCS_GRAY:
      // Source gray runs the other way from PNG gray: 0 becomes 255, white.
      for (int x = 0; x < width; ++x) dst[x] = (uint8_t)(255 - src[x]);
      break;
    case IMGCS_RGB: memcpy(dst, src, (size_t)width * 3); break;
    case IMGCS_RGBA: memcpy(dst, src, (size_t)width * 4); break;
    case IMGCS_CMYK: CmykRowToRgb(src, width, 0, 1, 2, 3, dst); break;
    case IMGCS_BGR:
      for (int x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
      break;
    case IMGCS_BGRA:
      for (int x = 0; x < width; ++x, src += 4, dst += 4) Unpremultiply(src, dst);
      break;
    default: break;
  }
}

int PluginSaverNextRow(const PngInstance &p) { return p.next; }

// Writes white rows up to but not including `until`; nothing happens if the writer is already
// there.
bool PluginSaverBlankRows(PngInstance &p, int until) {
  if (p.next >= until) return true;
  // 255 in each sample is white in gray and RGB, and opaque white in RGBA, so one fill serves the
  // three colour types.
  memset(p.row.data(), 255, p.row.size());
  for (; p.next < until; ++p.next) {
    if (!PngWriterRow(&p.writer, p.row.data())) return false;
  }
  return true;
}

bool PluginSaverWriteRow(PngInstance &p, const void *bits) {
  ConvertRow(p.head.colorSpace, p.head.width, (const uint8_t *)bits, p.row.data());
  if (!PngWriterRow(&p.writer, p.row.data())) return false;
  // Counted only after the writer took the row, so `next` stays in step with the stream.
  ++p.next;
  return true;
}

bool PluginSaverFinish(PngInstance &p) {
  // A PNG must hold as many rows as its header states, so rows the host didn't deliver are written
  // white.
  bool ok = PluginSaverBlankRows(p, p.head.height);
  // PngWriterEnd stands first in the expression so that it runs, and frees the writer, even after
  // a failure. It flushes to the file, so the handle is closed only afterwards.
  ok = PngWriterEnd(&p.writer, ok) && ok;
  p.file.reset();
  return ok;
}

// ---------------------------------------------------------------------
// Whole MemoryBmp
// ---------------------------------------------------------------------

int SaveMemoryBmp(const void *bmp, const char *path, HREGS store) {
  MemoryBmpView view;
  if (!MemoryBmpParse(bmp, &view)) return 0;
  PngSaveOptions options = PngOptionsFromFile();
  // Keys present in the given store override the settings file. PNG_ALPHA is taken from this store
  // alone; without it colours are divided by alpha.
  if (store) PngOptionsFromStore(store, &options, true);
  // Only 32-bit pixels that are not CMYK carry alpha; the other formats become RGB.
  bool alpha = view.bitCount == 32 && !view.cmyk;
  int channels = alpha ? 4 : 3;
  std::vector<uint8_t> row((size_t)view.width * channels);
  PaletteTable table;
  PaletteTableFill(&table, view.palette, view.paletteCount, true);
  PluginWholeFile whole(path);
  if (!whole.Create()) return 0;
  PngWriter writer;
  bool ok = PngWriterStart(&writer, whole.File().Handle(), view.width, view.height,
                           alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, options);
  for (int y = 0; ok && y < view.height; ++y) {
    const uint8_t *src = MemoryBmpRow(view, y);
    uint8_t *dst = row.data();
    if (view.bitCount <= 8) {
      ExpandIndexedRow(src, view.bitCount, view.width, table, 3, dst);
    } else if (view.bitCount == 24) {
      ConvertRow(IMGCS_BGR, view.width, src, dst);
    } else if (view.cmyk) {
      CmykRowToRgb(src, view.width, 2, 1, 0, 3, dst);   // stored Y, M, C, K
    } else if (options.pngAlpha == 0) {
      ConvertRow(IMGCS_BGRA, view.width, src, dst);
    } else {
      // The colours stay premultiplied here; just the order changes from B, G, R, A to R, G, B, A.
      PluginSwapFirstAndThird4(src, view.width, dst);
    }
    ok = PngWriterRow(&writer, row.data());
  }
  ok = PngWriterEnd(&writer, ok) && ok;
  // The file is committed only after every row and the end of the PNG were written.
  return ok && whole.Commit() ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------

void PngOptionsFromStore(HREGS store, PngSaveOptions *options, bool withAlpha) {
  // A store without the section leaves the options untouched.
  if (!store || !jRegsOpenDirectory(store, "\\") || jRegsGetDirectoryIndex(store, kPngSection) < 0) return;
  if (!jRegsOpenDirectory(store, "\\IMGSAVER_PNG")) return;
  KeyNumber(store, "COMP_MODE", &options->compMode);
  KeyNumber(store, "COMP_FILTER", &options->compFilter);
  if (withAlpha) KeyNumber(store, "PNG_ALPHA", &options->pngAlpha);
  // Leaves the store at its root, not inside the section.
  jRegsOpenDirectory(store, "\\");
}

// If the settings file can't be opened, the defaults of PngSaveOptions are returned.
PngSaveOptions PngOptionsFromFile() {
  PngSaveOptions options;
  HREGS store = jRegsOpen(gPngPlugin.settings);
  if (store) {
    PngOptionsFromStore(store, &options, false);
    jRegsClose(store);
  }
  return options;
}

bool PngOptionsToFile(const PngSaveOptions &options) {
  HREGS store = jRegsOpen(gPngPlugin.settings);
  if (!store) return false;
  char mode[16], filter[16];
  wsprintfA(mode, "%d", options.compMode);
  wsprintfA(filter, "%d", options.compFilter);
  // Stops at the first step that fails, and success includes the flush; the store is closed either
  // way.
  bool ok = jRegsOpenDirectory(store, "\\IMGSAVER_PNG") && jRegsSetKey(store, "COMP_MODE", mode) &&
            jRegsSetKey(store, "COMP_FILTER", filter) && jRegsFlush(store);
  jRegsClose(store);
  return ok;
}

// ---------------------------------------------------------------------
// Exports
// ---------------------------------------------------------------------

extern "C" {

int jImgLD_OpenImage(ImageInstanceHeader *head) {
  PngInstance *p = PluginInstanceOf<PngInstance>(head, false);
  if (!p || p->open) return 0;
  PngReader &r = p->reader;
  // The header carries the row size as a 32-bit signed number, so wider rows are refused.
  if (!PngReaderOpen(&r, head->path) || r.rowBytes > 0x7fffffff) {
    PngReaderClose(&r);
    // Closing leaves sizes and flags behind; a fresh reader lets the same instance try to open
    // again.
    r = PngReader();
    return 0;
  }
  head->bytesPerRow = (int32_t)r.rowBytes;
  head->width = r.width;
  head->height = r.height;
  head->xResolution = r.xDpi;
  head->yResolution = r.yDpi;
  head->colorSpace = r.channels == 4 ? IMGCS_RGBA : IMGCS_RGB;
  p->open = true;
  return 1;
}

// `end` is exclusive: first 10 and end 20 ask for 10 rows. The result is the number of rows
// delivered, which can be smaller if the stream breaks off.
int jImgLD_ReadImageBits(ImageInstanceHeader *head, int first, int end, void *buffer) {
  PngInstance *p = PluginInstanceOf<PngInstance>(head, false);
  if (!p || !p->open || !buffer || first < 0 || end <= first || end > head->height) return 0;
  PngReader &r = p->reader;
  uint8_t *out = (uint8_t *)buffer;
  size_t stride = (size_t)head->bytesPerRow;
  // Interlaced images lie decoded in memory, so their rows can be read in any order and
  // repeatedly.
  if (r.interlaced) {
    memcpy(out, r.image + (size_t)first * r.rowBytes, (size_t)(end - first) * r.rowBytes);
    return end - first;
  }
  // The stream goes one way: rows behind it are gone, rows ahead of it are
  // decoded and dropped.
  if (first < r.nextRow) return 0;
  while (r.nextRow < first) {
    // Each decoded row advances nextRow, which ends the loop: at row 5 with first 10, five rows go
    // to scratch.
    if (PngReaderRows(&r, r.scratch, 1, stride) != 1) return 0;
  }
  return PngReaderRows(&r, out, end - first, stride);
}

// Has to come before jImgSV_OpenImage, which passes the options on to the PNG header; later
// changes have no effect on that file.
int jImgSV_Setup(ImageInstanceHeader *head, void *store) {
  PngInstance *p = PluginInstanceOf<PngInstance>(head, true);
  if (!p || !store) return 0;
  PngOptionsFromStore((HREGS)store, &p->options, false);
  return 1;
}

int jImgSV_OpenImage(ImageInstanceHeader *head) {
  PngInstance *p = PluginInstanceOf<PngInstance>(head, true);
  if (!p || p->open || head->width <= 0 || head->height <= 0) return 0;
  int channels = 0;
  int colorType = ColorTypeOf(head->colorSpace, &channels);
  // Size of a row as the host delivers it, unlike p->row: a CMYK row 100 pixels wide fills 300
  // bytes there.
  size_t headRow = PackedRowBytes(head->width, ColorSpaceBits(head->colorSpace));
  if (colorType < 0 || !headRow || headRow > 0x7fffffff) return 0;
  return NoThrow(0, [&] {
    p->row.assign((size_t)head->width * channels, 255);
    DeleteFileA(head->path);
    p->file.reset(CreateFileA(head->path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL));
    if (!p->file) return 0;
    if (!PngWriterStart(&p->writer, p->file.get(), head->width, head->height, colorType, p->options)) {
      // A failed start can leave libpng structures and the buffer behind, and this frees them. The
      // file was opened without sharing, so it must be closed before it can be deleted.
      PngWriterEnd(&p->writer, false);
      p->file.reset();
      DeleteFileA(head->path);
      return 0;
    }
    head->bytesPerRow = (int32_t)headRow;
    p->next = 0;
    p->open = true;
    return 1;
  });
}

// `store` may be null; the options then come from the settings file alone.
int jImgSV_SaveImage(const void *bmp, const char *path, void *store) {
  return PluginSaveImage(bmp, path,
                         [store](const void *image, const char *to) { return SaveMemoryBmp(image, to, (HREGS)store); });
}

}  // extern "C"

// A saver starts from the options of the settings file.
void PluginSaverCreated(PngInstance *p) { p->options = PngOptionsFromFile(); }

PLUGIN_COMMON_EXPORTS(PngInstance, gPngPlugin, kTypes, 1)
