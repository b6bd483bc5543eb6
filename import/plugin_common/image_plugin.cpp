// The two small routines every plug-in carries: bits per pixel of a colour
// space and a bytewise text search in a buffer that may hold NULs.
#include "image_plugin.h"

#include <string.h>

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
