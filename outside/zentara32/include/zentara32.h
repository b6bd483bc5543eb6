/*
 * Zentara32: the PostScript interpreter library. One entry renders pages of
 * a PostScript, EPS or PDF file and hands each page back row by row.
 *
 *   gsapi_rasterize(argc, argv, callbacks)
 *
 * argv holds Ghostscript's own switches (argv[0] is the library's name, one
 * element may hold several switches separated by blanks) and the file path
 * last. "-sDEVICE=" names the pixel form: a prefix ("ktif", "kbmp", "kbit")
 * and "rgb" (24 bits: R,G,B for ktif, B,G,R otherwise) or "cmyk" (32 bits
 * C,M,Y,K, 0 = no ink). The interpreter always runs in safe mode.
 *
 * For each page: size() once, then row() for rows 0, 1, ... from the top;
 * a callback that answers 1 stops the interpreter. end() comes last, also
 * after a failure. The result is 0 when every page was delivered (or a
 * callback stopped the delivery), a negative value when the file could not
 * be rendered or the run was stopped.
 *
 *   gsapi_rasterize_stop(callbacks)
 *
 * may be called from any thread while gsapi_rasterize runs with the same
 * callback record: the interpreter is ended at once and gsapi_rasterize
 * returns ZENTARA_E_STOPPED soon after (end() still comes). 1 when such a
 * run was found, else 0. A library without this export cannot be stopped.
 */
#ifndef ZENTARA32_H
#define ZENTARA32_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GsRasterCallbacks {
  void *user;
  int (*size)(void *user, int width, int height, int bytesPerRow, int xDpi, int yDpi, int bitsPerPixel);
  int (*row)(void *user, int row, const unsigned char *bytes);
  int (*end)(void *user);
} GsRasterCallbacks;

typedef int (*GsRasterizeFunc)(int argc, char **argv, GsRasterCallbacks *callbacks);
typedef int (*GsRasterizeStopFunc)(GsRasterCallbacks *callbacks);

int gsapi_rasterize(int argc, char **argv, GsRasterCallbacks *callbacks);
int gsapi_rasterize_stop(GsRasterCallbacks *callbacks);

/* Results of gsapi_rasterize. */
#define ZENTARA_OK 0
#define ZENTARA_E_ARGUMENT -1    /* no file, or a device it does not know */
#define ZENTARA_E_START -2       /* the interpreter could not be started */
#define ZENTARA_E_RENDER -3      /* the interpreter failed on the file */
#define ZENTARA_E_OUTPUT -4      /* its page images could not be read */
#define ZENTARA_E_STOPPED -5     /* gsapi_rasterize_stop ended the run */

#ifdef __cplusplus
}
#endif

#endif /* ZENTARA32_H */
