// The job record: its life, the pre-RIP settings block, the new-job print
// layout, the queries other code asks of a job, the RIP resolution fit and
// the list thumbnail.
#include "job_record.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app_context.h"
#include "app_helpers.h"
#include "dib_section.h"
#include "job_folder.h"
#include "job_state.h"
#include "no_throw.h"
#include "store_values.h"

namespace {

// A record starts as zeroed memory, either newly allocated or cleared by a reset, and both ways
// run the same routine for the fields whose default is not zero. The record owns its setup text: a
// reset carries it over and destroying the record frees it. The pre-RIP block is written to and
// read from a store under matching key names. The remaining functions derive answers from the
// stored fields, and the drawing functions load a pending thumbnail on first use.
const uint32_t kWhite = 0x00FFFFFFu;

void PaintWhite(JobRecord *job) {
  for (uint32_t &p : job->thumbnail) p = kWhite;
}

}  // namespace

extern "C" int PreRipParamInit(PreRipParam *p) {
  if (!p) return 0;
  memset(p, 0, sizeof *p);
  p->dpiX = 360.0f;
  p->dpiY = 360.0f;
  // -1 is neither of the two values, 0 and 1, that JobPreRipRenderSpace maps to a render space.
  p->colorSpace = -1;
  p->printScale = 100;
  return 1;
}

extern "C" int PreRipParamWrite(HREGS store, const PreRipParam *p) {
  if (!store || !p) return 0;
  StoreSetNumber(store, "PRERIPFLG", p->present);
  jRegsSetKey(store, "PRERIPFILE", p->file);
  StoreSetReal(store, "DPI_X", p->dpiX);
  StoreSetReal(store, "DPI_Y", p->dpiY);
  StoreSetNumber(store, "COLORSPACE", p->colorSpace);
  StoreSetNumber(store, "ROTATE", p->rotate);
  StoreSetNumber(store, "REV", p->mirror);
  StoreSetNumber(store, "PRINTTYPE", p->printType);
  StoreSetNumber(store, "PRINTSCALE", p->printScale);
  return 1;
}

// The result tells whether PRERIPFLG could be read, not whether it is set; the other values do not
// affect it. Key names must stay the same as in PreRipParamWrite.
extern "C" int PreRipParamRead(HREGS store, PreRipParam *p) {
  if (!store || !p) return 0;
  int present = StoreGetNumber(store, "PRERIPFLG", &p->present) ? 1 : 0;
  char text[REGS_VALUE_BUFFER];
  if (jRegsGetKey(store, "PRERIPFILE", text)) StrCopyN(p->file, sizeof p->file, text);
  StoreGetReal(store, "DPI_X", &p->dpiX);
  StoreGetReal(store, "DPI_Y", &p->dpiY);
  StoreGetNumber(store, "COLORSPACE", &p->colorSpace);
  StoreGetNumber(store, "ROTATE", &p->rotate);
  StoreGetNumber(store, "REV", &p->mirror);
  StoreGetNumber(store, "PRINTTYPE", &p->printType);
  StoreGetNumber(store, "PRINTSCALE", &p->printScale);
  return present;
}

namespace {

// The fields of a new job's layout that are not 0, on a zeroed layout.
void LayoutDefaults(PrintLayoutParam *l) {
  StrCopyN(l->TITLE, sizeof l->TITLE, AppLangConv("[無題]"));
  l->SCALE = 100;
  l->XNUM = l->YNUM = l->SELNUM = l->DIV_NUM = 1;
  l->NUM = 1;
  l->MEKURIW = 5.0f;
  l->STROKE = 1;
  l->TOMBOCUT_XNUM = l->TOMBOCUT_YNUM = 1;
  l->REPEAT = 1;
  l->STRIPE_W = 3.0f;
  l->STRIPE_DIS = 10.0f;
  l->STRIPE_DEN = 100;
}

// The defaults on a record whose fields (all but the thumbnail) are zero.
int ZeroedRecordDefaults(JobRecord *job) {
  PaintWhite(job);
  // Runs without a context, since a record can be made before it belongs to any list.
  JobSetState(NULL, job, JOB_STATE_IDLE, JOB_STATE_BY_RESET, NULL);
  job->copies = 1;
  LayoutDefaults(&job->layout);
  // The single & makes both initialisers run even if the first returns 0; && would leave the
  // pre-RIP block at zero.
  return RipParamInit(&job->rip) & PreRipParamInit(&job->preRip);
}

}  // namespace

extern "C" int PrintLayoutParamInit(PrintLayoutParam *l) {
  if (!l) return 0;
  memset(l, 0, sizeof *l);
  LayoutDefaults(l);
  return 1;
}

