// Stored numbers as text. Values are read from their leading decimal
// number the way the store's other readers do ("12 mm" reads 12, "abc" 0),
// but never beyond the range of the field: an integer is held to 32 bits
// and a real to the finite float range, so no damaged text turns into an
// infinity or a wrapped count.
#include "dorvask_internal.h"

#include <float.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char *SkipBlanks(const char *p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

const char *SkipDigits(const char *p) {
  while (IsDigit(*p)) ++p;
  return p;
}

// The end of the decimal real at p ([sign] digits [. digits] [e [sign] digits]),
// or p itself when no digit stands in the mantissa.
const char *RealEnd(const char *p) {
  const char *q = p;
  if (*q == '+' || *q == '-') ++q;
  const char *digits = q;
  q = SkipDigits(q);
  bool whole = q > digits;
  if (*q == '.') {
    const char *fraction = q + 1;
    const char *end = SkipDigits(fraction);
    if (!whole && end == fraction) return p;
    q = end;
  } else if (!whole) {
    return p;
  }
  if (*q == 'e' || *q == 'E') {
    const char *e = q + 1;
    if (*e == '+' || *e == '-') ++e;
    if (IsDigit(*e)) q = SkipDigits(e);
  }
  return q;
}

}  // namespace

int32_t IntFromText(const char *text) {
  if (!text) return 0;
  const char *p = SkipBlanks(text);
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  // Past 2^31 the value only saturates, so the sum never overflows.
  int64_t value = 0;
  for (; IsDigit(*p); ++p)
    if (value <= INT32_MAX) value = value * 10 + (*p - '0');
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return (int32_t)value;
}

float RealFromText(const char *text) {
  if (!text) return 0.0f;
  const char *start = SkipBlanks(text);
  const char *end = RealEnd(start);
  if (end == start) return 0.0f;
  // Stored values are at most one line long; a longer number is cut, and
  // with that many digits it lies beyond the float range either way.
  char number[1024];
  size_t length = (size_t)(end - start);
  if (length >= sizeof number) length = sizeof number - 1;
  memcpy(number, start, length);
  number[length] = '\0';
  double value = strtod(number, NULL);
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return (float)value;
}

void RealsFromText(const char *text, float *values, size_t count) {
  const char *p = text ? text : "";
  for (size_t i = 0; i < count; ++i) {
    values[i] = p ? RealFromText(p) : 0.0f;
    if (p) {
      p = strchr(p, ',');
      if (p) ++p;
    }
  }
}

bool IntText(char *buffer, size_t size, int32_t value) {
  int n = snprintf(buffer, size, "%d", (int)value);
  return n >= 0 && (size_t)n < size;
}

bool RealText(char *buffer, size_t size, float value, int decimals) {
  int n = snprintf(buffer, size, "%.*f", decimals, (double)value);
  return n >= 0 && (size_t)n < size;
}
