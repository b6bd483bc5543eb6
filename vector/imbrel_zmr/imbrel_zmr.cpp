// Imbrel_Zmr: the drawing-file extension of the image-extension host. It
// offers one file type, drawing files (.zmr), and serves the host's four
// requests through Zmrbind: the type list, the paper size, the embedded
// preview, and the drawing placed on a device drawing context.
//
// The host loads the library for each request and frees it afterwards;
// nothing but the type record outlives a call. Zmrbind is bound for each
// request from the program folder (ZmrLibrary).
#include <string.h>

#include "imbrel_zmr_internal.h"
#include "no_throw.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) return ZmrTypeFill(instance) ? TRUE : FALSE;
  return TRUE;
}

extern "C" int jImbx_EnumFtype(ImgFtypeCallback callback) {
  if (!callback) return 0;
  return NoThrow(0, [&] {
    FileTypeRecord record = ZmrType();
    callback(&record);
    return 1;
  });
}

extern "C" int jImbx_GetImgSize(const char *path, float *rect) {
  if (!path || !rect) return 0;
  return NoThrow(0, [&] {
    ZmrLibrary zmr;
    return zmr.PassesTypeTest(path) ? zmr.getPaper(path, rect) : 0;
  });
}

extern "C" int jImbx_GetEmbeddedThumb(const char *path, void *pixels, int32_t *width, int32_t *height) {
  if (!path) return 0;
  return NoThrow(0, [&] {
    ZmrLibrary zmr;
    return zmr.PassesTypeTest(path) ? zmr.loadPreview(path, pixels, width, height) : 0;
  });
}

extern "C" int jImbx_GdcRegistImgFile(HGDC gdc, const char *path, HREGS store, float x0, float y0, float x1,
                                      float y1, const float *matrix) {
  if (!gdc || !path) return 0;
  return NoThrow(0, [&] {
    ZmrLibrary zmr;
    if (!zmr.PassesTypeTest(path)) return 0;
    ZmrMatrix m{1, 0, 0, 1, 0, 0};
    if (matrix) memcpy(&m, matrix, sizeof m);
    ZmrFontSettings settings;
    ZmrReadFontSettings(store, &settings);
    float paper[4];
    if (zmr.getPaper(path, paper)) {
      ZmrMatrix placed;
      if (!ZmrPaperMatrix(paper, x0, y0, x1, y1, m, &placed)) return 0;
      m = placed;
    }
    return zmr.registObject(path, gdc, &m, &settings);
  });
}
