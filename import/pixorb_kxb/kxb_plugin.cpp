// Pixorb_Kxb: the loader plug-in of the raster interchange file. Reads the
// file's one strip row by row, writes rows from any ImageColorSpace in the
// file's forms, and saves a whole MemoryBmp.
#include "kxb_internal.h"
#include "plugin_exports.h"

#include <algorithm>
#include <vector>

namespace {

// Connects the image instance calls to the file code: opening copies the descriptor's form into
// the caller's head, and reading or writing then moves rows between the caller's colour space and
// the file's. The loader serves a band of rows straight from the strip. The saver goes strictly
// downwards, filling gaps with blank rows, and passes rows through one shared buffer sized at
// open. A whole MemoryBmp takes a separate path, with its own descriptor and a temporary file that
// is committed at the end.
PluginModule gPlugin;   // written only at library load and unload

const PluginTypeDef kTypes[] = {{"KXBﾌｧｲﾙ", "(*.kxb)", "*.kxb"}};

// The open flag is set as the last step of a successful open; it bars a second open and lets reads
// through. The row buffer has the file's row length, which differs from the caller's where alpha
// is dropped.
struct KxbInstance {
  ImageInstanceHeader head;
  KxbDescriptor kxb;
  bool saver = false;
  bool open = false;
  std::vector<uint8_t> row;   // the saver's converted row
};

// The file form of each colour space a saver writes.
struct KxbForm {
  int colorSpace, bits, samples, photometric;
};
// The alpha and BGR spaces are stored as plain three-sample RGB, so reading such a file back
// reports IMGCS_RGB.
const KxbForm kForms[] = {
    {IMGCS_BILEVEL, 1, 1, 0}, {IMGCS_GRAY, 8, 1, 0}, {IMGCS_RGB, 8, 3, 2}, {IMGCS_RGBA, 8, 3, 2},
    {IMGCS_BGR, 8, 3, 2},     {IMGCS_BGRA, 8, 3, 2}, {IMGCS_CMYK, 8, 4, 5},
};

const KxbForm *FormOf(int colorSpace) {
  for (const KxbForm &f : kForms) {
    if (f.colorSpace == colorSpace) return &f;
  }
  return NULL;
}

// Works on bits per pixel, 8 x 3 = 24 for RGB; 0 means the form is not supported. Photometric 0
// and 1 give the same space because reading inverts the latter.
int ColorSpaceOf(const KxbDescriptor &d) {
  int bits = d.bitsPerSample * d.samplesPerPixel;
  if (d.photometric <= 1 && bits == 1) return IMGCS_BILEVEL;
  if (d.photometric <= 1 && bits == 8) return IMGCS_GRAY;
  if (d.photometric == 2 && bits == 24) return IMGCS_RGB;
  if (d.photometric == 5 && bits == 32) return IMGCS_CMYK;
  return 0;
}

int ResolutionDpi(float stored, int unit) {
  // NaN fails both comparisons and so gives 0, as do zero, negative and huge values.
  int whole = stored > 0 && stored < 2e9f ? (int)stored : 0;
  if (unit == 2) return whole;
  // Per centimetre to per inch, rounded: 118.11 is cut to 118, and 118 x 2.54 = 299.72 becomes
  // 300.
  if (unit == 3) return (int)(whole * 25.4 / 10 + 0.5);
  return 0;
}

// One row of the head's colour space into the file's form.
void ConvertRow(int colorSpace, int width, const uint8_t *src, uint8_t *dst, size_t bytes) {
  // When PluginRowToRgb declines, the row is copied unchanged, so the source must hold as many
  // bytes as a file row.
  if (!PluginRowToRgb(colorSpace, width, src, dst)) memcpy(dst, src, bytes);
}

// Blank means paper: 255 is white in the RGB family, while 0 is no ink in bilevel, gray and CMYK.
uint8_t BlankByte(int colorSpace) {
  return (colorSpace == IMGCS_RGB || colorSpace == IMGCS_RGBA || colorSpace == IMGCS_BGR ||
          colorSpace == IMGCS_BGRA)
             ? 255
             : 0;
}

int PluginSaverNextRow(const KxbInstance &k) { return k.kxb.nextRow; }

// Writes blank rows up to `row` (exclusive).
bool PluginSaverBlankRows(KxbInstance &k, int row) {
  if (k.kxb.nextRow >= row) return true;
  // Uses the same buffer as PluginSaverWriteRow, so gaps must be filled before the next row is
  // converted.
  memset(k.row.data(), BlankByte(k.head.colorSpace), k.row.size());
  while (k.kxb.nextRow < row) {
    if (!KxbWriteRow(&k.kxb, k.row.data())) return false;
  }
  return true;
}

bool PluginSaverWriteRow(KxbInstance &k, const void *bits) {
  ConvertRow(k.head.colorSpace, k.head.width, (const uint8_t *)bits, k.row.data(), k.row.size());
  return KxbWriteRow(&k.kxb, k.row.data());
}

bool PluginSaverFinish(KxbInstance &k) {
  bool ok = PluginSaverBlankRows(k, k.head.height);
  // KxbFinish stands first so that it runs, and closes the file, even when filling the blank rows
  // failed.
  return KxbFinish(&k.kxb) && ok;
}

// A file the open began and could not complete.
bool PluginSaverAbandon(KxbInstance &k) {
  if (!k.kxb.file.IsOpen()) return false;
  k.kxb.file.Close();
  return true;
}

int SaveMemoryBmp(const void *bmp, const char *path) {
  MemoryBmpView view;
  if (!MemoryBmpParse(bmp, &view)) return 0;
  // The default form is 8-bit RGB, which also takes palette images after lookup.
  int bits = 8, samples = 3, photometric = 2;
  PaletteTable table;
  PaletteTableFill(&table, view.palette, view.paletteCount, true);
  // One-bit pixels are kept as bits only for a pure black and white palette; 765 is 3 x 255. With
  // black first a set bit is white, photometric 1; with white first it is black, photometric 0.
  // Coloured pairs stay RGB.
  if (view.bitCount == 1 && view.paletteCount == 2) {
    int first = table.entry[0][0] + table.entry[0][1] + table.entry[0][2];
    int second = table.entry[1][0] + table.entry[1][1] + table.entry[1][2];
    if (first == 0 && second == 765) bits = 1, samples = 1, photometric = 1;
    if (first == 765 && second == 0) bits = 1, samples = 1, photometric = 0;
  } else if (view.bitCount == 32 && view.cmyk) {
    samples = 4, photometric = 5;
  }
  float xDpi = (float)DpiFromPixelsPerMetre(view.xPixelsPerMetre);
  float yDpi = (float)DpiFromPixelsPerMetre(view.yPixelsPerMetre);
  PluginWholeFile whole(path);
  KxbDescriptor d;
  if (!KxbCreate(&d, whole.TempPath(), view.width, view.height, bits, samples, photometric, xDpi, yDpi))
    return 0;
  std::vector<uint8_t> row(d.bytesPerRow);
  bool ok = true;
  for (int y = 0; ok && y < view.height; ++y) {
    if (bits == 1) {
      memcpy(row.data(), MemoryBmpRow(view, y), d.bytesPerRow);
    } else {
      MemoryBmpRowRgbOrCmyk(view, y, table, row.data());
    }
    ok = KxbWriteRow(&d, row.data());
  }
  // Called after a failed row too, since it closes the file; Commit then runs on a closed and
  // complete file or not at all.
  ok = KxbFinish(&d) && ok;
  return ok && whole.Commit() ? 1 : 0;
}

}  // namespace

