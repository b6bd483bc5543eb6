/*
 * Zmrbind: the reader of drawing files (.zmr). A drawing file is a
 * container of tagged chunks: a document chunk with the paper rectangle and
 * the layer table, an optional preview picture, and one chunk per object
 * (paths, bitmaps, metafiles, tiled paths, three-dimensional objects,
 * texts). jZmrRegistObject reads the objects into a tree and draws them on
 * a Device drawing context.
 *
 * Contract of every export: 1 (or a byte count) on success, 0 on failure;
 * every pointer argument is tested first; a damaged file fails cleanly and
 * is always closed; no exception crosses an export.
 */
#ifndef ZMRBIND_H
#define ZMRBIND_H

#include <stdint.h>

#include "device.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Maps a drawing point (x, y) in millimetres to the device:
 * x' = a x + b y + e, y' = c x + d y + f. NULL is the identity. */
typedef struct ZmrMatrix {
  float a, b, c, d, e, f;
} ZmrMatrix;

/* Text settings of one drawing call. fontTable is set while drawing. */
typedef struct ZmrFontSettings {
  int32_t targetPage;       /* 0-based */
  char fontFolder[260];
  char fontListFile[260];
  int32_t fontListDecoding; /* 1 by default */
  void *fontTable;
} ZmrFontSettings;

/* 1 when the file is a valid drawing container. */
int jZmrIsValidFile(const char *path);
/* Byte size of the preview as 24-bit rows of ((w * 3 + 3) / 4) * 4 bytes;
 * with pixels, also fills them (blue, green, red). width and height may
 * be NULL. 0 without a readable preview. */
int jZmrLoadPreviewBitmap(const char *path, void *pixels, int *width, int *height);
/* Paper rectangle x0, y0, x1, y1 in millimetres. */
int jZmrGetPaper(const char *path, float *rect);
/* Reads the drawing and draws it on the drawing context through matrix
 * (NULL: identity); settings may be NULL. 1 when the drawing has at least
 * one top-level object. */
int jZmrRegistObject(const char *path, HGDC gdc, const ZmrMatrix *matrix, ZmrFontSettings *settings);

#ifdef __cplusplus
}
#endif

#endif /* ZMRBIND_H */
