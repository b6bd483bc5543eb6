// The font table: a growable array of font records that callers register
// by value and find by exact name, and the registration of the installed
// TrueType fonts from the system's font enumeration.
#include <string.h>

#include "base.h"
#include "font_internal.h"
#include "scoped_handle.h"
#include "text_field.h"

namespace lineova {

namespace {

// Used both as the first capacity and as the step when full: the 101st record takes a table from
// 100 slots to 200.
const int32_t kTableGrowth = 100;

bool UsableTable(const FontTable *table) {
  return table && table->records && table->capacity > 0 && table->count >= 0 &&
         table->count <= table->capacity;
}

// The limit keeps the byte count within 31 bits, so the cast to DWORD loses nothing; n is 64-bit
// so that a capacity plus the growth step cannot wrap before the check.
FontRecord *NewRecords(int64_t n) {
  if (n <= 0 || n > 0x7FFFFFFF / (int64_t)sizeof(FontRecord)) return nullptr;
  return static_cast<FontRecord *>(jMemAlloc((DWORD)(n * sizeof(FontRecord))));
}

// Flags a registered TrueType record carries for a character set, and the
// template bit that selects the set (0 for the sets of FONT_CS_OTHER).
struct CharsetFlags {
  BYTE charset;
  uint32_t select;
  uint32_t stored;
};
// The two masks differ on purpose: a Shift-JIS face is chosen by FONT_CS_SHIFTJIS alone, yet its
// record also carries FONT_CS_ANSI.
const CharsetFlags kCharsets[] = {
    {ANSI_CHARSET, FONT_CS_ANSI, FONT_CS_ANSI},
    {SYMBOL_CHARSET, FONT_CS_SYMBOL, FONT_CS_SYMBOL},
    {SHIFTJIS_CHARSET, FONT_CS_SHIFTJIS, FONT_CS_SHIFTJIS | FONT_CS_ANSI},
    {GB2312_CHARSET, FONT_CS_GB2312, FONT_CS_GB2312 | FONT_CS_ANSI},
    {CHINESEBIG5_CHARSET, FONT_CS_BIG5, FONT_CS_BIG5 | FONT_CS_ANSI},
    {HANGUL_CHARSET, FONT_CS_HANGUL, FONT_CS_HANGUL | FONT_CS_ANSI},
};

struct RegistTTF {
  FontTable *table;
  const FontRecord *templ;
};

// Returns 1 on every path, because 0 would end the enumeration at the first face passed over.
int CALLBACK FontRegistEnumProc(const LOGFONTA *font, const TEXTMETRICA *, DWORD fontType, LPARAM param) {
  const RegistTTF *r = reinterpret_cast<const RegistTTF *>(param);
  if (fontType != TRUETYPE_FONTTYPE && fontType != DEVICE_FONTTYPE) return 1;
  uint32_t select = r->templ->flags;
  // Stays in force for a character set that kCharsets does not list.
  uint32_t stored = FONT_CS_OTHER;
  bool accept = false;
  for (const CharsetFlags &c : kCharsets)
    if (c.charset == font->lfCharSet) {
      stored = c.stored;
      accept = (select & c.select) != 0;
    }
  bool plainSet = font->lfCharSet == ANSI_CHARSET || font->lfCharSet == SYMBOL_CHARSET ||
                  font->lfCharSet == SHIFTJIS_CHARSET;
  // FONT_CS_OTHER admits every set but the three plain ones, including listed ones: a GB2312 face
  // passes on it even when accept is false, and keeps its own stored flags.
  if (!accept && !((select & FONT_CS_OTHER) && !plainSet)) return 1;
  if (font->lfFaceName[0] == '@') return 1;  // vertical faces are reached through jFontOpen
  FontRecord record = {};
  record.FontType = FONT_TYPE_TRUETYPE;
  // One byte longer than lfFaceName and zeroed, so the copied name is terminated even if it fills
  // the whole field.
  char face[LF_FACESIZE + 1] = {};
  memcpy(face, font->lfFaceName, LF_FACESIZE);
  CopyTextField(record.name, sizeof record.name, face);
  record.flags = stored;
  record.code = r->templ->code;
  jFontRegist(r->table, record);
  return 1;
}

}  // namespace

}  // namespace lineova

using namespace lineova;

