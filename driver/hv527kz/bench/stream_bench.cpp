// Throughput of the printer-stream writer: an A4 page at 600 dpi (4960 x
// 7016 dots) of screened planes, shifted and compressed row by row and
// spooled to a file.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "bench_clock.h"
#include "hv527kz_internal.h"

int main() {
  const int32_t width = 4960, height = 7016, bytes = (width + 7) / 8;
  const char *path = "hv527kz_stream_bench.prn";
  DriverContext *c = (DriverContext *)jMemAlloc(sizeof(DriverContext));
  if (!c) return 1;
  c->dpiX = c->dpiY = 600;
  c->copies = 1;
  const char *slots[4] = {"C", "M", "Y", "K/W"};
  for (int i = 0; i < 4; ++i) strcpy(c->inkSlot[i], slots[i]);
  c->corrIndent[0] = 2;
  c->corrIndent[3] = -1;
  StreamPlaneOrder(c);

  // Eight rows of a screened look: flat areas, a dot pattern and noise.
  std::vector<std::vector<uint8_t>> rows(8, std::vector<uint8_t>((size_t)bytes * 4));
  uint32_t seed = 12345;
  for (size_t r = 0; r < rows.size(); ++r)
    for (int32_t j = 0; j < bytes * 4; ++j) {
      seed = seed * 1103515245u + 12345u;
      int32_t area = (j / 4) * 8 / bytes;
      rows[r][(size_t)j] = area < 2 ? 0x00 : area < 4 ? (uint8_t)(0x81 >> (r % 4)) : area < 6 ? (uint8_t)(seed >> 24) : 0xFF;
    }

  SplOpenRecord record = {};
  strcpy(record.name, "bench");
  strcpy(record.outfile, path);
  record.flag = 1;
  c->spool = jSplOpen(&record);
  if (!c->spool || !StreamBuffersCreate(c, width)) return 1;
  c->spoolAlive = 1;

  const double start = BenchSeconds();
  StreamWriteHeader(c);
  for (int32_t y = 0; y < height; ++y) StreamWriteRow(c, rows[(size_t)y % rows.size()].data(), width);
  StreamWriteTrailer(c);
  jSplEnd(c->spool);
  double seconds = BenchSeconds() - start;
  WIN32_FILE_ATTRIBUTE_DATA info;
  double megabytes = GetFileAttributesExA(path, GetFileExInfoStandard, &info) ? info.nFileSizeLow / 1048576.0 : 0;
  printf("A4 600 dpi page, %d rows of %d dots: %.3f s, %.0f rows/s, %.1f Mdots/s, stream %.1f MB\n", height, width,
         seconds, height / seconds, (double)width * height / seconds / 1e6, megabytes);
  jSplClose(c->spool);
  StreamBuffersFree(c);
  jMemFree(c);
  DeleteFileA(path);
  return 0;
}
