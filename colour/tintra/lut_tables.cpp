// The CMYK and RGB lookup tables on 17-point grids and their text files.
//
// Text form: lines before "#begindata" are ignored; each line after it is
// one node, the input levels followed by the output values:
//
//   #begindata
//   0<TAB>0<TAB>0<TAB>0<TAB>0<TAB>0<TAB>0<TAB>0        (CMYK: 8 integers)
//   0<TAB>0<TAB>0<TAB>0<TAB>0<TAB>16                   (RGB: 6 integers)
//
// Raw form: the table's memory image, nodes as 4-byte little-endian values;
// it is recognised by a control byte before "#begindata".
#include "tintra_internal.h"
#include "lut_text.h"

#include <stdio.h>

namespace {

const int kPoints = 17;

bool HasControlByte(const char *line) {
  for (const unsigned char *p = (const unsigned char *)line; *p; ++p)
    if ((*p >= 1 && *p <= 8) || (*p >= 14 && *p <= 31)) return true;
  return false;
}

bool IsBeginData(const char *line) {
  size_t n = strlen(line);
  while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) --n;
  return n == 10 && jStrCmpNI(line, "#begindata", 10) == 0;
}

// Loads a table of `nodeCount` 4-byte nodes whose data lines hold
// `inputs` levels and `inputs` (3) or 4 outputs. Lines whose input levels
// lie outside 0..255 are skipped: they name no node.
template <typename Store>
int LoadTable(uint32_t *nodes, size_t nodeCount, const char *path, int inputs, int outputs, Store store) {
  TintraTextFile file(path);
  if (!file.IsOpen()) return 0;
  char line[512];
  for (;;) {
    if (!file.Next(line, sizeof line)) return 0;
    if (HasControlByte(line)) {
      // The raw image must be whole; a short file leaves the table as it was.
      if (file.Bytes().size() < nodeCount * 4) return 0;
      memcpy(nodes, file.Bytes().data(), nodeCount * 4);
      return 1;
    }
    if (IsBeginData(line)) break;
  }
  int v[8];
  while (file.Next(line, sizeof line)) {
    LutReadIntegers(line, v, inputs + outputs, 100000);
    size_t node = 0;
    bool inside = true;
    for (int i = 0; i < inputs; ++i) {
      int index = LutIndexOf(v[i]);
      if (index < 0) inside = false;
      node = node * kPoints + (index < 0 ? 0 : index);
    }
    if (inside) nodes[node] = store(v + inputs);
  }
  return 1;
}

uint32_t PackRgb(int r, int g, int b) { return (uint32_t)(r & 0xFF) | (uint32_t)(g & 0xFF) << 8 | (uint32_t)(b & 0xFF) << 16; }

// Calls f(levels, node) for every node of a 17-point grid of `inputs` axes.
template <typename F>
void ForEachNode(int inputs, F f) {
  ForEachLinkNode(inputs, [&](const int *index, size_t node) {
    int levels[4] = {0, 0, 0, 0};
    for (int i = 0; i < inputs; ++i) levels[i] = LutLevel(index[i]);
    f((const int *)levels, node);
  });
}

int SaveText(const char *path, int inputs, size_t nodeCount, const uint32_t *nodes,
             void (*format)(char *, size_t, const int *, uint32_t)) {
  std::string text = "#begindata\r\n";
  text.reserve(nodeCount * 40 + 16);
  char line[128];
  ForEachNode(inputs, [&](const int *levels, size_t node) {
    format(line, sizeof line, levels, nodes[node]);
    text += line;
  });
  return WriteWholeFile(path, text.data(), text.size()) ? 1 : 0;
}

void FormatCmyk(char *line, size_t size, const int *l, uint32_t n) {
  snprintf(line, size, "%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\r\n", l[0], l[1], l[2], l[3], PackedChannel(n, 0),
           PackedChannel(n, 1), PackedChannel(n, 2), PackedChannel(n, 3));
}

void FormatRgb(char *line, size_t size, const int *l, uint32_t n) {
  snprintf(line, size, "%d\t%d\t%d\t%d\t%d\t%d\r\n", l[0], l[1], l[2], (int)(n & 0xFF), (int)(n >> 8 & 0xFF),
           (int)(n >> 16 & 0xFF));
}

