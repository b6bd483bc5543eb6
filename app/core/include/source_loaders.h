/*
 * Source loaders: how a file becomes a job. A loader of the file's kind
 * measures it, draws sys\thumbnail.bmp (a 24-bit bottom-up BMP of at most
 * 1000 x 1000 pixels showing the whole source) and brings the file into the
 * job's folder. The kinds are tried in this order: drawings (Imbrel),
 * images, PostScript, PDF and office documents (the loader host Pixorb),
 * shuffle print layouts (.shf) and multi-alignment layouts (.maf).
 *
 * Results: 1 on success, 0 on failure; a failed loader leaves the job's
 * other fields as they were and the half-made job folder to its caller.
 * JobLoadLastFailure tells the calling thread why its last load failed.
 * No loader shows a message. Every pointer argument is tested first.
 */
#ifndef SOURCE_LOADERS_H
#define SOURCE_LOADERS_H

#include <windows.h>
#include <stdint.h>

#include "base.h"
#include "job_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * What a renderer reports about a source (cleared to zeros before use)
 * ------------------------------------------------------------------- */

typedef struct SourceInfo {
  uint32_t fileSize;      /* bytes */
  int32_t pixelsX, pixelsY;
  int32_t dpiX, dpiY;
  float realWidth;        /* millimetres */
  float realHeight;
  int32_t colorSpace;     /* ImageColorSpace, 0 none */
} SourceInfo;

/* 0 for the RGB kinds (11, 12, 21, 22), 1 for bilevel, gray and CMYK (1, 2,
 * 13), -1 for anything else and for none. */
int32_t SourceInfoColorMode(const SourceInfo *info);

/* ---------------------------------------------------------------------
 * Loading
 * ------------------------------------------------------------------- */

/* Why the calling thread's last load failed (JOB_LOAD_OK after success). */
typedef enum JobLoadFailure {
  JOB_LOAD_OK = 0,
  JOB_LOAD_BAD_ARGUMENT = 1,
  JOB_LOAD_NO_SOURCE = 2,            /* the file is missing or cannot be opened */
  JOB_LOAD_UNKNOWN_KIND = 3,         /* no loader takes it */
  JOB_LOAD_NOT_RENDERED = 4,         /* the source (or a layout's image) could not be drawn */
  JOB_LOAD_THUMBNAIL_NOT_WRITTEN = 5,
  JOB_LOAD_NOT_BROUGHT_IN = 6,       /* moving or copying the source (or an image) failed */
  JOB_LOAD_THUMBNAIL_NOT_LOADED = 7, /* the list thumbnail could not be drawn from the file */
  JOB_LOAD_NOT_A_LAYOUT = 8,         /* wrong extension, or not a layout of the kind */
  JOB_LOAD_NO_ELEMENTS = 9,          /* no element, or none that places an image */
  JOB_LOAD_TOO_MANY_ELEMENTS = 10,
  JOB_LOAD_BAD_ELEMENT_NAME = 11,
  JOB_LOAD_BAD_SHEET = 12,
  JOB_LOAD_UNSAFE_NAME = 13,         /* an image name that would lead elsewhere */
  JOB_LOAD_BAD_ELEMENT = 14,
  JOB_LOAD_IMAGE_MISSING = 15,       /* a layout names an image that is not there */
  JOB_LOAD_COPY_NOT_WRITTEN = 16,    /* the layout's job copy */
  JOB_LOAD_OUT_OF_MEMORY = 17
} JobLoadFailure;

int32_t JobLoadLastFailure(void);

/* The import's dispatch: the first loader that takes the file, then the
 * job's 80 x 80 thumbnail from sys\thumbnail.bmp. move: the file is moved
 * into the job folder (a layout file is deleted after its import), else
 * copied. */
int JobLoadSource(JobRecord *job, const char *path, int move);
int JobLoadDrawing(JobRecord *job, const char *path, int move);
int JobLoadImage(JobRecord *job, const char *path, int move);
/* Layouts: the images are copied into the job folder, each under a name of
 * its own there, and the job's source is a copy of the layout that names
 * them as "@name". */
int JobLoadShufflePrint(JobRecord *job, const char *path, int move);
int JobLoadMultiAlignment(const char *path, JobRecord *job, int move);

/* ---------------------------------------------------------------------
 * Rendering a source into a screen bitmap of at most maxWidth x maxHeight
 * ------------------------------------------------------------------- */

/* A drawing scaled to fill the box (also enlarged): a 24-bit bottom-up DIB
 * section (the caller deletes it) or NULL. info (optional) receives the
 * real size, the file size and colour space 21. */
HBITMAP DrawingRenderBitmap(const char *path, SourceInfo *info, HDC dc, int32_t maxWidth, int32_t maxHeight);
/* An image sampled down into the box (never enlarged); store: the loader
 * options (a LoaderParamStore) or NULL. info (optional) receives pixels,
 * resolution, colour space and file size. */
HBITMAP ImageRenderBitmap(SourceInfo *info, HREGS store, HDC dc, const char *path, int32_t maxWidth,
                          int32_t maxHeight);
/* The cancel poll of the images opened on the calling thread: a loader
 * that waits long at open (an interpreter rendering the page) asks
 * poll(handle) between its waits, and an answer of 0 ends the open as
 * failed. A NULL poll: none (the default). */
void SourceRenderSetPoll(int32_t (*poll)(intptr_t handle), intptr_t handle);

/* One row of an image colour space turned in place (the buffer holds
 * width x 4 bytes) into 3-byte B, G, R pixels (RGB kinds, alpha laid over
 * white, clamped at 255) or 4-byte C, M, Y, K pixels (bilevel, gray,
 * CMYK): the bytes per pixel written, 0 for an unknown code, no buffer or
 * a width below 1. */
int32_t PixelRowToDib(int32_t colorSpace, uint8_t *row, int32_t width);

/* A whole 24-bit bottom-up BMP file image of width x height (resolutions
 * 0): the block (free it with BmpFileImageFree), its total size and, when
 * asked, its information header and first pixel row; NULL when a side is
 * below 1 or memory runs out. */
void *BmpFileImageCreate(int32_t width, int32_t height, uint32_t *size, BITMAPINFOHEADER **info, uint8_t **pixels);
void BmpFileImageFree(void *image);   /* NULL allowed */

/* ---------------------------------------------------------------------
 * LoaderParamStore: the settings store "@tmp", never written back, whose
 * \PIXORB_EPS and \PIXORB_DOC hold the job's RIP keys (TARGET_PAGE first
 * when a page is given) for the loader plug-ins. The creator closes it
 * with jRegsClose.
 * ------------------------------------------------------------------- */

HREGS LoaderParamStoreCreate(const JobRecord *job, const int32_t *page);

#ifdef __cplusplus
}
#endif

#endif /* SOURCE_LOADERS_H */
