// What the sources of the preview core share beyond its public header
// (preview_core.h): the list helpers, the defaults' constants, the label
// font, the painting of every layer and the bitmap copies. The same sources
// build Planora and, with PREVIEW_SMALL set to 1, the core of Glimpet; the
// few differences sit under that switch.
#ifndef PREVIEW_INTERNAL_H
#define PREVIEW_INTERNAL_H

#include "preview_core.h"
#if !PREVIEW_SMALL
#include "planora.h"
#endif
#include "base.h"
#include <stdint.h>
#include <string.h>

// Makes room for one more item; false (list unchanged) without memory.
template <class T>
bool ListReserve(PreviewList<T> &list, int32_t step) {
  if (list.items && list.count + 1 < list.capacity) return true;
  int32_t capacity = list.items ? list.capacity + step : step;
  T *items = (T *)jMemAlloc((DWORD)(sizeof(T) * (size_t)capacity));
  if (!items) return false;
  if (list.items) {
    memcpy(items, list.items, sizeof(T) * (size_t)list.count);
    jMemFree(list.items);
  }
  list.items = items;
  list.capacity = capacity;
  return true;
}

// Removes item index; the later ones move down and the last slot is zeroed.
template <class T>
void ListRemoveAt(PreviewList<T> &list, int32_t index) {
  memmove(list.items + index, list.items + index + 1, sizeof(T) * (size_t)(list.count - index - 1));
  --list.count;
  memset(list.items + list.count, 0, sizeof(T));
}

template <class T>
void ListFree(PreviewList<T> &list) {
  if (list.items) jMemFree(list.items);
  memset(&list, 0, sizeof list);
}

template <class T>
bool ListHas(const PreviewList<T> *list, int index) {
  return list && index >= 0 && index < list->count;
}

const int32_t kGuideStep = 10;
const int32_t kFrameStep = 100;
const int32_t kBitmapStep = 10;

const COLORREF kNoColor = (COLORREF)-1;

// The rule of the flag setters: a negative flag toggles (1 when the old
// flag was <= 0, else 0); any other flag is taken as it is.
inline int32_t NextFlag(int32_t old, int flag) { return flag < 0 ? (old <= 0 ? 1 : 0) : flag; }

// Label font of the given height in the preview's attributes.
HFONT PreviewCreateLabelFont(int height);

// Painting: every layer after the window fill into dc, starting from the
// client rectangle; area receives the drawing area and, when record is
// set, the ruler rectangles are stored in the state.
void PaintLayers(PreviewState *s, HDC dc, RECT clientRect, bool record, RECT *area);

// Frees b's turned images (the entry's own bitmap stays).
void FreeTurnedImages(const PreviewBitmap &b);

// The preview's own copy of a caller's bitmap; NULL on failure.
HBITMAP CopyCallerBitmap(HWND window, HBITMAP bitmap, int32_t *width, int32_t *height);

// Appends an entry (the list is created at the first append); its index,
// -1 without memory.
int AppendBitmapEntry(PreviewState *s, const PreviewBitmap &entry);

#endif
