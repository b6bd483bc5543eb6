/*
 * Pixorb_Eps: the loader plug-in for PostScript, EPS, PDF and Illustrator
 * files, and the EPS saver. Besides the jImgLD_* and jImgSV_* exports of
 * every loader plug-in (image_plugin.h) it offers three file utilities that
 * other deliverables find by name.
 */
#ifndef PIXORB_EPS_H
#define PIXORB_EPS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The page's box in PostScript points: x0, y0, x1, y1. 1 when found. */
int jEps_GetBoundingBox(const char *path, float *box);
typedef int (*EpsGetBoundingBoxFunc)(const char *path, float *box);

/* 1 when the file's comments name CMYK, 0 for RGB, -1 for neither or a
 * file that cannot be read. */
int jEps_GetEpsColorSpace(const char *path);

/* Marks a PostScript file with a creator line as EPS ("%!PS-Adobe-3.0
 * EPSF-3.0"), so that it is cropped to its bounding box. 1 changed, 0 left
 * as it was, -1 when the file cannot be read or rewritten. The file is
 * replaced whole: it is never left half written. */
int jEps_SetEpsFormat(const char *path);

#ifdef __cplusplus
}
#endif

#endif /* PIXORB_EPS_H */
