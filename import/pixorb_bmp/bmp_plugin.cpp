// Pixorb_Bmp: Windows bitmap files for the loader host. Reads 1-, 4-, 8-,
// 24- and 32-bit files (the CMYK mark included), writes 1-, 8-, 24- and
// 32-bit files from every ImageColorSpace, and saves a whole MemoryBmp.
#include "plugin_exports.h"

#include <algorithm>
#include <vector>

namespace {

PluginModule gPlugin;   // written only at library load and unload

// PLUGIN_COMMON_EXPORTS at the end takes the number of entries here as a separate argument, so
// adding a type means raising that 1 as well.
const PluginTypeDef kTypes[] = {{"BMPﾋﾞｯﾄﾏｯﾌﾟ", "(*.bmp)", "*.bmp"}};

// State behind one ImageInstanceHeader, used by either a loader or a saver. Both open functions
// set `open` as their last step, so a failed open leaves it false; a second open is refused, and
// jImgLD_ReadImageBits refuses to run while it is false.
struct BmpInstance {
  ImageInstanceHeader head;
  bool saver = false;
  bool open = false;
  PluginFile file;
  // Loader: the file's headers and palette.
  BmpHeader bmp = {};
  // Filled for files of 8 bits or fewer; deeper rows are read without it.
  PaletteTable palette = {};
  // Saver: the file's bit count, row size and the next row.
  int fileBits = 0;
  size_t fileRowSize = 0;
  int next = 0;
  std::vector<uint8_t> row;   // an indexed row read, or a converted row to write
};

// Writes the 14 bytes that precede the information header, so pixelOffset counts from the start of
// the file: 54 without a palette.
void PutFileHeader(uint8_t *p, uint32_t fileSize, uint32_t pixelOffset) {
  p[0] = 'B';
  p[1] = 'M';
  PutLe32(p + 2, fileSize);
  PutLe32(p + 6, 0);
  PutLe32(p + 10, pixelOffset);
}

// The memset leaves compression, colours used and colours important at zero, which means
// uncompressed with a full palette. A negative height marks rows stored from the top, a positive
// one rows stored from the bottom.
void PutInfoHeader(uint8_t *p, int32_t width, int32_t height, int bits, uint32_t imageSize,
                   int32_t xPpm, int32_t yPpm) {
  memset(p, 0, 40);
  PutLe32(p, 40);
  PutLe32(p + 4, (uint32_t)width);
  PutLe32(p + 8, (uint32_t)height);
  PutLe16(p + 12, 1);
  PutLe16(p + 14, (uint16_t)bits);
  PutLe32(p + 20, imageSize);
  PutLe32(p + 24, (uint32_t)xPpm);
  PutLe32(p + 28, (uint32_t)yPpm);
}

// ---------------------------------------------------------------------
// Saver rows
// ---------------------------------------------------------------------

int FileBitsOf(int colorSpace) {
  // CMYK needs 24 bits because ConvertRow turns it into B, G, R before it is written. The 0 for an
  // unlisted colour space makes jImgSV_OpenImage refuse it.
  switch (colorSpace) {
    case IMGCS_BILEVEL: return 1;
    case IMGCS_GRAY: return 8;
    case IMGCS_RGB:
    case IMGCS_BGR:
    case IMGCS_CMYK: return 24;
    case IMGCS_RGBA:
    case IMGCS_BGRA: return 32;
    default: return 0;
  }
}

// Brings one caller row into the byte order a BMP stores. `bytes` is the packed length without
// padding and matters just for the spaces copied as they are; padding bytes in dst are left alone.
void ConvertRow(int colorSpace, int width, const uint8_t *src, uint8_t *dst, size_t bytes) {
  switch (colorSpace) {
    case IMGCS_RGB:
      for (int x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
      break;
    case IMGCS_RGBA:
      for (int x = 0; x < width; ++x, src += 4, dst += 4) {
        int a = src[3];
        // Straight colour is premultiplied with truncation: 200 at alpha 128 gives 200 * 128 / 255
        // = 100.
        dst[0] = (uint8_t)(src[2] * a / 255);
        dst[1] = (uint8_t)(src[1] * a / 255);
        dst[2] = (uint8_t)(src[0] * a / 255);
        dst[3] = (uint8_t)a;
      }
      break;
    case IMGCS_CMYK: {
      uint8_t rgb[3] = {255, 255, 255};
      uint32_t last = 0;   // the pixel converted last (0 is white)
      for (int x = 0; x < width; ++x, src += 4, dst += 3) {
        uint32_t cmyk = Le32(src);
        // Runs of equal pixels reuse the previous result. The test for x == 0 converts the first
        // pixel even when it equals the starting value of `last`.
        if (cmyk != last || x == 0) {
          PluginCmykToRgb(src[0], src[1], src[2], src[3], rgb);
          last = cmyk;
        }
        dst[0] = rgb[2];
        dst[1] = rgb[1];
        dst[2] = rgb[0];
      }
      break;
    }
    default:
      memcpy(dst, src, bytes);
      break;
  }
}

// Rows are appended in sequence, so this is also the lowest row that can still be written.
int PluginSaverNextRow(const BmpInstance &b) { return b.next; }

// Fills the gap before row `until` with white and does nothing when that row has been reached.
// With row 0 written and until = 3, it writes rows 1 and 2. It overwrites b.row, so nothing
// pending may be kept there.
bool PluginSaverBlankRows(BmpInstance &b, int until) {
  if (b.next >= until) return true;
  int colorSpace = b.head.colorSpace;
  // White is index 0 in the bilevel and gray palettes, but 255 in the direct forms. CMYK belongs
  // with the latter because the file holds its converted B, G, R.
  memset(b.row.data(), (colorSpace == IMGCS_BILEVEL || colorSpace == IMGCS_GRAY) ? 0 : 255, b.row.size());
  for (; b.next < until; ++b.next) {
    if (!b.file.Write(b.row.data(), b.row.size())) return false;
  }
  return true;
}

// Appends at the current file position, so the caller must first fill any gap and keep `next`
// below the image height. Conversion covers the packed bytes, while the write takes the whole
// padded row.
bool PluginSaverWriteRow(BmpInstance &b, const void *bits) {
  size_t packed = PackedRowBytes(b.head.width, b.fileBits);
  ConvertRow(b.head.colorSpace, b.head.width, (const uint8_t *)bits, b.row.data(), packed);
  if (!b.file.Write(b.row.data(), b.row.size())) return false;
  ++b.next;
  return true;
}

// Rows not supplied are filled with white, so the file reaches the size its header already states.
// The file is closed even when a write or the flush fails.
bool PluginSaverFinish(BmpInstance &b) {
  bool ok = PluginSaverBlankRows(b, b.head.height) && b.file.Flush();
  b.file.Close();
  return ok;
}

// ---------------------------------------------------------------------
// Whole MemoryBmp
// ---------------------------------------------------------------------

int SaveCmykBitmap(const MemoryBmpView &view, const char *path) {
  // Two pixels take 6 bytes, padded to 8; two such rows plus 54 header bytes make a 70-byte file.
  size_t rowSize = Align4(PackedRowBytes(view.width, 24));
  uint64_t imageSize = (uint64_t)rowSize * view.height;
  if (!rowSize || imageSize + 54 > 0xffffffffu) return 0;
  uint8_t header[54];
  PutFileHeader(header, (uint32_t)(imageSize + 54), 54);
  // The information header is the bitmap's own, set to a plain 24-bit one;
  // the height keeps its sign, so the rows keep their order.
  memcpy(header + 14, view.image + 14, 40);
  int32_t height = (int32_t)Le32(view.image + 22);
  PutInfoHeader(header + 14, view.width, height, 24, (uint32_t)imageSize, 0, 0);
  PaletteTable table;
  PaletteTableFill(&table, view.palette, view.paletteCount, false);
  std::vector<uint8_t> row(rowSize, 0);
  PluginWholeFile whole(path);
  if (!whole.Create() || !whole.Write(header, sizeof(header))) return 0;
  for (int stored = 0; stored < view.height; ++stored) {
    // The source stride differs from the output's: a 32-bit source row of two pixels has 8 bytes
    // of pixels, a 24-bit one has 6.
    const uint8_t *src = view.pixels + (size_t)stored * view.rowSize;
    uint8_t *dst = row.data();
    if (view.bitCount == 32) {
      uint8_t rgb[3];
      for (int x = 0; x < view.width; ++x, src += 4, dst += 3) {
        // In a MemoryBmp the first ink is in byte 2 and the third in byte 0, so they are swapped
        // for the converter.
        PluginCmykToRgb(src[2], src[1], src[0], src[3], rgb);
        dst[0] = rgb[2];
        dst[1] = rgb[1];
        dst[2] = rgb[0];
      }
    } else if (view.bitCount == 24) {
      memcpy(dst, src, (size_t)view.width * 3);
    } else {
      ExpandIndexedRow(src, view.bitCount, view.width, table, 3, dst);
    }
    if (!whole.Write(row.data(), row.size())) return 0;
  }
  return whole.Commit() ? 1 : 0;
}

int SaveMemoryBmp(const void *bmp, const char *path) {
  MemoryBmpView view;
  if (!MemoryBmpParse(bmp, &view)) return 0;
  if (view.cmyk) return SaveCmykBitmap(view, path);
  PluginWholeFile whole(path);
  // Success requires Commit, reached after the whole image has been written.
  return whole.Create() && whole.Write(view.image, view.fileSize) && whole.Commit() ? 1 : 0;
}

}  // namespace

extern "C" {

int jImgLD_OpenImage(ImageInstanceHeader *head) {
  BmpInstance *b = PluginInstanceOf<BmpInstance>(head, false);
  if (!b || b->open) return 0;
  return NoThrow(0, [&] {
    uint8_t header[54];
    // A file shorter than 54 bytes fails here, before any field is interpreted.
    if (!b->file.OpenRead(head->path) || !b->file.ReadAt(0, header, sizeof(header))) return 0;
    BmpHeader &bmp = b->bmp;
    if (!BmpHeaderParse(header, b->file.Size(), &bmp)) return 0;
    uint8_t masks[12];
    // The masks follow the 40-byte information header. Other layouts are refused because 32-bit
    // pixels are later copied without rearranging channels.
    if (bmp.compression == 3 && (!b->file.ReadAt(54, masks, sizeof(masks)) || !BmpMasksAreBgra(masks)))
      return 0;
    bool cmyk = bmp.compression == BMP_COMPRESSION_CMYK;
    int colorSpace;
    size_t bytesPerRow;
    if (bmp.bitCount <= 8) {
      uint8_t entries[256 * 4];
      // `entries` holds 256 colours, so this relies on BmpHeaderParse limiting paletteCount to
      // that.
      if (!b->file.ReadAt(bmp.paletteOffset, entries, (size_t)bmp.paletteCount * 4)) return 0;
      PaletteTableFill(&b->palette, entries, bmp.paletteCount, false);
      b->row.assign(bmp.rowSize, 0);
      colorSpace = cmyk ? IMGCS_CMYK : IMGCS_BGR;
      // Describes the expanded row, not the stored one: 6 indexed pixels become 18 bytes, padded
      // to 20, or 24 bytes as CMYK.
      bytesPerRow = cmyk ? (size_t)bmp.width * 4 : Align4((size_t)bmp.width * 3);
    } else if (bmp.bitCount == 24) {
      colorSpace = IMGCS_BGR;
      bytesPerRow = bmp.rowSize;
    } else {
      colorSpace = cmyk ? IMGCS_CMYK : IMGCS_BGRA;
      bytesPerRow = bmp.rowSize;
    }
    if (bytesPerRow > 0x7fffffff) return 0;
    head->bytesPerRow = (int32_t)bytesPerRow;
    head->width = bmp.width;
    head->height = bmp.height;
    head->xResolution = DpiFromPixelsPerMetre(bmp.xPixelsPerMetre);
    head->yResolution = DpiFromPixelsPerMetre(bmp.yPixelsPerMetre);
    head->colorSpace = colorSpace;
    b->open = true;
    return 1;
  });
}

// Delivers rows [first, end) from the top of the image, whatever the file's order. A failed read
// ends the loop, so the result may be smaller than requested and counts the complete rows in the
// buffer.
int jImgLD_ReadImageBits(ImageInstanceHeader *head, int first, int end, void *buffer) {
  BmpInstance *b = PluginInstanceOf<BmpInstance>(head, false);
  if (!b || !b->open || !buffer || first < 0 || end <= first || end > head->height) return 0;
  const BmpHeader &bmp = b->bmp;
  bool cmyk = bmp.compression == BMP_COMPRESSION_CMYK;
  uint8_t *out = (uint8_t *)buffer;
  int rows = 0;
  for (int r = first; r < end; ++r, ++rows, out += head->bytesPerRow) {
    // In a bottom-up file of height 3, row 0 is stored row 2.
    int stored = bmp.bottomUp ? bmp.height - 1 - r : r;
    uint64_t offset = bmp.pixelOffset + (uint64_t)stored * bmp.rowSize;
    if (bmp.bitCount > 8) {
      // Here bytesPerRow equals rowSize, so the row goes straight to the caller, padding included.
      if (!b->file.ReadAt(offset, out, bmp.rowSize)) break;
    } else {
      if (!b->file.ReadAt(offset, b->row.data(), bmp.rowSize)) break;
      ExpandIndexedRow(b->row.data(), bmp.bitCount, bmp.width, b->palette, cmyk ? 4 : 3, out);
    }
  }
  return rows;
}

int jImgSV_OpenImage(ImageInstanceHeader *head) {
  BmpInstance *b = PluginInstanceOf<BmpInstance>(head, true);
  if (!b || b->open || head->width <= 0 || head->height <= 0) return 0;
  int fileBits = FileBitsOf(head->colorSpace);
  if (!fileBits) return 0;
  // The caller's row and the file's row can differ: four CMYK pixels are 16 bytes from the caller
  // but 12 in the file.
  size_t headRow = Align4(PackedRowBytes(head->width, ColorSpaceBits(head->colorSpace)));
  size_t fileRow = Align4(PackedRowBytes(head->width, fileBits));
  int paletteCount = fileBits == 1 ? 2 : fileBits == 8 ? 256 : 0;
  // Pixels start at 62 for bilevel and at 1078 for gray.
  uint32_t pixelOffset = 54 + (uint32_t)paletteCount * 4;
  uint64_t imageSize = (uint64_t)fileRow * (uint64_t)head->height;
  // A BMP states its sizes in 32 bits.
  if (!headRow || !fileRow || headRow > 0x7fffffff || imageSize + pixelOffset > 0xffffffffu) return 0;
  return NoThrow(0, [&] {
    uint8_t header[54 + 256 * 4];
    PutFileHeader(header, (uint32_t)(imageSize + pixelOffset), pixelOffset);
    // The negative height lets rows be appended in the order they arrive, from the top. Resolution
    // is truncated to pixels per metre: 300 gives 11811, 150 gives 5905.
    PutInfoHeader(header + 14, head->width, -head->height, fileBits, (uint32_t)imageSize,
                  (int32_t)(std::max(0, (int)head->xResolution) * 1000 / 25.4),
                  (int32_t)(std::max(0, (int)head->yResolution) * 1000 / 25.4));
    for (int i = 0; i < paletteCount; ++i) {
      // Bilevel: 0 white, 1 black; gray: entry i is 255 - i (i is ink).
      uint8_t v = (uint8_t)(fileBits == 1 ? (i ? 0 : 255) : 255 - i);
      uint8_t *e = header + 54 + 4 * i;
      e[0] = e[1] = e[2] = v;
      e[3] = 0;
    }
    // Allocated before the file is created, so running out of memory leaves nothing on disk.
    b->row.assign(fileRow, 0);
    if (!b->file.Create(head->path) || !b->file.Write(header, pixelOffset)) {
      // Closed first, because Windows normally won't delete a file that is still open.
      b->file.Close();
      DeleteFileA(head->path);
      return 0;
    }
    b->fileBits = fileBits;
    b->fileRowSize = fileRow;
    b->next = 0;
    head->bytesPerRow = (int32_t)headRow;
    b->open = true;
    return 1;
  });
}

int jImgSV_SaveImage(const void *bmp, const char *path) {
  return PluginSaveImage(bmp, path, SaveMemoryBmp);
}

}  // extern "C"

PLUGIN_COMMON_EXPORTS(BmpInstance, gPlugin, kTypes, 1)
