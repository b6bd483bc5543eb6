// A page of a Device drawing context that the drawing tests register
// drawings on and render whole into one band, read back by millimetres.
#ifndef ZMR_PAGE_H
#define ZMR_PAGE_H

#include <math.h>

#include <gtest/gtest.h>

#include "suite_testing.h"
#include "zmr_writer.h"
#include "zmrbind_internal.h"

const uint32_t kEmpty = 0xFFFFFFFF;

// A page of w x h millimetres at dpm dots per millimetre.
struct Page {
  HGDC gdc = jGdcOpen();
  double dpm;
  int w, h;
  std::vector<GdcPixel> pixels;
  TempDir dir;

  explicit Page(double dotsPerMm = 2, int wMm = 60, int hMm = 60)
      : dpm(dotsPerMm), w((int)(wMm * dotsPerMm)), h((int)(hMm * dotsPerMm)) {
    jGdcSetup(gdc, dpm, dpm);
  }
  ~Page() { jGdcClose(gdc); }
  Page(const Page &) = delete;
  Page &operator=(const Page &) = delete;
  int Regist(const std::string &bytes, const ZmrMatrix *matrix = nullptr, ZmrFontSettings *settings = nullptr) {
    std::string path = dir / "d.zmr";
    EXPECT_TRUE(WriteBytes(path, bytes));
    return jZmrRegistObject(path.c_str(), gdc, matrix, settings);
  }
  void Render() {
    pixels.assign((size_t)w * h, GdcPixel{});
    ASSERT_EQ(1, jGdcDraw(gdc, pixels.data(), 0, 0, w, h, RENDCOL_RGB));
  }
  // RGB of the pixel holding (x, y) mm; kEmpty where nothing was drawn.
  uint32_t At(double x, double y) const {
    int px = (int)floor(x * dpm), py = (int)floor(y * dpm);
    const GdcPixel &p = pixels[(size_t)(h - 1 - py) * w + px];
    if (p.kind == 0) return kEmpty;
    return p.value[0] | p.value[1] << 8 | p.value[2] << 16;
  }
  // A thin line's colour in one of the 3 x 3 pixels around (x, y) mm.
  bool Near(double x, double y, uint32_t rgb) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (At(x + dx / dpm, y + dy / dpm) == rgb) return true;
    return false;
  }
};

#endif
