/*
 * Lineova contour effects: the weld engine, the weld operations and their
 * dialogs, and the envelope shape effect with its dialog.
 *
 * The weld engine combines the closed outlines of one path by a boolean
 * rule. It keeps its work tables in process-wide storage, as do the
 * dialogs their working records: one weld call (engine or operation) and
 * one instance of each dialog at a time per process, without a lock.
 *
 * Operations work in place on the caller's path and return 1 on success,
 * 0 on failure (a NULL pointer included); a failing step leaves what the
 * steps before it did. Dialogs return 1 after OK (the record written back),
 * 0 after Cancel (the record untouched), -1 when the dialog cannot be
 * created.
 */
#ifndef LINEOVA_WELD_API_H
#define LINEOVA_WELD_API_H

#include <windows.h>

#include <stdint.h>

#include "lineova.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Weld engine
 *
 * A positive outline has winding number +1 inside (its side of least x
 * runs toward increasing y). An outline that arrives negative is a hole.
 * The result's outer outlines are positive and its holes negative.
 * ------------------------------------------------------------------- */

typedef enum WeldMode {
  WELD_UNION = 1,        /* covered at least once */
  WELD_INTERSECT = 2,    /* covered at least twice */
  WELD_HOLLOW = 3,       /* covered exactly once */
  WELD_CLEANUP = 4       /* union rule over every outline (any other value too) */
} WeldMode;

/* Capacities of the work tables; a path that needs more fails with 0. */
#define WELD_MAX_LOOPS 99999        /* subpaths (one record stays for the classification) */
#define WELD_MAX_SEGMENTS 1000000   /* straight segments and their pieces */
#define WELD_MAX_CROSSINGS 10000    /* crossing points of one segment, crossings of one scan line */

int jWeldCombineVect(VectPath *path, int32_t mode);

/* ---------------------------------------------------------------------
 * Weld operations: parameter records of 32-bit words
 * ------------------------------------------------------------------- */

typedef struct WeldOffsetParams {
  float amount;        /* path units */
  int32_t inward;      /* 1 = inward (the amount negated), else outward */
  int32_t horizontal;  /* axis flags: one set alone picks that axis, else both */
  int32_t vertical;
  int32_t join;        /* 4 miter, 5 round, 6 bevel */
  float miterLimit;
  int32_t keep;        /* non-zero: the input outlines follow the offset ones */
  int32_t refit;       /* non-zero: curves fitted onto the flattened runs */
} WeldOffsetParams;

typedef struct WeldWidenParams {
  float width;
  int32_t cap;         /* 1 square, 2 round, 3 flat */
  int32_t join;        /* 4 miter, 5 round, 6 bevel */
  float miterLimit;
  int32_t refit;
} WeldWidenParams;

typedef enum WeldShadowKind {
  WELD_SHADOW_BLOCK = 0,
  WELD_SHADOW_DROP = 1,
  WELD_SHADOW_CAST = 2,
  WELD_SHADOW_PERSPECTIVE = 3
} WeldShadowKind;

typedef struct WeldShadowParams {
  int32_t kind;        /* WeldShadowKind */
  int32_t option;      /* 0..5: what is united with or cut from what */
  float x, y;          /* offset of the shadow */
  float reduction;     /* perspective: far face in percent of the shape */
  float offset;        /* offset amount of options 2 to 5 */
  float width, height; /* object size, for the dialog's preview only */
  int32_t refit;
} WeldShadowParams;

typedef struct WeldStripeParams {
  float stripe;        /* stripe width W; W + S must be above 0 */
  float slit;          /* slit width S */
  int32_t direction;   /* 0 horizontal, 1 vertical, other: at `angle` */
  float angle;         /* degrees */
  int32_t refit;
} WeldStripeParams;

int jWeldExecute(int32_t mode, VectPath *path);
int jWeldOffset(const WeldOffsetParams *params, VectPath *path);
int jWeldWiden(const WeldWidenParams *params, VectPath *path);
int jWeldShadow(const WeldShadowParams *params, VectPath *path);
int jWeldStripe(const WeldStripeParams *params, VectPath *path);

/* ---------------------------------------------------------------------
 * Weld dialogs (owner window, record)
 * ------------------------------------------------------------------- */

int jWeldDlg(HWND owner, int32_t *mode);
int jWeldOffsetDlg(HWND owner, WeldOffsetParams *params);
int jWeldShadowDlg(HWND owner, WeldShadowParams *params);
int jWeldStripeDlg(HWND owner, WeldStripeParams *params);
int jWeldWidenDlg(HWND owner, WeldWidenParams *params);

/* ---------------------------------------------------------------------
 * Envelope shape effect
 *
 * One of 32 shapes moves the y or the x coordinate of every point by a
 * sine of the other coordinate, inside the box (x0, y0)-(x1, y1). A box of
 * zero width or height is refused (0, the path untouched) for shapes 1 to
 * 32; other shape numbers move no point.
 * ------------------------------------------------------------------- */

typedef struct ShapeEffectParams {
  int32_t shape;       /* 1..32 */
  int32_t rate;        /* percent; the dialog keeps 0..100 */
  float x0, y0, x1, y1;
} ShapeEffectParams;

int jVectransShapeEffect(const ShapeEffectParams *params, VectPath *path);
int jVectransShapeDlg(HWND owner, ShapeEffectParams *params);

#ifdef __cplusplus
}
#endif

#endif
