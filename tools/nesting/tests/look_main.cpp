// The editor's panel and canvas with a few jobs on a real screen, saved as
// a BMP of the screen to the path given: for looking at, not a test.
#include <stdio.h>
#include <string.h>

#include <string>

#include "dib_section.h"
#include "host_window.h"
#include "nest_canvas.h"
#include "nest_panel.h"

namespace {

// Builds a host window holding a panel and a canvas, fills both with six sample jobs and writes
// the window's picture to the BMP named on the command line. The jobs go into the panel as rows
// first and the automatic layout places them. Each row is then read back and becomes the canvas
// bitmap of the same index. Messages are pumped for three seconds before the capture, which has to
// happen while the host still exists. The exit code is 0 when saved, 1 when not and 2 without a
// path.
HBITMAP Picture(int w, int h, COLORREF a, COLORREF b) {
  uint32_t *bits = NULL;
  HBITMAP bitmap = CreateDib32(NULL, w, h, &bits);
  for (int y = 0; bitmap && y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = ((x / 16 + y / 16) % 2) ? a : b;
      if (x < w / 3 && y < h / 3) c = RGB(30, 30, 30);  // marks the image's own top-left
      // COLORREF keeps red in its lowest byte while the pixel needs blue there, so the channels
      // are put together anew: RGB(240, 160, 40) becomes 0x00F0A028.
      bits[y * w + x] = (uint32_t)(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
    }
  return bitmap;
}

bool SaveScreen(HWND window, const char *path) {
  RECT r;
  GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetWindowDC(window);  // the window's own surface
  HDC memory = CreateCompatibleDC(screen);
  uint32_t *bits = NULL;
  HBITMAP dib = CreateDib32(screen, w, h, &bits);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY);
  // GDI may batch its calls; the copy has to be finished before the pixels are touched directly.
  GdiFlush();
  for (int i = 0; i < w * h; ++i) bits[i] |= 0xFF000000u;  // opaque: viewers read the fourth byte as alpha
  BITMAPFILEHEADER fh = {};
  BITMAPINFOHEADER ih = {};
  ih.biSize = sizeof ih;
  ih.biWidth = w;
  // A negative height marks the rows as stored top-down, so they go to the file in memory order.
  ih.biHeight = -h;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + (DWORD)(w * h * 4);
  FILE *f = fopen(path, "wb");
  bool ok = f && fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&ih, sizeof ih, 1, f) == 1 &&
            fwrite(bits, 4, (size_t)w * h, f) == (size_t)w * h;
  if (f) fclose(f);
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return ok;
}

void Pump(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  // The signed difference survives the tick counter's wrap: from 0xFFFFFFF0 with 116 ms to wait,
  // end is 0x64 and the difference is still 116.
  while ((int)(end - GetTickCount()) > 0) {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    printf("usage: nesting_look <screenshot.bmp>\n");
    return 2;
  }
  HWND host = CreateHostWindow("NestLookHost", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1000, 720, DefWindowProcA, "Plasket",
                               (HBRUSH)(COLOR_BTNFACE + 1));
  HINSTANCE instance = GetModuleHandleA(NULL);
  HWND panel = PanelCreate(instance, host, NULL);
  RECT pr = {0, 0, 0, 0};
  GetWindowRect(panel, &pr);
  int panelWidth = pr.right - pr.left;
  HWND canvas = CanvasCreate(0, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, host, 2, instance, NULL);
  RECT client;
  GetClientRect(host, &client);
  MoveWindow(canvas, panelWidth, 0, client.right - panelWidth, client.bottom, TRUE);
  jPreviewSetRulerDepth(canvas, CANVAS_RULER_ROOM);
  // The sheet lies below y = 0, from -297 up to 0. The work area keeps 5 off each edge (-297 + 5 =
  // -292, 210 - 5 = 205), the same margins the panel gets below.
  jPreviewSetDomain(canvas, 0, -297, 210, 0);
  CanvasWorkAreaSet(canvas, 5, -292, 205, -5);
  CanvasGuidesSet(canvas, 1, 1, 255);
  jPreviewClearXGuide(canvas);
  jPreviewClearYGuide(canvas);
  jPreviewAppendXGuide(canvas, 105);
  jPreviewAppendYGuide(canvas, -150);

  const struct {
    const char *name;
    float w, h;
    int rotation, mirror, found;
  } jobs[] = {{"写真_001.png", 90, 60, 0, 0, 1},  {"ロゴ.png", 50, 40, 90, 0, 1},   {"poster.png", 60, 80, 0, 1, 1},
              {"チラシ.bmp", 40, 30, 180, 0, 0}, {"label.png", 30, 20, 270, 0, 1}, {"card.png", 55, 35, 0, 0, 1}};
  PanelPaperSet(panel, 0, 0, 210, 297);
  PanelLayoutSet(panel, 5, 5, 5, 5, 3, 3, 0, 1);
  for (int i = 0; i < 6; ++i) {
    NestJobParam p = {};
    strcpy(p.name, jobs[i].name);
    snprintf(p.path, sizeof p.path, "C:\\jobs\\%s", jobs[i].name);
    p.width = jobs[i].w;
    p.height = jobs[i].h;
    p.zOrder = i;
    p.rotation = jobs[i].rotation;
    p.mirror = jobs[i].mirror;
    p.page = 1;
    p.found = jobs[i].found;
    JobRowAppend(panel, &p);
  }
  // The layout writes positions into the rows, so it must run before they are read back for the
  // canvas.
  NestAutoLayout(panel);
  JobRowSelectSet(panel, 2, 1);
  JobRowListFill(panel);
  HBITMAP pictures[2] = {Picture(120, 80, RGB(240, 160, 40), RGB(60, 140, 220)),
                         Picture(120, 80, RGB(120, 200, 90), RGB(230, 230, 230))};
  for (int i = 0; i < 6; ++i) {
    NestJobParam p = {};
    JobRowGet(panel, &p, i);
    NestJob job = {};
    job.naturalWidth = p.width;
    job.naturalHeight = p.height;
    p.x += 0;
    NestJobSetFromParam(&p, &job);
    BitmapAlign a = {};
    NestJobAlignGet(&job, &a);
    a.repeatCount = 1;
    jPreviewAppendBitmap(canvas, pictures[i % 2], &a);
  }
  jPreviewSetBitmapSelectFlag(canvas, 2, 2);
  SendMessageA(canvas, WM_COMMAND, CANVAS_CMD_FIT_ALL, 0);
  InvalidateRect(host, NULL, TRUE);
  UpdateWindow(host);
  RedrawWindow(host, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump(3000);
  bool ok = SaveScreen(host, argv[1]);
  DestroyWindow(host);  // the canvas goes with it; its guides are not saved
  // The canvas was given these handles, each for three jobs, so they are deleted after its window
  // is gone.
  for (HBITMAP b : pictures) DeleteObject(b);
  printf("%s\n", ok ? "saved" : "not saved");
  return ok ? 0 : 1;
}
