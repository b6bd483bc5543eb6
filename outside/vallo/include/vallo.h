/*
 * Vallo: reader of colour-target tables for the colour library.
 *
 * A target table maps CMYK to RGB on a 17-point grid per axis. Its file is
 * text: an optional "TITLE=" line, then a line "#begindata" and one line
 * per node with the input levels C, M, Y, K and the output R, G, B
 * (integers separated by tabs, blanks or commas). Grid index v stands for
 * the level 16v - v/16 (0, 16, ..., 240, 255); nodes without a line keep
 * the plain conversion R = (255 - C)(255 - K) / 255 (G from M, B from Y).
 *
 * One target is open at a time in a process; the calls are not meant to
 * run on two threads at once.
 */
#ifndef VALLO_H
#define VALLO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VALLO_OK 0
#define VALLO_NO_FILE 1       /* missing or unreadable file */
#define VALLO_NOT_TABLE 2     /* no "#begindata" line */
#define VALLO_NO_MEMORY 3

/* Opens the target table at `path`, closing one that was open; 0 on
 * success, a VALLO_ code otherwise. */
int LutOpen(const char *path);

/* Closes the open target table. */
void LutClose(void);

/* The open table's title (at most size - 1 bytes) and its grid points;
 * 0 when no table is open. */
int GetLutInfo(char *title, int size);

/* The RGB of one CMYK colour through the open table (quadrilinear
 * interpolation); rgb receives three bytes. 1, or 0 when no table is open
 * or an argument is NULL. */
int ConvertToRgb(const uint8_t *c, const uint8_t *m, const uint8_t *y, const uint8_t *k, uint8_t *rgb);

#ifdef __cplusplus
}
#endif

#endif
