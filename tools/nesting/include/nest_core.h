/*
 * The nesting editor's model: the document with its fixed list of placed
 * jobs, the undo history of whole-list snapshots, the placement geometry
 * between layout coordinates (y down from the sheet's top-left) and the
 * preview's model coordinates (y up), the parameter panel's job table and
 * paper presets, and the automatic layout. Plain data and computation:
 * nothing here creates a window.
 *
 * Contract: operations return 1 (or a count or index) on success and 0 on
 * failure (-1 for the undo calls and for indexes); a NULL argument fails
 * and changes nothing. Millimetres throughout, 32-bit floats.
 */
#ifndef NEST_CORE_H
#define NEST_CORE_H

#include <windows.h>
#include <stdint.h>

#include "base.h"
#include "planora.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NEST_JOB_CAPACITY 30
#define NEST_UNDO_DEPTH 10
#define NEST_PRESET_CAPACITY 30

/* ---------------------------------------------------------------------
 * Environment, jobs and the document
 * ------------------------------------------------------------------- */

typedef struct NestEnv {
  char inputFolder[MAX_PATH];
  char outputFolder[MAX_PATH];
  char sendFolder[MAX_PATH];
  float paperX0, paperY0, paperX1, paperY1;
  float marginTop, marginBottom, marginLeft, marginRight;
  float intervalVertical, intervalHorizontal;
  int32_t overPaper;
  int32_t guideView;
  int32_t guideSnap;
  int32_t guideColour; /* COLORREF */
} NestEnv;

/* One placed image. The corners are the axis-aligned box: left-top,
 * right-top, left-bottom, right-bottom (x, y each, layout coordinates). */
typedef struct NestJob {
  char sourcePath[MAX_PATH];
  char imagePath[MAX_PATH];
  char thumbnailPath[MAX_PATH];
  int32_t index;
  int32_t selected;
  float corners[8];
  float x, y;
  float width, height;
  float naturalWidth, naturalHeight;
  int32_t zOrder;
  int32_t rotation; /* 0, 90, 180, 270 */
  int32_t mirror;
  int32_t page;
  int32_t found;
  int32_t colourMode;
} NestJob;

typedef struct NestJobList {
  NestJob *items; /* NEST_JOB_CAPACITY records; the first count are in use */
  int32_t count;
  int32_t capacity;
} NestJobList;

typedef struct NestDocument {
  NestJobList *jobs;
  char projectPath[MAX_PATH];
  float zoomX, zoomY;
  NestEnv env;
  HREGS design;
} NestDocument;

/* A job's placement on its way to and from a panel row or the canvas. */
typedef struct NestJobParam {
  char name[MAX_PATH];
  char path[MAX_PATH];
  float x, y, width, height;
  int32_t zOrder;
  int32_t rotation;
  int32_t mirror;
  int32_t page;
  int32_t found;
} NestJobParam;

typedef struct NestUndoRing {
  NestJobList *snapshots[NEST_UNDO_DEPTH];
  int32_t current;
  int32_t count;
} NestUndoRing;

/* Folders default to the program folder (the running program's). */
void NestEnvDefaults(NestEnv *env);
/* The running program's folder, without a trailing backslash. */
void NestProgramFolder(char *folder, size_t size);
/* <program folder>\Plasket.rgs, the editor's settings file. */
void NestSettingsPath(char *path, size_t size);

/* Removes leftover working copies of <program folder>\Nesting first. */
NestDocument *NestDocumentCreate(void);
int NestDocumentFree(NestDocument *document);
void NestDocumentReset(NestDocument *document);

NestJobList *NestJobListCreate(void);
/* Deletes the working copy and thumbnail of each record in use. */
int NestJobListFree(NestJobList *list);
void NestJobReset(int32_t first, NestJob *records, int32_t end);
int NestJobDelete(NestJobList *list, int32_t index);
int NestJobSetFromParam(const NestJobParam *param, NestJob *job);
int NestJobGetParam(const NestJob *job, NestJobParam *param);

