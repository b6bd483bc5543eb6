// The weld dialog: picks union, intersection or hollow. It writes the mode
// straight into the caller's word on OK.
#include "no_throw.h"
#include "weld_api.h"
#include "weld_dialog_internal.h"
#include "weld_dialogs_rc.h"

namespace {

using namespace lineova;

// Process-wide: one weld dialog at a time.
int32_t *gMode = nullptr;
DialogPlace gPlace = {};

const int kIds[] = {IDC_WELD_UNION, IDC_WELD_INTERSECT, IDC_WELD_HOLLOW};
const int32_t kModes[] = {WELD_UNION, WELD_INTERSECT, WELD_HOLLOW};
const RadioGroup kGroup = {kIds, kModes, 3};

INT_PTR CALLBACK WeldDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      gMode = reinterpret_cast<int32_t *>(lParam);
      CheckRadio(dialog, kGroup, *gMode);
      PlaceDialog(dialog, &gPlace);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        ReadRadio(dialog, kGroup, gMode);
        RememberPlace(dialog, &gPlace);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        RememberPlace(dialog, &gPlace);
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

extern "C" int jWeldDlg(HWND owner, int32_t *mode) {
  if (!mode) return -1;
  return NoThrow(-1, [&] { return RunEffectDialog(owner, "WELD_DLG", WeldDlgProc, (LPARAM)mode); });
}
