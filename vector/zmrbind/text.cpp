// Text records and numbered text groups: their stored layouts, the fonts a
// drawing registers for them, and the text of a group on one page.
//
// A text object's data (type 11; also the template inside a group):
//
//   zm40..zm51   80-byte header | style block of the version | text bytes
//   zm60..zm66   98-byte header | style block of the version | text bytes
//
// A numbered group's data (type 13, zm60 on):
//
//   28-byte head | text data | prefix | suffix | numbering (16) or list
//
// Every length and count is checked against the bytes left in the chunk
// before anything is made for it. A stored text is taken as exactly its
// stored length in bytes, cut at a zero byte inside them.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "scoped_handle.h"
#include "text_field.h"
#include "zmrbind_text.h"

namespace {

const UINT kTextCodePage = 932;

// ---------------------------------------------------------------------
// Stored records
// ---------------------------------------------------------------------

// Takes `length` stored bytes as a text (up to a zero byte inside them).
bool TakeText(ZmrSpan *span, uint32_t length, std::string *out) {
  if (length > span->Left()) return false;
  const char *p = reinterpret_cast<const char *>(span->data + span->pos);
  const void *zero = memchr(p, 0, length);
  out->assign(p, zero ? static_cast<const char *>(zero) - p : length);
  span->Skip(length);
  return true;
}

// A stored 32-byte font name, terminated without splitting a character.
void FontName(const uint8_t *stored, char *name) {
  char field[33] = {};
  memcpy(field, stored, 32);
  CopyTextField(name, 32, field);
}

// ---------------------------------------------------------------------
// Font list file
// ---------------------------------------------------------------------

// Lines of the font list file, byte by byte; with decoding 1 each byte has
// its two halves exchanged first.
class FontListLines {
 public:
  static const size_t kMaxLine = 1023;

  FontListLines(HANDLE file, int decoding) : file_(file), decoding_(decoding) {}

  // The next line that holds characters (at most kMaxLine); its length, 0
  // at the end of the file. CR, LF and a zero byte end a line.
  size_t Next(std::string *line) {
    line->clear();
    uint8_t c;
    while (NextByte(&c)) {
      if (c == '\r' || c == '\n' || c == 0) {
        if (line->empty()) continue;
        break;
      }
      if (line->size() == kMaxLine) break;  // that byte ends the line and is dropped
      line->push_back((char)c);
    }
    return line->size();
  }

 private:
  bool NextByte(uint8_t *c) {
    if (at_ == have_) {
      DWORD n = 0;
      if (end_ || !ReadFile(file_, buffer_, sizeof buffer_, &n, NULL) || n == 0) {
        end_ = true;
        return false;
      }
      have_ = n;
      at_ = 0;
    }
    uint8_t b = buffer_[at_++];
    *c = decoding_ == 1 ? (uint8_t)(b << 4 | b >> 4) : b;
    return true;
  }

  HANDLE file_;
  int decoding_;
  uint8_t buffer_[4096];
  DWORD have_ = 0, at_ = 0;
  bool end_ = false;
};

// Length in bytes of the character at s[i] of an n-byte text.
size_t CharLength(const std::string &s, size_t i) {
  return i + 1 < s.size() && IsDBCSLeadByteEx(kTextCodePage, (BYTE)s[i]) ? 2 : 1;
}

// The text without trailing and leading blanks (space, full-width space).
std::string TrimBlanks(const std::string &s) {
  size_t first = std::string::npos, end = 0;
  for (size_t i = 0; i < s.size();) {
    size_t n = CharLength(s, i);
    bool blank = (n == 1 && s[i] == ' ') || (n == 2 && (uint8_t)s[i] == 0x81 && (uint8_t)s[i + 1] == 0x40);
    if (!blank) {
      if (first == std::string::npos) first = i;
      end = i + n;
    }
    i += n;
  }
  return first == std::string::npos ? std::string() : s.substr(first, end - first);
}

// The folder without one trailing backslash (a trail byte is not one).
std::string WithoutTrailingBackslash(const std::string &folder) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < folder.size(); i += CharLength(folder, i)) last = i;
  if (last != std::string::npos && folder[last] == '\\' && CharLength(folder, last) == 1)
    return folder.substr(0, last);
  return folder;
}

