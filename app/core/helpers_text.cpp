// Text helpers: bounded copies that keep double-byte characters whole,
// trimming, identifier checks and size texts.
#include "app_helpers.h"

#include <stdio.h>
#include <string.h>

#include "text_field.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Length of text with its trailing blanks removed; stops at the trail byte
// of a double-byte character (a trail byte may look like a blank only in
// theory, but the walk decides by lead bytes, never by looking back).
size_t TrimmedEnd(const char *text) {
  size_t end = 0, i = 0;
  while (text[i]) {
    bool lead = IsDBCSLeadByte((BYTE)text[i]) && text[i + 1];
    size_t step = lead ? 2 : 1;
    if (lead || !IsBlank(text[i])) end = i + step;
    i += step;
  }
  return end;
}

}  // namespace

extern "C" int StrIsIdent(const char *text) {
  if (!text || !*text) return 0;
  for (const char *p = text; *p; ++p) {
    char c = *p;
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return 0;
  }
  return 1;
}

extern "C" int StrTrim(char *text) {
  if (!text) return 0;
  size_t end = TrimmedEnd(text);
  text[end] = '\0';
  size_t start = 0;
  while (text[start] && IsBlank(text[start])) ++start;  // a lead byte is never a blank
  if (start) memmove(text, text + start, end - start + 1);
  return 1;
}

extern "C" int StrCopyN(char *destination, int size, const char *source) {
  if (!destination || !source || size < 1) return 0;
  CopyTextField(destination, (size_t)size, source);
  return (int)strlen(destination);
}

extern "C" int StrCatN(char *destination, int size, const char *source) {
  if (!destination || !source || size < 1) return 0;
  int used = (int)strnlen(destination, (size_t)size);
  if (used >= size) return 0;  // no terminator inside the field: nothing to append to
  return StrCopyN(destination + used, size - used, source);
}

extern "C" int StrCopyTrunc(char *destination, const char *source, int size) {
  if (!destination || !source) return 0;
  if (size < 1) return 1;
  size_t n = strnlen(source, (size_t)size - 1);
  memcpy(destination, source, n);
  destination[n] = '\0';
  return 1;
}

extern "C" int StrToLowerSb(char *text) {
  if (!text) return 0;
  for (char *p = text; *p; ++p) {
    if (IsDBCSLeadByte((BYTE)*p) && p[1]) {
      ++p;
    } else if (*p >= 'A' && *p <= 'Z') {
      *p = (char)(*p - 'A' + 'a');
    }
  }
  return 1;
}

extern "C" int FileSizeText(uint32_t size, char *text, int textSize) {
  if (!text) return 0;
  char buffer[64];
  if (size > 1073741824u)
    snprintf(buffer, sizeof buffer, "%.2f GB", size / 1073741824.0);
  else if (size > 1048576u)
    snprintf(buffer, sizeof buffer, "%.2f MB", size / 1048576.0);
  else if (size > 1024u)
    snprintf(buffer, sizeof buffer, "%.2f KB", size / 1024.0);
  else
    snprintf(buffer, sizeof buffer, "%d Bytes", (int)size);
  StrCopyTrunc(text, buffer, textSize);
  return 1;
}
