/*
 * The thumbnail of a file chosen in the open dialog: 100 x 100 pixels made
 * from the preview a drawing carries, or from at most 100 rows of the image
 * read through the loader host, and the conversion of one pixel row between
 * ImageColorSpace codes.
 *
 * The thumbnail sits at the top-left of the square: a larger image is
 * reduced and a smaller one enlarged by repeating pixels; what it does not
 * cover stays grey. User-interface thread.
 */
#ifndef FILE_THUMBNAIL_H
#define FILE_THUMBNAIL_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FILE_THUMBNAIL_SIDE 100
#define FILE_THUMBNAIL_GREY RGB(220, 220, 220)

typedef struct FileThumbnailState {
  char path[260];
  int32_t preview;   /* 0: the square stays grey */
  COLORREF pixels[FILE_THUMBNAIL_SIDE * FILE_THUMBNAIL_SIDE];   /* rows, top first */
} FileThumbnailState;

/* The program's one state (one open dialog at a time). */
FileThumbnailState *FileThumbnailGlobal(void);
/* Fills the pixels from the path and the preview flag: 1, or 0 when the
 * file cannot be read (the square grey). */
int FileThumbnailMakeFor(FileThumbnailState *state);
int FileThumbnailMake(void);
/* Converts one row of width pixels in place (the buffer holds 4 bytes a
 * pixel); a target other than RGB, BGR or CMYK leaves it. 1; 0 for a
 * missing buffer or width. */
int ScanlineConvert(void *row, int width, int from, int to);

#ifdef __cplusplus
}
#endif

#endif /* FILE_THUMBNAIL_H */
