/*
 * What the nesting editor reads and writes: its settings file Plasket.rgs
 * and command line, images brought in from the print server's image list,
 * from a layout file (.maf) or one by one, with a working copy and a
 * thumbnail in the working folder <program folder>\Nesting, and the layout
 * written back as a .maf, saved beside its images or sent to the print
 * server's hot folder (with the send registry SendApp.rgs).
 *
 * Contract: 1 (or a count) on success, 0 on failure unless told otherwise;
 * a NULL argument fails and changes nothing. Paths are MAX_PATH buffers.
 */
#ifndef NEST_FILES_H
#define NEST_FILES_H

#include <windows.h>
#include <stdint.h>

#include "nest_core.h"
#include "pixorb.h"
#include "varnic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Settings and command line
 * ------------------------------------------------------------------- */

/* \ENV of the settings file into env; a missing file or key keeps the
 * value. 0 only for a missing argument. */
int NestEnvLoad(NestEnv *env, const char *path);
/* \ENV rewritten, every other directory kept; 0 when the file cannot be
 * written. */
int NestEnvSave(const NestEnv *env, const char *path);
/* A private store holding \CUSTOM_DESIGN of the design file (REF_DIR = the
 * program folder); NULL when no store can be made. */
DesignStore NestDesignStoreOpen(const char *path);
/* Removes the menu items named in <program folder>\ini\MafMenu.ini. */
int MafMenuApply(HMENU menu, HWND window, int startedWithArgument);
/* index -1: the number of arguments after the program; else the length of
 * argument index copied into out (MAX_PATH bytes, cut) when out is given;
 * 0 when there is no such argument. line NULL: GetCommandLineA. */
int CommandLineArgCount(const char *line);
int CommandLineArgGet(int index, char *out);
int CommandLineArgOf(const char *line, int index, char *out);

/* Three integers separated by any of the delimiters; out untouched and 0
 * unless three were read. */
int IntTripleParse(const char *text, const char *delimiters, int *out);
/* The text (1024 bytes) as a decimal number held to minimum .. maximum,
 * written back as "%.2f". */
void FloatTextClamp(char *text, float maximum, float minimum);

/* ---------------------------------------------------------------------
 * Files
 * ------------------------------------------------------------------- */

/* The global memory block written whole; no file is left on failure. */
int GlobalMemToFile(const char *path, HGLOBAL block);
/* Everything below the folder deleted, and the folder itself with the
 * flag; 0 at the first thing that cannot be deleted. */
int FolderDeleteTree(const char *folder, int removeFolder);
/* <program folder>\Nesting (the print server's image list lies there). */
void NestWorkFolder(char *folder, size_t size);
/* The first number k (0 .. 999) that no job of the list or of the undo
 * snapshots uses for "image%03d..." or "thumbnail%03d.bmp": a new job's
 * working files never overwrite those of a job that may come back. -1
 * when every number is taken. ring may be NULL. */
int NestFreeWorkNumber(const NestJobList *list, const NestUndoRing *ring);
/* 1 when a job of one of the undo snapshots names path as its working
 * copy or thumbnail (compared without regard to case). */
int NestUndoNamesFile(const NestUndoRing *ring, const char *path);
/* The working copy of source: <folder>\image%03d plus the source's
 * extension (none when it has none), copied over whatever was there. */
int NestWorkCopyMake(const char *source, const char *folder, int number, char *copyPath);

/* ---------------------------------------------------------------------
 * Import
 * ------------------------------------------------------------------- */

/* The row conversions of the thumbnails: a row of count pixels of one
 * image colour space into another (RGB, CMYK or BGR), in place. */
int PixelRowConvert(uint8_t *row, int count, int source, int target);
/* A thumbnail of at most maxWidth x maxHeight of an opened image. */
int LoaderThumbnailMake(PixorbImage *image, const char *thumbnailPath, int maxWidth, int maxHeight);
/* A thumbnail of a drawing through the image-extension plug-ins. */
int VectorThumbnailMake(const char *path, const char *thumbnailPath, int maxWidth, int maxHeight);
/* Writes the thumbnail and measures the natural size in millimetres;
 * colourSpace may be NULL. A layout file (.maf) is refused. */
int ImageProbe(const char *path, const char *thumbnailPath, float *width, float *height, int *colourSpace);
/* Colour mode of an image colour space: 1 for bilevel, grey and CMYK. */
int ColourModeOfSpace(int colourSpace);

/* Jobs of the image list into the list's first records (at most 30);
 * returns their number, or with no list only counts the entries. The
 * caller sets the count. owner: the progress dialog's owner (may be NULL).
 * Every job gets a working copy and a thumbnail: a missing source stands on
 * the dummy image. */
int ImageListImport(NestJobList *list, const char *listPath, HWND owner);
/* The image list's sources that do not exist, into slots of MAX_PATH
 * bytes (at most capacity - 1 of them, then "END OF LIST"). -1 for a
 * missing argument. */
int MissingImageList(char *slots, int capacity, const char *listPath);

/* Reads a layout file into the list (count set to 0 first; the jobs read
 * stay consistent even after a cancel) and the paper rectangle (x0, y0,
 * x1, y1). 1, or 0 when cancelled or the file cannot be read. canvas may
 * be NULL (no guides); owner owns the progress and the missing-file list. */
int MafProjectOpen(NestJobList *list, const char *layoutPath, HWND canvas, float *paper, HWND owner);
/* The same, the working files numbered past every number that a job of the
 * undo snapshots uses (NestFreeWorkNumber), so those files stay as they
 * are; ring may be NULL. */
int MafProjectOpenKeeping(NestJobList *list, const char *layoutPath, HWND canvas, float *paper, HWND owner,
                          const NestUndoRing *ring);

/* The missing-file list shown to the user (modal; slots end with "END OF
 * LIST"). Without one nothing is shown. */
typedef void (*NestMissingFilesDialog)(HWND owner, char *slots);
void NestSetMissingFilesDialog(NestMissingFilesDialog dialog);
void NestShowMissingFiles(HWND owner, char *slots);

/* ---------------------------------------------------------------------
 * Export
 * ------------------------------------------------------------------- */

/* Writes the layout: saved (send 0) with its images and thumbnail beside
 * it, file names "@name"; sent (send 1) with the images in the send area
 * and full paths, recorded in SendApp.rgs. Each image keeps its file name
 * unless an earlier one took it ("name_2.ext" ...). 1 only when every
 * image, the layout file and (when sending) the registry were written.
 * canvas: the parent of the hidden preview that draws the thumbnail (may
 * be NULL). */
int MafProjectSave(const NestJobList *list, float x0, float y0, float x1, float y1, int send, HWND canvas,
                   const char *layoutPath);
/* The preview drawn into a 24-bit BMP, the paper's longer side maxWidth
 * or maxHeight pixels. */
int LayoutThumbnailWrite(HWND preview, const char *path, int maxWidth, int maxHeight, const float *paper);
/* Forgets sent layouts that were taken away and deletes their images. */
void SendAppRegistryPrune(void);
/* <program folder>\Nesting\SendApp */
void NestSendAreaFolder(char *folder, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* NEST_FILES_H */
