// The print job: Device calls jPrintSetup, jPrintStartDoc, then per page
// jPrintStartPage, jPrintDrawPage and jPrintEndPage, and jPrintEndDoc.
// The page is drawn band by band into GdcPixels; each row is coloured,
// screened into four one-bit planes and written to the spooler at once
// (row mode), or, for white-toner pages that need the whole area, kept
// until the white plane is known (page mode). Helper threads, made and
// joined within jPrintDrawPage, draw the next band, colour and screen rows
// ahead and write the rows already diffused; the rows are diffused in order
// on the calling thread and written in order by one writer, so the printer
// stream is the same as with every step on the calling thread.
//
// Plane rows: byte column j of a row holds four bytes, one per plane:
//
//   [C0 M0 Y0 K0][C1 M1 Y1 K1] ...   pixel x at bit 0x80 >> (x % 8) of column x / 8
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "hv527kz_internal.h"

namespace {

const int32_t kPollRows = 50;

DriverContext *JobContext(const PrintJob *job) {
  return job && job->machine ? ContextOf(job->machine) : NULL;
}

void ProgressSet(const PrintJob *job, const DriverContext *c, int32_t percent, const char *text) {
  if (c->progress && job->progressSet) job->progressSet(c->progress, percent, text);
}

void FreeBlock(void *block) {
  if (block) jMemFree(block);
}

void PageBuffersFree(DriverContext *c) {
  if (c->errDiff) jErrDiffRelease(c->errDiff);
  c->errDiff = NULL;
  StreamBuffersFree(c);
  FreeBlock(c->lineBuffer);
  FreeBlock(c->planeRows);
  c->lineBuffer = NULL;
  c->planeRows = NULL;
  for (ScreenPlane &s : c->screens) ScreenPlaneRelease(&s);
}

bool WhiteOffsetInForce(const DriverContext *c) {
  return c->whiteUseOffset == 1 && (int32_t)(c->whiteOffsetValue * (float)c->dpiX / 25.4f) != 0;
}

bool SpotMapsUsed(const DriverContext *c) {
  return (c->rgbSpots && jPigmaraGetNum(c->rgbSpots) > 0) || (c->cmykSpots && jPigmaraGetNum(c->cmykSpots) > 0);
}

int32_t PageBuffersCreate(DriverContext *c, int32_t width, int32_t height) {
  PageBuffersFree(c);
  c->rowMode = 1;
  if (c->inkType == 1 && (c->whiteSampling <= 2 || SpotMapsUsed(c)) &&
      (c->whiteSampling == 1 || WhiteOffsetInForce(c)))
    c->rowMode = 0;
  if ((uint64_t)width * 8 * sizeof(int16_t) > 0x7FFFFFFF) return 0;
  size_t bytes = (size_t)(width + 7) / 8 * 4;
  size_t rows = c->rowMode ? 1 : (size_t)height;
  if (rows && bytes > (size_t)0x7FFFFFFF / rows) return 0;
  c->lineBuffer = (int16_t *)jMemAlloc((DWORD)((size_t)width * 8 * sizeof(int16_t)));
  c->planeRows = (uint8_t *)jMemAlloc((DWORD)(bytes * rows));
  c->errDiff = jErrDiffCreate(width, 4, 4080, 0, NULL, 64, 4199, 0);
  if (!c->lineBuffer || !c->planeRows || !c->errDiff || !StreamBuffersCreate(c, width)) {
    PageBuffersFree(c);
    return 0;
  }
  // The diffusion noise is drawn from the clock; tests that compare
  // printer streams byte for byte fix it through HV527KZ_NOISE_SEED.
  char seed[16];
  DWORD seedLength = GetEnvironmentVariableA("HV527KZ_NOISE_SEED", seed, sizeof seed);
  if (seedLength > 0 && seedLength < sizeof seed) jErrDiffSeedNoise(c->errDiff, (uint32_t)strtoul(seed, NULL, 10));
  memset(c->planeRows, 0, bytes * rows);
  memset(c->lineBuffer, 0, (size_t)width * 8 * sizeof(int16_t));
  for (int p = 0; p < 4; ++p)
    if (!ScreenPlaneInit(&c->screens[p], c->screeningDither[p], SCREEN_CELL_SIZE, c->screeningAngle[p], c->dpiX,
                         c->screeningLpi[p])) {
      PageBuffersFree(c);
      return 0;
    }
  c->cellSize = SCREEN_CELL_SIZE;
  if (c->rgbSpots) jPigmaraPrepare(c->rgbSpots, 4080);
  if (c->cmykSpots) jPigmaraPrepare(c->cmykSpots, 4080);
  return 1;
}

void SpoolClose(DriverContext *c) {
  if (c->spool) {
    jSplEnd(c->spool);
    jSplClose(c->spool);
  }
  c->spool = NULL;
  c->spoolAlive = 0;
}

void RectInDots(const DriverContext *c, const PrintJob *job, float x0, float y0, float x1, float y1,
                int32_t out[4]) {
  (void)c;
  double dx, dy;
  JobDotsPerMm(job->machine, &dx, &dy);
  out[0] = (int32_t)(x0 * dx);
  out[1] = (int32_t)(y0 * dy);
  out[2] = (int32_t)(x1 * dx);
  out[3] = (int32_t)(y1 * dy);
}

// The screening of one row: error diffusion for planes of type 0, dots
// for the others; white (K/W) left out when whiteLater is set.
int32_t ScreenRow(DriverContext *c, const LinePixel *row, int32_t count, int32_t y, uint8_t *planeRow,
                  bool whiteLater) {
  int32_t diffuse[4], dots[4];
  for (int p = 0; p < 4; ++p) {
    bool on = !(whiteLater && p == 3);
    diffuse[p] = on && c->screeningType[p] == 0;
    dots[p] = on && c->screeningType[p] != 0;
  }
  int32_t result = ScreenRowDiffusion(c->errDiff, c->lineBuffer, c->corrMultiplicate, row, count, diffuse, planeRow,
                                      c->rowMode);
  if (result != 1) return result;
  return ScreenRowDots(c->screens, c->corrMultiplicate, row, count, y, dots, planeRow, c->rowMode);
}

const int32_t kPlaneChunks = 3;  // chunks of plane rows in row mode ahead

// What one page drawing holds: the step-and-repeat state, the band, the
// line of LinePixels and the white arrays; all freed with it.
struct PageWork {
  PostExtHandle *state = NULL;
  GdcPixel *band = NULL;
  LinePixel *line = NULL;
  uint8_t *mask = NULL;
  uint8_t *level = NULL;
  GdcPixel *bandAhead = NULL;
  LinePixel *lines = NULL;
  uint8_t *planes = NULL;
  int16_t *tones = NULL;
  int32_t rowWidth = 0;
  int32_t whiteRows = 0;

