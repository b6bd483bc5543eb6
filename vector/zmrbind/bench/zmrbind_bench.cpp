// Drawing-file benchmark: a drawing of 3,000 filled and outlined
// rectangles read and registered on a drawing context with
// jZmrRegistObject, against a plain loop in this process that reads the
// same file's bytes and registers the same rectangles with the same device
// calls. The ratio Zmrbind / plain loop is printed.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_clock.h"
#include "zmrbind.h"

namespace {

const int kShapes = 3000;
const int kRounds = 5;

void Put(std::string &out, const void *p, size_t n) { out.append(static_cast<const char *>(p), n); }
void U16(std::string &out, uint16_t v) { Put(out, &v, 2); }
void U32(std::string &out, uint32_t v) { Put(out, &v, 4); }
void F32(std::string &out, float v) { Put(out, &v, 4); }

float Cell(int i, int axis) { return (float)(axis ? (i / 60) * 5 : (i % 60) * 5); }

// A zm66 drawing: one layer, kShapes rectangles of 4 x 4 mm.
std::string Drawing() {
  std::string chunks, doc(42, '\0'), style(2792, '\0');
  U32(doc, 0), U32(doc, 1), U32(doc, 0), U16(doc, 3), doc.append(64, '\0');
  uint16_t one = 1;
  uint32_t red = 0x0000FF;
  memcpy(&style[0], &one, 2);      // solid line, width 0: hairline
  memcpy(&style[118], &one, 2);    // solid fill
  memcpy(&style[124], &one, 2);    // one colour
  memcpy(&style[130], &red, 4);    // fill colour RGB
  chunks += "zm66";
  U32(chunks, (uint32_t)doc.size());
  chunks += doc;
  for (int i = 0; i < kShapes; ++i) {
    std::string o;
    U16(o, 3), U16(o, 1), U16(o, 0), U32(o, (uint32_t)i + 1), o.append(8, '\0');
    for (int k = 0; k < 4; ++k) F32(o, 0);
    U32(o, (uint32_t)-10), U32(o, 0);
    o.append(8, '\0'), U32(o, 5), U32(o, 1);
    o += style;
    float x = Cell(i, 0), y = Cell(i, 1);
    const float xs[5] = {x, x + 4, x + 4, x, x}, ys[5] = {y, y, y + 4, y + 4, y};
    for (int k = 0; k < 5; ++k) U16(o, k ? 2 : 1), F32(o, xs[k]), F32(o, ys[k]);
    chunks += "OBJC";
    U32(chunks, (uint32_t)o.size());
    chunks += o;
  }
  std::string file = "ADVX";
  U32(file, (uint32_t)chunks.size() + 4);
  file += "zm66" + chunks;
  return file;
}

// The plain loop: the file read whole, the rectangles registered directly.
int Plain(const char *path, HGDC gdc) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  std::vector<char> bytes(GetFileSize(h, nullptr));
  DWORD got = 0;
  ReadFile(h, bytes.data(), (DWORD)bytes.size(), &got, nullptr);
  CloseHandle(h);
  const float zeros[6] = {};
  for (int i = 0; i < kShapes; ++i) {
    float x = Cell(i, 0), y = Cell(i, 1);
    jGdcSetLayer(gdc, 0);
    jGdcSetFillColorEx(gdc, RENDCOL_RGB, 0xFF, 0);
    jGdcSetPenColorEx(gdc, RENDCOL_RGB, 0, 0);
    jGdcSetPenWidth(gdc, 0);
    jGdcSetDash(gdc, zeros);
    jGdcSetPenCap(gdc, GDC_CAP_HAIRLINE);
    jGdcSetPenJoin(gdc, 1);
    jGdcSetMiterLimit(gdc, 3.0f);
    jGdcBeginPath(gdc, -1);
    jGdcMoveTo(gdc, x, y);
    jGdcLineTo(gdc, x + 4, y);
    jGdcLineTo(gdc, x + 4, y + 4);
    jGdcLineTo(gdc, x, y + 4);
    jGdcLineTo(gdc, x, y);
    jGdcClosePath(gdc);
    jGdcEndPath(gdc, GDC_PATH_WINDING | GDC_PATH_STROKE);
  }
  return 1;
}

}  // namespace

int main() {
  char folder[MAX_PATH], path[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  GetTempFileNameA(folder, "zmr", 0, path);
  std::string bytes = Drawing();
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  CloseHandle(h);
  HGDC gdc = jGdcOpen();
  jGdcSetup(gdc, 10, 10);
  double zmr = 0, plain = 0;
  int objects = 0;
  for (int r = 0; r < kRounds; ++r) {
    double t0 = BenchSeconds();
    if (!jZmrRegistObject(path, gdc, nullptr, nullptr)) {
      printf("drawing not registered\n");
      return 1;
    }
    double t1 = BenchSeconds();
    objects = jGdcGetObjectNum(gdc);
    jGdcClear(gdc);
    double t2 = BenchSeconds();
    Plain(path, gdc);
    double t3 = BenchSeconds();
    jGdcClear(gdc);
    zmr += t1 - t0;
    plain += t3 - t2;
  }
  jGdcClose(gdc);
  DeleteFileA(path);
  printf("drawing of %d rectangles, %u bytes, %d device objects\n", kShapes, (unsigned)bytes.size(), objects);
  printf("Zmrbind read and register: %.2f ms a round\n", zmr * 1000 / kRounds);
  printf("plain loop, same file and calls: %.2f ms a round\n", plain * 1000 / kRounds);
  printf("ratio Zmrbind / plain loop: %.2f\n", zmr / plain);
  return 0;
}
