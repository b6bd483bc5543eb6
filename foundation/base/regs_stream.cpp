// Directory streams and element text: a directory carried as a block of
// text lines (exported from one store, imported into another), and a simple
// element text read into the current directory as directories and keys.
//
// Directory stream of \A at any depth:
//   "<A>" CR LF
//   "    K = 1" CR LF
//   "    <B>" CR LF ... "</A>" CR LF NUL
#include "regs_internal.h"

namespace {

// Names that an imported stream may replace: a plain child name, walked
// by whole characters (a trail byte 0x5C is not a separator).
bool ValidStreamName(const std::string &name) {
  if (name.empty() || name == "." || name == ".." || name[0] == '/') return false;
  for (const char *p = name.c_str(); *p; p = CharNextA(p))
    if (*p == '\\' || *p == '<' || *p == '>' || *p == '=') return false;
  return true;
}

// Splits import text into lines. Lines end in CR LF, LF CR, a lone LF or a
// lone CR; the text ends at its first empty line or NUL; a last line without
// an end is not taken.
std::vector<std::string> StreamLines(const char *text) {
  std::vector<std::string> lines;
  const char *p = text;
  for (;;) {
    const char *start = p;
    while (*p && *p != '\r' && *p != '\n') ++p;
    if (!*p || p == start) break;
    lines.emplace_back(start, (size_t)(p - start));
    char end = *p++;
    if ((end == '\r' && *p == '\n') || (end == '\n' && *p == '\r')) ++p;
  }
  return lines;
}

}  // namespace

extern "C" int jRegsExportDirectoryStream(HREGS store, char *buffer) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s || s->openLine < 0) return 0;
  if (buffer) buffer[0] = '\0';
  size_t strip = (size_t)(s->depth - 1) * 4, total = 0;
  char *out = buffer;
  for (int32_t i = s->openLine; i <= s->closeLine; ++i) {
    const char *line = s->lines[i];
    size_t len = strlen(line);
    const char *text = line + (len < strip ? len : strip);
    size_t n = strlen(text);
    if (out) {
      memcpy(out, text, n);
      memcpy(out + n, "\r\n", 3);
      out += n + 2;
    }
    total += n + 2;
  }
  return (int)total;
}

// The new lines are prepared before the old directory goes, so a failure
// leaves the store as it was.
extern "C" int jRegsImportDirectoryStream(HREGS store, const char *text) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s || !text) return 0;
  return NoThrow(0, [&] {
    std::vector<std::string> lines = StreamLines(text);
    if (lines.empty()) return 0;
    const std::string &first = lines[0];
    size_t lt = first.find('<');
    if (lt == std::string::npos) return 0;
    size_t gt = first.find('>', lt + 1);
    if (gt == std::string::npos) return 0;
    std::string name = first.substr(lt + 1, gt - lt - 1);
    if (!ValidStreamName(name)) return 0;
    size_t blanks = 0;
    for (size_t i = 0; i < lt; ++i)
      if (first[i] == ' ') ++blanks;

    std::string indent = RegsIndent(s->depth);
    for (std::string &line : lines) line = indent + line.substr(blanks < line.size() ? blanks : line.size());

    int32_t open = -1, close = -1;
    bool replace = RegsFindChild(s, name.c_str(), name.size(), &open, &close);
    int32_t removed = replace ? close - open + 1 : 0;
    if (!RegsReserve(s, s->lineCount - removed + (int32_t)lines.size())) return 0;
    // Copies are made before anything is removed.
    std::vector<char *> copies;
    for (const std::string &l : lines) {
      char *c = RegsNewLine(l.c_str(), l.size());
      if (!c) {
        for (char *x : copies) RegsFreeLine(s, x);
        return 0;
      }
      copies.push_back(c);
    }
    if (replace) {
      for (int32_t i = open; i <= close; ++i) RegsClearLine(s, i);
      RegsPackLines(s);
      s->closeLine -= removed;
    }
    int32_t at = s->closeLine, n = (int32_t)copies.size();
    memmove(s->lines + at + n, s->lines + at, sizeof(char *) * (size_t)(s->lineCount - at));
    for (int32_t i = 0; i < n; ++i) s->lines[at + i] = copies[(size_t)i];
    s->lineCount += n;
    s->closeLine += n;
    return 1;
  });
}

// Element text into the current directory: an element holding elements
// becomes a directory, an element holding text becomes a key.
extern "C" int jRegsSetXmlStream(HREGS store, const char *text, int length) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s || !text) return 0;
  return NoThrow(0, [&] {
    std::vector<std::string> lines;
    int32_t depth = s->depth;
    const int32_t baseDepth = s->depth;
    size_t end = 0, limit = length > 0 ? (size_t)length : 0;
    while (end < limit && text[end]) ++end;

    // Reads a tag starting at '<'; returns its name without blanks and breaks.
    auto readTag = [&](size_t &i, std::string &name) {
      name.clear();
      ++i;
      while (i < end && text[i] != '>') {
        char c = text[i++];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') name += c;
      }
      if (i < end) ++i;
    };
    auto skipSpace = [&](size_t i) {
      while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
      return i;
    };

    size_t i = 0;
    std::string name, closing;
    while (i < end) {
      if (text[i] != '<') {
        ++i;
        continue;
      }
      readTag(i, name);
      if (!name.empty() && name[0] == '/') {
        // A closing tag that ends no leaf closes a directory.
        if (depth > baseDepth) {
          --depth;
          lines.push_back(RegsIndent(depth) + "</" + name.substr(1) + ">");
        }
        continue;
      }
      size_t next = skipSpace(i);
      if (next < end && text[next] == '<' && next + 1 < end && text[next + 1] != '/') {
        lines.push_back(RegsIndent(depth) + "<" + name + ">");
        ++depth;
        i = next;
        continue;
      }
      // A leaf: its text runs to the next "<", blanks kept, breaks dropped.
      std::string value;
      while (i < end && text[i] != '<') {
        if (text[i] != '\r' && text[i] != '\n') value += text[i];
        ++i;
      }
      lines.push_back(RegsIndent(depth) + name + " = " + value);
      if (i < end) readTag(i, closing);
    }
    if (!RegsInsertLines(s, s->closeLine, lines)) return 0;
    s->closeLine += (int32_t)lines.size();
    return 1;
  });
}