  bool Allocate(int32_t bandRows, int32_t w, int32_t rw, int32_t maskRows) {
    // Every block must fit the allocator's 32-bit size.
    const uint64_t kMax = 0xFFFFFFFFu;
    if ((uint64_t)bandRows * w * sizeof(GdcPixel) > kMax || (uint64_t)rw * sizeof(LinePixel) > kMax ||
        (uint64_t)rw * maskRows > kMax)
      return false;
    band = (GdcPixel *)jMemAlloc((DWORD)((size_t)bandRows * w * sizeof(GdcPixel)));
    line = (LinePixel *)jMemAlloc((DWORD)((size_t)rw * sizeof(LinePixel)));
    rowWidth = rw;
    whiteRows = maskRows;
    if (maskRows > 0) {
      mask = (uint8_t *)jMemAlloc((DWORD)((size_t)rw * maskRows));
      level = (uint8_t *)jMemAlloc((DWORD)((size_t)rw * maskRows));
    }
    if (!band || !line || (maskRows > 0 && (!mask || !level))) return false;
    memset(line, 0, (size_t)rw * sizeof(LinePixel));
    return true;
  }
  // The second band (drawn while the first is printed; none for 0 rows),
  // two chunks of coloured rows and their diffusion tones, and three chunks
  // of plane rows (one being written while the next is diffused and the one
  // after dot-screened); false (nothing kept) when memory is short.
  bool AllocateAhead(int32_t bandRows, int32_t w, int32_t rw, int32_t chunkRows) {
    const uint64_t kMax = 0xFFFFFFFFu;
    const size_t bytes = (size_t)(rw + 7) / 8 * 4;
    if ((uint64_t)bandRows * w * sizeof(GdcPixel) > kMax || (uint64_t)rw * chunkRows * 2 * sizeof(LinePixel) > kMax ||
        (uint64_t)rw * chunkRows * 2 * 4 * sizeof(int16_t) > kMax || (uint64_t)bytes * chunkRows * kPlaneChunks > kMax)
      return false;
    if (bandRows > 0) bandAhead = (GdcPixel *)jMemAlloc((DWORD)((size_t)bandRows * w * sizeof(GdcPixel)));
    if (chunkRows > 0) {
      lines = (LinePixel *)jMemAlloc((DWORD)((size_t)rw * chunkRows * 2 * sizeof(LinePixel)));
      planes = (uint8_t *)jMemAlloc((DWORD)(bytes * chunkRows * kPlaneChunks));
      tones = (int16_t *)jMemAlloc((DWORD)((size_t)rw * chunkRows * 2 * 4 * sizeof(int16_t)));
    }
    if ((bandRows > 0 && !bandAhead) || (chunkRows > 0 && (!lines || !planes || !tones))) {
      FreeBlock(bandAhead);
      FreeBlock(lines);
      FreeBlock(planes);
      FreeBlock(tones);
      bandAhead = NULL;
      lines = NULL;
      planes = NULL;
      tones = NULL;
      return false;
    }
    if (tones) memset(tones, 0, (size_t)rw * chunkRows * 2 * 4 * sizeof(int16_t));
    if (lines) memset(lines, 0, (size_t)rw * chunkRows * 2 * sizeof(LinePixel));
    return true;
  }
  uint8_t *WhiteMask(int32_t y) { return mask + (whiteRows > 1 ? (size_t)y * rowWidth : 0); }
  uint8_t *WhiteLevel(int32_t y) { return level + (whiteRows > 1 ? (size_t)y * rowWidth : 0); }
  ~PageWork() {
    FreeBlock(band);
    FreeBlock(line);
    FreeBlock(mask);
    FreeBlock(level);
    FreeBlock(bandAhead);
    FreeBlock(lines);
    FreeBlock(planes);
    FreeBlock(tones);
    jPostExtDestroy(state);
  }
};

// Page mode with white: extraction and offset over the whole area, then
// the white plane screened alone from the levels of the marked pixels.
int32_t WhitePage(const PrintJob *job, DriverContext *c, PageWork *work, int32_t rw, int32_t h) {
  int32_t result = 1;
  if (c->whiteSampling < 3) result = WhiteExtract(job, c, work->mask, rw, h);
  if (result != 0 && c->whiteSampling < 2 && c->whiteUseOffset == 1 && c->whiteOffsetValue != 0)
    result = WhiteOffset(job, c, work->mask, rw, h);
  if (result == 0) return 0;
  memset(c->lineBuffer, 0, (size_t)c->pageWidth * 8 * sizeof(int16_t));
  jErrDiffInit(c->errDiff);
  int32_t bytes = (rw + 7) / 8 * 4;
  int32_t white[4] = {0, 0, 0, 1};
  bool dots = c->screeningType[3] != 0;
  for (int32_t y = 0; y < h; ++y) {
    memset(work->line, 0, (size_t)rw * sizeof(LinePixel));
    WhiteMarkRow(work->line, rw, work->WhiteMask(y), work->WhiteLevel(y));
    uint8_t *planeRow = c->planeRows + (size_t)y * bytes;
    int32_t step = dots ? ScreenRowDots(c->screens, c->corrMultiplicate, work->line, rw, y, white, planeRow, 0)
                        : ScreenRowDiffusion(c->errDiff, c->lineBuffer, c->corrMultiplicate, work->line, rw, white,
                                             planeRow, 0);
    if (step != 1) return step;
  }
  return 1;
}

}  // namespace

