// Bounded double-byte-safe copies and the plain-name check.
#include "text_field.h"
#include <string.h>

extern "C" int CopyTextField(char *field, size_t size, const char *text) {
  if (!field || size == 0) return 0;
  if (!text) text = "";
  size_t n = 0;
  while (text[n]) {
    size_t step = IsDBCSLeadByte((BYTE)text[n]) && text[n + 1] ? 2 : 1;
    if (n + step >= size) break;
    n += step;
  }
  memcpy(field, text, n);
  field[n] = '\0';
  return text[n] == '\0';
}

extern "C" int IsPlainFileName(const char *name) {
  if (!name || !*name || !strcmp(name, ".") || !strcmp(name, "..")) return 0;
  for (const char *p = name; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/' || *p == ':') return 0;
  return 1;
}
