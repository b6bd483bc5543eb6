/*
 * The calls that Planora and Glimpet share, with the same names and
 * meanings in both. Include planora.h or glimpet.h, not this header: each
 * defines its own BitmapAlign, window creation and scope getter.
 */
#ifndef PREVIEW_CALLS_H
#define PREVIEW_CALLS_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PREVIEW_CLASS_NAME "_GLIMPET_CLASS_"
#define PREVIEW_PROP_NAME "_GLIMPET_PROP_"

typedef struct BitmapAlign BitmapAlign;

/* Domain (the sheet) and scope */
int jPreviewSetDomain(HWND window, float x0, float y0, float x1, float y1);
int jPreviewGetDomain(HWND window, float *x0, float *y0, float *x1, float *y1);
int jPreviewSetDomainColor(HWND window, COLORREF background, COLORREF fill, COLORREF edge, int edgePenStyle);
int jPreviewSetScope(HWND window, float startX, float startY, float scaleX, float scaleY);
int jPreviewFitScopeToArea(HWND window, float x0, float y0, float x1, float y1, int margin);
int jPreviewGetScopingRect(HWND window, RECT *rect);
int jPreviewGetPointByScope(HWND window, int x, int y, float *modelX, float *modelY);

/* Rulers */
#define PREVIEW_RULER_BOTTOM 0x0001   /* horizontal ruler at the bottom */
#define PREVIEW_RULER_RIGHT 0x0002    /* vertical ruler at the right */
#define PREVIEW_RULER_NEG_H 0x0004    /* horizontal labels negated */
#define PREVIEW_RULER_NEG_V 0x0008    /* vertical labels negated */

int jPreviewGetRulerFlag(HWND window);
int jPreviewSetRulerFlag(HWND window, int flag);          /* negative toggles; old flag */
int jPreviewSetRulerDepth(HWND window, int depth);        /* old depth */
WORD jPreviewSetRulerStyle(HWND window, WORD style);      /* old style */
int jPreviewSetRulerColor(HWND window, COLORREF line, COLORREF fill, COLORREF windowFill);
int jPreviewSetRulerLabel(HWND window, int fontHeight, int shortTick);

/* Guides: sorted positions of vertical (x) and horizontal (y) guides */
int jPreviewGetGuideFlag(HWND window);
int jPreviewSetGuideFlag(HWND window, int flag);          /* negative toggles; old flag */
int jPreviewSetGuideColor(HWND window, COLORREF marker, COLORREF line, int linePenStyle);
int jPreviewSetGuideMarker(HWND window, int along, int across);
int jPreviewAppendXGuide(HWND window, float position);
int jPreviewAppendYGuide(HWND window, float position);
int jPreviewRemoveXGuide(HWND window, int index);
int jPreviewRemoveYGuide(HWND window, int index);
void jPreviewClearXGuide(HWND window);
void jPreviewClearYGuide(HWND window);
int jPreviewGetXGuideNum(HWND window);
int jPreviewGetYGuideNum(HWND window);

/* Frames: semi-transparent rectangles; only those with a non-zero flag
 * are drawn, the lookups see all of them. */
int jPreviewSetFrameColor(HWND window, COLORREF fill, COLORREF edge, int opacity);
int jPreviewAppendFrame(HWND window, float x0, float y0, float x1, float y1, int flag);
int jPreviewRemoveFrame(HWND window, int index);
void jPreviewClearFrame(HWND window);
int jPreviewGetFrameNum(HWND window);
int jPreviewGetFrameFlag(HWND window, int index);
int jPreviewSetFrameFlag(HWND window, int index, int flag);
int jPreviewGetFrameByPoint(HWND window, float x, float y, int first);

/* Bitmaps */
int jPreviewAppendBitmap(HWND window, HBITMAP bitmap, const BitmapAlign *align);
int jPreviewSetBitmapAlign(HWND window, int index, const BitmapAlign *align);
int jPreviewGetBitmapAlign(HWND window, int index, BitmapAlign *align);
int jPreviewGetBitmapNum(HWND window);
int jPreviewRemoveBitmap(HWND window, int index);
void jPreviewClearBitmap(HWND window);

#ifdef __cplusplus
}
#endif

#endif
