// The integers of a grid table's data line.
#include "lut_text.h"

#include <stdlib.h>

void LutReadIntegers(const char *line, int *out, int count, int limit) {
  const char *p = line;
  int i = 0;
  for (; i < count; ++i) {
    while (*p == '\t' || *p == ' ' || *p == ',') ++p;
    char *end;
    long v = strtol(p, &end, 10);
    // Without digits strtol leaves end at p, so a word or the line's end stops the reading and the
    // rest becomes 0.
    if (end == p) break;
    out[i] = v < -limit ? -limit : v > limit ? limit : (int)v;
    p = end;
  }
  for (; i < count; ++i) out[i] = 0;
}
