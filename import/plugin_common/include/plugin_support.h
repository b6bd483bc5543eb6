// What the Pixorb_* plug-ins share inside: module start-up and file-type
// matching, instance allocation, the saver's row order, checked file access,
// the MemoryBmp reader and the row helpers used by several formats.
#ifndef PLUGIN_SUPPORT_H
#define PLUGIN_SUPPORT_H

#include "base.h"
#include "image_plugin_util.h"
#include "no_throw.h"
#include "scoped_handle.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <new>

// ---------------------------------------------------------------------
// Module start-up
// ---------------------------------------------------------------------

struct PluginTypeDef {
  const char *name;     // Japanese key text of the language table
  const char *ext;
  const char *filter;
};

const int kPluginMaxTypes = 4;

struct PluginModule {
  HMODULE module;
  char path[MAX_PATH];       // the module's full path
  char folder[MAX_PATH];     // its folder, no trailing backslash
  char settings[MAX_PATH];   // <folder>\<module name>.rgs
  LangTable *lang;
  FileTypeRecord types[kPluginMaxTypes];
  int typeCount;
};

// Fills the module record at library load; false when a path is too long.
bool PluginModuleStart(PluginModule *plugin, HMODULE module, const PluginTypeDef *types, int count);
void PluginModuleEnd(PluginModule *plugin);
// The module's text in the current language (the Japanese key otherwise).
const char *PluginText(const PluginModule *plugin, const char *japanese);
// Calls the callback once per type; the number of types.
int PluginEnumTypes(const PluginModule *plugin, ImgFtypeCallback callback);

// ---------------------------------------------------------------------
// Instances
// ---------------------------------------------------------------------

// A zero-filled jMemAlloc block of `size` bytes (at least the head) with the
// path in its head; NULL for a path of 260 bytes or more or no memory.
ImageInstanceHeader *PluginInstanceCreate(size_t size, const char *path);


// A saver accepts rows in ascending order only: row must be at or above
// `next` and below the height.
inline bool SaverRowAccepted(int row, int next, int height) {
  return row >= next && row < height;
}

// dpi from pixels per metre, rounded; 0 for a non-positive value.
int DpiFromPixelsPerMetre(int32_t ppm);

// ---------------------------------------------------------------------
// MemoryBmp: a complete BMP file image in memory
//
//   0   file header (14)   "BM", file size, 2 x reserved, pixel offset
//   14  info header (40+)  size, width, height (+ bottom-up), planes,
//                          bits, compression (100 = CMYK), image size,
//                          x/y pixels per metre, colours used, important
//   ..  palette            entries of B, G, R, 0 (1, 4 and 8 bits)
//   ..  pixels             rows of Align4(bits * width / 8) bytes
// ---------------------------------------------------------------------

// The fields of a BMP file's headers (the first 54 bytes), checked against
// the size of the whole file: pixel data and palette lie inside it.
struct BmpHeader {
  uint32_t infoSize;
  int width;
  int height;                // absolute value
  bool bottomUp;
  int bitCount;              // 1, 4, 8, 24 or 32
  uint32_t compression;      // 0, 3 (32 bits) or BMP_COMPRESSION_CMYK
  int32_t xPixelsPerMetre;
  int32_t yPixelsPerMetre;
  uint32_t paletteOffset;
  int paletteCount;          // at most 1 << bitCount; 0 above 8 bits
  uint32_t pixelOffset;
  size_t rowSize;            // stored row, a multiple of 4
};
bool BmpHeaderParse(const uint8_t header[54], uint64_t fileSize, BmpHeader *bmp);
// A 32-bit file with bit-field masks (compression 3) is read as B, G, R, A
// only when its masks (the 12 bytes at offset 54) say so.
bool BmpMasksAreBgra(const uint8_t masks[12]);

struct MemoryBmpView {
  const uint8_t *image;      // the whole image
  uint32_t fileSize;
  int width;
  int height;                // absolute value
  bool bottomUp;
  int bitCount;
  uint32_t compression;
  int32_t xPixelsPerMetre;
  int32_t yPixelsPerMetre;
  const uint8_t *palette;    // paletteCount entries of 4 bytes, or NULL
  int paletteCount;
  size_t rowSize;            // bytes of a stored row
  const uint8_t *pixels;
  bool cmyk;                 // compression is BMP_COMPRESSION_CMYK
};