bool IsFolder(const std::string &path) {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The trimmed fields of a line up to "END_BLOCK" (';' is never a trail byte).
std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    size_t to = line.find(';', from);
    std::string field = TrimBlanks(line.substr(from, to == std::string::npos ? std::string::npos : to - from));
    if (field == "END_BLOCK") break;
    fields.push_back(field);
    if (to == std::string::npos) break;
    from = to + 1;
  }
  return fields;
}

bool IsNumberTwo(const std::string &field) {
  if (field.empty()) return false;
  char *end = nullptr;
  long value = strtol(field.c_str(), &end, 10);
  return *end == '\0' && value == 2;
}

// The record of one font line; false when the line names no font.
bool FontLineRecord(const std::string &line, const std::string &folder, FontRecord *record) {
  std::vector<std::string> fields = Fields(line);
  if (fields.size() < 4) return false;
  *record = FontRecord{};
  record->FontType = fields[0] == "FNX" ? FONT_TYPE_FNX : FONT_TYPE_TEXT_HEADER;
  record->code = IsNumberTwo(fields[1]) ? 1 : 2;
  record->flags = 5;
  CopyTextField(record->name, sizeof record->name, fields[2].c_str());
  const std::string &file = fields[3];
  std::string path = file.find(':') == std::string::npos ? folder + "\\" + file : file;
  CopyTextField(record->path, sizeof record->path, path.c_str());
  return true;
}

void RegisterListedFonts(FontTable *table, const char *fontFolder, const char *fontListFile, int decoding) {
  ScopedFile file(CreateFileA(fontListFile, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL));
  std::string folder = WithoutTrailingBackslash(fontFolder);
  if (!file || !IsFolder(folder)) return;
  FontListLines lines(file.get(), decoding);
  std::string line;
  if (lines.Next(&line) == 0 || TrimBlanks(line) != "[FILEVER]=2000") return;
  while (lines.Next(&line) > 0) {
    std::string trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '[') continue;
    FontRecord record;
    if (FontLineRecord(trimmed, folder, &record)) jFontRegist(table, record);
  }
}

// ---------------------------------------------------------------------
// Page text and the text node of a group
// ---------------------------------------------------------------------

// Widest minimum width of a page number: a line of text holds 999 bytes.
const int32_t kMaxNumberWidth = 999;

const size_t kMaxListEntry = 799;

// A text node laid out from the record with its font, made to be the
// group's child (its layer, which the glyphs take); null when the font is
// missing, not meant for outlines, cannot be opened, or the layout fails.
std::unique_ptr<ZmrNode> MakeTextNode(const ZmrText &text, FontTable *table, const ZmrNode &group) {
  int id = jFontGetFontID(table, text.fontName);
  FontRecord record;
  if (id < 0 || !jFontGetFontInfo(table, id, &record) || record.code == 2) return nullptr;
  FontHandle *font = jFontOpen(table, text.fontName, text.vertical);
  if (!font) return nullptr;
  ScopedBlock<FontHandle, jFontClose> closing(font);
  auto node = std::make_unique<ZmrNode>();
  node->type = kZmrText;
  node->flags = 3;
  node->layer = group.layer;
  node->depth = group.depth + 1;
  node->text = std::make_unique<ZmrText>(text);
  if (!ZmrLayoutText(node.get(), font)) return nullptr;
  return node;
}

}  // namespace

// ---------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------

