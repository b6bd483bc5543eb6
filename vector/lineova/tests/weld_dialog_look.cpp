// Opens each weld dialog and the envelope shape dialog in turn and saves a
// picture of it (BMP) into the folder given on the command line, for a
// look at the dialogs and their previews on a real screen (run under Xvfb
// with Wine's X11 driver).
#include <windows.h>

#include <string>

#include "dialog_driver.h"
#include "weld_api.h"
#include "window_capture.h"

namespace {

std::string gFolder;

// Opens one dialog, lets it paint, saves it and cancels it.
template <class Open>
void Look(const char *name, Open open) {
  dialog_driver::Run(
      [&](HWND d) {
        for (int i = 0; i < 40; ++i) {
          dialog_driver::Pump();
          Sleep(25);
        }
        RedrawWindow(d, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        for (int i = 0; i < 20; ++i) {
          dialog_driver::Pump();
          Sleep(25);
        }
        CaptureWindowBmp(d, gFolder + "\\" + name + ".bmp");
        dialog_driver::Press(d, IDCANCEL);
      },
      open);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  gFolder = argv[1];
  int32_t mode = WELD_INTERSECT;
  Look("weld", [&] { return jWeldDlg(NULL, &mode); });
  WeldOffsetParams offset = {2.5f, 0, 1, 1, 5, 4, 1, 1};
  Look("offset", [&] { return jWeldOffsetDlg(NULL, &offset); });
  WeldWidenParams widen = {1.5f, 2, 6, 4, 1};
  Look("widen", [&] { return jWeldWidenDlg(NULL, &widen); });
  WeldStripeParams stripe = {2, 1, 2, 30, 1};
  Look("stripe", [&] { return jWeldStripeDlg(NULL, &stripe); });
  const int kinds[] = {0, 1, 2, 3};
  const char *names[] = {"shadow_block", "shadow_drop", "shadow_cast", "shadow_perspective"};
  for (int k = 0; k < 4; ++k) {
    WeldShadowParams shadow = {kinds[k], 0, 20, 15, 60, 1, 80, 50, 1};
    Look(names[k], [&] { return jWeldShadowDlg(NULL, &shadow); });
  }
  ShapeEffectParams shape = {7, 60, 0, 0, 200, 100};
  Look("shape", [&] { return jVectransShapeDlg(NULL, &shape); });
  ShapeEffectParams arch = {1, 100, 0, 0, 200, 100};
  Look("shape_arch", [&] { return jVectransShapeDlg(NULL, &arch); });
  return 0;
}
