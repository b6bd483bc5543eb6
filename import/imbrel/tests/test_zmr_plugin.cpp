// A test image extension standing in for the drawing-file extension: type
// ZMR, "(*.zmr)", "*.zmr". Its files are text:
//
//   ZMR <width mm> <height mm>
//   <RGB of page 1, hex> ...      one colour a page; above FFFFFF none
//
// A page draws as its colour over the whole target rectangle with a blue
// top-left quarter, so placement and orientation can be checked.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base.h"
#include "device.h"
#include "image_plugin.h"

namespace {

char gSelf[MAX_PATH];

struct ZmrFile {
  float width = 0, height = 0;
  uint32_t colours[16];
  int pages = 0;
};

bool ReadZmr(const char *path, ZmrFile *file) {
  FILE *f = fopen(path, "r");
  if (!f) return false;
  bool ok = fscanf(f, "ZMR %f %f", &file->width, &file->height) == 2 && file->width > 0 && file->height > 0;
  unsigned colour;
  while (ok && file->pages < 16 && fscanf(f, "%x", &colour) == 1) file->colours[file->pages++] = colour;
  fclose(f);
  return ok && file->pages > 0;
}

void Point(const float *m, float x, float y, float *out) {
  out[0] = m ? m[0] * x + m[1] * y + m[4] : x;
  out[1] = m ? m[2] * x + m[3] * y + m[5] : y;
}

void Quad(HGDC gdc, const float *m, float x0, float y0, float x1, float y1) {
  float p[2];
  jGdcBeginPath(gdc, 5);
  Point(m, x0, y0, p);
  jGdcMoveTo(gdc, p[0], p[1]);
  Point(m, x1, y0, p);
  jGdcLineTo(gdc, p[0], p[1]);
  Point(m, x1, y1, p);
  jGdcLineTo(gdc, p[0], p[1]);
  Point(m, x0, y1, p);
  jGdcLineTo(gdc, p[0], p[1]);
  jGdcClosePath(gdc);
  jGdcEndPath(gdc, GDC_PATH_WINDING);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) GetModuleFileNameA(instance, gSelf, sizeof gSelf);
  return TRUE;
}

extern "C" int jImbx_EnumFtype(ImgFtypeCallback callback) {
  if (!callback) return 0;
  FileTypeRecord record;
  memset(&record, 0, sizeof record);
  memcpy(record.DLL, gSelf, sizeof record.DLL);
  strcpy(record.NAME, "ZMR");
  strcpy(record.EXT, "(*.zmr)");
  strcpy(record.FILTER, "*.zmr");
  callback(&record);
  return 1;
}

extern "C" int jImbx_GetImgSize(const char *path, float *rect) {
  ZmrFile file;
  if (!path || !rect || !ReadZmr(path, &file)) return 0;
  rect[0] = rect[1] = 0;
  rect[2] = file.width;
  rect[3] = file.height;
  return 1;
}

extern "C" int jImbx_GetEmbeddedThumb(const char *, void *, int32_t *width, int32_t *height) {
  if (width) *width = 0;
  if (height) *height = 0;
  return 7;   // a value the host passes on unchanged
}

extern "C" int jImbx_GdcRegistImgFile(HGDC gdc, const char *path, HREGS store, float x0, float y0, float x1,
                                      float y1, const float *matrix) {
  ZmrFile file;
  if (!gdc || !path || !ReadZmr(path, &file)) return 0;
  int page = 1;
  char value[REGS_VALUE_BUFFER];
  if (store && jRegsOpenDirectory(store, "\\IMBREL_ZMR") && jRegsGetKey(store, "TARGET_PAGE", value))
    page = atoi(value);
  if (page < 1 || page > file.pages) return 0;
  uint32_t rgb = file.colours[page - 1];
  if (rgb <= 0xFFFFFF) {
    jGdcSetFillColor(gdc, (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
    Quad(gdc, matrix, x0, y0, x1, y1);
  }
  jGdcSetFillColor(gdc, 0xFF0000);
  Quad(gdc, matrix, x0, (y0 + y1) / 2, (x0 + x1) / 2, y1);
  return 1;
}
