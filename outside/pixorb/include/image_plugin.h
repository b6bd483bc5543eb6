/*
 * The image-loader plug-in interface: what the loader host and every
 * Pixorb_* plug-in share.
 *
 * A plug-in exports jImgLD_* (reading) and jImgSV_* (writing) functions;
 * an instance is handed around as a pointer to its ImageInstanceHeader,
 * which the host reads and writes directly. Exports return 1 (or a
 * pointer or count) on success and 0 or NULL on failure.
 */
#ifndef IMAGE_PLUGIN_H
#define IMAGE_PLUGIN_H

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Pixel layouts of a row (ImageColorSpace)
 *
 *   1  IMGCS_BILEVEL  8 pixels a byte, leftmost in the high bit; 1 = ink
 *   2  IMGCS_GRAY     1 byte: amount of ink, 0 = white
 *   11 IMGCS_RGB      R G B
 *   12 IMGCS_RGBA     R G B A (colour not multiplied by alpha)
 *   13 IMGCS_CMYK     C M Y K (amount of ink)
 *   21 IMGCS_BGR      B G R
 *   22 IMGCS_BGRA     B G R A (colour multiplied by alpha)
 * ------------------------------------------------------------------- */

enum ImageColorSpace {
  IMGCS_BILEVEL = 1,
  IMGCS_GRAY = 2,
  IMGCS_RGB = 11,
  IMGCS_RGBA = 12,
  IMGCS_CMYK = 13,
  IMGCS_BGR = 21,
  IMGCS_BGRA = 22
};

/* Compression value that marks a bitmap whose pixels are CMYK. */
#define BMP_COMPRESSION_CMYK 100

#pragma pack(push, 1)

/* Head of every loader and saver instance (284 bytes, no gaps); the
 * plug-in's own data follow it in the same jMemAlloc block. */
typedef struct ImageInstanceHeader {
  char path[260];
  int32_t bytesPerRow;
  int32_t width;
  int32_t height;
  int32_t xResolution;   /* dpi; 0 when the file states none */
  int32_t yResolution;
  int32_t colorSpace;    /* ImageColorSpace */
} ImageInstanceHeader;

/* One file type a plug-in handles (452 bytes). */
typedef struct FileTypeRecord {
  char DLL[260];         /* full path of the plug-in */
  char NAME[64];         /* shown to the user, already translated */
  char EXT[64];          /* "(*.eps, *.ps)" */
  char FILTER[64];       /* "*.eps;*.ps" */
} FileTypeRecord;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(ImageInstanceHeader) == 284, "instance head is 284 bytes");
static_assert(offsetof(ImageInstanceHeader, bytesPerRow) == 260, "head layout");
static_assert(offsetof(ImageInstanceHeader, colorSpace) == 280, "head layout");
static_assert(sizeof(FileTypeRecord) == 452, "file-type record is 452 bytes");
static_assert(offsetof(FileTypeRecord, NAME) == 260, "record layout");
static_assert(offsetof(FileTypeRecord, EXT) == 324, "record layout");
static_assert(offsetof(FileTypeRecord, FILTER) == 388, "record layout");
#endif

/* Called once per file type; the result is ignored. */
typedef int (*ImgFtypeCallback)(const FileTypeRecord *record);

/* Export signatures, for the host's GetProcAddress. */
typedef int (*ImgEnumFtypeFunc)(ImgFtypeCallback callback);
typedef int (*ImgIsPathAvailableFunc)(const char *path);
typedef ImageInstanceHeader *(*ImgCreateInstanceFunc)(const char *path);
typedef int (*ImgSetupFunc)(ImageInstanceHeader *instance, void *store);
typedef int (*ImgSetupDlgFunc)(HWND parent, LPARAM hostArgument);
typedef int (*ImgOpenImageFunc)(ImageInstanceHeader *instance);
typedef int (*ImgReadImageBitsFunc)(ImageInstanceHeader *instance, int first, int end, void *buffer);
typedef int (*ImgWriteImageBitsFunc)(ImageInstanceHeader *instance, int row, const void *bits);
typedef int (*ImgCloseFunc)(ImageInstanceHeader *instance);

/* Optional export jImgLD_SetContinue(instance, poll, handle): a loader
 * whose open or read may wait long (an interpreter rendering a page) asks
 * poll(handle) between its waits, on the calling thread; an answer of 0
 * (the job was cancelled) ends the call with failure at once. A NULL poll
 * switches the polling off. 1 on success. */
typedef int32_t (*ImgContinueFunc)(intptr_t handle);
typedef int (*ImgSetContinueFunc)(ImageInstanceHeader *instance, ImgContinueFunc poll, intptr_t handle);

/* ---------------------------------------------------------------------
 * Small routines every plug-in carries as its own copy
 * ------------------------------------------------------------------- */

/* Bits per pixel of an ImageColorSpace code; 0 for an unknown code. */
int ColorSpaceBits(int colorSpace);

/* Byte offset of the first occurrence of text among the first length
 * bytes of buffer (which may hold NULs), or -1. */
int FindTextInBuffer(const void *buffer, int length, const char *text);

#ifdef __cplusplus
}
#endif

#endif /* IMAGE_PLUGIN_H */