void JobDotsPerMm(const MachineEntry *m, double *dx, double *dy) {
  *dx = m->resolutionX;
  *dy = m->resolutionY;
  if (m->resolutionUnit == 0) *dx /= 25.4, *dy /= 25.4;
}

int32_t JobBandRows(int32_t w, int32_t h) {
  if (w < 1 || h < 1) return 1;
  uint64_t rows = std::min<uint64_t>(10000000u / ((uint64_t)w * 4u), (uint64_t)h);
  return rows < 1 ? 1 : (int32_t)rows;
}

int32_t JobProgressPoll(const PrintJob *job, const DriverContext *c) {
  return job && c->progress && job->progressPoll ? job->progressPoll(c->progress) : 1;
}

void JobProgressRows(const PrintJob *job, const DriverContext *c, const char *format, int32_t done, int32_t total) {
  if (!job || !c->progress || !job->progressSet) return;
  int32_t percent = total > 0 ? (int32_t)((int64_t)done * 100 / total) : 0;
  char text[256];
  snprintf(text, sizeof text, Tr(format), percent, done, total);
  job->progressSet(c->progress, percent, text);
}

extern "C" int32_t jPrintSetup(PrintJob *job) {
  return NoThrow(0, [&]() -> int32_t {
    if (!JobContext(job)) return 0;
    double dx, dy;
    JobDotsPerMm(job->machine, &dx, &dy);
    if (job->drawingContext) jGdcSetup(job->drawingContext, dx, dy);
    return 1;
  });
}

