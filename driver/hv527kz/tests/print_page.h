// A printed page read back: the printer stream spooled to a file, decoded
// into planes, with the dot density of a plane over a rectangle; and the
// filled rectangles the tests draw.
#ifndef PRINT_PAGE_H
#define PRINT_PAGE_H

#include <functional>
#include <string>
#include <vector>

#include "device.h"
#include "pcl_raster.h"
#include "suite_testing.h"

const int kC = 0, kM = 1, kY = 2, kK = 3;

// Output planes 1 ... 4 carry K, C, M, Y with the default toner slots.
const int kStreamPlaneOf[4] = {1, 2, 3, 0};

struct Page {
  std::string stream;
  DecodedRaster raster;
  int drawResult = -1;
  double dotsPerMm = 600 / 25.4;
  int width = 0, height = 0;  // page in dots

  bool Dot(int colour, int x, int row) const {
    if (row < 0 || row >= (int)raster.rows.size()) return false;
    const std::vector<uint8_t> &plane = raster.rows[(size_t)row][(size_t)kStreamPlaneOf[colour]];
    size_t byte = (size_t)x / 8;
    return byte < plane.size() && (plane[byte] & (0x80 >> (x % 8)));
  }
  // Share of set dots of a plane in a rectangle of dots (y upward).
  double DensityDots(int colour, int left, int bottom, int right, int top) const {
    long set = 0, all = 0;
    for (int y = bottom; y < top; ++y)
      for (int x = left; x < right; ++x) set += Dot(colour, x, height - 1 - y), ++all;
    return all ? (double)set / all : 0;
  }
  // The same in millimetres, the rectangle's outer millimetre left out.
  double Density(int colour, float x0, float y0, float x1, float y1) const {
    return DensityDots(colour, (int)((x0 + 1) * dotsPerMm), (int)((y0 + 1) * dotsPerMm), (int)((x1 - 1) * dotsPerMm),
                       (int)((y1 - 1) * dotsPerMm));
  }
};

inline void Rect(HGDC gdc, float x0, float y0, float x1, float y1) {
  jGdcBeginPath(gdc, 5);
  jGdcMoveTo(gdc, x0, y0);
  jGdcLineTo(gdc, x1, y0);
  jGdcLineTo(gdc, x1, y1);
  jGdcLineTo(gdc, x0, y1);
  jGdcClosePath(gdc);
  jGdcEndPath(gdc, GDC_PATH_WINDING);
}

inline void FillRgb(HGDC gdc, uint32_t r, uint32_t g, uint32_t b, float x0, float y0, float x1, float y1) {
  jGdcSetFillColorEx(gdc, RENDCOL_RGB, r | g << 8 | b << 16, 0);
  Rect(gdc, x0, y0, x1, y1);
}

inline void FillCmyk(HGDC gdc, uint32_t c, uint32_t m, uint32_t y, uint32_t k, float x0, float y0, float x1, float y1) {
  jGdcSetFillColorEx(gdc, RENDCOL_CMYK, c << 24 | m << 16 | y << 8 | k, 0);
  Rect(gdc, x0, y0, x1, y1);
}

// Prints a page of w x h mm drawn by draw through Device, as the main
// program's output step does, and reads back what arrived in output (a
// file, empty for none).
inline Page PrintPage(MachineEntry *entry, const std::string &output, float w, float h,
                      const std::function<void(HGDC)> &draw) {
  Page page;
  PrintDeviceRecord *d = jPdeviceOpen(entry, NULL, "print page");
  if (!d) return page;
  if (draw) draw(d->drawingContext);
  DeviceRect rect = {0, 0, w, h};
  bool ok = jPdeviceSetup(d) && jPdeviceStartDoc(d) && jPdeviceStartPage(d, &rect);
  page.drawResult = ok ? jPdeviceDrawPage(d, &rect) : 0;
  if (ok) {
    jPdeviceEndPage(d, page.drawResult ? 0 : 1);
    jPdeviceEndDoc(d);
  }
  jPdeviceClose(d);
  if (!output.empty()) page.stream = ReadBytes(output);
  page.raster = DecodeRaster(page.stream);
  page.dotsPerMm = entry->resolutionX / 25.4;
  page.width = (int)(w * page.dotsPerMm);
  page.height = (int)(h * page.dotsPerMm);
  return page;
}

#endif
