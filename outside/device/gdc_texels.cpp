// Drawing contexts: images as texels. Bitmaps handed to a context and rows
// read through the loader host become rows of 4-byte texels, the form the
// renderer samples:
//
//   RGB   R  G  B  A     colour multiplied by alpha
//   CMYK  K  C  M  Y     as a CMYK GdcPixel holds them
//
// A BMP file image handed over is read by offset and checked against the
// size its file header states:
//
//   0   "BM", file size u32, 2 x u16, pixel offset u32
//   14  info size u32 (40 or more), width i32, height i32 (< 0 top-down),
//       planes u16, bits u16, compression u32 (0, 3, or 100 for CMYK),
//       image size, x and y pixels per metre, colours used u32, important
//   ..  palette of B, G, R, 0 entries for 1, 4 and 8 bits
//   ..  rows of (bits x width + 31) / 32 x 4 bytes
#include <stdio.h>

#include <type_traits>

#include "gdc_internal.h"

namespace {

// The top byte is widened to unsigned before the shift, because a byte of 128 or more shifted left
// by 24 as an int would reach the sign bit.
uint32_t Le32(const uint8_t *p) { return (uint32_t)p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t Le16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }

// A view into the caller's image: palette and pixels point into that memory, so it must outlive
// the view. The height is stored positive, with its sign kept in bottomUp, and palette is null
// above 8 bits.
struct BmpImage {
  int32_t width, height;
  bool bottomUp;
  int bits;
  bool cmykMark;
  const uint8_t *palette;
  int paletteCount;
  const uint8_t *pixels;
  size_t rowSize;
};

bool ParseBmp(const uint8_t *p, BmpImage *bmp) {
  if (p[0] != 'B' || p[1] != 'M') return false;
  uint64_t fileSize = Le32(p + 2), pixelOffset = Le32(p + 10), infoSize = Le32(p + 14);
  // The order established here, headers then pixelOffset then fileSize, keeps the unsigned
  // subtractions further down from wrapping.
  if (fileSize < 54 || infoSize < 40 || 14 + infoSize > pixelOffset || pixelOffset > fileSize) return false;
  int32_t width = (int32_t)Le32(p + 18), height = (int32_t)Le32(p + 22);
  int bits = Le16(p + 28);
  uint32_t compression = Le32(p + 30);
  // INT32_MIN has no positive counterpart, so the negation below would overflow.
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // Run-length forms (1 and 2) are refused because the row arithmetic needs rows of one fixed
  // size.
  if (!(compression == 0 || compression == BMP_COMPRESSION_CMYK || (compression == 3 && bits == 32))) return false;
  bmp->width = width;
  bmp->height = height < 0 ? -height : height;
  bmp->bottomUp = height > 0;
  bmp->bits = bits;
  bmp->cmykMark = compression == BMP_COMPRESSION_CMYK;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 = 4 words, so 16 bytes
  // for 15 used.
  bmp->rowSize = (((size_t)bits * width + 31) / 32) * 4;
  if ((uint64_t)bmp->rowSize * bmp->height > fileSize - pixelOffset) return false;
  bmp->palette = nullptr;
  bmp->paletteCount = 0;
  if (bits <= 8) {
    uint64_t count = Le32(p + 46);
    // Zero means a full palette, and larger counts are cut to what the depth can index, such as 16
    // for 4 bits.
    if (count == 0 || count > (1u << bits)) count = 1u << bits;
    uint64_t paletteOffset = 14 + infoSize;
    // The palette ends where the pixels begin: with infoSize 40 and pixelOffset 94, at most (94 -
    // 54) / 4 = 10 entries remain.
    if (paletteOffset + count * 4 > pixelOffset) count = (pixelOffset - paletteOffset) / 4;
    bmp->palette = p + paletteOffset;
    bmp->paletteCount = (int)count;
  }
  bmp->pixels = p + pixelOffset;
  return true;
}

}  // namespace

// The lookup runs once, on the first call, and its result is kept, so a failure is not retried
// later in the process.
const GdcLoaderHost *GdcHost() {
  static const GdcLoaderHost *host = []() -> const GdcLoaderHost * {
    static GdcLoaderHost calls;
    HMODULE self = nullptr;
    char path[MAX_PATH];
    // Looking up this function's own address yields the module that contains it, which need not be
    // the executable. The reference count is untouched, so the handle needs no release.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&GdcHost), &self))
      return nullptr;
    DWORD n = GetModuleFileNameA(self, path, sizeof path);
    // A return equal to the buffer size means the path was truncated.
    if (n == 0 || n >= sizeof path) return nullptr;
    char folder[MAX_PATH];
    jFilesSplitPath(path, folder, nullptr);
    if (snprintf(path, sizeof path, "%s\\Pixorb.dll", folder) >= (int)sizeof path) return nullptr;
    // With a full path, this flag makes the search for the library's own dependencies start in its
    // folder.
    HMODULE module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return nullptr;
    bool found = true;
    // One missing export clears found for good, so callers get a complete table or nullptr.
    auto find = [&](auto &slot, const char *name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
          reinterpret_cast<void *>(GetProcAddress(module, name)));
      found = found && slot;
    };
    find(calls.createInstance, "jPixorb_CreateInstance");
    find(calls.setup, "jPixorb_Setup");
    find(calls.openImage, "jPixorb_OpenImage");
    find(calls.width, "jPixorb_GetImageWidth");
    find(calls.height, "jPixorb_GetImageHeight");
    find(calls.colorSpace, "jPixorb_GetColorSpace");
    find(calls.readImage, "jPixorb_ReadImage");
    find(calls.close, "jPixorb_Close");
    return found ? &calls : nullptr;
  }();
  return host;
}

