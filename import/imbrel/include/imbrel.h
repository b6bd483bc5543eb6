/*
 * Imbrel: the device image-extension host. Image extensions are plug-in
 * libraries in the folder "Imbx" beside Imbrel.dll; a scan records their
 * file types in Imbx\Ftypes.rgs, and every request loads the plug-in
 * registered for the file's extension, calls it and frees it again. Files
 * no extension handles are measured and drawn through the loader host.
 *
 * Results: 1 (or a count) on success, 0 on failure unless told otherwise.
 * Scans and plug-in lookups are serialised inside the library; they may
 * be called from any thread.
 */
#ifndef IMBREL_H
#define IMBREL_H

#include <windows.h>
#include <stdint.h>

#include "base.h"
#include "device.h"
#include "image_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * The image-extension interface (exports of a plug-in in Imbx)
 * ------------------------------------------------------------------- */

typedef int (*ImbxFtypeCallback)(const FileTypeRecord *record);
/* Calls back once per file type; the number of types. */
typedef int (*ImbxEnumFtypeFunc)(ImbxFtypeCallback callback);
/* The file's rectangle x0, y0, x1, y1 in mm; 0 on failure. */
typedef int (*ImbxGetImgSizeFunc)(const char *path, float *rect);
typedef int (*ImbxGetEmbeddedThumbFunc)(const char *path, void *pixels, int32_t *width, int32_t *height);
/* Draws the file into the target rectangle (mm) of the context; matrix:
 * six floats or NULL. 1 when drawn. */
typedef int (*ImbxGdcRegistImgFileFunc)(HGDC gdc, const char *path, HREGS store, float x0, float y0, float x1,
                                        float y1, const float *matrix);

/* ---------------------------------------------------------------------
 * Exports
 * ------------------------------------------------------------------- */

int jImbrel_ScanFtype(void);
int jImbrel_GetFtype(FileTypeRecord *records);
int jImbrel_IsPathAvailable(const char *path);
int jImbrel_GetImgSize(const char *path, float *rect);
int jImbrel_GetEmbeddedThumb(const char *path, void *pixels, int32_t *width, int32_t *height);

/* Results of jImbrel_GdcRegistImgFile. */
#define IMBREL_DRAWN_BY_DEVICE 1
#define IMBREL_DRAWN_AS_BITMAP 2
#define IMBREL_DRAWN_BY_PLUGIN 4

/* Places the image file into the rectangle x0, y0, x1, y1 (mm) of the
 * context, through the matrix (six floats m0..m5: x' = m0 x + m1 y + m4,
 * y' = m2 x + m3 y + m5; NULL the identity). usePlugin: draw through the
 * image extension only; forceBitmap: hand the image as a MemoryBmp even
 * for a plain scale. raw (may be NULL) receives the device call's result. */
int jImbrel_GdcRegistImgFile(HGDC gdc, const char *path, HREGS store, float x0, float y0, float x1, float y1,
                             const float *matrix, int32_t usePlugin, int32_t forceBitmap, int32_t *raw);
/* The image read whole into a 32-bit MemoryBmp on the rectangle's
 * transformed corners; the device layer's result, 0 when unreadable. */
int jImbrel_GdcRegistImgFileAsBitmap(HGDC gdc, const char *path, HREGS store, float x0, float y0, float x1,
                                     float y1, const float *matrix);

#ifdef __cplusplus
}
#endif

#endif /* IMBREL_H */
