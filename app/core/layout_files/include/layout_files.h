/*
 * Layout files: the multi-alignment file (.maf) that the nesting editor
 * writes and the print server imports, and what the shuffle print file
 * (.shf) shares with it. Both are settings-store text files whose first
 * root directory names the kind; each subdirectory of it is one placed
 * element, drawn in file order (later ones on top). Millimetres, y upward.
 *
 *   <MULTI_ALIGNMENT>
 *       PAPER = x0,y0,x1,y1              the sheet
 *       THUMBNAIL = <full path>          optional, the editor's picture
 *       <IMAGE_000>                      any name; IMAGE_%03d when written
 *           FILE = @name | <full path>   "@": beside the layout file
 *           LTX = ..   LTY = ..          the image's own top-left corner
 *           RTX, RTY, LBX, LBY, RBX, RBY the other corners
 *           PAGE = 1                     page of a multi-page source
 *           CS = -1                      0 RGB, 1 CMYK, else none
 *       </IMAGE_000>
 *   </MULTI_ALIGNMENT>
 *
 * The print server reads these files with what is here, and so does the
 * nesting editor, which also writes them with MafWriteLayout.
 *
 * Results: a LayoutFault (LAYOUT_OK on success) unless told otherwise.
 * Every pointer argument is tested first.
 */
#ifndef LAYOUT_FILES_H
#define LAYOUT_FILES_H

#include <windows.h>
#include <stdint.h>

#include "base.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MAF_DIRECTORY "MULTI_ALIGNMENT"
#define SHF_DIRECTORY "SHUFFLE_PRINT"

/* More element directories than this and a layout is refused. */
#define LAYOUT_MAX_ELEMENTS 10000

typedef enum LayoutFault {
  LAYOUT_OK = 0,
  LAYOUT_BAD_ARGUMENT = 1,
  LAYOUT_NOT_THIS_KIND = 2,      /* the first root directory names another kind */
  LAYOUT_NO_ELEMENTS = 3,
  LAYOUT_TOO_MANY_ELEMENTS = 4,  /* above LAYOUT_MAX_ELEMENTS */
  LAYOUT_BAD_ELEMENT_NAME = 5,   /* a directory that cannot be reached by its name */
  LAYOUT_BAD_SHEET = 6,          /* PAPER or AREA missing, unreadable, empty or inverted */
  LAYOUT_UNSAFE_NAME = 7,        /* an image name that is neither a plain "@name" nor a full path */
  LAYOUT_BAD_ELEMENT = 8         /* an element value that is not what the format allows */
} LayoutFault;

/* ---------------------------------------------------------------------
 * Shared by both kinds
 * ------------------------------------------------------------------- */

/* The leading comma-separated numbers of text, at most count of them, as
 * the C library reads decimal text (blanks, sign, fraction, exponent;
 * trailing text ignored): how many finite numbers were read in a row. */
int LayoutReadNumbers(const char *text, double *values, int count);

/* The element directories of a layout store whose first root directory is
 * top: their number in *count and, with a names buffer of capacity slots of
 * REGS_NAME_SLOT bytes, their names in file order. A name that holds a
 * backslash, begins with "..", was cut to the slot or repeats an earlier
 * one cannot be reached on its own: LAYOUT_BAD_ELEMENT_NAME. The root is
 * current afterwards. */
int LayoutListElements(HREGS store, const char *top, char *names, int32_t capacity, int32_t *count);

/* The file an image value names, into path (MAX_PATH bytes): "@name" is
 * the file of that plain name (no "\", "/", ":", not "." or "..") in
 * layoutFolder; any other value must be a full path (a drive and a
 * backslash, or a UNC path) whose file name is plain. LAYOUT_UNSAFE_NAME
 * otherwise, and for a path that does not fit. */
int LayoutImagePath(const char *value, const char *layoutFolder, char *path);

/* ---------------------------------------------------------------------
 * Multi-alignment files
 * ------------------------------------------------------------------- */

/* Keys found in an element (MafPlacement.keys). */
#define MAF_KEY_FILE 0x01
#define MAF_KEY_LT 0x02    /* LTX and LTY */
#define MAF_KEY_RT 0x04
#define MAF_KEY_LB 0x08
#define MAF_KEY_RB 0x10
#define MAF_KEY_PAGE 0x20
#define MAF_KEY_CS 0x40
/* What the import needs of an element; the editor reads without RB. */
#define MAF_KEYS_IMPORT (MAF_KEY_FILE | MAF_KEY_LT | MAF_KEY_RT | MAF_KEY_LB | MAF_KEY_RB)
#define MAF_KEYS_EDITOR (MAF_KEY_FILE | MAF_KEY_LT | MAF_KEY_RT | MAF_KEY_LB)

typedef struct MafPlacement {
  char file[MAX_PATH];   /* FILE as it stands: "@name" or a full path */
  float lt[2];           /* x, y of the image's top-left corner on the sheet */
  float rt[2];
  float lb[2];
  float rb[2];
  int32_t page;          /* PAGE, 1 when missing */
  int32_t cs;            /* CS, -1 when missing */
  int32_t keys;          /* MAF_KEY_* of the keys present and readable */
} MafPlacement;

/* PAPER of \MULTI_ALIGNMENT into paper (x0, y0, x1, y1): four finite
 * numbers with x1 - x0 and y1 - y0 of at least 1.1920929e-07, else
 * LAYOUT_BAD_SHEET. */
int MafReadPaper(HREGS store, double *paper);

/* The element directory \MULTI_ALIGNMENT\<name>: the keys it has, as far
 * as they are readable (a number that is not one counts as missing; a
 * FILE longer than a path counts as LAYOUT_UNSAFE_NAME). */
int MafReadPlacement(HREGS store, const char *name, MafPlacement *placement);

/* Writes the whole layout file at path, as the editor does: the store
 * emptied, PAPER, IMAGE_000 ... with FILE, the eight corners ("%.2f"),
 * PAGE and CS, then THUMBNAIL when a value is given. 1 when the file
 * was written, else 0. */
int MafWriteLayout(const char *path, const float *paper, const MafPlacement *placements, int32_t count,
                   const char *thumbnail);

#ifdef __cplusplus
}
#endif

#endif /* LAYOUT_FILES_H */
