// The offset dialog: amount, side, axes, join, miter limit and whether the
// input outlines are kept. Cancel leaves the caller's record untouched.
#include "no_throw.h"
#include "weld_api.h"
#include "weld_dialog_internal.h"
#include "weld_dialogs_rc.h"

namespace {

using namespace lineova;

// Process-wide: one offset dialog at a time.
WeldOffsetParams gWork = {};
WeldOffsetParams *gTarget = nullptr;
DialogPlace gPlace = {};

const int kSideIds[] = {IDC_WELD_OUTWARD, IDC_WELD_INWARD};
const int32_t kSides[] = {0, 1};
const RadioGroup kSide = {kSideIds, kSides, 2};
const int kJoinIds[] = {IDC_WELD_MITER, IDC_WELD_ROUND, IDC_WELD_BEVEL};
const int32_t kJoins[] = {4, 5, 6};
const RadioGroup kJoin = {kJoinIds, kJoins, 3};

void Load(HWND dialog) {
  ShowNumber(dialog, IDC_WELD_AMOUNT, "%.2f", gWork.amount);
  CheckRadio(dialog, kSide, gWork.inward);
  CheckDlgButton(dialog, IDC_WELD_HORIZONTAL, gWork.horizontal ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_WELD_VERTICAL, gWork.vertical ? BST_CHECKED : BST_UNCHECKED);
  CheckRadio(dialog, kJoin, gWork.join);
  ShowNumber(dialog, IDC_WELD_MITER_LIMIT, "%.2f", gWork.miterLimit);
  CheckDlgButton(dialog, IDC_WELD_KEEP, gWork.keep ? BST_CHECKED : BST_UNCHECKED);
}

void Store(HWND dialog) {
  gWork.amount = (float)ReadNumber(dialog, IDC_WELD_AMOUNT);
  ReadRadio(dialog, kSide, &gWork.inward);
  gWork.horizontal = IsDlgButtonChecked(dialog, IDC_WELD_HORIZONTAL) == BST_CHECKED;
  gWork.vertical = IsDlgButtonChecked(dialog, IDC_WELD_VERTICAL) == BST_CHECKED;
  ReadRadio(dialog, kJoin, &gWork.join);
  gWork.miterLimit = (float)ReadNumber(dialog, IDC_WELD_MITER_LIMIT);
  gWork.keep = IsDlgButtonChecked(dialog, IDC_WELD_KEEP) == BST_CHECKED;
  gWork.refit = 1;
  *gTarget = gWork;
}

INT_PTR CALLBACK WeldOffsetDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      gTarget = reinterpret_cast<WeldOffsetParams *>(lParam);
      gWork = *gTarget;
      Load(dialog);
      PlaceDialog(dialog, &gPlace);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_WELD_AMOUNT:
          if (HIWORD(wParam) == EN_KILLFOCUS)
            gWork.amount = (float)ReformatNumber(dialog, IDC_WELD_AMOUNT, "%.2f", true, 0, 500);
          return FALSE;
        case IDC_WELD_MITER_LIMIT:
          if (HIWORD(wParam) == EN_KILLFOCUS)
            gWork.miterLimit = (float)ReformatNumber(dialog, IDC_WELD_MITER_LIMIT, "%.2f", true, 0, 100);
          return FALSE;
        case IDOK:
          Store(dialog);
          RememberPlace(dialog, &gPlace);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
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

extern "C" int jWeldOffsetDlg(HWND owner, WeldOffsetParams *params) {
  if (!params) return -1;
  return NoThrow(-1, [&] { return RunEffectDialog(owner, "WELD_OFFSETDLG", WeldOffsetDlgProc, (LPARAM)params); });
}
