// What the page composition's files share: the drawing context of a pass,
// the masked drawing, the callbacks of the sheet layouts (tile and step and
// repeat) and the texts of the information lines.
#ifndef PAGE_COMPOSE_INTERNAL_H
#define PAGE_COMPOSE_INTERNAL_H

#include <stdint.h>

#include "page_compose.h"

// The drawing context of the pass's open device, or NULL.
HGDC PassContext(const PrintDevice *device);

// The page rectangle as the mask, the image drawer into the box, the mask
// rewound (all on layer 0); the drawer's result, 0 without a drawer.
int MaskedDraw(PrintDevice *device, const FloatRect *box, const FloatRect *page);

// Tile and step-and-repeat layouts (page_tiles.cpp).
FloatRect *SheetBox(FloatRect *buffer, PrintDevice *device);
int32_t SheetPages(PrintDevice *device, const FloatRect *box, RectArray *pages);
int TileDraw(PrintDevice *device, const FloatRect *box, const FloatRect *page);
int32_t TileItems(PrintDevice *device, const FloatRect *box, const FloatRect *page, RectArray *items);
int StepRepeatDraw(PrintDevice *device, const FloatRect *box, const FloatRect *page);
int32_t StepRepeatItems(PrintDevice *device, const FloatRect *box, const FloatRect *page, RectArray *items);

// 1 for the tile and step-and-repeat layouts, whose sheet has margins.
bool HasSheetMargins(const JobRecord *job);

// The copy counter of the information lines, "[ copy / copies ]" in the
// running language, into text (size bytes): 1 when the pass has more than
// one copy, else 0 and an empty text.
int PrintInfoCounterText(const PrintDevice *device, char *text, int size);

// The STEP_N_REPEAT job text of a box on a sheet page (at most size - 1
// bytes); 1, or 0 without arguments.
int StepRepeatText(const JobRecord *job, const FloatRect *box, const FloatRect *page, char *text, int size);

#endif