// Keep this list in step with the switch in GdcRowToTexels, which turns other spaces into
// transparent texels.
bool GdcSpaceKnown(int32_t colorSpace) {
  switch (colorSpace) {
    case IMGCS_BILEVEL: case IMGCS_GRAY: case IMGCS_RGB: case IMGCS_RGBA:
    case IMGCS_CMYK: case IMGCS_BGR: case IMGCS_BGRA:
      return true;
    default:
      return false;
  }
}

// Bilevel and gray count as CMYK because GdcRowToTexels stores their sample as K with C, M and Y
// at 0.
bool GdcSpaceIsCmyk(int32_t colorSpace) {
  return colorSpace == IMGCS_BILEVEL || colorSpace == IMGCS_GRAY || colorSpace == IMGCS_CMYK;
}

void GdcRowToTexels(const uint8_t *row, int32_t width, int32_t colorSpace, uint8_t *t) {
  for (int32_t x = 0; x < width; ++x, t += 4) {
    switch (colorSpace) {
      case IMGCS_BILEVEL:
        // The leftmost pixel is the high bit: x = 10 tests mask 0x20 of byte 1. A set bit becomes
        // full K.
        t[0] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        t[1] = t[2] = t[3] = 0;
        break;
      case IMGCS_GRAY:
        t[0] = row[x];
        t[1] = t[2] = t[3] = 0;
        break;
      case IMGCS_CMYK: {
        const uint8_t *s = row + 4 * x;
        t[0] = s[3];
        t[1] = s[0];
        t[2] = s[1];
        t[3] = s[2];
        break;
      }
      case IMGCS_RGB: {
        const uint8_t *s = row + 3 * x;
        t[0] = s[0];
        t[1] = s[1];
        t[2] = s[2];
        t[3] = 255;
        break;
      }
      case IMGCS_RGBA: {
        const uint8_t *s = row + 4 * x;
        uint32_t a = s[3];
        // The division truncates: 200 at alpha 128 gives 25600 / 255 = 100. Alpha 255 leaves the
        // colour unchanged.
        t[0] = (uint8_t)(s[0] * a / 255);
        t[1] = (uint8_t)(s[1] * a / 255);
        t[2] = (uint8_t)(s[2] * a / 255);
        t[3] = (uint8_t)a;
        break;
      }
      case IMGCS_BGR: {
        const uint8_t *s = row + 3 * x;
        t[0] = s[2];
        t[1] = s[1];
        t[2] = s[0];
        t[3] = 255;
        break;
      }
      case IMGCS_BGRA: {
        const uint8_t *s = row + 4 * x;
        // Unlike the RGBA case, colour is copied without multiplying by alpha.
        t[0] = s[2];
        t[1] = s[1];
        t[2] = s[0];
        t[3] = s[3];
        break;
      }
      default:
        t[0] = t[1] = t[2] = 255;
        t[3] = 0;
        break;
    }
  }
}

// Writes texels top row first whichever way the file stores them. On a refusal the bitmap is left
// untouched.
bool GdcBitmapFromBmp(const void *image, int32_t space, GdcBitmap *bitmap) {
  BmpImage view;
  if (!ParseBmp(static_cast<const uint8_t *>(image), &view)) return false;
  // The product is taken in 64 bits; the limit of 2^28 pixels caps the texels at 1 GiB.
  if ((int64_t)view.width * view.height > (1 << 28)) return false;
  bitmap->width = view.width;
  bitmap->height = view.height;
  // Only 32-bit images can be CMYK; at other depths both the compression mark and the requested
  // space are ignored.
  bitmap->cmyk = view.bits == 32 && (view.cmykMark || space == RENDCOL_CMYK);
  bitmap->texels.resize((size_t)view.width * view.height * 4);
  for (int32_t j = 0; j < view.height; ++j) {
    // In a bottom-up image of 10 rows, output row 0 comes from stored row 9.
    int32_t stored = view.bottomUp ? view.height - 1 - j : j;
    const uint8_t *s = view.pixels + (size_t)stored * view.rowSize;
    uint8_t *t = bitmap->texels.data() + (size_t)j * view.width * 4;
    for (int32_t x = 0; x < view.width; ++x, t += 4) {
      switch (view.bits) {
        case 32: {
          const uint8_t *p = s + 4 * x;
          if (bitmap->cmyk) {
            t[0] = p[3];   // Y, M, C, K stored
            t[1] = p[2];
            t[2] = p[1];
            t[3] = p[0];
          } else {
            t[0] = p[2];
            t[1] = p[1];
            t[2] = p[0];
            t[3] = p[3];
          }
          break;
        }
        case 24: {
          const uint8_t *p = s + 3 * x;
          t[0] = p[2];
          t[1] = p[1];
          t[2] = p[0];
          t[3] = 255;
          break;
        }
        default: {
          int bits = view.bits;
          int perByte = 8 / bits;
          // Leftmost pixels sit in the high bits: at 4 bits, x = 3 gives shift 8 - 4 * 2 = 0, the
          // low half of byte 1.
          int shift = 8 - bits * (x % perByte + 1);
          int index = (s[x / perByte] >> shift) & ((1 << bits) - 1);
          // An index past a shortened palette gives opaque black instead of reading beyond its
          // entries.
          if (index < view.paletteCount) {
            const uint8_t *p = view.palette + 4 * index;
            t[0] = p[2];
            t[1] = p[1];
            t[2] = p[0];
          } else {
            t[0] = t[1] = t[2] = 0;
          }
          t[3] = 255;
          break;
        }
      }
    }
  }
  return true;
}
