/*
 * Page composition: one job and its print layout turned into the pages that
 * the print worker sends to the device layer. Every page is recorded as
 * drawing commands in the open device's drawing context and then output as
 * one document (setup, start document, start page, draw, end page, end
 * document).
 *
 * Coordinates are millimetres as floats, x growing to the right and y
 * growing upward (a point below another has the smaller y); rectangles are
 * FloatRects (app_helpers.h).
 *
 * The print worker drives a pass through a PageCallbackTable chosen once by
 * the job's layout kind (JobLayoutKind) and crop-mark style (TOMBO):
 *
 *   box = table->box(buffer, device)            the job's image box
 *   for each copy (device->copyIndex = 0, 1, ...):
 *     reset pages; n = table->list(device, box, pages)
 *     for each page: clear the drawing context, then
 *       table->draw(device, box, page)           the page's content
 *       reset items; m = table->items(device, box, page, items)
 *       table->mark(device, item k or NULL, page) for k < m
 *       table->extras(device, page)              colour strip, information
 *       table->output(device, page)              one document
 *
 * The mark and extras callbacks grow the page in place, so the device
 * receives a page that also covers the marks, the strip and the lines.
 *
 * Results: 1 (or a count, or a pointer) on success; 0, -1 or NULL on
 * failure as each declaration says. Every pointer argument is tested first;
 * nothing throws.
 */
#ifndef PAGE_COMPOSE_H
#define PAGE_COMPOSE_H

#include <windows.h>
#include <stdint.h>

#include "app_helpers.h"
#include "device.h"
#include "job_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Growable arrays of rectangles (jMemAlloc'ed)
 * ------------------------------------------------------------------- */

typedef struct RectArray {
  int32_t count;      /* items in use */
  int32_t capacity;   /* items allocated */
  FloatRect *items;
} RectArray;

/* NULL for a capacity below 1 or without memory. */
RectArray *RectArrayCreate(int32_t capacity);
int RectArrayReset(RectArray *array);             /* every item zero, count 0 */
void RectArrayFree(RectArray *array);             /* NULL allowed */
int RectArrayGrow(RectArray *array, int32_t extra);
/* A full array doubles first. */
int RectArrayAppend(RectArray *array, const FloatRect *rect);
/* The item at 0 <= index < count (copied to out when given), or NULL. */
FloatRect *RectArrayGet(RectArray *array, int32_t index, FloatRect *out);

/* ---------------------------------------------------------------------
 * One print pass on one open device
 * ------------------------------------------------------------------- */

/* Draws the job's pre-RIP output into a rectangle of page coordinates in
 * the device's drawing context; 1 when everything was recorded. */
typedef int (*ImageDrawProc)(JobRecord *job, PrintDeviceRecord *device, const FloatRect *rect);

typedef struct PrintDevice {
  JobRecord *job;
  PrintDeviceRecord *device;   /* open (jPdeviceOpen): its drawing context and machine */
  int32_t copies;              /* the job's REPEAT, set by PrintDeviceSelectDrawer */
  int32_t pagesOutput;         /* pages the device accepted in this pass */
  int32_t copyIndex;           /* the copy being composed, from 0; the print worker sets it */
  ImageDrawProc imageDrawer;   /* set by PrintDeviceSelectDrawer */
} PrintDevice;

/* ---------------------------------------------------------------------
 * The page callbacks of a pass
 * ------------------------------------------------------------------- */

/* The job's image box into buffer; returns buffer (NULL without one). */
typedef FloatRect *(*PageBoxProc)(FloatRect *buffer, PrintDevice *device);
/* Appends the pages of one copy: their number, -1 when an append failed. */
typedef int32_t (*PageListProc)(PrintDevice *device, const FloatRect *box, RectArray *pages);
/* Records the page's content; 1 / 0. */
typedef int (*PageDrawProc)(PrintDevice *device, const FloatRect *box, const FloatRect *page);
/* Appends the rectangles that get crop marks: their number, -1 on failure. */
typedef int32_t (*PageItemsProc)(PrintDevice *device, const FloatRect *box, const FloatRect *page, RectArray *items);
/* Crop marks around item (NULL: nothing to mark), growing page; 1 / 0. */
typedef int (*PageMarkProc)(PrintDevice *device, const FloatRect *item, FloatRect *page);
/* Colour strip and information lines, growing page; 1 / 0. */
typedef int (*PageExtrasProc)(PrintDevice *device, FloatRect *page);
/* Outputs the page as one document; 1 / 0. */
typedef int (*PageOutputProc)(PrintDevice *device, const FloatRect *page);

