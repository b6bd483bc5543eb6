// Test helpers for the loader plug-ins: a plug-in DLL loaded by name with
// its exports resolved, and small image builders.
#ifndef PLUGIN_TEST_UTIL_H
#define PLUGIN_TEST_UTIL_H

#include "image_plugin.h"

#include <stdio.h>
#include <string>
#include <vector>

// Gives plug-in tests a DLL loaded by name, its loader and saver exports held in typed slots, and
// helpers that build, write and read small image files. The module stays loaded for the lifetime
// of a PluginLib, so every instance it hands out has to be closed before that object goes. Saving
// runs create, head fields, open, rows from the top, close; reading runs create, open, read,
// close. The byte helpers and the BMP builder need no DLL at all.
typedef int (*ImgSaveImageFunc)(const void *bmp, const char *path);
typedef int (*ImgSaveImageStoreFunc)(const void *bmp, const char *path, void *store);

struct PluginLib {
  HMODULE module = NULL;
  ImgEnumFtypeFunc ldEnumFtype = NULL;
  ImgIsPathAvailableFunc ldIsPathAvailable = NULL;
  ImgCreateInstanceFunc ldCreateInstance = NULL;
  ImgOpenImageFunc ldOpenImage = NULL;
  ImgReadImageBitsFunc ldReadImageBits = NULL;
  ImgCloseFunc ldClose = NULL;
  ImgEnumFtypeFunc svEnumFtype = NULL;
  ImgIsPathAvailableFunc svIsPathAvailable = NULL;
  ImgCreateInstanceFunc svCreateInstance = NULL;
  ImgSetupFunc svSetup = NULL;
  ImgSetupDlgFunc svSetupDlg = NULL;
  ImgOpenImageFunc svOpenImage = NULL;
  ImgWriteImageBitsFunc svWriteImageBits = NULL;
  ImgCloseFunc svClose = NULL;
  // Kept untyped because two signatures are declared above, one of them with a store argument; a
  // caller has to cast to the matching one before the call.
  void *svSaveImage = NULL;

  // A failed load returns early with all slots still NULL, and GetProcAddress gives NULL for an
  // export the DLL lacks, so a test can check module or a single slot before using it.
  explicit PluginLib(const char *name) {
    module = LoadLibraryA(name);
    if (!module) return;
    Get("jImgLD_EnumFtype", &ldEnumFtype);
    Get("jImgLD_IsPathAvailable", &ldIsPathAvailable);
    Get("jImgLD_CreateInstance", &ldCreateInstance);
    Get("jImgLD_OpenImage", &ldOpenImage);
    Get("jImgLD_ReadImageBits", &ldReadImageBits);
    Get("jImgLD_Close", &ldClose);
    Get("jImgSV_EnumFtype", &svEnumFtype);
    Get("jImgSV_IsPathAvailable", &svIsPathAvailable);
    Get("jImgSV_CreateInstance", &svCreateInstance);
    Get("jImgSV_Setup", &svSetup);
    Get("jImgSV_SetupDlg", &svSetupDlg);
    Get("jImgSV_OpenImage", &svOpenImage);
    Get("jImgSV_WriteImageBits", &svWriteImageBits);
    Get("jImgSV_Close", &svClose);
    svSaveImage = reinterpret_cast<void *>(GetProcAddress(module, "jImgSV_SaveImage"));
  }
  ~PluginLib() {
    if (module) FreeLibrary(module);
  }
  // F is deduced from the slot, so the cast follows the field's own type and no call has to name
  // it.
  template <class F>
  void Get(const char *name, F *slot) {
    *slot = reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module, name)));
  }

  // A saver instance with its head filled in (not opened), or NULL.
  ImageInstanceHeader *NewSaver(const char *path, int width, int height, int colorSpace, int dpi = 0) {
    ImageInstanceHeader *s = svCreateInstance(path);
    if (!s) return NULL;
    s->width = width;
    s->height = height;
    s->xResolution = s->yResolution = dpi;
    s->colorSpace = colorSpace;
    return s;
  }

  // Writes a whole image through the row saver; false on any failure.
  bool Save(const char *path, int width, int height, int colorSpace, int dpi,
            const std::vector<std::vector<uint8_t>> &rows) {
    ImageInstanceHeader *s = NewSaver(path, width, height, colorSpace, dpi);
    if (!s) return false;
    bool ok = svOpenImage(s) == 1;
    for (size_t r = 0; ok && r < rows.size(); ++r) ok = svWriteImageBits(s, (int)r, rows[r].data()) == 1;
    // svClose stands first so that the instance is closed even when the open or a row failed; the
    // other way round && would skip it.
    return svClose(s) == 1 && ok;
  }

  // Opens a file; the head, or NULL (the instance closed).
  ImageInstanceHeader *Open(const char *path) {
    ImageInstanceHeader *h = ldCreateInstance(path);
    // A failed open still leaves an instance behind. It is closed here, so a caller that gets NULL
    // has nothing to release.
    if (h && ldOpenImage(h) != 1) {
      ldClose(h);
      return NULL;
    }
    return h;
  }

  // Every row of an open image, one band.
  std::vector<uint8_t> ReadAll(ImageInstanceHeader *h) {
    std::vector<uint8_t> data((size_t)h->bytesPerRow * h->height);
    int rows = ldReadImageBits(h, 0, h->height, data.data());
    // A short read empties the result, so a partly filled buffer cannot pass for an image.
    if (rows != h->height) data.clear();
    return data;
  }
};

