// Images saved and read back through the loader host for Rasterize's tests.
#ifndef RASTERIZE_TEST_UTIL_H
#define RASTERIZE_TEST_UTIL_H

#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "pixorb.h"

// An image saved through the host; pixels: rows top first, packed.
inline void SaveImage(const char *path, int w, int h, int space, const std::vector<uint8_t> &pixels, int xdpi = 72,
                      int ydpi = 72) {
  PixorbSaver *saver = jImgSaver_CreateInstance(path);
  // A failed ASSERT returns from this helper only; the failure is recorded, but the calling test
  // goes on.
  ASSERT_TRUE(saver);
  jImgSaver_SetImageWidth(saver, w);
  jImgSaver_SetImageHeight(saver, h);
  jImgSaver_SetColorSpace(saver, space);
  jImgSaver_SetResolution(saver, xdpi, ydpi);
  ASSERT_TRUE(jImgSaver_OpenImage(saver));
  // Bytes per row follow from the data, so h must not be 0 and the pixels must fill every row
  // equally: 18 bytes for 3 x 2 RGB give 9.
  size_t row = pixels.size() / h;
  for (int y = 0; y < h; ++y) ASSERT_TRUE(jImgSaver_WriteImage(saver, y, pixels.data() + row * y));
  ASSERT_TRUE(jImgSaver_Close(saver));
}

struct ReadBack {
  int width = 0, height = 0, space = 0, xdpi = 0, ydpi = 0;
  std::vector<std::vector<uint8_t>> rows;
};

// The whole image read through the host; width 0 when it cannot be read.
inline ReadBack ReadImage(const char *path) {
  ReadBack image;
  PixorbImage *h = jPixorb_Open(path);
  if (!h) return image;
  image.width = jPixorb_GetImageWidth(h);
  image.height = jPixorb_GetImageHeight(h);
  image.space = jPixorb_GetColorSpace(h);
  image.xdpi = jPixorb_GetXResolution(h);
  image.ydpi = jPixorb_GetYResolution(h);
  int length = jPixorb_GetImageLength(h);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t *row = static_cast<const uint8_t *>(jPixorb_ReadImage(h, y, nullptr));
    if (!row) {
      // Marks the whole image as unreadable, even if earlier rows were stored, and still falls
      // through to the close below.
      image.width = 0;
      break;
    }
    // Copies the row, so the result stays usable after the image is closed.
    image.rows.emplace_back(row, row + length);
  }
  jPixorb_Close(h);
  return image;
}

inline void WriteText(const std::string &path, const std::string &text) {
  // Binary mode keeps the \r\n in the texts as written; text mode would turn it into \r\r\n.
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// Also true for a folder, since only the presence of attributes is tested.
inline bool FileExists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

#endif