extern "C" int32_t jPrintEndDoc(PrintJob *job) {
  return NoThrow(0, [&]() -> int32_t {
    DriverContext *c = JobContext(job);
    if (!c) return 0;
    SpoolClose(c);
    if (c->rgbLink) jColAttrReleaseLink(c->rgbLink);
    if (c->cmykLink) jColAttrReleaseLink(c->cmykLink);
    c->rgbLink = c->cmykLink = NULL;
    return 1;
  });
}

extern "C" int32_t jPrintStartDoc(PrintJob *job) {
  return NoThrow(0, [&]() -> int32_t {
    DriverContext *c = JobContext(job);
    if (!c) return 0;
    if (c->colour.totalInkLimit == 0) c->colour.totalInkLimit = 157;
    c->inkLimit8 = (c->colour.totalInkLimit * 255 + 50) / 100;
    if (c->rgbLink || c->cmykLink || c->spool) jPrintEndDoc(job);
    bool ok = PrintCmsSetupEx(c, &c->colour) == 1;
    if (ok) {
      c->spoolAlive = 1;
      SplOpenRecord record = {};
      CopyTextField(record.name, sizeof record.name, job->jobName);
      CopyTextField(record.vrdev, sizeof record.vrdev, c->vrdev);
      CopyTextField(record.port, sizeof record.port, c->port);
      if (c->mode == 1 || c->mode == 2 || c->mode == 8) {
        if (job->machine->outputFile[0])
          CopyTextField(record.outfile, sizeof record.outfile, job->machine->outputFile);
        else if (c->driverFolder[0] && !GetTempFileNameA(c->driverFolder, "SPL", 0, record.outfile))
          record.outfile[0] = 0;
      }
      record.mode = c->mode;
      record.flag = 1;
      record.bsize = c->bsize;
      c->spool = jSplOpen(&record);
      if (!c->spool) SpoolClose(c);
      ok = c->spool != NULL;
    }
    if (!ok) jPrintEndDoc(job);
    return ok ? 1 : 0;
  });
}

