/*
 * Small routines of the print server that many parts share: bounded copies
 * of double-byte texts, identifier and trim checks, size texts, rectangles
 * of floats, and folder and file operations.
 *
 * Texts are byte strings in the system code page (932): a lead byte and the
 * byte after it are one character and are never separated, except by
 * StrCopyTrunc, which cuts at a byte count.
 *
 * Every helper returns 0 (or -1) for a missing argument and is re-entrant,
 * so the job workers call them too. In the folder operations an entry whose
 * name begins with "." is skipped: it is neither deleted, copied nor moved.
 */
#ifndef APP_HELPERS_H
#define APP_HELPERS_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Texts
 * ------------------------------------------------------------------- */

int StrIsIdent(const char *text);                     /* letters, digits, "_" */
int StrTrim(char *text);                              /* blanks, tabs, CR, LF at both ends */
int StrCopyN(char *destination, int size, const char *source);   /* bytes copied */
int StrCatN(char *destination, int size, const char *source);    /* bytes appended */
int StrCopyTrunc(char *destination, const char *source, int size);
int StrToLowerSb(char *text);                         /* ASCII letters only */
int FileSizeText(uint32_t size, char *text, int textSize);

/* ---------------------------------------------------------------------
 * Rectangles of floats. Empty when |x1 - x0| or |y1 - y0| is below the
 * float epsilon (an extent equal to it is not empty).
 * ------------------------------------------------------------------- */

typedef struct FloatRect {
  float x0, y0, x1, y1;
} FloatRect;

typedef struct FloatPoint {
  float x, y;
} FloatPoint;

int FloatRectSet(FloatRect *rect, float x0, float y0, float x1, float y1);
int FloatRectIsEmpty(const FloatRect *rect);          /* 1 for NULL too */
int FloatRectNormalize(FloatRect *rect);
/* The intersection of normalised copies of a and b; an axis without
 * overlap gives 0 to 0. 1 when the intersection is not empty. */
int FloatRectIntersect(FloatRect *out, const FloatRect *a, const FloatRect *b);
/* p1 = (x0, y1), p2 = (x1, y1), p3 = (x0, y0), p4 = (x1, y0); any may be NULL. */
int FloatRectCorners(const FloatRect *rect, FloatPoint *p1, FloatPoint *p2, FloatPoint *p3, FloatPoint *p4);
int FloatRectBoundPoints(FloatRect *rect, const FloatPoint *points, int count);

/* ---------------------------------------------------------------------
 * Folders and files (paths of at most 259 bytes)
 * ------------------------------------------------------------------- */

/* Called per entry; for a folder, once more with path and name NULL after
 * its contents (the end-of-folder notice). File: 0 stops the walk. Folder:
 * above 0 enters it, below 0 skips it, 0 stops the walk. */
typedef int (*FolderWalkFunc)(const char *path, const char *name, DWORD attributes, DWORD creationLow,
                              DWORD creationHigh, DWORD accessLow, DWORD accessHigh, DWORD writeLow,
                              DWORD writeHigh, intptr_t user);

int FolderDeleteContents(const char *folder);
int FolderCopy(const char *destination, const char *source, const char *skipName);
int FolderMove(const char *destination, const char *source);
int FolderWalk(const char *folder, FolderWalkFunc callback, intptr_t user);
int FolderCountEntries(const char *folder, int recursive, int *fileCount, int *folderCount);
/* The whole file written through a temporary file beside it: on any
 * failure the old file stays as it was. 1 only when everything was written. */
int FileWriteAll(const void *data, DWORD size, const char *path);
/* Without a buffer: the file's size; with one: the bytes read (0 when the
 * read failed, or when the file is larger than bufferSize). */
DWORD FileReadAll(void *buffer, DWORD bufferSize, const char *path);
int FileIsUnlocked(const char *path);

#ifdef __cplusplus
}
#endif

#endif /* APP_HELPERS_H */
