// Pictures of the separation tool's windows for looking at them on a real
// screen: the main window with a photo, the screening dialog, the plates,
// the environment, version and send dialogs, each saved as a BMP file.
//   quorvel_screens <japanese|english> <folder>
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "dialog_driver.h"
#include "lang_module.h"
#include "quorvel_rc.h"
#include "quorvel_window.h"

namespace {

// Walks the tool through a fixed series of windows and saves a picture of each from the screen.
// The main function opens the window, starts a 100 ms timer and runs the message loop; Tick does
// the rest, also from inside the loops of modal dialogs. The shared gStep says which window is due
// and gWait how many ticks have passed since the last step. A step takes its picture first and
// then posts the command that leads to the next one.
std::string gFolder;
HWND gMain = NULL;
int gStep = 0;

void Capture(HWND window, const char *name) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  BITMAPINFO info = {};
  // A positive height makes the bitmap bottom-up, the usual row order of a BMP file, so the bits
  // can be written as they lie.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = NULL;
  HDC screen = GetDC(NULL), memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // The source is the screen and not the window's own DC, so whatever covers the window is in the
  // picture too.
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(memory, old);
  // BMP rows are padded to a multiple of 4 bytes: 101 pixels take 303 bytes, stored as 304.
  const DWORD stride = ((DWORD)w * 3 + 3) & ~3u, size = stride * h;
  BITMAPFILEHEADER file = {0x4D42, (DWORD)(sizeof file + sizeof info.bmiHeader + size), 0, 0,
                           (DWORD)(sizeof file + sizeof info.bmiHeader)};
  FILE *out = fopen((gFolder + "\\" + name + ".bmp").c_str(), "wb");
  if (out) {
    fwrite(&file, sizeof file, 1, out);
    fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
    fwrite(bits, 1, size, out);
    fclose(out);
  }
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(NULL, screen);
}

int gWait = 0;

// One step a tick once the state it needs is there.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  QuorvelWindow *w = QuorvelWindowOf(gMain);
  // The fifteenth tick, about 1.5 seconds after a step, is the first to act. A step that finds its
  // window missing returns without resetting gWait and is tried again on every tick.
  if (++gWait < 15) return;  // let the screen settle
  HWND dialog = dialog_driver::FindDialog();
  switch (gStep) {
    case 0:
      if (!w || w->image.status != 1) return;
      Capture(gMain, "main");
      // Posting lets Tick return and advance gStep; a sent command would stay inside the modal
      // dialog while the timer repeated this step.
      PostMessageA(gMain, WM_COMMAND, IDM_SEPARATE, 0);
      break;
    case 1:
      if (!dialog) return;
      Capture(dialog, "screening");
      SetDlgItemTextA(dialog, IDC_SCRN_DPI, "360");
      SetDlgItemTextA(dialog, IDC_SCRN_LINES, "30");
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      break;
    case 2:
      if (!w || w->image.count != 4 || dialog) return;
      Capture(gMain, "plates");
      PostMessageA(gMain, WM_COMMAND, IDM_ENVIRONMENT, 0);
      break;
    case 3:
      if (!dialog) return;
      Capture(dialog, "environment");
      // Posted messages keep their order, so this dialog gets its cancel before the main window is
      // asked for the next one.
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(gMain, WM_COMMAND, IDM_VERSION, 0);
      break;
    case 4:
      if (!dialog) return;
      Capture(dialog, "version");
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      PostMessageA(gMain, WM_COMMAND, IDM_SEND, 0);
      break;
    case 5:
      if (!dialog) return;
      Capture(dialog, "send");
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      break;
    default:
      DestroyWindow(gMain);
      return;
  }
  ++gStep;
  gWait = 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  gFolder = argv[2];
  if (strcmp(argv[1], "japanese") != 0)
    gQuorvelLang = LangLoadModuleTableFor(GetModuleHandleA(NULL), argv[1], "TEXT_ENGLISH");
  char program[MAX_PATH] = "";
  GetModuleFileNameA(NULL, program, sizeof program);
  *strrchr(program, '\\') = '\0';
  const std::string photo = std::string(program) + "\\testdata\\quorvel\\photo_rgb.tif";
  gMain = QuorvelWindowCreate(GetModuleHandleA(NULL), photo.c_str(), true);
  if (!gMain) return 1;
  QuorvelWindowOf(gMain)->settings.deleteFiles = 1;
  ShowWindow(gMain, SW_SHOW);
  SetTimer(NULL, 0, 100, Tick);
  MSG msg;
  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  jRegsLangRelease(gQuorvelLang);
  return 0;
}
