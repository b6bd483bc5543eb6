// Open fonts: a handle holds either the open font file of a file font or a
// screen device context with the TrueType font selected into it. A glyph
// request goes to the reader of the handle's font type; nothing is cached
// between requests.
#include <string.h>

#include "base.h"
#include "font_internal.h"

namespace lineova {

namespace {

// The styles of one face: each style reported replaces the one kept, and
// the "Regular" style ends the enumeration.
struct FaceStyle {
  LOGFONTA font;
  bool found;
};

int CALLBACK FontFaceEnumProc(const LOGFONTA *font, const TEXTMETRICA *, DWORD, LPARAM param) {
  FaceStyle *style = reinterpret_cast<FaceStyle *>(param);
  style->font = *font;
  style->found = true;
  const ENUMLOGFONTA *named = reinterpret_cast<const ENUMLOGFONTA *>(font);
  return strncmp(reinterpret_cast<const char *>(named->elfStyle), "Regular", LF_FACESIZE) == 0 ? 0 : 1;
}

// Selects the face (or its "@" face) at the cell height into a screen
// device context; false when the face is not installed.
bool OpenTrueType(FontHandle *font, int vertical) {
  char face[FONT_NAME_SIZE + 1] = {};
  bool useVertical = vertical && (font->record.flags & (FONT_CS_SHIFTJIS | FONT_CS_OTHER));
  face[0] = '@';
  memcpy(face + 1, font->record.name, FONT_NAME_SIZE - 1);  // the name is terminated within
  const char *selected = useVertical ? face : face + 1;
  HDC dc = GetDC(NULL);
  if (!dc) return false;
  FaceStyle style = {};
  EnumFontFamiliesA(dc, selected, FontFaceEnumProc, (LPARAM)&style);
  HFONT created = NULL;
  if (style.found) {
    style.font.lfHeight = FONT_CELL;
    style.font.lfWidth = 0;
    created = CreateFontIndirectA(&style.font);
  }
  HGDIOBJ previous = created ? SelectObject(dc, created) : NULL;
  if (!previous || previous == HGDI_ERROR) {
    if (created) DeleteObject(created);
    ReleaseDC(NULL, dc);
    return false;
  }
  font->dc = dc;
  font->source = created;
  font->previous = previous;
  return true;
}

}  // namespace

void PresetGlyph(int32_t row, int32_t cell, int vertical, GlyphInfo *info, GlyphMetrics *metrics) {
  info->row = (uint8_t)row;
  info->cell = (uint8_t)cell;
  info->vertical = (uint8_t)vertical;
  info->flag = 1;
  memcpy(info->date, "0000/00/00", sizeof info->date);
  *metrics = {0, 0, FONT_CELL, 0};
}

int16_t SideOffset(int advance) { return (int16_t)((FONT_CELL - advance) / 2); }

}  // namespace lineova

using namespace lineova;

extern "C" FontHandle *jFontOpen(FontTable *table, const char *name, int vertical) {
  int n = jFontGetFontID(table, name);
  if (n < 0) return nullptr;
  return NoThrow<FontHandle *>(nullptr, [&]() -> FontHandle * {
    FontHandle *font = static_cast<FontHandle *>(jMemAlloc(sizeof(FontHandle)));
    if (!font) return nullptr;
    font->table = table;
    font->record = table->records[n];
    bool opened = true;
    switch (font->record.FontType) {
      case FONT_TYPE_TEXT_HEADER:
      case FONT_TYPE_FNX: {
        font->record.path[FONT_PATH_SIZE - 1] = '\0';
        HANDLE file = CreateFileA(font->record.path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        opened = file != INVALID_HANDLE_VALUE;
        font->source = opened ? file : NULL;
        break;
      }
      case FONT_TYPE_TRUETYPE:
        // A face that is not installed opens nothing: a font made from an
        // unfilled description would draw in whatever face the system picks.
        font->record.name[FONT_NAME_SIZE - 1] = '\0';
        opened = OpenTrueType(font, vertical);
        break;
      default:
        break;  // no source: glyph requests add nothing
    }
    if (!opened) {
      jMemFree(font);
      return nullptr;
    }
    return font;
  });
}

extern "C" int jFontClose(FontHandle *font) {
  if (!font) return 0;
  if (font->record.FontType == FONT_TYPE_TRUETYPE) {
    if (font->dc) {
      if (font->previous) SelectObject(font->dc, font->previous);
      ReleaseDC(NULL, font->dc);
    }
    if (font->source) DeleteObject(font->source);
  } else if (font->source && font->source != INVALID_HANDLE_VALUE) {
    CloseHandle(font->source);
  }
  jMemFree(font);
  return 1;
}

extern "C" HDC jFontGetDC(const FontHandle *font) { return font ? font->dc : NULL; }

extern "C" int jFontGlyphVect(FontHandle *font, uint16_t code, int vertical, GlyphInfo *info,
                              GlyphMetrics *metrics, VectPath *path) {
  if (!font || !info || !metrics || !Usable(path)) return -1;
  return NoThrow(-1, [&]() -> int {
    bool (*reader)(FontHandle *, const GlyphRequest &) = nullptr;
    bool ready = false;
    GlyphRequest request = {code, 0, 0, vertical, info, metrics, path};
    jFontSJISToKuTen(code, &request.row, &request.cell);
    switch (font->record.FontType) {
      case FONT_TYPE_TEXT_HEADER:
        reader = GlyphTextHeader, ready = font->source != NULL;
        TextHeaderRowCell(code, &request.row, &request.cell);
        break;
      case FONT_TYPE_FNX:
        reader = GlyphFnx, ready = font->source != NULL;
        break;
      case FONT_TYPE_TRUETYPE:
        reader = GlyphTrueType, ready = font->dc != NULL;
        break;
      default:
        return 0;  // no outlines
    }
    PresetGlyph(request.row, request.cell, vertical, info, metrics);
    int before = path->count;
    if (!ready || !reader(font, request)) {
      // A glyph cut short by a damaged file leaves no half outline behind.
      if (path->count > before) jVectRewindPoint(path, path->count - before);
      return -1;
    }
    return path->count - before;
  });
}