// A path in the test's working folder.
inline std::string TestPath(const char *name) { return std::string(".\\") + name; }

// A file that cannot be opened and an empty file both give an empty vector.
inline std::vector<uint8_t> ReadFileBytes(const std::string &path) {
  std::vector<uint8_t> bytes;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  // An int, so that the byte 0xff stays distinct from EOF.
  int c;
  while ((c = fgetc(f)) != EOF) bytes.push_back((uint8_t)c);
  fclose(f);
  return bytes;
}

inline bool WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so the file is closed after a short write too, and an error while flushing
  // counts as a failure.
  return fclose(f) == 0 && ok;
}

// A MemoryBmp: 54-byte headers, a palette, then rows of `rowSize` bytes
// given from the top (stored bottom-up when bottomUp).
inline std::vector<uint8_t> MakeMemoryBmp(int width, int height, int bits, uint32_t compression,
                                          int32_t ppm, const std::vector<uint32_t> &palette,
                                          const std::vector<std::vector<uint8_t>> &rowsFromTop,
                                          bool bottomUp = true) {
  // Rows are padded to a multiple of four bytes: 2 pixels of 24 bits take 6 bytes and are stored
  // as 8.
  size_t rowSize = (((size_t)width * bits + 7) / 8 + 3) & ~(size_t)3;
  size_t offset = 54 + palette.size() * 4;
  std::vector<uint8_t> b(offset + rowSize * height, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, (uint32_t)b.size());
  put32(10, (uint32_t)offset);
  put32(14, 40);
  put32(18, (uint32_t)width);
  // A negative height marks a BMP whose rows are stored from the top.
  put32(22, (uint32_t)(bottomUp ? height : -height));
  b[26] = 1;
  b[28] = (uint8_t)bits;
  put32(30, compression);
  put32(34, (uint32_t)(rowSize * height));
  put32(38, (uint32_t)ppm);
  put32(42, (uint32_t)ppm);
  // Above 8 bits the palette entries still take up room before the pixels but are not counted as
  // colours.
  put32(46, (uint32_t)palette.size() * (bits <= 8 ? 1 : 0));
  for (size_t i = 0; i < palette.size(); ++i) put32(54 + 4 * i, palette[i]);
  for (int y = 0; y < height && y < (int)rowsFromTop.size(); ++y) {
    int stored = bottomUp ? height - 1 - y : y;
    const std::vector<uint8_t> &row = rowsFromTop[(size_t)y];
    // The buffer starts zeroed, so a row shorter than rowSize ends in zeros; a longer one is cut
    // so that it cannot run into its neighbour.
    memcpy(&b[offset + rowSize * stored], row.data(), row.size() < rowSize ? row.size() : rowSize);
  }
  return b;
}

#endif  // PLUGIN_TEST_UTIL_H