void ZmrTextDefaults(ZmrText *text) {
  *text = ZmrText();
  ZmrStyle &s = text->style;
  memset(&s, 0, sizeof s);
  s.lineKind = 1;
  s.lineWidth = 0;
  const float dash[6] = {20, 4, 4, 4, 4, 4};
  memcpy(s.dash, dash, sizeof s.dash);
  s.lineColor.kind = 0;
  s.lineColor.rgb = 0xFFFFFF;
  s.lineColor.cmyk = 0;
  s.cap = 2;
  s.join = 5;
  s.miterLimit = 2.0f;
  s.fillKind = 1;
  s.fillRule = 0;
  s.stopCount = 2;
  s.colors[0] = ZmrColorFromRgb(0x000000, 0);
  s.colors[1] = ZmrColorFromRgb(0xFFFFFF, 0);
  s.positions[0] = 0;
  s.positions[1] = 100;
  s.steps = 100;
}

ZmrError ZmrReadText(int version, ZmrSpan *span, ZmrText *text) {
  if (version < 0 || version >= kZmrVersionCount) return kZmrNoVersion;
  const bool old = version <= 4;
  uint8_t h[98];
  if (!span->Bytes(h, old ? 80 : 98)) return kZmrObjectData;
  ZmrSpan block;
  if (!span->Take(ZmrStyleBlockSize(version), &block)) return kZmrObjectData;
  ZmrText t;
  if (!TakeText(span, ZmrU32(h + 4), &t.text)) return kZmrObjectData;
  FontName(h + 8, t.fontName);
  t.originX = ZmrF32(h + 40);
  t.originY = ZmrF32(h + 44);
  t.charWidth = ZmrF32(h + 48);
  t.charHeight = ZmrF32(h + 52);
  // The old header is the current one without wrap and frame (18 bytes).
  if (!old) {
    t.wrap = ZmrU16(h + 56);
    for (int i = 0; i < 4; ++i) t.frame[i] = ZmrF32(h + 58 + 4 * i);
  } else {
    t.wrap = 0;
    for (float &f : t.frame) f = 0;
  }
  const uint8_t *rest = h + (old ? 56 : 74);
  t.proportional = ZmrU16(rest);
  t.letterSpacing = ZmrF32(rest + 2);
  t.spaceWidth = ZmrF32(rest + 6);
  t.lineSpacing = ZmrF32(rest + 10);
  t.vertical = ZmrU16(rest + 14);
  t.slant = ZmrF32(rest + 18);
  t.layoutFlags = ZmrU16(rest + 22);
  // zm60 stored a wrapping text's start alignment as no flags at all.
  if (version == 5 && t.wrap == 1 && t.layoutFlags == 0) t.layoutFlags = 0x20;
  // Texts keep the join code as converted (paths add 3).
  ZmrStyleFromBlock(version, block.data, &t.style);
  *text = std::move(t);
  return kZmrOk;
}

ZmrError ZmrReadTextGroup(int version, ZmrSpan *span, ZmrText *text, ZmrTextGroup *group) {
  if (version < 5 || version >= kZmrVersionCount) return kZmrObjectType;
  uint8_t h[28];
  if (!span->Bytes(h, sizeof h)) return kZmrObjectData;
  ZmrTextGroup g;
  g.kind = (int32_t)ZmrU32(h);
  if (g.kind != 0 && g.kind != 1) return kZmrObjectData;
  ZmrError e = ZmrReadText(version, span, text);
  if (e != kZmrOk) return e;
  if (!TakeText(span, ZmrU32(h + 12), &g.prefix) || !TakeText(span, ZmrU32(h + 20), &g.suffix))
    return kZmrObjectData;
  if (g.kind == 0) {
    uint8_t n[16];
    if (!span->Bytes(n, sizeof n)) return kZmrObjectData;
    g.start = (int32_t)ZmrU32(n);
    g.step = (int32_t)ZmrU32(n + 4);
    g.fill = (int32_t)ZmrU32(n + 8);
    g.width = (int32_t)ZmrU32(n + 12);
  } else {
    uint8_t n[8];
    if (!span->Bytes(n, sizeof n)) return kZmrObjectData;
    int32_t count = (int32_t)ZmrU32(n);
    // Each entry holds at least its 4-byte length.
    if (count < 0 || (uint64_t)count * 4 > span->Left()) return kZmrObjectData;
    g.list.resize(count);
    for (std::string &entry : g.list) {
      uint32_t length;
      if (!span->Get(&length) || !TakeText(span, length, &entry)) return kZmrObjectData;
    }
  }
  *group = std::move(g);
  return kZmrOk;
}

