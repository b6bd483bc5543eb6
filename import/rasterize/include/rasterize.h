/*
 * Rasterize: renders one source (a drawing through Imbrel, or anything the
 * loader host reads: rasters, PostScript, PDF) into a page image of a given
 * printed size and resolution, turned by quarter turns and optionally
 * mirrored, saved through the loader host (normally a .kxb file); and turns
 * .maf and .shf layouts into copies whose placements point to page images
 * rendered once each.
 *
 * Results: 1 when the output was written completely, else 0.
 */
#ifndef RASTERIZE_H
#define RASTERIZE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef intptr_t (*RastOpenFunc)(intptr_t user);
typedef void (*RastCloseFunc)(intptr_t handle);
typedef void (*RastUpdateFunc)(intptr_t handle, int32_t percent, const char *text);
typedef int32_t (*RastContinueFunc)(intptr_t handle);   /* 0: the user cancelled */

#define RAST_PROGRESS_TEXT 200

/* Progress of a rendering; user 0 switches it off. */
typedef struct RastProgress {
  intptr_t user;
  RastOpenFunc open;
  RastCloseFunc close;
  intptr_t reserved;
  RastUpdateFunc update;
  RastContinueFunc cont;
  char text[RAST_PROGRESS_TEXT];
  intptr_t handle;                /* open's result; 0 while closed */
} RastProgress;

RastProgress *jRastPgsOpen(intptr_t user, RastOpenFunc open, RastCloseFunc close, intptr_t reserved,
                           RastUpdateFunc update, RastContinueFunc cont, const char *text);
void jRastPgsClose(RastProgress *progress);

/* store: a LoaderParamStore (settings store) or NULL; rotation 0, 90, 180
 * or 270 degrees; page 1-based. */
int jRasterizeCreateBitmap(const char *source, const char *output, float sizeX, float sizeY, int32_t xDpi,
                           int32_t yDpi, int32_t quality, void *store, int32_t rotation, int32_t mirror,
                           int32_t page, RastProgress *progress);

int jRasterizeSimplifyMafElems(const char *layout, const char *newLayout, float paperWidth, float paperHeight,
                               int32_t xDpi, int32_t yDpi, int32_t quality, void *store, RastProgress *progress);
int jRasterizeSimplifyShfElems(const char *layout, const char *newLayout, float paperWidth, float paperHeight,
                               int32_t xDpi, int32_t yDpi, int32_t quality, void *store, RastProgress *progress);

#ifdef __cplusplus
}
#endif

#endif /* RASTERIZE_H */