extern "C" {

int jImgLD_OpenImage(ImageInstanceHeader *head) {
  KxbInstance *k = PluginInstanceOf<KxbInstance>(head, false);
  if (!k || k->open) return 0;
  KxbDescriptor &d = k->kxb;
  if (!KxbReadDirectory(&d, head->path)) return 0;
  // The directory check accepts forms that have no ImageColorSpace, so this is a second refusal,
  // made before the head is changed.
  int colorSpace = ColorSpaceOf(d);
  if (!colorSpace) return 0;
  head->bytesPerRow = (int32_t)d.bytesPerRow;
  head->width = (int32_t)d.width;
  head->height = (int32_t)d.height;
  head->xResolution = ResolutionDpi(d.xResolution, d.resolutionUnit);
  head->yResolution = ResolutionDpi(d.yResolution, d.resolutionUnit);
  head->colorSpace = colorSpace;
  k->open = true;
  return 1;
}

int jImgLD_ReadImageBits(ImageInstanceHeader *head, int first, int end, void *buffer) {
  KxbInstance *k = PluginInstanceOf<KxbInstance>(head, false);
  if (!k || !k->open || !buffer || first < 0 || end <= first || end > head->height) return 0;
  KxbDescriptor &d = k->kxb;
  // The strip is contiguous: the whole band is one read.
  size_t want = (size_t)(end - first) * d.bytesPerRow;
  size_t got = d.file.ReadSome(d.dataOffset + (uint64_t)first * d.bytesPerRow, buffer, want);
  // A short read counts in whole rows; the bytes of a partial last row are not reported.
  int rows = (int)(got / d.bytesPerRow);
  if (d.photometric == 1) {
    uint8_t *p = (uint8_t *)buffer;
    size_t n = (size_t)rows * d.bytesPerRow;
    // Turns black-is-zero samples into amounts of ink, as the other gray and bilevel files have
    // them: 200 becomes 55.
    for (size_t i = 0; i < n; ++i) p[i] = (uint8_t)~p[i];
  }
  d.nextRow = first + rows;
  return rows;
}

int jImgSV_OpenImage(ImageInstanceHeader *head) {
  KxbInstance *k = PluginInstanceOf<KxbInstance>(head, true);
  if (!k || k->open || head->width <= 0 || head->height <= 0) return 0;
  const KxbForm *form = FormOf(head->colorSpace);
  if (!form) return 0;
  // The caller's row, not the file's: two RGBA pixels take 8 bytes here and 6 in the file.
  size_t headRow = PackedRowBytes(head->width, ColorSpaceBits(head->colorSpace));
  if (!headRow) return 0;
  // Sizing the row buffer may throw, and an exception must not leave this C entry point; it
  // becomes a 0.
  return NoThrow(0, [&] {
    float xDpi = (float)std::max(0, (int)head->xResolution);
    float yDpi = (float)std::max(0, (int)head->yResolution);
    if (!KxbCreate(&k->kxb, head->path, head->width, head->height, form->bits, form->samples,
                   form->photometric, xDpi, yDpi))
      return 0;
    k->row.assign(k->kxb.bytesPerRow, 0);
    head->bytesPerRow = (int32_t)headRow;
    k->open = true;
    return 1;
  });
}

int jImgSV_SaveImage(const void *bmp, const char *path) {
  return PluginSaveImage(bmp, path, SaveMemoryBmp);
}

}  // extern "C"

// A saver writes the file.
void PluginSaverCreated(KxbInstance *k) { k->kxb.mode = kKxbWrite; }

PLUGIN_COMMON_EXPORTS(KxbInstance, gPlugin, kTypes, 1)