typedef struct PageCallbackTable {
  PageBoxProc box;
  PageListProc list;
  PageDrawProc draw;
  PageItemsProc items;
  PageMarkProc mark;
  PageExtrasProc extras;
  PageOutputProc output;
} PageCallbackTable;

/* The table of the job's layout kind; NULL for kind -1, without memory,
 * and for a division whose XNUM x YNUM does not fit the record's
 * PRINT_LAYOUT_MAX_PARTS parts (or has a negative count). */
PageCallbackTable *PageCallbackTableCreate(const JobRecord *job);
void PageCallbackTableFree(PageCallbackTable *table);   /* NULL allowed */

/* ---------------------------------------------------------------------
 * Drawing helpers. Path end modes: PAGE_PATH_MASK clips later drawing to
 * the path until the mask is rewound (jGdcRewindMask), PAGE_PATH_FILL fills
 * it with the current fill colour; a filled mask is the fill followed by
 * the mask (the device layer's 18 masks without painting). Fill colour
 * spaces: RENDCOL_RGB with R | G << 8 | B << 16, RENDCOL_CMYK with a
 * PackedCmyk (C << 24 | M << 16 | Y << 8 | K).
 * ------------------------------------------------------------------- */

#define PAGE_PATH_MASK GDC_PATH_MASK
#define PAGE_PATH_FILL GDC_PATH_WINDING

/* The closed rectangle (x0, y0) (x1, y0) (x1, y1) (x0, y1); the result of
 * the path's end, 0 without a context or when no path can be begun. */
int RectPath(HGDC gdc, const FloatRect *rect, int32_t mode);
/* A closed polygon of count >= 3 points. */
int PolygonPath(HGDC gdc, const FloatPoint *points, int32_t count, int32_t mode);
int SetFillColour(HGDC gdc, int32_t space, uint32_t colour);

/* ---------------------------------------------------------------------
 * Image drawers: the job's pre-RIP output, <job folder>\prerip\<PRERIPFILE>
 * ------------------------------------------------------------------- */

/* Chooses the drawer (a drawing Imbrel takes, an image the loader host
 * takes, a .shf, a .maf, in this order) and sets copies to REPEAT and the
 * pages output to 0; 0 when the file is missing or no drawer takes it. */
int PrintDeviceSelectDrawer(PrintDevice *device);

int DrawImbrelImage(JobRecord *job, PrintDeviceRecord *device, const FloatRect *rect);
int DrawLoaderImage(JobRecord *job, PrintDeviceRecord *device, const FloatRect *rect);
/* Layouts: their frame (AREA, PAPER) mapped onto the rectangle, mirrored
 * across for a job with REV 1 that is not rotated. Image names "@name"
 * are files beside the layout; every image must lie in the job's folder. */
int DrawShfLayout(JobRecord *job, PrintDeviceRecord *device, const FloatRect *rect);
int DrawMafLayout(JobRecord *job, PrintDeviceRecord *device, const FloatRect *rect);

/* ---------------------------------------------------------------------
 * Crop marks, colour strip and information lines
 * ------------------------------------------------------------------- */

/* The mark drawer of a TOMBO style: 1 outer corner marks, 2 separated
 * corner bars, 3 inner corner marks; any other style draws nothing. */
PageMarkProc PageMarkProcOf(int32_t tombo);
/* STRIPE and PRINT_INFO of the job's layout. */
int PageExtras(PrintDevice *device, FloatRect *page);
/* Four patches left of the page, black, cyan, magenta, yellow, STRIPE_W
 * wide and STRIPE_DIS away; page->x0 moves to the strip's left edge. */
int ColourStrip(PrintDevice *device, FloatRect *page);
/* Metre labels (step and repeat), the copy counter ("[ copy / copies ]"
 * when there is more than one copy), the date line and the machine's
 * setup line below the page; the page grows to include them. */
int PrintInfoText(PrintDevice *device, FloatRect *page);
/* The text in the font and colour as a metafile whose top-left corner lies
 * at (x, y), 72 font units to the inch; its rectangle into out (optional). */
int TextToEmf(HGDC gdc, const char *text, HFONT font, COLORREF colour, float x, float y, FloatRect *out);
/* x' = a x + b y + e, y' = c x + d y + f with matrix {a, b, c, d, e, f}. */
int TransformPoints(const float *matrix, FloatPoint *destination, const FloatPoint *source, int32_t count);

#ifdef __cplusplus
}
#endif

#endif /* PAGE_COMPOSE_H */
