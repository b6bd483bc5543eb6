/*
 * Pixorb: the image-loader host. One handle-based interface over every
 * Pixorb_*.dll loader plug-in in the host's own folder, plus TIFF files
 * (.tif, .tiff), which the host reads itself.
 *
 * Results: 1, a handle or a count on success; 0 or NULL on failure. Every
 * handle is closed by its creator, also after a failed open. A handle is
 * used by one thread at a time.
 */
#ifndef PIXORB_H
#define PIXORB_H

#include <windows.h>
#include "image_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PixorbImage PixorbImage;
typedef struct PixorbSaver PixorbSaver;

/* ---------------------------------------------------------------------
 * Reading
 * ------------------------------------------------------------------- */

int jPixorb_IsPathAvailable(const char *path);
/* The number of loader file types; fills the records when given. */
int jPixorb_GetFtype(FileTypeRecord *records);
PixorbImage *jPixorb_CreateInstance(const char *path);
/* Hands the loader options (a settings store) over; 1 also for a loader
 * without options. */
int jPixorb_Setup(PixorbImage *image, void *store);
/* The loader's option dialog for the file; 1 when the loader has none. */
int jPixorb_SetupDlg(HWND owner, const char *path);
/* The job's cancel poll for a loader that waits long at open (PostScript,
 * PDF): poll(handle) answers 0 once the job is cancelled, and the open then
 * fails within a second or two. 1 also for a loader that never waits. */
int jPixorb_SetContinue(PixorbImage *image, ImgContinueFunc poll, intptr_t handle);
int jPixorb_OpenImage(PixorbImage *image);
/* CreateInstance and OpenImage in one; NULL when either fails. */
PixorbImage *jPixorb_Open(const char *path);
int jPixorb_GetImageWidth(PixorbImage *image);
int jPixorb_GetImageHeight(PixorbImage *image);
int jPixorb_GetImageLength(PixorbImage *image);   /* bytes of one row */
int jPixorb_GetXResolution(PixorbImage *image);
int jPixorb_GetYResolution(PixorbImage *image);
int jPixorb_GetColorSpace(PixorbImage *image);
/* Row `row` (0 at the top) in the image's colour space: into buffer when
 * given, else into a host buffer valid until the next call; NULL on
 * failure. Rows come in non-decreasing order; a row may be asked twice.
 * Rows asked one after the other are read from the loader in bands. */
const void *jPixorb_ReadImage(PixorbImage *image, int row, void *buffer);
int jPixorb_Close(PixorbImage *image);

/* ---------------------------------------------------------------------
 * Writing
 * ------------------------------------------------------------------- */

PixorbSaver *jImgSaver_CreateInstance(const char *path);
int jImgSaver_SetImageWidth(PixorbSaver *saver, int width);
int jImgSaver_SetImageHeight(PixorbSaver *saver, int height);
int jImgSaver_SetColorSpace(PixorbSaver *saver, int colorSpace);
int jImgSaver_SetResolution(PixorbSaver *saver, int xDpi, int yDpi);
int jImgSaver_OpenImage(PixorbSaver *saver);
/* One row of the head's bytes per row. Rows may come in any order: a row
 * ahead of the next one the file needs waits in a spool file beside the
 * output until its turn; a row already written is refused. */
int jImgSaver_WriteImage(PixorbSaver *saver, int row, const void *bits);
/* Writes the waiting rows, completes the file and frees; 0 when the file
 * could not be completed. */
int jImgSaver_Close(PixorbSaver *saver);

#ifdef __cplusplus
}
#endif

#endif /* PIXORB_H */
