// File utilities of the PostScript loader: the page box of a PostScript or
// PDF file, the colour space its comments name, and the edit that marks a
// PostScript file as EPS so that the interpreter crops it to its box.
#include "eps_internal.h"

#include <stdlib.h>

#include <algorithm>
#include <vector>

namespace {

const size_t kScanBytes = 1000000;   // the part of a file the comments are looked for in
const size_t kEditBytes = 2000;      // the head jEps_SetEpsFormat works on

bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }

// Reads up to four numbers from a NUL-terminated line: PostScript comments
// separate them by blanks; any other character ends the line.
int CommentNumbers(const char *p, float out[4]) {
  int count = 0;
  while (count < 4) {
    while (*p == ' ') ++p;
    if (!IsNumberStart(*p)) break;
    char *end = NULL;
    double value = strtod(p, &end);
    if (end == p) break;
    out[count++] = (float)value;
    p = end;
  }
  return count;
}

// "/MediaBox [0 0 612 792]": blanks and brackets are skipped; a number runs
// to the next blank or bracket; CR, LF and NUL end the text.
int MediaBoxNumbers(const char *p, float out[4]) {
  int count = 0;
  while (count < 4) {
    while (*p == ' ' || *p == '[' || *p == ']') ++p;
    if (*p == 0 || *p == '\r' || *p == '\n') break;
    char token[64];
    size_t n = 0;
    while (p[n] && p[n] != ' ' && p[n] != ']' && p[n] != '\r' && p[n] != '\n' && n + 1 < sizeof(token)) {
      token[n] = p[n];
      ++n;
    }
    token[n] = 0;
    char *end = NULL;
    double value = strtod(token, &end);
    if (end == token || *end) break;
    out[count++] = (float)value;
    p += n;
  }
  return count;
}

bool IsPdf(const char *path, PluginFile &file) {
  const char *dot = strrchr(path, '.');
  if (dot && _stricmp(dot, ".pdf") == 0) return true;
  char magic[4];
  return file.ReadAt(0, magic, 4) && _strnicmp(magic, "%PDF", 4) == 0;
}

bool PdfMediaBox(PluginFile &file, float box[4]) {
  std::vector<char> block(kScanBytes);
  const int keyLength = 9;   // "/MediaBox"
  for (uint64_t offset = 0; offset < file.Size();) {
    size_t got = file.ReadSome(offset, block.data(), block.size());
    if (got == 0) return false;
    for (size_t at = 0; at < got;) {
      int hit = FindTextInBuffer(block.data() + at, (int)(got - at), "/MediaBox");
      if (hit < 0) break;
      char text[201] = {0};
      file.ReadSome(offset + at + (size_t)hit, text, 200);
      if (MediaBoxNumbers(text + keyLength, box) == 4) return true;
      at += (size_t)hit + 1;
    }
    if (offset + got >= file.Size()) break;
    // Step back so that a key cut by the block's edge is found whole.
    offset += got > 100 ? got - 100 : got;
  }
  return false;
}

bool CommentBox(PluginFile &file, float box[4]) {
  std::vector<char> text(kScanBytes + 1, 0);
  size_t got = file.ReadSome(0, text.data(), kScanBytes);
  for (const char *key : {"%%BoundingBox:", "%%HiResBoundingBox:", "%%PageBoundingBox:"}) {
    int at = FindTextInBuffer(text.data(), (int)got, key);
    if (at >= 0 && CommentNumbers(text.data() + at + strlen(key), box) == 4) return true;
  }
  return false;
}

// Reads the head of a file and edits it: -1 when it cannot be read, 0 when
// it does not qualify, 1 with the edited head in `head` (n bytes).
int ReadEditedHead(PluginFile &file, char head[kEditBytes], size_t *n) {
  *n = file.ReadSome(0, head, kEditBytes);
  if (*n == 0 && file.Size() > 0) return -1;
  return EpsFormatEdit(head, *n) ? 1 : 0;
}

bool CopyRest(PluginFile &in, uint64_t from, PluginFile &out) {
  std::vector<char> chunk(1 << 16);
  for (uint64_t at = from; at < in.Size();) {
    size_t want = (size_t)std::min<uint64_t>(chunk.size(), in.Size() - at);
    if (!in.ReadAt(at, chunk.data(), want) || !out.Write(chunk.data(), want)) return false;
    at += want;
  }
  return true;
}

}  // namespace

bool EpsFormatEdit(char *head, size_t n) {
  if (!head || n == 0 || n > kEditBytes) return false;
  int header = FindTextInBuffer(head, (int)n, "%!PS-Adobe-");
  int creator = FindTextInBuffer(head, (int)n, "%%Creator");
  if (header < 0 || header >= 100 || creator < 0 || creator >= 1000) return false;
  if (FindTextInBuffer(head, (int)n, " EPSF-") >= 0) return false;
  size_t from = (size_t)header + 14;   // the end of "%!PS-Adobe-3.0"
  size_t to = (size_t)creator;
  if (to < from || to + 9 > n) return false;
  memmove(head + from + 9, head + from, to - from);
  memcpy(head + from, " EPSF-3.0", 9);
  // The creator line lost its first nine bytes: what is left of it becomes
  // a comment of dots.
  size_t i = to + 9;
  if (i < n) head[i++] = '%';
  for (; i < n && head[i] != '\r' && head[i] != '\n'; ++i) head[i] = '.';
  return true;
}

bool EpsWriteEditedCopy(const char *source, const char *target, bool *edited) {
  *edited = false;
  PluginFile in;
  if (!in.OpenRead(source)) return false;
  char head[kEditBytes];
  size_t n = 0;
  int r = ReadEditedHead(in, head, &n);
  if (r <= 0) return r == 0;
  PluginFile out;
  bool ok = out.Create(target) && out.Write(head, n) && CopyRest(in, n, out) && out.Flush();
  out.Close();
  if (!ok) {
    DeleteFileA(target);
    return false;
  }
  *edited = true;
  return true;
}

extern "C" {

int jEps_GetBoundingBox(const char *path, float *box) {
  if (!path || !box) return 0;
  return NoThrow(0, [&] {
    PluginFile file;
    if (!file.OpenRead(path)) return 0;
    float found[4];
    bool ok = IsPdf(path, file) ? PdfMediaBox(file, found) : CommentBox(file, found);
    if (!ok) return 0;
    memcpy(box, found, sizeof(found));
    return 1;
  });
}

int jEps_GetEpsColorSpace(const char *path) {
  if (!path) return -1;
  return NoThrow(-1, [&] {
    PluginFile file;
    if (!file.OpenRead(path)) return -1;
    std::vector<char> text(kScanBytes);
    size_t got = file.ReadSome(0, text.data(), text.size());
    int length = (int)strnlen(text.data(), got);   // the search ends at a NUL
    if (FindTextInBuffer(text.data(), length, "%%CMYKProcessColor") >= 0) return 1;
    if (FindTextInBuffer(text.data(), length, "%%RGBProcessColor") >= 0) return 0;
    return -1;
  });
}

int jEps_SetEpsFormat(const char *path) {
  if (!path) return -1;
  return NoThrow(-1, [&] {
    PluginFile in;
    if (!in.OpenRead(path)) return -1;
    char head[kEditBytes];
    size_t n = 0;
    int r = ReadEditedHead(in, head, &n);
    if (r <= 0) return r;
    // The edited file is written beside the old one and moved over it.
    PluginWholeFile whole(path);
    if (!whole.Create() || !whole.Write(head, n) || !CopyRest(in, n, whole.File())) return -1;
    in.Close();
    return whole.Commit() ? 1 : -1;
  });
}

}  // extern "C"