// The setup text pointer lies in the zeroed part, so pointer and length are set aside and put
// back. Otherwise the text would leak and the record would lose it.
extern "C" int JobRecordReset(JobRecord *job) {
  if (!job) return 0;
  char *setupText = job->setupText;
  uint32_t setupLength = job->setupTextLength;
  // The thumbnail is the tail of the record: kept apart from the zeroing.
  memset(job, 0, offsetof(JobRecord, thumbnail));
  int ok = ZeroedRecordDefaults(job);
  job->setupText = setupText;
  job->setupTextLength = setupLength;
  return ok;
}

extern "C" JobRecord *JobRecordCreate(void) {
  return NoThrowAt(__func__, (JobRecord *)NULL, [] {
    JobRecord *job = (JobRecord *)jMemAlloc(sizeof(JobRecord));  // zero-filled
    if (job) ZeroedRecordDefaults(job);
    return job;
  });
}

extern "C" void JobRecordDestroy(JobRecord *job) {
  if (!job) return;
  if (job->setupText) jMemFree(job->setupText);
  jMemFree(job);
}

// The count is kept in two places, the record and the layout's REPEAT, and both change together. A
// count below 1 is refused and leaves both as they were.
extern "C" int JobSetCopies(JobRecord *job, int32_t copies) {
  if (!job || copies < 1) return 0;
  job->copies = copies;
  job->layout.REPEAT = copies;
  return 1;
}

extern "C" int32_t JobGetCopies(const JobRecord *job) { return job ? job->copies : -1; }

extern "C" int JobSetSourceFile(JobRecord *job, const char *name) {
  if (!job || !name || !*name) return 0;
  StrCopyN(job->sourceFile, sizeof job->sourceFile, name);
  // The last dot wins, and the search uses the stored name: "poster.v2.PDF" gives ".pdf". A name
  // without a dot gets an empty extension.
  const char *dot = NULL;
  for (const char *p = job->sourceFile; *p; p = CharNextA(p))
    if (*p == '.') dot = p;
  job->extension[0] = '\0';
  if (dot) {
    StrCopyN(job->extension, sizeof job->extension, dot);
    StrToLowerSb(job->extension);
  }
  return 1;
}

// Gives 0 or 1 for the known colour spaces and -1 for the others. A value of 0 defers to the RIP
// settings: with rip.colorSpace 1 the answer is 1, and with 2 it is -1.
extern "C" int32_t JobGetColorMode(const JobRecord *job) {
  if (!job) return -1;
  switch (job->colorSpace) {
    case 11: case 12: case 21: case 22:
      return 0;
    case 13: case 2: case 1:
      return 1;
    case 0:
      return job->rip.colorSpace == 0 ? 0 : job->rip.colorSpace == 1 ? 1 : -1;
    default:
      return -1;
  }
}

extern "C" int32_t JobLayoutKind(const JobRecord *job) {
  if (!job) return -1;
  switch (job->layout.TYPE) {
    case LAYOUT_SINGLE:
      return PAGE_LAYOUT_SINGLE;
    case LAYOUT_PAGINATION:
      // STEPREP matters only for this layout type; the other types ignore it.
      return job->layout.STEPREP ? PAGE_LAYOUT_STEP_REPEAT : PAGE_LAYOUT_TILE;
    case LAYOUT_PARTITION:
      return PAGE_LAYOUT_DIVISION;
    default:
      return -1;
  }
}

extern "C" int JobHasPreRip(const JobRecord *job) {
  if (!job || !job->preRip.present) return 0;
  char path[JOB_PATH_SIZE];
  // The flag alone is not enough: the pre-RIP file must also exist on disk. The flag is tested
  // first, which spares the file access for jobs without one.
  return JobPreRipFilePath(job, path) && jFilesTestFile(path) ? 1 : 0;
}

extern "C" int JobNeedsInterpreter(const JobRecord *job) {
  if (!job) return 0;
  static const char *const kKinds[] = {".eps", ".ps", ".ai", ".pdf", ".doc", ".xls"};
  for (const char *kind : kKinds)
    if (lstrcmpiA(job->extension, kind) == 0) return 1;
  return 0;
}

// Returns 0 both when there is no usable pre-RIP file and when its colour space is neither 0 nor
// 1, so callers cannot tell these apart.
extern "C" int32_t JobPreRipRenderSpace(const JobRecord *job) {
  if (!JobHasPreRip(job)) return 0;
  return job->preRip.colorSpace == 0 ? 255 : job->preRip.colorSpace == 1 ? 254 : 0;
}

