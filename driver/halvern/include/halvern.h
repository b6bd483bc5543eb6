/*
 * Halvern: the halftoning library of the printer driver.
 *
 * Three codecs over rows of multi-plane tone values:
 *   - error diffusion (jErrDiff*): serpentine diffusion with a level-dependent
 *     kernel, threshold curve and noise, one- or two-bit dots;
 *   - fixed binarisation (jSimpBin*): one threshold, with an optional
 *     two-line routine that gives edge pixels smaller dots;
 *   - run-length compression (jRleComp*) of raster rows, as count and byte
 *     pairs or as PackBits.
 *
 * Contract of every export: creation returns a handle or NULL; other calls
 * return 1 (or a length) on success and 0 (or -1 for a length) on failure;
 * every pointer argument is tested first; a NULL handle may be released.
 * Handles come from jMemAlloc and are released only through their own
 * Release or Close call.
 *
 * Input lines hold int16 values, P values per pixel next to each other
 * (pixel x, plane p at x * P + p). Output rows have the same interleave,
 * P bytes per byte column:
 *
 *   one bit per pixel   byte column x / 8, bit 0x80 >> (x % 8)
 *   two bits per pixel  byte column x / 4, pair k = x % 4:
 *                       high bit 0x80 >> 2k, low bit 0x40 >> 2k
 *
 *   byte column j:  [ plane 0 | plane 1 | ... | plane P-1 ]
 *
 * The routines only set bits; the caller clears the row.
 */
#ifndef HALVERN_H
#define HALVERN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Error diffusion
 *
 * Output modes: 0 one bit; 1 low bit, 2 high bit, 3 both bits of a pair;
 * 4 three levels (both bits full, high bit medium, low bit small).
 * ------------------------------------------------------------------- */

typedef struct ErrDiffHandle ErrDiffHandle;

/* maxLevel and amplitude are taken as int16; thresholds (small, medium)
 * may be NULL for maxLevel / 4 and maxLevel / 2. The noise table holds
 * rand() % (2 * amplitude + 1) - amplitude per entry, from the C library's
 * generator sequence seeded with the current time in seconds. */
ErrDiffHandle *jErrDiffCreateEx(int32_t width, int32_t planes, int32_t maxLevel, int32_t mode,
                                const int16_t *thresholds, int32_t amplitude, int32_t noiseSize,
                                int32_t edgeMode, int32_t curve);
/* As jErrDiffCreateEx with curve 0; amplitude is taken as a signed byte. */
ErrDiffHandle *jErrDiffCreate(int32_t width, int32_t planes, int32_t maxLevel, int32_t mode,
                              const int16_t *thresholds, int32_t amplitude, int32_t noiseSize,
                              int32_t edgeMode);
/* Line counter, noise position, carried error and edge history to zero. */
ErrDiffHandle *jErrDiffInit(ErrDiffHandle *handle);
void jErrDiffRelease(ErrDiffHandle *handle);
/* Redraws the noise table from the sequence of seed (as after srand(seed))
 * and rewinds it, so that a run can be repeated exactly. 1, or 0 without
 * a handle. */
int32_t jErrDiffSeedNoise(ErrDiffHandle *handle, uint32_t seed);
/* One line of count pixels (at most the width is used). previous is the
 * caller's previous input line, required in edge mode. enables holds one
 * flag per plane, NULL for all. 1, or 0 with nothing changed. */
int32_t jErrDiffConvertLine(ErrDiffHandle *handle, const int16_t *input, const int16_t *previous,
                            uint8_t *output, int32_t count, const int32_t *enables);

/* ---------------------------------------------------------------------
 * Fixed binarisation
 *
 * Modes 0 ... 3 as for error diffusion. option 0 runs the single-line
 * routine; 1 or 2 with mode 2 or 3 run the two-line routine, which reads
 * the next input line and marks the pixels at the edge of an inked area
 * (option 2 also widens the medium-dot ring of mode 3 sideways).
 * ------------------------------------------------------------------- */

typedef struct SimpBinHandle SimpBinHandle;

/* threshold 0 ... 32767; a pixel is inked when its value is above it. */
SimpBinHandle *jSimpBinCreate(int32_t width, int32_t planes, int32_t mode, int32_t threshold,
                              int32_t option);
SimpBinHandle *jSimpBinInit(SimpBinHandle *handle);
void jSimpBinRelease(SimpBinHandle *handle);
int32_t jSimpBinConvertLine(SimpBinHandle *handle, const int16_t *input, const int16_t *next,
                            uint8_t *output, int32_t count, const int32_t *enables);

/* ---------------------------------------------------------------------
 * Run-length compression of raster rows
 *
 * Mode 1: PackBits (PCL method 2): control n >= 0 is followed by n + 1
 * literal bytes, n < 0 by one byte repeated 1 - n times.
 * Other modes: count and byte pairs (PCL method 1): (c, b) is c + 1
 * copies of b.
 *
 * Feed the bytes one by one, then close the last run with a NULL byte.
 * ------------------------------------------------------------------- */

typedef struct RleHandle RleHandle;

RleHandle *jRleCompOpen(int32_t capacity, int32_t mode);
int32_t jRleCompInit(RleHandle *handle);
/* The output length, or -1 (nothing added) without a handle or when fewer
 * than two bytes of capacity remain. */
int32_t jRleCompAddByte(RleHandle *handle, const uint8_t *byte);
/* The output bytes; their count goes to *length when length is given. */
const uint8_t *jRleCompGetSeq(RleHandle *handle, int32_t *length);
void jRleCompClose(RleHandle *handle);

#ifdef __cplusplus
}
#endif

#endif /* HALVERN_H */
