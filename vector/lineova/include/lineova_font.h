/*
 * Lineova fonts: a table of the fonts a drawing may name, one open font at
 * a time, and the outline of one character at a time appended to a
 * VectPath in a character cell of 10000 units.
 *
 * Fonts are installed TrueType fonts (FONT_TYPE_TRUETYPE, outlines from
 * the system's glyph-outline call) or font files of two formats indexed by
 * row and cell of JIS X 0208 (FONT_TYPE_TEXT_HEADER, FONT_TYPE_FNX).
 * Character codes are 16-bit: one byte, or a Shift-JIS code with its lead
 * byte high.
 *
 * Contract: the table, the handles and the records behind them come from
 * jMemAlloc (Base). Operations return 1 (or a handle or a count) on
 * success and 0 (NULL) on failure; indexes and point counts give -1. A NULL
 * table, a table without its records array, a NULL handle or any NULL
 * pointer argument fails without changing anything. jFontEnd frees a
 * table, jFontClose a handle; a table outlives its handles.
 */
#ifndef LINEOVA_FONT_H
#define LINEOVA_FONT_H

#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "lineova.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Records
 * ------------------------------------------------------------------- */

enum {
  FONT_TYPE_REMOVED = 0,       /* marks an entry for jFontDelete's sweep */
  FONT_TYPE_TEXT_HEADER = 11,  /* font file with a text header */
  FONT_TYPE_FNX = 12,          /* font file of tagged chunks */
  FONT_TYPE_TRUETYPE = 21      /* installed TrueType font; other types give no outlines */
};

/* Character sets of a record (and, in jFontRegistTTF's template, the sets
   to register). A registered double-byte set carries FONT_CS_ANSI too;
   records with FONT_CS_SHIFTJIS or FONT_CS_OTHER open their vertical ("@")
   face when asked for vertical writing. */
#define FONT_CS_ANSI 0x1u
#define FONT_CS_SYMBOL 0x2u
#define FONT_CS_SHIFTJIS 0x4u
#define FONT_CS_GB2312 0x10u
#define FONT_CS_BIG5 0x20u
#define FONT_CS_HANGUL 0x40u
#define FONT_CS_OTHER 0x10000000u

#define FONT_NAME_SIZE 64
#define FONT_PATH_SIZE 260

typedef struct FontRecord {
  uint32_t FontType;
  char name[FONT_NAME_SIZE];  /* the name callers ask for (TrueType: the face name), exact */
  char path[FONT_PATH_SIZE];  /* the font file; empty for TrueType */
  uint32_t flags;             /* FONT_CS_* */
  uint32_t code;              /* the registering caller's value, kept as given */
} FontRecord;

typedef struct FontTable {
  FontRecord *records;  /* capacity entries; those from count on are zero */
  int32_t capacity;     /* 100 at creation, grown by 100 */
  int32_t count;
} FontTable;

typedef struct FontHandle {
  FontTable *table;    /* the table it was opened from */
  FontRecord record;   /* copy of the font's record */
  HDC dc;              /* TrueType: screen device context holding the font */
  HANDLE source;       /* the open font file, or the TrueType font object */
  HGDIOBJ previous;    /* TrueType: the object the font replaced in dc */
} FontHandle;

/* What a glyph request tells of the character, 14 bytes:
 *
 *   0     1      2          3      4                            14
 *   +-----+------+----------+------+----------------------------+
 *   | row | cell | vertical | flag | date "0000/00/00" (no NUL) |
 *   +-----+------+----------+------+----------------------------+
 *
 * A glyph of an FNX font file replaces all 14 bytes by its own record. */
#pragma pack(push, 1)
typedef struct GlyphInfo {
  uint8_t row;
  uint8_t cell;
  uint8_t vertical;
  uint8_t flag;
  char date[10];
} GlyphInfo;
#pragma pack(pop)

/* Advance (in the writing direction) and side offset in cell units; the
   origin values are always 0 after a request. */
typedef struct GlyphMetrics {
  int16_t originX;
  int16_t originY;
  int16_t advance;
  int16_t side;
} GlyphMetrics;

#ifdef __cplusplus
static_assert(sizeof(GlyphInfo) == 14, "GlyphInfo is a 14-byte record");
static_assert(sizeof(GlyphMetrics) == 8, "GlyphMetrics is four 16-bit values");
#endif

#define FONT_CELL 10000

/* ---------------------------------------------------------------------
 * The table
 *
 * jFontRegistTTF registers one record per family and character set that
 * the system enumerates (TrueType and device fonts, no "@" faces) whose
 * set the template's flags select; it returns 1 whatever it found.
 * jFontDelete removes record n and every record of FONT_TYPE_REMOVED,
 * keeping the order of the others.
 * ------------------------------------------------------------------- */

FontTable *jFontInit(void);
int jFontEnd(FontTable *table);
int jFontClear(FontTable *table);
int jFontRegist(FontTable *table, FontRecord record);
int jFontRegistTTF(FontTable *table, FontRecord templ);
int jFontDelete(FontTable *table, int n);
int jFontGetFontID(const FontTable *table, const char *name);  /* first index of the name, -1 */
int jFontGetFontInfo(const FontTable *table, int n, FontRecord *record);
int jFontGetFontName(const FontTable *table, int n, char *name);  /* name: FONT_NAME_SIZE bytes */
int jFontGetFontNum(const FontTable *table);

/* ---------------------------------------------------------------------
 * Open fonts and outlines
 *
 * jFontOpen opens the first record of the name; NULL when the name is not
 * registered, the font file cannot be opened for reading, or the face of
 * a TrueType record (its "@" face for vertical writing) is not installed.
 *
 * jFontGlyphVect appends the outline of one character to the end of the
 * path (modes of lineova.h; file fonts have their arcs made cubic) and
 * returns the number of points added, 0 for a blank character; -1 when a
 * pointer is NULL or the font cannot deliver the glyph (the path then
 * keeps its points as they were).
 * ------------------------------------------------------------------- */

FontHandle *jFontOpen(FontTable *table, const char *name, int vertical);
int jFontClose(FontHandle *font);
HDC jFontGetDC(const FontHandle *font);
int jFontGlyphVect(FontHandle *font, uint16_t code, int vertical, GlyphInfo *info, GlyphMetrics *metrics,
                   VectPath *path);

/* ---------------------------------------------------------------------
 * Character codes: Shift-JIS (code page 932) and row/cell of JIS X 0208
 *
 * A code without a lead byte is row 0, cell = the code; the code page's
 * extension codes 0xFA40..0xFC4B map to rows 13 and 89..92; a code whose
 * trail byte is not a Shift-JIS trail byte is row -32, cell -32. Row 0
 * back gives the cell as the code. Outputs that are NULL are skipped;
 * both return 1.
 * ------------------------------------------------------------------- */

int jFontSJISToKuTen(uint16_t code, int32_t *row, int32_t *cell);
int jFontKuTenToSJIS(uint16_t *code, int32_t row, int32_t cell);

#ifdef __cplusplus
}
#endif

#endif
