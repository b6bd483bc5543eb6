// Reading a MemoryBmp (a whole BMP file image in memory) and expanding the
// rows of indexed bitmaps through their palette. Every field is checked
// against the size that the image's own file header states.
#include "plugin_support.h"

#include <string.h>

// The record is cleared first and filled step by step, so a false return can leave it partly set;
// callers use it only after true. The pixel offset is stored last, once the whole pixel block has
// passed its check.
bool BmpHeaderParse(const uint8_t header[54], uint64_t fileSize, BmpHeader *bmp) {
  const uint8_t *p = header;
  memset(bmp, 0, sizeof(*bmp));
  if (p[0] != 'B' || p[1] != 'M' || fileSize < 54) return false;
  uint32_t pixelOffset = Le32(p + 10);
  uint32_t infoSize = Le32(p + 14);
  // The subtraction cannot wrap, because sizes below 54 were refused above.
  if (infoSize < 40 || infoSize > fileSize - 14) return false;
  int32_t width = (int32_t)Le32(p + 18);
  int32_t height = (int32_t)Le32(p + 22);
  int bits = Le16(p + 28);
  uint32_t compression = Le32(p + 30);
  // INT32_MIN is refused because its negation, needed below for the absolute height, does not fit
  // an int.
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // Run-length and other packed forms are not rows of pixels.
  if (compression != 0 && compression != BMP_COMPRESSION_CMYK && !(compression == 3 && bits == 32))
    return false;
  bmp->infoSize = infoSize;
  bmp->width = width;
  bmp->height = height < 0 ? -height : height;
  bmp->bottomUp = height > 0;
  bmp->bitCount = bits;
  bmp->compression = compression;
  bmp->xPixelsPerMetre = (int32_t)Le32(p + 38);
  bmp->yPixelsPerMetre = (int32_t)Le32(p + 42);
  if (bits <= 8) {
    // The colours-used count never reaches past the 1 << bits entries
    // that indices can select, and the palette lies in the file.
    uint32_t count = Le32(p + 46);
    uint32_t most = 1u << bits;
    // A count of 0 stands for the full palette: a 4-bit file gets 16 entries, and a stated 300 at
    // 8 bits becomes 256.
    if (count == 0 || count > most) count = most;
    // Summed in 64 bits, since a large infoSize could wrap a 32-bit offset to a small value that
    // passes the check.
    uint64_t at = 14 + (uint64_t)infoSize;
    if (at + (uint64_t)count * 4 > fileSize) return false;
    bmp->paletteOffset = (uint32_t)at;
    bmp->paletteCount = (int)count;
  }
  // Stored rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored as 16.
  bmp->rowSize = Align4(PackedRowBytes(width, bits));
  if (bmp->rowSize == 0) return false;
  if (pixelOffset < 14 + (uint64_t)infoSize) return false;
  if ((uint64_t)pixelOffset + (uint64_t)bmp->rowSize * (uint64_t)bmp->height > fileSize) return false;
  bmp->pixelOffset = pixelOffset;
  return true;
}

bool BmpMasksAreBgra(const uint8_t masks[12]) {
  return Le32(masks) == 0x00ff0000 && Le32(masks + 4) == 0x0000ff00 && Le32(masks + 8) == 0x000000ff;
}

bool MemoryBmpParse(const void *image, MemoryBmpView *view) {
  if (!image || !view) return false;
  const uint8_t *p = (const uint8_t *)image;
  memset(view, 0, sizeof(*view));
  BmpHeader bmp;
  // No block length is passed in, so the caller must hand over memory at least as long as the size
  // stated here.
  uint32_t fileSize = Le32(p + 2);
  if (!BmpHeaderParse(p, fileSize, &bmp)) return false;
  // The masks occupy bytes 54 to 65, past what the header check guarantees, hence the separate
  // minimum of 66.
  if (bmp.compression == 3 && (fileSize < 66 || !BmpMasksAreBgra(p + 54))) return false;
  view->image = p;
  view->fileSize = fileSize;
  view->width = bmp.width;
  view->height = bmp.height;
  view->bottomUp = bmp.bottomUp;
  view->bitCount = bmp.bitCount;
  view->compression = bmp.compression;
  view->cmyk = bmp.compression == BMP_COMPRESSION_CMYK;
  view->xPixelsPerMetre = bmp.xPixelsPerMetre;
  view->yPixelsPerMetre = bmp.yPixelsPerMetre;
  view->palette = bmp.paletteCount ? p + bmp.paletteOffset : NULL;
  view->paletteCount = bmp.paletteCount;
  view->rowSize = bmp.rowSize;
  view->pixels = p + bmp.pixelOffset;
  return true;
}

// y is not checked and must lie in 0 to height - 1. In a bottom-up image of 100 rows, row 0 of the
// picture is stored row 99.
const uint8_t *MemoryBmpRow(const MemoryBmpView &view, int y) {
  int stored = view.bottomUp ? view.height - 1 - y : y;
  return view.pixels + (size_t)stored * view.rowSize;
}

void PaletteTableFill(PaletteTable *table, const uint8_t *palette, int count, bool rgbOrder) {
  // Clearing all 256 entries first lets a pixel index past the palette's count read zeros instead
  // of leftover memory.
  memset(table, 0, sizeof(*table));
  if (!palette) return;
  if (count > 256) count = 256;
  for (int i = 0; i < count; ++i) {
    const uint8_t *e = palette + 4 * i;
    table->entry[i][0] = rgbOrder ? e[2] : e[0];
    table->entry[i][1] = e[1];
    table->entry[i][2] = rgbOrder ? e[0] : e[2];
    table->entry[i][3] = e[3];
  }
}

namespace {

template <int kOut>
void ExpandRow(const uint8_t *src, int bits, int width, const PaletteTable &table, uint8_t *dst) {
  for (int x = 0; x < width; ++x) {
    unsigned index;
    if (bits == 8) {
      index = src[x];
    } else if (bits == 4) {
      // The left pixel of a pair sits in the high half: x = 4 takes the upper four bits of src[2],
      // x = 5 the lower four.
      index = (x & 1) ? (src[x >> 1] & 0x0f) : (src[x >> 1] >> 4);
    } else {
      // The leftmost pixel is the highest bit: x = 10 reads src[1] shifted right by 5.
      index = (src[x >> 3] >> (7 - (x & 7))) & 1;
    }
    memcpy(dst + (size_t)x * kOut, table.entry[index], kOut);
  }
}

}  // namespace

// Any outBytes other than 4 is handled as 3, so dst needs width * 4 or width * 3 bytes
// accordingly.
void ExpandIndexedRow(const uint8_t *src, int bits, int width, const PaletteTable &table,
                      int outBytes, uint8_t *dst) {
  if (outBytes == 4) {
    ExpandRow<4>(src, bits, width, table, dst);
  } else {
    ExpandRow<3>(src, bits, width, table, dst);
  }
}
