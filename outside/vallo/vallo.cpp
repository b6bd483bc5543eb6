// The target-table reader: one CMYK-to-RGB table on a 17 x 17 x 17 x 17
// grid, read from its text file and evaluated by quadrilinear
// interpolation.
#include <windows.h>

#include <string.h>

#include <new>

#include "lut_text.h"
#include "scoped_handle.h"
#include "text_field.h"
#include "vallo.h"

namespace {

const int kPoints = 17;
const int kNodes = kPoints * kPoints * kPoints * kPoints;

struct Table {
  char title[64];
  // Node (C, M, Y, K) sits at ((C x 17 + M) x 17 + Y) x 17 + K. PlainTable, Load and ConvertToRgb
  // each work this index out themselves, so a change of order must go into all three.
  uint8_t rgb[kNodes][3];
};

Table *gTable = NULL;  // the open target; one caller thread at a time

// One line of at most size - 1 bytes; longer lines are cut. False at the
// end of the file.
bool ReadLine(HANDLE file, char *line, int size) {
  int n = 0;
  bool any = false;
  for (;;) {
    char b;
    DWORD got = 0;
    if (!ReadFile(file, &b, 1, &got, NULL) || got != 1) break;
    any = true;
    if (b == '\n') break;
    // The rest of an overlong line is still read up to its newline, so the cut tail never comes
    // back as a line of its own.
    if (b != '\r' && n < size - 1) line[n++] = b;
  }
  line[n] = '\0';
  return any;
}

void PlainTable(Table *t) {
  for (int n = 0; n < kNodes; ++n) {
    int l[4], rest = n;
    for (int i = 3; i >= 0; --i) {
      l[i] = LutLevel(rest % kPoints);
      rest /= kPoints;
    }
    for (int ch = 0; ch < 3; ++ch) t->rgb[n][ch] = (uint8_t)((255 - l[ch]) * (255 - l[3]) / 255);
  }
}

int Load(const char *path, Table *t) {
  ScopedFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
  if (!file) return VALLO_NO_FILE;
  PlainTable(t);
  char line[512];
  bool data = false;
  while (ReadLine(file.get(), line, sizeof line)) {
    if (!data) {
      if (_strnicmp(line, "#begindata", 10) == 0) {
        data = true;
      } else if (_strnicmp(line, "TITLE=", 6) == 0) {
        CopyTextField(t->title, sizeof t->title, line + 6);
      }
      continue;
    }
    int v[7];
    LutReadIntegers(line, v, 7, 1000);
    int node = 0;
    bool inside = true;
    for (int i = 0; i < 4; ++i) {
      int index = LutIndexOf(v[i]);
      inside = inside && index >= 0;
      // A level off the grid counts as index 0 here only to keep node in range; the line is
      // dropped below.
      node = node * kPoints + (index < 0 ? 0 : index);
    }
    if (!inside) continue;
    // Clamped before the cast, which would otherwise wrap: 300 is stored as 255, not 44.
    for (int ch = 0; ch < 3; ++ch) t->rgb[node][ch] = (uint8_t)(v[4 + ch] < 0 ? 0 : v[4 + ch] > 255 ? 255 : v[4 + ch]);
  }
  return data ? VALLO_OK : VALLO_NOT_TABLE;
}

}  // namespace

extern "C" int LutOpen(const char *path) {
  if (!path || !*path) return VALLO_NO_FILE;
  // Loading fills a fresh table and gTable changes only on success, so a failed open keeps the
  // earlier table in use. The parentheses zero the memory, which leaves the title empty when the
  // file gives none.
  Table *t = new (std::nothrow) Table();
  if (!t) return VALLO_NO_MEMORY;
  int result = Load(path, t);
  if (result != VALLO_OK) {
    delete t;
    return result;
  }
  LutClose();
  gTable = t;
  return VALLO_OK;
}

extern "C" void LutClose(void) {
  delete gTable;
  gTable = NULL;
}

extern "C" int GetLutInfo(char *title, int size) {
  if (!gTable) return 0;
  if (title && size > 0) CopyTextField(title, (size_t)size, gTable->title);
  return kPoints;
}

extern "C" int ConvertToRgb(const uint8_t *c, const uint8_t *m, const uint8_t *y, const uint8_t *k, uint8_t *rgb) {
  if (!gTable || !c || !m || !y || !k || !rgb) return 0;
  int v[4] = {*c, *m, *y, *k}, cell[4], frac[4], width[4];
  for (int ch = 0; ch < 4; ++ch) {
    cell[ch] = v[ch] / 16 > 15 ? 15 : v[ch] / 16;
    frac[ch] = v[ch] - cell[ch] * 16;
    // The last cell runs from 240 to 255, so it is 15 wide; level 255 has frac 15 of 15 and falls
    // wholly on index 16.
    width[ch] = cell[ch] == 15 ? 15 : 16;
  }
  long long sum[3] = {0, 0, 0};
  for (int corner = 0; corner < 16; ++corner) {
    long long weight = 1;
    int node = 0;
    for (int ch = 0; ch < 4; ++ch) {
      int up = (corner >> (3 - ch)) & 1;
      weight *= up ? frac[ch] : width[ch] - frac[ch];
      node = node * kPoints + cell[ch] + up;
    }
    for (int ch = 0; ch < 3; ++ch) sum[ch] += weight * gTable->rgb[node][ch];
  }
  // The 16 corner weights add up to this volume. For C = 8 and no other ink, nodes of 250 and 239
  // weigh 8 x 4096 each out of 65536, and 244.5 is cut to 244.
  long long volume = (long long)width[0] * width[1] * width[2] * width[3];
  for (int ch = 0; ch < 3; ++ch) rgb[ch] = (uint8_t)(sum[ch] / volume);
  return 1;
}
