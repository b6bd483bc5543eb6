/*
 * The calibration wizard's numbers: measurement files (CGATS text with
 * spectral columns), densities of measured patches, correction curves of
 * eleven points per ink channel, their edit history and the curve file
 * (.clb) handed to the device layer.
 *
 * Results: 1, a count or a new object on success; 0 or NULL on failure
 * (CgatsReadSets: -1 when the file cannot be opened). Objects made here
 * are freed by their Free call, which accepts NULL.
 */
#ifndef BRINDAK_CALIB_H
#define BRINDAK_CALIB_H

#include <windows.h>
#include <stdint.h>

/* ---------------------------------------------------------------------
 * Measurement files
 * ------------------------------------------------------------------- */

#define SPECTRAL_BANDS 36       /* 380 nm ... 730 nm in steps of 10 nm */
#define CHART_SET_COUNT 161     /* patches of the printed chart */
#define CHART_MAX_CHANNELS 8    /* channels the chart serves */

typedef struct SpectralSet {
  float reflectance[SPECTRAL_BANDS];
} SpectralSet;
static_assert(sizeof(SpectralSet) == 144, "a set is 144 bytes");

/* The chart index of channel c at 10 L % (L 1 ... 10); 0 is the paper. */
inline int ChartSetIndex(int channel, int level) { return level == 0 ? 0 : 20 * channel + 2 * level; }

/* A measurement file read with a small buffer; bytes come one at a time. */
typedef struct CgatsFile {
  HANDLE handle;
  uint8_t buffer[4096];
  DWORD position;
  DWORD length;
} CgatsFile;

/* With sets NULL: the header's NUMBER_OF_SETS. With an array (room for
 * that many): the number of data rows read. -1 for an empty path or a file
 * that cannot be opened; 0 for a negative NUMBER_OF_FIELDS or a missing
 * spectral band. */
int CgatsReadSets(const char *path, SpectralSet *sets);
/* One line without its end into buffer (size >= 2): characters stored plus
 * one when a line end was read; 0 at the end of the file. */
int CgatsReadLine(CgatsFile *file, char *buffer, int size);
/* Cuts text at its tabs in place: the number of fields (at most max), -1
 * for an empty text or max < 1. */
int CgatsSplitFields(char *text, char **fields, int max);
/* Removes blanks, tabs, CR and LF at both ends, never splitting a
 * double-byte character. */
void CgatsTrim(char *text);

/* ---------------------------------------------------------------------
 * Densities and correction curves
 * ------------------------------------------------------------------- */

/* Densities 0 ... 3 of a set (density c mod 4 serves channel c). */
int SpectrumToDensities(const SpectralSet *set, float densities[4]);

typedef struct CorrectionPair {
  int32_t input;    /* percent */
  int32_t output;   /* tenths of a percent */
} CorrectionPair;

/* Pairs of target and current densities of the levels 0, 10 % ...:
 * where the current printer reaches each target density. */
int CorrectionPairsBuild(const float *target, const float *current, int count, CorrectionPair *pairs, int step);

#define CURVE_POINTS 11
#define CURVE_TITLE_SIZE 128

typedef struct CorrectionCurveSet {
  char title[CURVE_TITLE_SIZE];
  int32_t channelCount;
  int16_t limit;
  int16_t *values;  /* channelCount x 11: output of channel c at 10 i % */
} CorrectionCurveSet;

CorrectionCurveSet *CurveSetCreate(int channelCount, int limit);
void CurveSetIdentity(CorrectionCurveSet *set);
int16_t *CurveSetChannel(CorrectionCurveSet *set, int channel);   /* NULL out of range */
int CurveSetFitChannel(CorrectionCurveSet *set, int channel, const CorrectionPair *pairs, int count);
/* The curve file at path with the set's title and the description. */
int CurveSetWriteClb(const CorrectionCurveSet *set, const char *path, const char *description);
void CurveSetFree(CorrectionCurveSet *set);

/* Replaces dips of a channel (a point not above its left neighbour while
 * its right one rises) by the spline through the other points; 1 when a
 * point changed. Endpoints stay. */
int CurveSmoothDips(int16_t values[CURVE_POINTS]);

/* What building the curves needs of the wizard. */
typedef struct CurveBuildInput {
  const char *targetPath;
  const char *currentPath;
  int channelCount;
  int expectedSets;
  int densityLimit;  /* percent, 50 ... 90 */
} CurveBuildInput;

enum CurveBuildResult {
  kCurveBuildOk = 0,
  kCurveBuildTargetFile,   /* the target file's set count is wrong or it cannot be read */
  kCurveBuildCurrentFile,
  kCurveBuildFailed        /* short data, bad densities, short memory */
};

/* Both files' densities into a new curve set (*out, NULL on failure). */
CurveBuildResult CurveBuildFromMeasurements(const CurveBuildInput *input, CorrectionCurveSet **out);

/* ---------------------------------------------------------------------
 * Edit history: snapshots of one channel's values
 * ------------------------------------------------------------------- */

typedef struct HistoryNode {
  uint32_t size;
  struct HistoryNode *previous;
  struct HistoryNode *next;
  uint8_t *data;
} HistoryNode;

typedef struct CurveHistory {
  int32_t capacity;
  int32_t count;
  HistoryNode *first;
  HistoryNode *last;
  HistoryNode *current;  /* NULL: every node is a redo step */
} CurveHistory;

CurveHistory *HistoryCreate(int capacity);
void HistoryClear(CurveHistory *history);
void HistoryFree(CurveHistory *history);
int HistoryPush(CurveHistory *history, uint32_t size, const void *data);
uint32_t HistoryGetCurrent(const CurveHistory *history, void *out);
int HistoryMove(CurveHistory *history, int steps);
int HistoryUndoCount(const CurveHistory *history);
int HistoryRedoCount(const CurveHistory *history);
HistoryNode *HistoryNodeCreate(uint32_t size);
void HistoryNodeFree(HistoryNode *node);

#endif