extern "C" int32_t jPrintEndPage(PrintJob *job, int32_t abort) {
  return NoThrow(0, [&]() -> int32_t {
    DriverContext *c = JobContext(job);
    if (!c) return 0;
    ProgressSet(job, c, -1, Tr(abort ? "ｼﾞｮﾌﾞを中止しています。" : "ｼﾞｮﾌﾞを終了しています。"));
    int32_t result = abort ? StreamWriteAbortTrailer(c) : StreamWriteTrailer(c);
    if (c->progress) {
      ProgressSet(job, c, 100, NULL);
      if (job->progressClose) job->progressClose(c->progress);
      c->progress = 0;
    }
    PageBuffersFree(c);
    return result;
  });
}

extern "C" int32_t jPrintStartPage(PrintJob *job, float x0, float y0, float x1, float y1) {
  return NoThrow(0, [&]() -> int32_t {
    DriverContext *c = JobContext(job);
    if (!c || !c->spool) return 0;
    RectInDots(c, job, x0, y0, x1, y1, c->pageRect);
    c->rowsWritten = 0;
    c->pageWidth = c->pageRect[2] - c->pageRect[0];
    c->pageHeight = c->pageRect[3] - c->pageRect[1];
    if (c->pageWidth < 1 || c->pageHeight < 1) return 0;
    if (!PageBuffersCreate(c, c->pageWidth, c->pageHeight)) return 0;
    StreamPlaneOrder(c);
    c->progress = job->progressOpen ? job->progressOpen(job->user) : 0;
    ProgressSet(job, c, 0, Tr("印刷中..."));
    if (!StreamWriteHeader(c)) {
      jPrintEndPage(job, 1);
      return 0;
    }
    return 1;
  });
}

namespace {

const int32_t kChunkRows = 64;  // rows coloured ahead at a time

// The band loop of one page drawing: each band drawn, then each of its
// rows polled, coloured, screened and written, in order. Run does every
// step on the calling thread; RunAhead draws the next band on a thread of
// its own and colours and dot-screens the rows of the next chunk on workers
// meanwhile (both depend on nothing but the row), while the calling thread
// keeps polling, diffusing and writing the rows in order.
struct BandRows {
  PrintJob *job;
  DriverContext *c;
  PageWork *work;
  HGDC gdc;
  int32_t left, right, top, bottom, w, h, rw, lead, bandRows;
  bool white;
  int32_t step = 1, poll = 1, rowIndex = 0;
  bool complete = false;

  int32_t DrawBand(int32_t i, GdcPixel *band) const {
    int32_t t = top - i;
    return jPostExtGdcDraw(work->state, gdc, band, left, t - bandRows, right, t, c->rendColSpace);
  }
  // Counts the row and polls on every 50th; false when the page is cancelled.
  bool RowPoll() {
    ++rowIndex;
    if (rowIndex % kPollRows == 0) {
      poll = JobProgressPoll(job, c);
      if (poll != 1) return false;
      if (c->rowMode)
        JobProgressRows(job, c, "印刷中  [ %d %% - %d/%d ]", c->rowsWritten, c->pageHeight);
      else
        JobProgressRows(job, c, "ラスタライズ中  [ %d %% - %d/%d ]", rowIndex, h);
    }
    return true;
  }
  // Colour of a row of w pixels into line (rw records, the first lead
  // left as they are); without white, its spot transfer and ink balance too.
  void RowColour(const GdcPixel *in, LinePixel *line) const {
    ColourConvertRow(c, in, w, line + lead);
    ColourRemoval(c, line, rw);
    if (c->monotone == 1) ColourMonotone(c, line, rw);
    if (!white) ColourSpotTransfer(c, line, rw);
  }
  // White processing, screening and (row mode) writing of row y.
  int32_t RowOut(LinePixel *line, int32_t y) {
    if (white) WhiteRow(c, line, rw, work->WhiteMask(y), work->WhiteLevel(y));
    int32_t bytes = (rw + 7) / 8 * 4;
    uint8_t *planeRow = c->rowMode ? c->planeRows : c->planeRows + (size_t)y * bytes;
    int32_t result = ScreenRow(c, line, rw, y, planeRow, white && !c->rowMode);
    if (result == 1 && c->rowMode) {
      result = StreamWriteRow(c, c->planeRows, rw);
      ++c->rowsWritten;
    }
    return result;
  }
  // The rows of a drawn band, each coloured when its turn comes.
  void BandRowsInTurn(const GdcPixel *band, int32_t n) {
    for (int32_t r = 0; r < n; ++r) {
      if (!RowPoll()) break;
      RowColour(band + (size_t)r * w, work->line);
      step = RowOut(work->line, rowIndex - 1);
      if (step != 1) break;
    }
  }
  // Rows of the chunk that begins at area row r0: up to kChunkRows, never
  // past the end of its band.
  int32_t ChunkRows(int32_t r0) const {
    return std::min(kChunkRows, std::min((r0 / bandRows + 1) * bandRows, h) - r0);
  }
  void Run() {
    for (int32_t i = 0; step == 1 && i < h; i += bandRows) {
      int32_t n = std::min(bandRows, top - i - bottom);
      if (!DrawBand(i, work->band)) {
        step = 0;
        break;
      }
      BandRowsInTurn(work->band, n);
      if (poll != 1) break;
      if (i + bandRows >= h && step == 1) complete = true;
    }
  }

