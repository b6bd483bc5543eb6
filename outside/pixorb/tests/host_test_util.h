// Shared by the host tests: the data folder, plain-text source pictures
// and images saved through the host.
#ifndef HOST_TEST_UTIL_H
#define HOST_TEST_UTIL_H

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "pixorb.h"
#include "base.h"
#include "image_plugin_util.h"
#include "plugin_test_util.h"

inline std::string HostData(const char *name) { return std::string("testdata\\pixorb\\") + name; }

// The samples of a plain-text PPM, PGM or PBM.
inline std::vector<int> NetpbmSamples(const char *name) {
  std::ifstream in(HostData(name));
  std::string magic;
  int width, height, max = 1;
  in >> magic >> width >> height;
  if (magic != "P1") in >> max;
  std::vector<int> samples;
  int v;
  while (in >> v) samples.push_back(v);
  return samples;
}

// Saves rows of `bytesPerRow` bytes through the host; false on any failure.
inline bool HostSave(const std::string &path, int width, int height, int colorSpace, int dpi,
                     const std::vector<std::vector<uint8_t>> &rows) {
  PixorbSaver *saver = jImgSaver_CreateInstance(path.c_str());
  if (!saver) return false;
  bool ok = jImgSaver_SetImageWidth(saver, width) && jImgSaver_SetImageHeight(saver, height) &&
            jImgSaver_SetColorSpace(saver, colorSpace) && jImgSaver_SetResolution(saver, dpi, dpi) &&
            jImgSaver_OpenImage(saver);
  for (size_t r = 0; ok && r < rows.size(); ++r) ok = jImgSaver_WriteImage(saver, (int)r, rows[r].data()) != 0;
  return jImgSaver_Close(saver) && ok;
}

// Every row of a file read through the host, packed to the row length.
struct HostImage {
  int width = 0, height = 0, length = 0, xDpi = 0, yDpi = 0, colorSpace = 0;
  std::vector<uint8_t> rows;
};

inline bool HostRead(const std::string &path, HostImage *out) {
  PixorbImage *image = jPixorb_Open(path.c_str());
  if (!image) return false;
  out->width = jPixorb_GetImageWidth(image);
  out->height = jPixorb_GetImageHeight(image);
  out->length = jPixorb_GetImageLength(image);
  out->xDpi = jPixorb_GetXResolution(image);
  out->yDpi = jPixorb_GetYResolution(image);
  out->colorSpace = jPixorb_GetColorSpace(image);
  out->rows.clear();
  std::vector<uint8_t> buffer((size_t)out->length);
  bool ok = true;
  for (int r = 0; ok && r < out->height; ++r) {
    ok = jPixorb_ReadImage(image, r, buffer.data()) == buffer.data();
    out->rows.insert(out->rows.end(), buffer.begin(), buffer.end());
  }
  jPixorb_Close(image);
  return ok;
}

#endif
