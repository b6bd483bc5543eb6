// Measurement files: CGATS text as the measuring software exports it,
// tab-separated, with one column per spectral band ("SPECTRAL_NM380" ...).
// The header names the columns and the set count; the data rows follow
// "BEGIN_DATA" until "END_DATA" or the declared count.
#include <stdlib.h>
#include <string.h>

#include "brindak_calib.h"

namespace {

const int kLineSize = 2048;
const int kMaxFields = 100;
const char kSpectralPrefix[] = "SPECTRAL_NM";

// The next byte, or -1 at the end of the file.
int NextByte(CgatsFile *f, bool consume) {
  if (f->position >= f->length) {
    DWORD read = 0;
    if (!ReadFile(f->handle, f->buffer, sizeof f->buffer, &read, NULL) || read == 0) return -1;
    f->position = 0;
    f->length = read;
  }
  int b = f->buffer[f->position];
  if (consume) ++f->position;
  return b;
}

bool StartsWith(const char *text, const char *prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// The band of a column name, -1 when it names none that is kept.
int BandOfColumn(const char *name) {
  if (!StartsWith(name, kSpectralPrefix)) return -1;
  long nm = strtol(name + sizeof kSpectralPrefix - 1, NULL, 10);
  long band = (nm - 380) / 10;  // truncated towards zero: 385 nm is band 0
  return band >= 0 && band < SPECTRAL_BANDS ? (int)band : -1;
}

}  // namespace

int CgatsReadLine(CgatsFile *file, char *buffer, int size) {
  if (!file || !buffer || size < 2) return 0;
  int stored = 0;
  for (;;) {
    if (stored == size - 1) break;  // the rest comes with the next read
    int b = NextByte(file, true);
    if (b < 0 || b == 0) break;
    if (b == '\r' || b == '\n') {
      int pair = b == '\r' ? '\n' : '\r';
      if (NextByte(file, false) == pair) NextByte(file, true);
      buffer[stored] = '\0';
      return stored + 1;
    }
    buffer[stored++] = (char)b;
  }
  buffer[stored] = '\0';
  return stored;
}

int CgatsSplitFields(char *text, char **fields, int max) {
  if (!text || !*text || !fields || max < 1) return -1;
  int count = 0;
  char *p = text;
  for (;;) {
    fields[count++] = p;
    char *tab = strchr(p, '\t');
    if (!tab) break;
    *tab = '\0';
    if (count == max) break;
    p = tab + 1;
  }
  return count;
}

void CgatsTrim(char *text) {
  if (!text) return;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  // The end: a byte after a lead byte is a trail byte and stays.
  size_t length = strlen(text);
  size_t keep = length;
  while (keep > 0 && blank(text[keep - 1]) && !(keep >= 2 && IsDBCSLeadByte((BYTE)text[keep - 2]))) --keep;
  text[keep] = '\0';
  size_t start = 0;
  while (text[start] && blank(text[start]) && !IsDBCSLeadByte((BYTE)text[start])) ++start;
  if (start) memmove(text, text + start, keep - start + 1);
}

int CgatsReadSets(const char *path, SpectralSet *sets) {
  if (!path || !*path) return -1;
  CgatsFile file = {};
  file.handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file.handle == INVALID_HANDLE_VALUE) return -1;
  int column[SPECTRAL_BANDS];
  for (int &c : column) c = -1;
  int fieldCount = 0, setCount = 0;
  bool columnLineNext = false;
  char line[kLineSize];
  char *fields[kMaxFields];
  while (CgatsReadLine(&file, line, sizeof line) > 0) {
    int n = CgatsSplitFields(line, fields, kMaxFields);
    if (n < 1) continue;
    if (columnLineNext) {
      for (int i = 0; i < n; ++i) {
        int band = BandOfColumn(fields[i]);
        if (band >= 0) column[band] = i;  // a later duplicate replaces
      }
      columnLineNext = false;
    }
    if (strcmp(fields[0], "NUMBER_OF_FIELDS") == 0 && n > 1) {
      fieldCount = atoi(fields[1]);
    } else if (strcmp(fields[0], "NUMBER_OF_SETS") == 0 && n > 1) {
      setCount = atoi(fields[1]);
    } else if (strcmp(fields[0], "BEGIN_DATA_FORMAT") == 0) {
      columnLineNext = true;
    } else if (strcmp(fields[0], "BEGIN_DATA") == 0) {
      break;
    }
  }
  int result = fieldCount < 0 ? 0 : setCount;
  for (int c : column)
    if (c < 0) result = 0;
  if (result > 0 && sets) {
    int rows = 0;
    while (CgatsReadLine(&file, line, sizeof line) > 0) {
      int n = CgatsSplitFields(line, fields, kMaxFields);
      if (n < 1) continue;
      if (strcmp(fields[0], "END_DATA") == 0) break;
      for (int band = 0; band < SPECTRAL_BANDS; ++band) {
        if (column[band] >= n) continue;
        CgatsTrim(fields[column[band]]);
        sets[rows].reflectance[band] = (float)atof(fields[column[band]]);
      }
      if (++rows >= result) break;
    }
    result = rows;
  }
  CloseHandle(file.handle);
  return result;
}