// ---------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------

FontTable *ZmrRegisterFonts(const char *fontFolder, const char *fontListFile, int decoding) {
  FontTable *table = jFontInit();
  if (!table) return nullptr;
  FontRecord templ = {};
  templ.FontType = FONT_TYPE_TRUETYPE;
  templ.flags = 7;
  templ.code = 1;
  jFontRegistTTF(table, templ);
  if (fontFolder && fontListFile) {
    try {
      RegisterListedFonts(table, fontFolder, fontListFile, decoding);
    } catch (...) {
      // Out of memory while reading the list: the fonts so far stay.
    }
  }
  return table;
}

// ---------------------------------------------------------------------
// Numbered groups
// ---------------------------------------------------------------------

bool ZmrGroupPageText(const ZmrTextGroup &group, int32_t page, std::string *out) {
  std::string part;
  if (group.kind == 0) {
    int64_t value = (int64_t)page * group.step + group.start;
    if (group.fill != 0 && (group.width > kMaxNumberWidth || group.width < -kMaxNumberWidth)) return false;
    char number[kMaxNumberWidth + 32];
    if (group.fill == 0)
      snprintf(number, sizeof number, "%lld", (long long)value);
    else if (group.fill == 1)
      snprintf(number, sizeof number, "%0*lld", (int)group.width, (long long)value);
    else
      snprintf(number, sizeof number, "%*lld", (int)group.width, (long long)value);
    part = number;
  } else if (page >= 0 && (size_t)page < group.list.size()) {
    char entry[kMaxListEntry + 1];
    CopyTextField(entry, sizeof entry, group.list[page].c_str());
    part = entry;
  }
  *out = group.prefix + part + group.suffix;
  return true;
}

int ZmrUpdateTextGroup(ZmrNode *group, const ZmrFontSettings &settings) {
  if (!group || !group->text || !group->group || settings.targetPage <= 0) return 0;
  FontTable *table = static_cast<FontTable *>(settings.fontTable);
  if (!table) return 0;
  std::string page;
  if (!ZmrGroupPageText(*group->group, settings.targetPage, &page)) return 0;
  group->text->text = page;
  std::unique_ptr<ZmrNode> node = MakeTextNode(*group->text, table, *group);
  if (!node) return 0;
  node->parent = group;
  group->children.clear();
  group->children.push_back(std::move(node));
  ZmrUpdateAncestorBoxes(group->children.back().get());
  return 1;
}

void ZmrUpdateAncestorBoxes(ZmrNode *node) {
  for (ZmrNode *parent = node ? node->parent : nullptr; parent; parent = parent->parent) {
    bool any = false;
    float box[4] = {0, 0, 0, 0};
    for (auto &child : parent->children) {
      const float *b = child->box;
      if (!any) {
        memcpy(box, b, sizeof box);
        any = true;
      } else {
        box[0] = b[0] < box[0] ? b[0] : box[0];
        box[1] = b[1] < box[1] ? b[1] : box[1];
        box[2] = b[2] > box[2] ? b[2] : box[2];
        box[3] = b[3] > box[3] ? b[3] : box[3];
      }
      if (ZmrIsMask(*child)) break;
    }
    if (any) memcpy(parent->box, box, sizeof box);
  }
}