  // White toner works on each row in turn: only the bands are drawn ahead,
  // band k in buffer k % 2.
  void RunBandsAhead() {
    GdcPixel *bands[2] = {work->band, work->bandAhead};
    BandAhead drawer;
    bool drawing = drawer.Start([this, &bands] { return DrawBand(0, bands[0]); });
    for (int32_t i = 0, current = 0; step == 1 && i < h; i += bandRows, current ^= 1) {
      int32_t n = std::min(bandRows, top - i - bottom);
      GdcPixel *band = bands[current];
      if (!(drawing ? drawer.Join() : DrawBand(i, band))) {
        step = 0;
        break;
      }
      GdcPixel *next = bands[current ^ 1];
      drawing = i + bandRows < h && drawer.Start([this, i, next] { return DrawBand(i + bandRows, next); });
      BandRowsInTurn(band, n);
      if (poll != 1) break;
      if (i + bandRows >= h && step == 1) complete = true;
    }
    drawer.Join();
  }

  // Row mode without white: the rows in chunks, band after band. While the
  // calling thread diffuses the rows of one chunk, a writer thread writes
  // the chunk before it, the workers colour and dot-screen the chunk after
  // it, and a thread draws the band after the next chunk's band (band k in
  // buffer k % 2; a buffer is drawn again once the last chunk of its band is
  // coloured). The workers also make the rows' diffusion tones, so that the
  // calling thread only diffuses them, strictly in turn. Diffusion and dots
  // fill and clear only their own planes of a plane row, so their order does
  // not matter. The rows are written strictly in turn, those of a chunk only
  // after every row before them; a row that fails to be diffused, screened
  // or written stops the page after the rows before it, and so does a band
  // whose drawing fails, as in Run.
  void RunRowsAhead(int32_t threads) {
    const size_t bytes = (size_t)(rw + 7) / 8 * 4;
    int32_t diffuse[4], dots[4];
    for (int p = 0; p < 4; ++p) {
      diffuse[p] = c->screeningType[p] == 0;
      dots[p] = c->screeningType[p] != 0;
    }
    int32_t dotResults[2][kChunkRows];
    GdcPixel *bands[2] = {work->band, work->bandAhead};
    BandWorkers workers(std::max(1, threads - 2));
    BandWorkers writer(1);   // one thread: the rows in turn
    BandAhead drawer;
    auto planeBlock = [&](int32_t q) { return work->planes + (size_t)q * kChunkRows * bytes; };
    auto colour = [&](int32_t r0, int32_t b, int32_t q) {
      const GdcPixel *band = bands[(r0 / bandRows) % 2] + (size_t)(r0 % bandRows) * w;
      LinePixel *lineBlock = work->lines + (size_t)b * kChunkRows * rw;
      uint8_t *planes = planeBlock(q);
      int32_t *results = dotResults[b];
      int16_t *toneBlock = work->tones + (size_t)b * kChunkRows * rw * 4;
      auto one = [this, band, r0, lineBlock, toneBlock, planes, results, bytes, &diffuse, &dots](int32_t j) {
        LinePixel *line = lineBlock + (size_t)j * rw;
        RowColour(band + (size_t)j * w, line);
        ScreenDiffusionTones(c->corrMultiplicate, line, rw, diffuse, toneBlock + (size_t)j * rw * 4);
        results[j] =
            ScreenRowDots(c->screens, c->corrMultiplicate, line, rw, r0 + j, dots, planes + (size_t)j * bytes, 1);
      };
      int32_t count = ChunkRows(r0);
      if (!workers.Start(one, count))
        for (int32_t j = 0; j < count; ++j) one(j);
    };
    // Rows handed to the writer and the result of the first that failed;
    // read by this thread only after waiting for the writer.
    int32_t written = 0, writeStep = 1;
    auto write = [&](const uint8_t *planes, int32_t count) {
      auto one = [this, planes, bytes, &written, &writeStep](int32_t j) {
        if (writeStep != 1) return;
        writeStep = StreamWriteRow(c, planes + (size_t)j * bytes, rw);
        ++written;
      };
      if (!writer.Start(one, count))
        for (int32_t j = 0; j < count; ++j) one(j);
    };
    auto waitWriter = [&] {
      writer.Wait();
      c->rowsWritten += written;
      written = 0;
      return writeStep;
    };

    if (!DrawBand(0, bands[0])) {
      step = 0;
      return;
    }
    bool drawing = bandRows < h && drawer.Start([this, &bands] { return DrawBand(bandRows, bands[1]); });
    int32_t failedAt = -1;  // first row of the band whose drawing failed
    int32_t r0 = 0;
    colour(0, 0, 0);
    for (int32_t b = 0, q = 0; r0 < h; b ^= 1, q = (q + 1) % kPlaneChunks) {
      const int32_t count = ChunkRows(r0), next = r0 + count;
      workers.Wait();
      bool more = next < h;
      if (more && next % bandRows == 0) {
        int32_t drawn = drawing ? drawer.Join() : DrawBand(next, bands[(next / bandRows) % 2]);
        drawing = false;
        if (!drawn) {
          failedAt = next;
          more = false;
        } else if (next + bandRows < h) {
          GdcPixel *free = bands[(r0 / bandRows) % 2];
          drawing = drawer.Start([this, next, free] { return DrawBand(next + bandRows, free); });
        }
      }
      // The next chunk's plane rows take the place of those of the chunk
      // two before this one, written by now.
      if (more) colour(next, b ^ 1, (q + 1) % kPlaneChunks);
      uint8_t *planes = planeBlock(q);
      int32_t ready = 0;   // rows of the chunk diffused and screened
      for (int32_t j = 0; j < count; ++j) {
        if (!RowPoll()) break;
        const int16_t *tones = work->tones + ((size_t)b * kChunkRows + j) * rw * 4;
        step = ScreenRowDiffusedTones(c->errDiff, tones, rw, diffuse, planes + (size_t)j * bytes, 1);
        if (step == 1) step = dotResults[b][j];
        if (step != 1) break;
        ++ready;
      }
      // A row of an earlier chunk that failed to be written ends the page
      // before this chunk.
      if (waitWriter() != 1) {
        step = writeStep;
        break;
      }
      write(planes, ready);
      if (poll != 1 || step != 1) break;
      if (next == failedAt) {
        step = 0;
        break;
      }
      r0 = next;
    }
    workers.Wait();
    if (waitWriter() != 1) step = writeStep;
    drawer.Join();
    complete = r0 >= h && step == 1 && poll == 1;
  }