NestUndoRing *NestUndoCreate(void);
int NestUndoFree(NestUndoRing *ring);
int NestUndoReset(NestUndoRing *ring, const NestJobList *list);
int NestUndoPush(const NestJobList *list, NestUndoRing *ring);
int NestUndoUndo(NestJobList *list, NestUndoRing *ring);
int NestUndoRedo(NestJobList *list, NestUndoRing *ring);

/* ---------------------------------------------------------------------
 * Placement geometry. A corner set is six floats: left-top, right-top and
 * left-bottom of the image itself, model coordinates (y up).
 * ------------------------------------------------------------------- */

typedef struct NestCornerDiff {
  float dx, dy;
  float sx, sy;
  float angle; /* radians, counter-clockwise, -pi .. pi */
  int32_t mirror;
} NestCornerDiff;

/* out = (x0, -y1, x1, -y0). */
int LayoutRectToModel(float x0, float y0, float x1, float y1, float *out);
int CornersTransform(const float *corners, float dx, float dy, float sx, float sy, float angle, int mirror,
                     float *out);
int CornersCompare(const float *reference, const float *corners, NestCornerDiff *out);
int NestJobAlignGet(const NestJob *job, BitmapAlign *align);
/* 1 when the job's box lies wholly outside the paper rectangle (layout
 * coordinates): nothing of it is printed. A box touching an edge from
 * outside is outside. */
int NestJobOffSheet(const NestJob *job, float x0, float y0, float x1, float y1);
int NestJobSetFromCorners(NestJob *job, const float *corners, int32_t zOrder);

/* The canvas's working record of one bitmap in one edit step (layout
 * orientation: y down, move y positive downwards). */
typedef struct CanvasPlacement {
  float x, y;
  float moveX, moveY;
  float width, height;
  float naturalWidth, naturalHeight;
  float scaleX, scaleY;
  int32_t turn;
  int32_t mirror;
  float corners[8];
} CanvasPlacement;

int CornersToPlacement(const float *corners, CanvasPlacement *placement);
/* corners: in and out. */
int PlacementApply(float *corners, const CanvasPlacement *placement);

/* Quarter turn of a direction angle: 1 for pi/4 <= a < 3pi/4, 2 for
 * a >= 3pi/4 or a < -3pi/4, 3 for -3pi/4 <= a < -pi/4, else 0. */
int QuarterOfAngle(float angle);

/* ---------------------------------------------------------------------
 * Handles of the canvas selection box (model units, x0 <= x1, y0 <= y1)
 * ------------------------------------------------------------------- */

#define NEST_DRAG_MOVE 0
#define NEST_DRAG_SCALE 1
#define NEST_DRAG_TURN 2

/* kind: NEST_DRAG_*; handle 0..7 for a scale, -1 otherwise. Returns 1;
 * *inside says whether the point lies in the box. */
int HandleHitTest(int *kind, int *handle, const float *box, float x, float y, int *inside);
/* band: x0, y0, x1, y1 with x0 <= x1, y0 <= y1. */
int BandTouches(const float *band, const float *corners);

/* ---------------------------------------------------------------------
 * The parameter panel's job table and paper presets
 * ------------------------------------------------------------------- */

typedef struct NestJobRow {
  char name[MAX_PATH];
  char path[MAX_PATH];
  int32_t index;
  int32_t selected;
  float x, y, width, height;
  float naturalWidth, naturalHeight;
  int32_t zOrder;
  int32_t rotation;
  int32_t mirror;
  int32_t page;
  int32_t found;
} NestJobRow;

typedef struct JobRowTable {
  NestJobRow rows[NEST_JOB_CAPACITY];
  int32_t count;
  int32_t capacity;
} JobRowTable;

typedef struct PaperPreset {
  char name[MAX_PATH];
  float width, height;
} PaperPreset;

