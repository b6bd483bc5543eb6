// The widen dialog: line width, cap, join and miter limit. Cancel leaves
// the caller's record untouched.
#include "no_throw.h"
#include "weld_api.h"
#include "weld_dialog_internal.h"
#include "weld_dialogs_rc.h"

namespace {

using namespace lineova;

// Process-wide: one widen dialog at a time.
WeldWidenParams gWork = {};
WeldWidenParams *gTarget = nullptr;
DialogPlace gPlace;

const int kCapIds[] = {IDC_WELD_CAP_SQUARE, IDC_WELD_CAP_ROUND, IDC_WELD_CAP_FLAT};
const int32_t kCaps[] = {1, 2, 3};
// Ids and values pair up by position, so a button and its number must move together: the round cap
// at index 1 stands for 2. The joins below follow the same scheme with 4 to 6.
const RadioGroup kCap = {kCapIds, kCaps, 3};
const int kJoinIds[] = {IDC_WELD_MITER, IDC_WELD_ROUND, IDC_WELD_BEVEL};
const int32_t kJoins[] = {4, 5, 6};
const RadioGroup kJoin = {kJoinIds, kJoins, 3};
const NumberField kFields[] = {{IDC_WELD_AMOUNT, "%.2f", true, 0, 500, &gWork.width, false},
                               {IDC_WELD_MITER_LIMIT, "%.2f", true, 0, 100, &gWork.miterLimit, false}};

void Load(HWND dialog, LPARAM record) {
  gTarget = reinterpret_cast<WeldWidenParams *>(record);
  // The number fields point into this working copy, so it must be filled before they are used; the
  // caller's record is written once, at the end of Store.
  gWork = *gTarget;
  FieldSetReal(dialog, IDC_WELD_AMOUNT, gWork.width, "%.2f");
  CheckRadio(dialog, kCap, gWork.cap);
  CheckRadio(dialog, kJoin, gWork.join);
  FieldSetReal(dialog, IDC_WELD_MITER_LIMIT, gWork.miterLimit, "%.2f");
}

bool Store(HWND dialog) {
  gWork.width = (float)FieldReadReal(dialog, IDC_WELD_AMOUNT);
  ReadRadio(dialog, kCap, &gWork.cap);
  ReadRadio(dialog, kJoin, &gWork.join);
  gWork.miterLimit = (float)FieldReadReal(dialog, IDC_WELD_MITER_LIMIT);
  // Set on each successful Store, even when no value was changed.
  gWork.refit = 1;
  *gTarget = gWork;
  return true;
}

// The 2 is the length of kFields and must change with it.
const EffectDialog kDialog = {&gPlace, kFields, 2, Load, Store, nullptr, nullptr};

}  // namespace

extern "C" int jWeldWidenDlg(HWND owner, WeldWidenParams *params) {
  // Load dereferences the record without a test, so null has to be refused here.
  if (!params) return -1;
  return NoThrow(-1, [&] { return RunEffectDialog(owner, "WELD_WIDENDLG", kDialog, (LPARAM)params); });
}
