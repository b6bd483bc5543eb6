// The wizard's five pages on a real screen, one picture (BMP) each, for a
// look at them (run under Xvfb with Wine's X11 driver; not a test):
//   brindak_look <japanese|english> <folder>
// Base.oem of the program folder names the language; the wizard shows its
// Japanese texts either way. The machines are the laser driver's, copied
// into the program folder's Printer folder.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "bmp_mem.h"
#include "brindak_rc.h"
#include "brindak_wizard.h"
#include "measurement_files.h"

namespace {

void Settle(int ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < (DWORD)ms) {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(20);
  }
}

// The window as the screen shows it, written as a 24-bit BMP file.
bool Capture(HWND window, const std::string &path) {
  RECT r;
  GetWindowRect(window, &r);
  uint32_t size = 0;
  void *image = BmpMemCreate(r.right - r.left, r.bottom - r.top, 24, &size);
  BmpMemDescription d;
  if (!image || !BmpMemDescribe(image, &d)) return false;
  HDC screen = GetDC(NULL);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, d.width, d.height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, d.width, d.height, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  GetDIBits(memory, bitmap, 0, (UINT)d.height, d.bits, (BITMAPINFO *)d.info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(NULL, screen);
  FILE *f = fopen(path.c_str(), "wb");
  bool ok = f && fwrite(image, 1, size, f) == size;
  if (f) fclose(f);
  BmpMemFree(image);
  return ok;
}

std::string Write(const std::string &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "wb");
  if (f) {
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  return path;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  const std::string language = argv[1], folder = argv[2];
  char program[MAX_PATH];
  GetModuleFileNameA(NULL, program, sizeof program);
  *strrchr(program, '\\') = '\0';
  const std::string base = program;
  Write(base + "\\Base.oem", "LOOK\r\n" + language + "\r\n");
  CreateDirectoryA((base + "\\Printer").c_str(), NULL);
  CopyFileA((base + "\\HV527KZ.dll").c_str(), (base + "\\Printer\\HV527KZ.dll").c_str(), TRUE);
  HWND window = BrindakCreateWindow(GetModuleHandleA(NULL), program, false);
  if (!window) return 3;
  CalibWizardState *state = WizardState(window);
  SetWindowPos(window, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  // Measurement files for the measurement, curve and apply pages.
  const std::string target = Write(folder + "\\target.txt", ChartMeasurement([](int, int l) { return 0.05 + 0.1 * l; }));
  const std::string current = Write(folder + "\\current.txt", ChartMeasurement([](int, int l) { return 0.05 + 0.13 * l; }));
  int result = 0;
  for (int page = 0; page < BRINDAK_PAGES; ++page) {
    if (page == 2) {
      SetDlgItemTextA(state->pages[2], IDC_CALIB_TARGET, target.c_str());
      SetDlgItemTextA(state->pages[2], IDC_CALIB_CURRENT, current.c_str());
    }
    if (page == 3) {
      snprintf(state->targetPath, sizeof state->targetPath, "%s", target.c_str());
      snprintf(state->currentPath, sizeof state->currentPath, "%s", current.c_str());
      CurveBuildInput input = {state->targetPath, state->currentPath, state->channelCount, state->expectedSets,
                               state->densityLimit};
      CurveBuildFromMeasurements(&input, &state->curves);
      if (state->curves) snprintf(state->curves->title, CURVE_TITLE_SIZE, "%s", "Morlake V527 普通紙");
    }
    state->current = page;
    SendMessageA(window, WM_COMMAND, IDM_CALIB_SHOW, 0);
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle(600);
    char name[64];
    snprintf(name, sizeof name, "\\brindak_%s_page%d.bmp", language.c_str(), page + 1);
    if (!Capture(window, folder + name)) result = 4;
  }
  DestroyWindow(window);
  return result;
}