// Checks the headers against the size the file header states; false for a
// damaged image or a bit count other than 1, 4, 8, 24 and 32.
bool MemoryBmpParse(const void *image, MemoryBmpView *view);
// Row y counted from the top of the picture.
const uint8_t *MemoryBmpRow(const MemoryBmpView &view, int y);

// A 256-entry table of output pixels for the indices of a palette; indices
// beyond the palette give zero bytes.
struct PaletteTable {
  uint8_t entry[256][4];
};
// Entries from a BMP palette (B, G, R, X); rgbOrder swaps to R, G, B, X.
void PaletteTableFill(PaletteTable *table, const uint8_t *palette, int count, bool rgbOrder);
// Expands `width` pixels of a 1-, 4- or 8-bit row into `outBytes` bytes
// per pixel taken from the table.
void ExpandIndexedRow(const uint8_t *src, int bits, int width, const PaletteTable &table,
                      int outBytes, uint8_t *dst);

// ---------------------------------------------------------------------
// Colour
// ---------------------------------------------------------------------

// CMYK ink amounts to R, G, B light through the suite's colour conversion.
void PluginCmykToRgb(int c, int m, int y, int k, uint8_t rgb[3]);

// One row of RGBA, BGR or BGRA pixels into R, G, B (alpha laid over white);
// false, writing nothing, for any other colour space.
bool PluginRowToRgb(int colorSpace, int width, const uint8_t *src, uint8_t *dst);

// Four-byte pixels with their first and third byte swapped, the fourth
// kept (B, G, R, A to R, G, B, A; the CMYK mark's Y, M, C, K to C, M, Y, K).
void PluginSwapFirstAndThird4(const uint8_t *src, int width, uint8_t *dst);

// Row y (from the top) of a MemoryBmp for a saver that writes R, G, B or
// C, M, Y, K: indexed rows through `table` (filled in RGB order), 24-bit
// rows swapped to R, G, B, 32-bit CMYK rows as C, M, Y, K and other 32-bit
// rows laid over white into R, G, B.
void MemoryBmpRowRgbOrCmyk(const MemoryBmpView &view, int y, const PaletteTable &table, uint8_t *dst);

// ---------------------------------------------------------------------
// Instance records: a C++ record whose first member is the head, placed in
// the jMemAlloc block that the host sees as an ImageInstanceHeader.
// ---------------------------------------------------------------------

template <class T>
T *PluginNewInstance(const char *path) {
  ImageInstanceHeader *head = PluginInstanceCreate(sizeof(T), path);
  if (!head) return NULL;
  // A record whose construction throws gives its block back.
  ScopedBlock<ImageInstanceHeader, jMemFree> block(head);
  char saved[sizeof(head->path)];
  memcpy(saved, head->path, sizeof(saved));
  T *instance = new (head) T();
  block.release();
  memcpy(instance->head.path, saved, sizeof(saved));
  return instance;
}

template <class T>
void PluginDeleteInstance(T *instance) {
  if (!instance) return;
  instance->~T();
  jMemFree(instance);
}

// jImgLD_CreateInstance / jImgSV_CreateInstance: a record T (with fields
// `head` and `saver`) for a path of the plug-in's types; NULL otherwise.
template <class T>
T *PluginCreate(const PluginModule &plugin, const char *path, bool saver) {
  if (!PluginPathMatches(plugin.types, plugin.typeCount, path)) return NULL;
  return NoThrow<T *>(NULL, [&] {
    T *instance = PluginNewInstance<T>(path);
    if (instance) instance->saver = saver;
    return instance;
  });
}

// The record behind a head handed in, when it is of the asked kind.
template <class T>
T *PluginInstanceOf(ImageInstanceHeader *head, bool saver) {
  T *instance = reinterpret_cast<T *>(head);
  return instance && instance->saver == saver ? instance : NULL;
}

// The DllMain of a plug-in: its module record at load and unload.
BOOL PluginDllMain(PluginModule *plugin, HINSTANCE instance, DWORD reason, const PluginTypeDef *types,
                   int count);

// jImgSV_SaveImage: a whole MemoryBmp written to path by save(bmp, path);
// 0 for a missing argument or any failure.
template <class F>
int PluginSaveImage(const void *bmp, const char *path, F save) {
  if (!bmp || !path) return 0;
  return NoThrow(0, [&] { return save(bmp, path); });
}

#endif  // PLUGIN_SUPPORT_H