typedef struct PaperPresetList {
  PaperPreset items[NEST_PRESET_CAPACITY];
  int32_t count;
  int32_t capacity;
} PaperPresetList;

/* The panel's layout figures. */
typedef struct NestSheet {
  float paperX0, paperY0, paperX1, paperY1;
  float marginTop, marginBottom, marginLeft, marginRight;
  float intervalVertical, intervalHorizontal;
} NestSheet;

void JobRowReset(int32_t first, NestJobRow *rows, int32_t end);
void RowTableInit(JobRowTable *table);
int RowTableAppend(JobRowTable *table, const NestJobParam *param);
int RowTableSet(JobRowTable *table, const NestJobParam *param, int32_t row);
int RowTableGet(const JobRowTable *table, NestJobParam *param, int32_t row);
int RowTableGetByZOrder(const JobRowTable *table, NestJobParam *param, int32_t zOrder);
/* The row holding the z-order; 0 for a z-order outside the rows. */
int RowTableByZOrder(const JobRowTable *table, int32_t zOrder);
int RowTableDelete(JobRowTable *table, int32_t row);
/* Swaps the z-order of the row with the row holding z-order + step. */
int RowTableZOrderStep(JobRowTable *table, int32_t row, int32_t step);
/* kind 0 forward, 1 backward, 2 to the front, 3 to the back. */
int RowTableZOrderMove(JobRowTable *table, int kind);
/* Appends copyCount copies of the source row below every row (the panel's
 * duplicate); returns how many were made. */
int RowTableDuplicate(JobRowTable *table, int32_t source, int copyCount, const NestSheet *sheet);
/* The detail exchange of the selected rows. */
typedef struct NestSelectionSummary {
  float naturalWidth, naturalHeight, x, y, moveX, moveY, width, height, scaleX, scaleY;
  int32_t rotation, mirror, page, selectedCount;
} NestSelectionSummary;
int RowTableSelectionSummary(const JobRowTable *table, NestSelectionSummary *summary);
/* The detail dialog's answer applied to the selected rows: one row takes
 * the values; several are scaled about the summary's top-left and moved. */
int RowTableDetailApply(JobRowTable *table, const NestSelectionSummary *summary);

/* Lowers a margin so that it and its opposite fit in the paper; which:
 * 0 top, 1 bottom, 2 left, 3 right. Returns 1 when it was lowered. */
int SheetMarginFit(NestSheet *sheet, int which);

void PaperPresetReset(PaperPreset *preset);
int PaperPresetAppend(PaperPresetList *list, const PaperPreset *preset);
/* Removes preset index; the later presets move down one place. */
int PaperPresetDelete(PaperPresetList *list, int32_t index);
/* \PAPERPRESET of the settings file: the presets and SELECT. */
int PaperPresetLoad(PaperPresetList *list, int32_t *selected, const char *path);
int PaperPresetSave(const PaperPresetList *list, int32_t selected, const char *path);

/* ---------------------------------------------------------------------
 * Automatic layout: rows, tallest first, from the sheet's top-left.
 * Overwrites the rows' x and y (layout coordinates without the paper
 * origin); 0 for an empty table, a sheet without width or no memory.
 * ------------------------------------------------------------------- */

int NestAutoLayoutRows(JobRowTable *table, const NestSheet *sheet);

/* ---------------------------------------------------------------------
 * Field texts
 * ------------------------------------------------------------------- */

/* Removes white space (space, tab, line feed, vertical tab, form feed,
 * carriage return) at the end and then at the start, in place. */
void TextTrim(char *text);
/* The text (a buffer of 1024 bytes) read as a decimal integer, held to
 * minimum .. maximum and written back as "%d"; returns the value. */
int IntTextClamp(char *text, int maximum, int minimum);

#ifdef __cplusplus
}
#endif

#endif /* NEST_CORE_H */