extern "C" FontTable *jFontInit(void) {
  FontTable *table = static_cast<FontTable *>(jMemAlloc(sizeof(FontTable)));
  if (!table) return nullptr;
  table->records = NewRecords(kTableGrowth);
  if (!table->records) {
    jMemFree(table);
    return nullptr;
  }
  table->capacity = kTableGrowth;
  table->count = 0;
  return table;
}

// Does not ask UsableTable, so a table whose counts are out of range is still freed.
extern "C" int jFontEnd(FontTable *table) {
  if (!table) return 0;
  if (table->records) jMemFree(table->records);
  jMemFree(table);
  return 1;
}

extern "C" int jFontClear(FontTable *table) {
  if (!UsableTable(table)) return 0;
  memset(table->records, 0, (size_t)table->capacity * sizeof(FontRecord));
  table->count = 0;
  return 1;
}

// The record comes by value, so one taken from this same table survives the release of the old
// array during growth. Names are not checked for duplicates.
extern "C" int jFontRegist(FontTable *table, FontRecord record) {
  if (!UsableTable(table)) return 0;
  if (table->count == table->capacity) {
    // The new array is obtained before the old one is touched; if that fails, the table keeps its
    // records and capacity.
    FontRecord *grown = NewRecords((int64_t)table->capacity + kTableGrowth);
    if (!grown) return 0;
    memcpy(grown, table->records, (size_t)table->capacity * sizeof(FontRecord));
    jMemFree(table->records);
    table->records = grown;
    table->capacity += kTableGrowth;
  }
  // Terminated fields, whatever the caller's record held.
  record.name[FONT_NAME_SIZE - 1] = '\0';
  record.path[FONT_PATH_SIZE - 1] = '\0';
  table->records[table->count++] = record;
  return 1;
}

// The result is 1 in every case; what was added shows only in the change of jFontGetFontNum.
extern "C" int jFontRegistTTF(FontTable *table, FontRecord templ) {
  if (!UsableTable(table)) return 1;
  NoThrowVoid([&] {
    ScopedWindowDC screen(NULL);
    if (!screen) return;
    RegistTTF r = {table, &templ};
    // The callback runs inside this call, so the pointers to the locals r and templ stay valid
    // throughout.
    EnumFontFamiliesA(screen.get(), NULL, FontRegistEnumProc, (LPARAM)&r);
  });
  return 1;
}

extern "C" int jFontDelete(FontTable *table, int n) {
  if (!UsableTable(table) || n < 0 || n >= table->count) return 0;
  // Marks the record, then closes the gap in order: deleting 1 from A, B, C leaves A, C, zeroes
  // slot 2 and sets the count to 2. Later indices drop by one, so an index held by a caller goes
  // stale.
  table->records[n].FontType = FONT_TYPE_REMOVED;
  int kept = 0;
  for (int i = 0; i < table->count; ++i)
    if (table->records[i].FontType != FONT_TYPE_REMOVED) table->records[kept++] = table->records[i];
  memset(table->records + kept, 0, (size_t)(table->count - kept) * sizeof(FontRecord));
  table->count = kept;
  return 1;
}

// The first match wins, so of two records with one name jFontOpen reaches only the earlier. The
// comparison is case-sensitive.
extern "C" int jFontGetFontID(const FontTable *table, const char *name) {
  if (!UsableTable(table) || !name) return -1;
  for (int i = 0; i < table->count; ++i)
    if (strncmp(table->records[i].name, name, FONT_NAME_SIZE) == 0) return i;
  return -1;
}

extern "C" int jFontGetFontInfo(const FontTable *table, int n, FontRecord *record) {
  if (!UsableTable(table) || !record || n < 0 || n >= table->count) return 0;
  *record = table->records[n];
  return 1;
}

// The caller's buffer must hold FONT_NAME_SIZE bytes, since the whole field is copied whatever the
// name's length.
extern "C" int jFontGetFontName(const FontTable *table, int n, char *name) {
  if (!UsableTable(table) || !name || n < 0 || n >= table->count) return 0;
  memcpy(name, table->records[n].name, FONT_NAME_SIZE);
  name[FONT_NAME_SIZE - 1] = '\0';
  return 1;
}

extern "C" int jFontGetFontNum(const FontTable *table) { return UsableTable(table) ? table->count : 0; }
