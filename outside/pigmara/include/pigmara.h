/*
 * Pigmara: spot-colour maps. A map pairs input colours (3 or 4 components,
 * bytes 0..255) with output values (up to 4, on the map's scale) and is
 * carried as text: a settings-store directory stream that opens PIGMARA.
 *
 *   <PIGMARA>
 *       COMPONENT = 3
 *       OUTPUT = 4
 *       SCALE = 255
 *       COMPONENT_NAME = R,G,B
 *       OUTPUT_NAME = C,M,Y,K/W
 *       <COLOR_0000>
 *           NAME = Red
 *           INPUT = 255,0,0
 *           VALUE = 0,255,255,0
 *       </COLOR_0000>
 *   </PIGMARA>
 *
 * Lines end in CR LF. Contract: jPigmaraOpen and jPigmaraDuplicate return
 * a handle or NULL; counts and lengths are >= 0 (-1 on failure); other calls
 * return 1 or 0. Every pointer argument is tested first. A text that cannot
 * be read leaves the map as it was.
 */
#ifndef PIGMARA_H
#define PIGMARA_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PIGMARA_NAME_SIZE 64

typedef struct PigmaraMap *HPIGMARA;

/* components 3 or 4, outputs 1..4, scale 1..65535; names: comma lists. */
HPIGMARA jPigmaraOpen(int32_t components, int32_t outputs, int32_t scale, const char *componentNames,
                      const char *outputNames);
int jPigmaraClose(HPIGMARA map);
HPIGMARA jPigmaraDuplicate(HPIGMARA map);
/* Replaces the entries by those of the text (at most length bytes, or up to
 * its NUL). The text's COMPONENT must match the map's. flag: 0. */
int jPigmaraReadBuffer(HPIGMARA map, const char *text, int32_t length, int32_t flag);
/* Length of the text without its terminator; with a buffer (length + 1
 * bytes) the text is written. flag: 0. */
int32_t jPigmaraWriteBuffer(HPIGMARA map, char *buffer, int32_t flag);
int32_t jPigmaraGetNum(HPIGMARA map);
/* Output values of jPigmaraTransfer from now on: on 0..scale. */
int jPigmaraPrepare(HPIGMARA map, int32_t scale);
/* Index of the first entry whose input equals key (components bytes), or -1. */
int32_t jPigmaraSearch(HPIGMARA map, const uint8_t *key);
/* The four output values of entry index on the prepared scale (missing
 * outputs 0). */
int jPigmaraTransfer(HPIGMARA map, int32_t index, int16_t *values);

/* The display colour (R | G << 8 | B << 16) of an entry's count output
 * values on 0 ... maximum. */
typedef uint32_t (*PigmaraPreviewFunc)(const int16_t *values, int32_t count, int32_t maximum);

/* An editor of the map as a child window of parent, filling its client
 * area (move it with MoveWindow): the entries listed with their names,
 * inputs, outputs and preview colours; name, input and output fields;
 * buttons to add, change and delete an entry and to load and save the map
 * as a file (filter: "text|pattern|" pairs for the file dialogs, may be
 * NULL). The map is changed in place; the window lives until its parent
 * destroys it. NULL on failure. preview may be NULL (grey swatches). */
HWND jPigmaraEditWindow(HWND parent, HPIGMARA map, PigmaraPreviewFunc preview, const char *filter);

#ifdef __cplusplus
}
#endif

#endif /* PIGMARA_H */
