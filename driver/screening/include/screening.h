/*
 * Screening: the dot shapes and threshold cells of the amplitude-modulated
 * screens, and the screening of one row of the printer driver's pages.
 * A static library compiled into the printer driver and the separation
 * tool.
 *
 * A threshold cell is n x n int32 thresholds, row-major (row i, column j),
 * each 0 ... SCREEN_LEVEL_MAX. A dot is set where the threshold is below
 * the tone: a 12-bit tone (0 ... 4080) times 16, so that 4080 sets every
 * dot and 0 none.
 *
 * Results: 1 on success, 0 on failure (NULL for a cell); every pointer is
 * tested first. Cells come from jMemAlloc and are freed with jMemFree.
 */
#ifndef SCREENING_H
#define SCREENING_H

#include <stdint.h>
#include "halvern.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Dot shapes and threshold cells
 * ------------------------------------------------------------------- */

/* DotShape codes. */
#define DOT_EUCLIDEAN 0
#define DOT_ROUND 1
#define DOT_ELLIPTICAL_1 2
#define DOT_ELLIPTICAL_2 3
#define DOT_LINE 4
#define DOT_LINE_90 5
#define DOT_SQUARE_1 6
#define DOT_SQUARE_2 7
#define DOT_SHAPE_COUNT 8

#define SCREEN_LEVEL_MAX 65024 /* 254 * 256 */
#define SCREEN_CELL_SIZE 128   /* the driver's cells */

/* The shape's name as the dot-shape lists show it; NULL outside 0 ... 7. */
const char *DotShapeName(int32_t shape);

/* A block of 2 n^2 int32: the n x n thresholds, then the spot values
 * (times 65536) they were ranked from. NULL for a shape outside 0 ... 7,
 * n outside 1 ... 16383 or short memory. */
int32_t *ScreenCellCreate(int32_t shape, int32_t n);

/* ---------------------------------------------------------------------
 * Screen of one plane: its cell, rotation and pitch
 * ------------------------------------------------------------------- */

typedef struct ScreenPlane {
  int32_t *cell;  /* from ScreenCellCreate */
  int32_t size;   /* n */
  float sine;     /* of the screen angle */
  float cosine;
  float pitch;    /* cell pitch in dots */
} ScreenPlane;

/* Builds the cell of shape (size x size) and the rotation and pitch of a
 * screen of lpi lines per inch at angle degrees on a dpiX device. 0 (the
 * plane left empty) for a bad shape or size, a ruling that gives no
 * positive finite pitch, a non-finite angle or short memory. */
int32_t ScreenPlaneInit(ScreenPlane *plane, int32_t shape, int32_t size, float angle, int32_t dpiX,
                        float lpi);
/* Frees the cell and empties the plane; an empty plane is allowed. */
void ScreenPlaneRelease(ScreenPlane *plane);

/* The threshold at the rotated position (u, w) in dots: the cell is laid
 * out every pitch dots and read bilinearly between its four nearest
 * entries. 0 ... SCREEN_LEVEL_MAX; -1 for a missing or malformed plane. */
int32_t ScreenThreshold(const ScreenPlane *plane, float u, float w);

/* ---------------------------------------------------------------------
 * Screening of one row of the printer driver
 *
 * A row is count LinePixels. The destination is the row's screened planes:
 * byte column j holds four bytes, one per plane (C, M, Y, K/W), with pixel x
 * at bit 0x80 >> (x % 8) of column x / 8:
 *
 *   [C0 M0 Y0 K0][C1 M1 Y1 K1] ...    (count + 7) / 8 columns
 *
 * enables holds four flags; density the four density factors in percent.
 * With clearRow set (a single row buffer), the enabled planes' bytes are
 * cleared first; otherwise bits are only added.
 * ------------------------------------------------------------------- */

#define LINE_CLASS_EMPTY 0
#define LINE_CLASS_PROCESS 1
#define LINE_CLASS_SPOT 4

typedef struct LinePixel {
  int16_t value[4];   /* C, M, Y, K/W: 0 ... 4080 */
  int16_t kind;
  int16_t pixelClass; /* LINE_CLASS_*: 0 is no toner at all */
} LinePixel;

/* Dot screening of row y (counted from the top of the drawn area). */
int32_t ScreenRowDots(const ScreenPlane planes[4], const int32_t density[4], const LinePixel *row,
                      int32_t count, int32_t y, const int32_t enables[4], uint8_t *planeRow,
                      int32_t clearRow);

/* Error-diffusion screening through diffusion, a handle of four planes in
 * one-bit mode; line is the caller's buffer of count * 4 int16 for the
 * diffusion input. The result of jErrDiffConvertLine. */
int32_t ScreenRowDiffusion(ErrDiffHandle *diffusion, int16_t *line, const int32_t density[4],
                           const LinePixel *row, int32_t count, const int32_t enables[4],
                           uint8_t *planeRow, int32_t clearRow);

/* ScreenRowDiffusion in two steps, so that the tones of later rows can be
 * made (on other threads) while a row is diffused, rows strictly in turn:
 * ScreenDiffusionTones fills line (count * 4 int16) with the enabled
 * planes' tones of the row after their density factors, leaving the other
 * planes' entries, which the diffusion does not read; ScreenRowDiffusedTones
 * diffuses such a line into planeRow (1, or 0 as ScreenRowDiffusion). */
void ScreenDiffusionTones(const int32_t density[4], const LinePixel *row, int32_t count,
                          const int32_t enables[4], int16_t *line);
int32_t ScreenRowDiffusedTones(ErrDiffHandle *diffusion, const int16_t *line, int32_t count,
                               const int32_t enables[4], uint8_t *planeRow, int32_t clearRow);

#ifdef __cplusplus
}
#endif

#endif /* SCREENING_H */