static_assert(sizeof(CmykLut) == 334084, "CmykLut raw image");
static_assert(sizeof(RgbLut) == 19652, "RgbLut raw image");

}  // namespace

extern "C" int jPFCmykReleaseCmykLut(void *block) {
  if (!block) return 0;
  jMemFree(block);
  return 1;
}

extern "C" int jPFCmykInitCmykLut(CmykLut *table) {
  if (!table) return 0;
  ForEachNode(4, [&](const int *l, size_t node) { table->nodes[node] = PackCmyk(l[0], l[1], l[2], l[3]); });
  return 1;
}

extern "C" CmykLut *jPFCmykCreateCmykLut(void) {
  CmykLut *table = (CmykLut *)jMemAlloc(sizeof(CmykLut));
  if (table) jPFCmykInitCmykLut(table);
  return table;
}

extern "C" int jPFCmykLoadCmykLut(CmykLut *table, const char *path) {
  if (!table || !path) return 0;
  return NoThrow(0, [&] {
    return LoadTable(table->nodes, CMYKLUT_NODES, path, 4, 4,
                     [](const int *o) { return PackCmyk(o[0] & 0xFF, o[1], o[2], o[3]); });
  });
}

extern "C" int jPFCmykSaveCmykLut(const CmykLut *table, const char *path) {
  if (!table || !path || !*path) return 0;
  return NoThrow(0, [&] { return SaveText(path, 4, CMYKLUT_NODES, table->nodes, FormatCmyk); });
}

extern "C" void jPFCmykLutCMYKtoCMYK16(const CmykLut *table, int *values) {
  if (!table || !values) return;
  PackedQuadrilinear<kPoints, 16>(table->nodes, values);
}

extern "C" int jPFRgbInitRgbLut(RgbLut *table) {
  if (!table) return 0;
  ForEachNode(3, [&](const int *l, size_t node) { table->nodes[node] = PackRgb(l[0], l[1], l[2]); });
  return 1;
}

extern "C" RgbLut *jPFRgbCreateRgbLut(void) {
  RgbLut *table = (RgbLut *)jMemAlloc(sizeof(RgbLut));
  if (table) jPFRgbInitRgbLut(table);
  return table;
}

extern "C" int jPFRgbLoadRgbLut(RgbLut *table, const char *path) {
  if (!table || !path) return 0;
  return NoThrow(0, [&] {
    return LoadTable(table->nodes, RGBLUT_NODES, path, 3, 3, [](const int *o) { return PackRgb(o[0], o[1], o[2]); });
  });
}

extern "C" int jPFRgbSaveRgbLut(const RgbLut *table, const char *path) {
  if (!table || !path || !*path) return 0;
  return NoThrow(0, [&] { return SaveText(path, 3, RGBLUT_NODES, table->nodes, FormatRgb); });
}

// Tetrahedral interpolation: per channel the cell v / 16 (width 15 for the
// last), the fraction as a float, the six cases of TetraOrder.
extern "C" void jPFRgbRGBtoRGB16(const RgbLut *table, int *values) {
  if (!table || !values) return;
  int cell[3];
  float f[3];
  for (int ch = 0; ch < 3; ++ch) {
    int v = values[ch] < 0 ? 0 : values[ch] > 255 ? 255 : values[ch];
    cell[ch] = v / 16 > 15 ? 15 : v / 16;
    int width = cell[ch] == 15 ? 15 : 16;
    f[ch] = (float)(v - cell[ch] * 16) / (float)width;
  }
  TetraOrder order(f[0], f[1], f[2]);
  auto node = [&](int bits) {
    size_t r = cell[0] + (bits >> 2 & 1), g = cell[1] + (bits >> 1 & 1), b = cell[2] + (bits & 1);
    return table->nodes[(r * kPoints + g) * kPoints + b];
  };
  uint32_t n000 = node(0), nA = node(order.cornerA), nB = node(order.cornerB), n111 = node(7);
  for (int ch = 0; ch < 3; ++ch) {
    int s = 8 * ch;
    double v = order.Blend(n000 >> s & 0xFF, nA >> s & 0xFF, nB >> s & 0xFF, n111 >> s & 0xFF);
    values[ch] = (int)(v * 16);
  }
}
