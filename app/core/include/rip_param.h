/*
 * RipParam: how a source is rasterised; the keys are also the option keys
 * of the image loaders. Stored as "%d" values in a settings store's current
 * directory, TARGET_PAGE (1-based) first when a page is given.
 */
#ifndef RIP_PARAM_H
#define RIP_PARAM_H

#include <stdint.h>

#include "base.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RipParam {
  int32_t dpiX, dpiY;        /* DPI_X, DPI_Y */
  int32_t colorSpace;        /* COLORSPACE: 0 RGB, 1 CMYK */
  int32_t colorMode;         /* COLORMODE */
  int32_t cieColor;          /* CIECOLOR */
  int32_t antiAlias;         /* ANTIALIAS */
  int32_t psToEps;           /* PSTOEPS */
  int32_t limitFlag;         /* LIMIT_FLG */
  int32_t limitPx, limitPy;  /* LIMIT_PX, LIMIT_PY */
  int32_t limitPixelFlag;    /* LIMIT_PFLG */
  int32_t limitFileSize;     /* LIMIT_FSIZE, MB */
  int32_t limitFileFlag;     /* LIMIT_FSFLG */
  int32_t quality;           /* QUALITY: 0, 1, 2 */
  int32_t csGuess;           /* CS_GUESS */
} RipParam;

/* Each returns 0 only for missing arguments. */
int RipParamInit(RipParam *rip);
int RipParamWrite(HREGS store, const RipParam *rip, const int32_t *targetPage);
int RipParamRead(HREGS store, RipParam *rip, int32_t *targetPage);

#ifdef __cplusplus
}
#endif

#endif /* RIP_PARAM_H */