  void RunAhead(int32_t threads) {
    if (!white && c->rowMode)
      RunRowsAhead(threads);
    else
      RunBandsAhead();
  }
};

}  // namespace

// The band loop of one page; see the file comment.
static int32_t DrawPage(PrintJob *job, DriverContext *c, float fx0, float fy0, float fx1, float fy1) {
  HGDC gdc = job->drawingContext;
  PageWork work;
  int32_t call[4];
  RectInDots(c, job, fx0, fy0, fx1, fy1, call);
  const int32_t *page = c->pageRect;
  char repeatFolder[MAX_PATH];
  snprintf(repeatFolder, sizeof repeatFolder, "%s\\repeat", c->driverFolder);
  work.state = jPostExtCreate(job, repeatFolder);

  int32_t m = 0;
  if (c->inkType == 1 && c->whiteSampling < 2 && c->whiteUseOffset == 1 && c->whiteOffsetValue > 0)
    m = (int32_t)(c->whiteOffsetValue * (float)c->dpiX / 25.4f);
  RECT area = {0, 0, 0, 0};
  bool drawn = gdc && jGdcGetObjectNum(gdc) > 0 && jPostExtGetGdcArea(work.state, gdc, &area) &&
               (area.left || area.right || area.top || area.bottom);
  int32_t left = area.left - m, bottom = area.bottom - m, right = area.right + 1 + m, top = area.top + 1 + m;
  left = std::max(left, std::max(call[0], page[0]));
  bottom = std::max(bottom, std::max(call[1], page[1]));
  right = std::min(right, std::min(call[2], page[2]));
  top = std::min(top, std::min(call[3], page[3]));
  int32_t w = right - left, h = top - bottom;
  if (!drawn || w < 1 || h < 1) {
    int32_t result = StreamWriteBlankRows(c, call[3] - call[1]);
    c->rowsWritten += std::max(0, call[3] - call[1]);
    return result ? 1 : 0;
  }

  int32_t bandRows = JobBandRows(w, h);
  int32_t rw = right - page[0], lead = rw - w;
  bool white = c->inkType == 1 && (c->whiteSampling < 3 || SpotMapsUsed(c));
  if (!work.Allocate(bandRows, w, rw, white ? (c->rowMode ? 1 : h) : 0)) return 0;

  int32_t step = StreamWriteBlankRows(c, call[3] - top);
  c->rowsWritten += std::max(0, call[3] - top);
  BandRows rows = {job, c, &work, gdc, left, right, top, bottom, w, h, rw, lead, bandRows, white};
  rows.step = step;
  int32_t threads = BandThreadCount();
  bool several = h > bandRows;
  bool rowsAhead = !white && c->rowMode;
  if (threads > 1 && (several || rowsAhead) &&
      work.AllocateAhead(several ? bandRows : 0, w, rw, rowsAhead ? kChunkRows : 0))
    rows.RunAhead(threads);
  else
    rows.Run();
  step = rows.step;
  int32_t poll = rows.poll;
  bool complete = rows.complete;
  int32_t bytes = (rw + 7) / 8 * 4;

  if (!c->rowMode && complete) {
    if (white) {
      step = WhitePage(job, c, &work, rw, h);
    }
    for (int32_t y = 0; step == 1 && poll == 1 && y < h; ++y) {
      if (c->rowsWritten % kPollRows == 0) {
        poll = JobProgressPoll(job, c);
        if (poll != 1) break;
        JobProgressRows(job, c, "転送中  [ %d %% - %d/%d ]", c->rowsWritten, c->pageHeight);
      }
      step = StreamWriteRow(c, c->planeRows + (size_t)y * bytes, rw);
      ++c->rowsWritten;
    }
  }
  StreamWriteBlankRows(c, bottom - call[1]);
  c->rowsWritten += std::max(0, bottom - call[1]);
  return (step == 1 ? 1 : 0) * (poll == 1 ? 1 : 0);
}

extern "C" int32_t jPrintDrawPage(PrintJob *job, float x0, float y0, float x1, float y1) {
  return NoThrow(0, [&]() -> int32_t {
    DriverContext *c = JobContext(job);
    if (!c || !c->spool || !c->planeRows) return 0;
    int32_t result = DrawPage(job, c, x0, y0, x1, y1);
    if (job->drawingContext) jGdcEndPage(job->drawingContext);
    return result;
  });
}