// Halves the resolution, one axis at a time, until a raster of 4 bytes a
// pixel stays within 2 GiB; the QUALITY level then steps further down.
extern "C" int JobRipResolutionFit(JobRecord *job) {
  if (!job) return 0;
  const int64_t x0 = (int64_t)job->preRip.dpiX, y0 = (int64_t)job->preRip.dpiY;
  // Decides which axis is halved when both are equal, from the starting values. 720 x 720 goes to
  // 720 x 360 and then 360 x 360; 1440 x 720 goes to 720 x 720 and then 360 x 720.
  const bool yFirstOnTie = y0 >= x0;
  int countX = 0, countY = 0, fitting = 0;
  const int64_t kLimit = 2147483648ll;
  for (;;) {
    const int64_t x = countX < 63 ? x0 >> countX : 0;
    const int64_t y = countY < 63 ? y0 >> countY : 0;
    // An axis below 1 dpi is no resolution: the fallback, before a raster of
    // no pixels could count as fitting.
    if (x < 1 || y < 1) break;
    // The division by 25.4 turns millimetres into inches. For 2540 x 2540 mm at 720 x 720 dpi the
    // first fit is 180 x 180: 18000 x 18000 pixels x 4 bytes is about 1.3 billion, while 360 x 180
    // would need about 2.6 billion.
    const int64_t px = (int64_t)((double)x * job->realWidth / 25.4);
    const int64_t py = (int64_t)((double)y * job->realHeight / 25.4);
    // Both axes stay far below 2^31 pixels, so the product fits in 64 bits.
    if (px * py * 4 <= kLimit) {
      // The first fitting resolution serves quality 2, the next one 1 and later ones 0. If 720 x
      // 720 fits at once, quality 1 gets 720 x 360 and quality 0 gets 360 x 360.
      const int level = fitting < 2 ? 2 - fitting : 0;
      ++fitting;
      if (level == job->rip.quality) {
        job->rip.dpiX = (int32_t)x;
        job->rip.dpiY = (int32_t)y;
        return 1;
      }
    }
    if (x > y || (x == y && !yFirstOnTie))
      ++countX;
    else
      ++countY;
  }
  // Reached when an axis falls below 1 dpi before the wanted level is met, which is also how a
  // quality outside 0 to 2 ends.
  job->rip.dpiX = job->rip.dpiY = 180;
  return 1;
}

extern "C" int JobThumbnailEnsure(JobRecord *job) {
  if (!job) return 0;
  // Only the pending state triggers a load, so a thumbnail in any other state is not read again
  // here.
  if (job->thumbnailState == JOB_THUMBNAIL_PENDING) JobLoadThumbnail(job);
  return job->thumbnailState == JOB_THUMBNAIL_LOADED ? 1 : 0;
}

extern "C" int JobThumbnailDraw(JobRecord *job, HDC dc, int x, int y, int width, int height) {
  if (!job || !dc || width < 1 || height < 1) return 0;
  // The result is ignored on purpose of the drawing: whatever pixels the record holds are painted,
  // loaded or not.
  JobThumbnailEnsure(job);
  BITMAPINFO info;
  Dib32Header(&info, JOB_THUMBNAIL_SIZE, JOB_THUMBNAIL_SIZE);
  int oldMode = SetStretchBltMode(dc, HALFTONE);
  // HALFTONE mode requires the brush origin to be set again, or the brush pattern may be
  // misaligned.
  SetBrushOrgEx(dc, 0, 0, NULL);
  int lines = StretchDIBits(dc, x, y, width, height, 0, 0, JOB_THUMBNAIL_SIZE, JOB_THUMBNAIL_SIZE,
                            job->thumbnail, &info, DIB_RGB_COLORS, SRCCOPY);
  if (oldMode) SetStretchBltMode(dc, oldMode);
  return lines > 0 ? 1 : 0;
}

// The bitmap holds its own copy of the pixels, so it stays valid after the record is destroyed.
// The caller owns it and has to delete it.
extern "C" HBITMAP JobThumbnailBitmap(JobRecord *job) {
  if (!job) return NULL;
  JobThumbnailEnsure(job);
  uint32_t *bits = NULL;
  HBITMAP bitmap = CreateDib32(NULL, JOB_THUMBNAIL_SIZE, JOB_THUMBNAIL_SIZE, &bits);
  if (!bitmap) return NULL;
  // Pending GDI work must finish before the program writes to the bitmap's memory directly.
  GdiFlush();
  memcpy(bits, job->thumbnail, sizeof job->thumbnail);
  return bitmap;
}
