// Benchmark of the nesting editor's core: the automatic layout of thirty
// jobs against a plain one-pass shelf loop over the same jobs, and a
// repaint of the layout canvas holding thirty jobs at each zoom step
// against plain StretchBlt calls of the same thirty images at the same
// places, both in this process.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "bench_clock.h"
#include "dib_section.h"
#include "host_window.h"
#include "nest_canvas.h"
#include "nest_core.h"

namespace {

const int kWidth = 1000, kHeight = 800;

JobRowTable Jobs() {
  JobRowTable t;
  RowTableInit(&t);
  for (int i = 0; i < NEST_JOB_CAPACITY; ++i) {
    NestJobParam p = {};
    strcpy(p.name, "job.png");
    strcpy(p.path, "C:\\job.png");
    p.width = (float)(15 + (i * 37) % 60);
    p.height = (float)(10 + (i * 23) % 45);
    p.zOrder = i;
    p.page = 1;
    RowTableAppend(&t, &p);
  }
  return t;
}

// The reference: one pass left to right, a new shelf when a job does not fit.
volatile float gSink;
void PlainShelves(JobRowTable *t, const NestSheet &s) {
  float x = s.marginLeft, y = s.marginTop, shelf = 0, width = s.paperX1 - s.paperX0 - s.marginRight;
  for (int i = 0; i < t->count; ++i) {
    NestJobRow &r = t->rows[i];
    if (x + r.width > width && x > s.marginLeft) {
      x = s.marginLeft;
      y += shelf + s.intervalVertical;
      shelf = 0;
    }
    r.x = x;
    r.y = y;
    x += r.width + s.intervalHorizontal;
    if (r.height > shelf) shelf = r.height;
  }
  gSink = y;
}

HBITMAP Image(int w, int h) {
  uint32_t *bits = NULL;
  HBITMAP b = CreateDib32(NULL, w, h, &bits);
  for (int i = 0; b && i < w * h; ++i) bits[i] = (uint32_t)(i * 2654435761u);
  return b;
}

}  // namespace

int main() {
  // Automatic layout.
  NestSheet sheet = {0, 0, 210, 297, 5, 5, 5, 5, 2, 2};
  const JobRowTable jobs = Jobs();
  const int kLayouts = 20000;
  JobRowTable work;
  double t0 = BenchSeconds();
  for (int i = 0; i < kLayouts; ++i) {
    work = jobs;
    NestAutoLayoutRows(&work, &sheet);
  }
  double layout = BenchSeconds() - t0;
  t0 = BenchSeconds();
  for (int i = 0; i < kLayouts; ++i) {
    work = jobs;
    PlainShelves(&work, sheet);
  }
  double plain = BenchSeconds() - t0;
  printf("automatic layout, 30 jobs: %8.2f us each; plain shelf loop %8.2f us; ratio %.1f\n",
         layout * 1e6 / kLayouts, plain * 1e6 / kLayouts, layout / plain);

  // Canvas repaint at each zoom.
  HWND host = CreateHostWindow("NestBenchHost", WS_POPUP | WS_VISIBLE, kWidth, kHeight);
  HWND canvas = CanvasCreate(0, WS_CHILD | WS_VISIBLE, host, 1, GetModuleHandleA(NULL), NULL);
  if (!canvas) {
    printf("no canvas\n");
    return 1;
  }
  SetWindowPos(canvas, NULL, 0, 0, kWidth, kHeight, SWP_NOZORDER);
  jPreviewSetDomain(canvas, 0, -297, 210, 0);
  HBITMAP image = Image(400, 300);
  work = jobs;
  NestAutoLayoutRows(&work, &sheet);
  for (int i = 0; i < work.count; ++i) {
    NestJob job = {};
    job.x = work.rows[i].x;
    job.y = work.rows[i].y;
    job.width = job.naturalWidth = work.rows[i].width;
    job.height = job.naturalHeight = work.rows[i].height;
    job.rotation = (i % 4) * 90;
    job.zOrder = i;
    BitmapAlign a = {};
    NestJobAlignGet(&job, &a);
    a.repeatCount = 1;
    jPreviewAppendBitmap(canvas, image, &a);
  }
  HDC screen = GetDC(canvas);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ old = SelectObject(memory, target);
  HDC source = CreateCompatibleDC(screen);
  HGDIOBJ oldSource = SelectObject(source, image);
  const int kRounds = 40;
  for (float zoom : {0.5f, 1.0f, 1.5f, 2.0f, 3.0f}) {
    float scale = zoom * CANVAS_SCALE_K;
    jPreviewSetScope(canvas, -10, -310, scale, scale);
    jPreviewDrawBuffer(canvas, memory);  // turned images made once
    t0 = BenchSeconds();
    for (int i = 0; i < kRounds; ++i) jPreviewDrawBuffer(canvas, memory);
    double paint = BenchSeconds() - t0;
    t0 = BenchSeconds();
    for (int i = 0; i < kRounds; ++i) {
      PatBlt(memory, 0, 0, kWidth, kHeight, WHITENESS);
      for (int k = 0; k < work.count; ++k) {
        const NestJobRow &r = work.rows[k];
        int x = (int)((r.x + 10) * scale), y = (int)((r.y - 0) * scale);
        StretchBlt(memory, x, y, (int)(r.width * scale), (int)(r.height * scale), source, 0, 0, 400, 300, SRCCOPY);
      }
    }
    double reference = BenchSeconds() - t0;
    printf("canvas repaint, 30 jobs, zoom %3.0f %%: %8.2f ms each; plain StretchBlt %8.2f ms; ratio %.2f\n",
           zoom * 100, paint * 1e3 / kRounds, reference * 1e3 / kRounds, paint / reference);
  }
  SelectObject(source, oldSource);
  DeleteDC(source);
  SelectObject(memory, old);
  DeleteObject(target);
  DeleteDC(memory);
  ReleaseDC(canvas, screen);
  DestroyWindow(host);  // the canvas goes with it; its guides are not saved
  DeleteObject(image);
  return 0;
}
