// The small routines of the plug-in interface that the host and every
// plug-in carry: bits per pixel of a colour space, the bytes of a packed
// row, a bytewise text search in a buffer that may hold NULs, and the
// matching of a path's extension against FILTER patterns.
#include "image_plugin_util.h"

#include <string.h>

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

bool EqualNoCase(const char *a, size_t an, const char *b, size_t bn) {
  if (an != bn) return false;
  for (size_t i = 0; i < an; ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// True when the pattern (pn bytes) accepts the extension: the text from
// any of the pattern's dots to its end equals the extension.
bool PatternAccepts(const char *pattern, size_t pn, const char *ext, size_t en) {
  for (size_t i = 0; i < pn; ++i) {
    if (pattern[i] == '.' && EqualNoCase(pattern + i, pn - i, ext, en)) return true;
  }
  return false;
}

}  // namespace

int PluginLastSeparator(const char *path) {
  int last = -1;
  for (const char *p = path; *p; p = CharNextA(p)) {
    if (*p == '\\' || *p == '/') last = (int)(p - path);
  }
  return last;
}

const char *PluginPathExtension(const char *path) {
  const char *name = path + PluginLastSeparator(path) + 1;
  const char *dot = NULL;
  for (const char *p = name; *p; p = CharNextA(p)) {
    if (*p == '.') dot = p;
  }
  return dot;
}

extern "C" int ColorSpaceBits(int colorSpace) {
  switch (colorSpace) {
    case IMGCS_BILEVEL: return 1;
    case IMGCS_GRAY: return 8;
    case IMGCS_RGB:
    case IMGCS_BGR: return 24;
    case IMGCS_RGBA:
    case IMGCS_CMYK:
    case IMGCS_BGRA: return 32;
    default: return 0;
  }
}

extern "C" int FindTextInBuffer(const void *buffer, int length, const char *text) {
  if (!buffer || !text || length <= 0) return -1;
  size_t n = strlen(text);
  if (n == 0) return 0;
  if (n > (size_t)length) return -1;
  const unsigned char *bytes = (const unsigned char *)buffer;
  const unsigned char first = (unsigned char)text[0];
  for (size_t i = 0; i + n <= (size_t)length; ++i) {
    const void *hit = memchr(bytes + i, first, (size_t)length - n - i + 1);
    if (!hit) return -1;
    i = (size_t)((const unsigned char *)hit - bytes);
    if (memcmp(bytes + i, text, n) == 0) return (int)i;
  }
  return -1;
}

int PluginPathMatches(const FileTypeRecord *types, int count, const char *path) {
  if (!types || !path) return 0;
  const char *ext = PluginPathExtension(path);
  if (!ext) return 0;
  size_t en = strlen(ext);
  if (en <= 1) return 0;
  for (int t = 0; t < count; ++t) {
    const char *filter = types[t].FILTER;
    size_t length = strnlen(filter, sizeof(types[t].FILTER));
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i) {
      if (i == length || filter[i] == ';') {
        if (PatternAccepts(filter + start, i - start, ext, en)) return 1;
        start = i + 1;
      }
    }
  }
  return 0;
}

size_t PackedRowBytes(int width, int bitsPerPixel) {
  if (width <= 0 || bitsPerPixel <= 0) return 0;
  uint64_t bits = (uint64_t)width * (uint64_t)bitsPerPixel + 7;
  uint64_t bytes = bits / 8;
  if (bytes > 0x7ffffff0u) return 0;
  return (size_t)bytes;
}
