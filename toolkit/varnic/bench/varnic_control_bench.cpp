// Throughput of the controls' layouts, which re-render every picture of the
// strip: the tab control's 13 pictures and the toolbar's four faces. Prints
// layouts per second and the megapixels rendered per second.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include "bench_clock.h"
#include "varnic.h"

namespace {

// Builds a small design, creates a tab control and a toolbar from it, and times repeated
// CWM_RELAYOUT messages to each. Report then asks the control for its ideal size and multiplies
// that area by the picture count the caller passes, so the pixel rate is worked out from the
// layout's size and not counted during rendering.
void Report(const char *what, HWND control, int pictures, int rounds, double seconds) {
  RECT ideal = {0, 0, 0, 0};
  SendMessageA(control, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
  printf("%s: %ld x %ld, %d layouts: %.1f layouts/s, %.1f Mpixel/s\n", what, ideal.right,
         ideal.bottom, rounds, rounds / seconds,
         (double)ideal.right * ideal.bottom * pictures * rounds / seconds / 1e6);
}

}  // namespace

int main() {
  HINSTANCE instance = GetModuleHandleA(NULL);
  // Without WS_VISIBLE the parent stays hidden, and the child controls with it, although they
  // carry that style.
  HWND parent = CreateWindowExA(0, "STATIC", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 1200, 400, NULL,
                                NULL, instance, NULL);
  HREGS design = jRegsOpen("@varnic_bench");
  jRegsClear(design);
  jRegsOpenDirectory(design, "\\TABCTRL_DESIGN\\TAB");
  jRegsSetKey(design, "MIN_WIDTH", "80");
  jRegsSetKey(design, "MIN_HEIGHT", "24");
  jRegsOpenDirectory(design, "\\TOOLBAR_DESIGN\\BUTTON");
  jRegsSetKey(design, "BTN_TYPE", "2");
  jRegsSetKey(design, "CORNER_RADIUS", "4");
  jRegsSetKey(design, "OPACITY", "80");
  jRegsOpenDirectory(design, "\\");

  HWND tabs =
      jCreateTabCtrlWindowEx(0, WS_CHILD | WS_VISIBLE, 0, 0, 1200, 40, parent, 1, instance, design);
  for (int i = 0; i < 12; ++i) {
    char text[32];
    snprintf(text, sizeof text, "Job list %d", i + 1);
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    SendMessageA(tabs, TCM_INSERTITEMA, i, (LPARAM)&item);
  }
  const int tabRounds = 100;
  double start = BenchSeconds();
  // SendMessageA returns only after the control has handled the message, so the loop times the
  // finished layouts.
  for (int i = 0; i < tabRounds; ++i) SendMessageA(tabs, CWM_RELAYOUT, 0, 0);
  // The elapsed time is an argument, worked out before Report runs, so the size query and the
  // printing are not timed.
  Report("tab control, 12 tabs, 13 pictures", tabs, 13, tabRounds, BenchSeconds() - start);

  HWND bar = jCreateToolbarWindowEx(0, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, 0, 40, 1200, 40,
                                    parent, 2, instance, design);
  TBBUTTON buttons[30] = {};
  for (int i = 0; i < 30; ++i) {
    buttons[i].iBitmap = -1;
    buttons[i].idCommand = 100 + i;
    buttons[i].fsState = TBSTATE_ENABLED;
    // Separators fall at indices 5, 11, 17, 23 and 29.
    buttons[i].fsStyle = i % 6 == 5 ? BTNS_SEP : BTNS_BUTTON;
  }
  SendMessageA(bar, TB_ADDBUTTONSA, 30, (LPARAM)buttons);
  const int barRounds = 100;
  start = BenchSeconds();
  for (int i = 0; i < barRounds; ++i) SendMessageA(bar, CWM_RELAYOUT, 0, 0);
  Report("toolbar, 30 rounded buttons, 4 faces", bar, 4, barRounds, BenchSeconds() - start);

  // This destroys the child controls as well, so both are gone before the design they were created
  // with is cleared and closed.
  DestroyWindow(parent);
  jRegsClear(design);
  jRegsClose(design);
  return 0;
}
