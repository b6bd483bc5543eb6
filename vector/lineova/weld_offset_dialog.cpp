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
// The caller's record. Load sets it and Store writes through it, so it must stay valid until the
// dialog ends.
WeldOffsetParams *gTarget = nullptr;
DialogPlace gPlace;

const int kSideIds[] = {IDC_WELD_OUTWARD, IDC_WELD_INWARD};
// Matched to kSideIds by index. jWeldOffset negates the amount when this value is 1, so an amount
// of 5 with inward chosen offsets by -5.
const int32_t kSides[] = {0, 1};
const RadioGroup kSide = {kSideIds, kSides, 2};
const int kJoinIds[] = {IDC_WELD_MITER, IDC_WELD_ROUND, IDC_WELD_BEVEL};
// jWeldOffset hands these codes to jVectOffsetPath unchanged, so they must stay the values it
// takes and keep the order of kJoinIds.
const int32_t kJoins[] = {4, 5, 6};
const RadioGroup kJoin = {kJoinIds, kJoins, 3};
const NumberField kFields[] = {{IDC_WELD_AMOUNT, "%.2f", true, 0, 500, &gWork.amount, false},
                               {IDC_WELD_MITER_LIMIT, "%.2f", true, 0, 100, &gWork.miterLimit, false}};

void Check(HWND dialog, int id, int32_t on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
// The comparison yields exactly 0 or 1, so an indeterminate box counts as 0.
int32_t Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void Load(HWND dialog, LPARAM record) {
  gTarget = reinterpret_cast<WeldOffsetParams *>(record);
  gWork = *gTarget;
  FieldSetReal(dialog, IDC_WELD_AMOUNT, gWork.amount, "%.2f");
  CheckRadio(dialog, kSide, gWork.inward);
  Check(dialog, IDC_WELD_HORIZONTAL, gWork.horizontal);
  Check(dialog, IDC_WELD_VERTICAL, gWork.vertical);
  CheckRadio(dialog, kJoin, gWork.join);
  FieldSetReal(dialog, IDC_WELD_MITER_LIMIT, gWork.miterLimit, "%.2f");
  Check(dialog, IDC_WELD_KEEP, gWork.keep);
}

// Collects all the controls in gWork first, then copies the record in one assignment, so the
// caller never sees a half-read state.
bool Store(HWND dialog) {
  gWork.amount = (float)FieldReadReal(dialog, IDC_WELD_AMOUNT);
  ReadRadio(dialog, kSide, &gWork.inward);
  gWork.horizontal = Checked(dialog, IDC_WELD_HORIZONTAL);
  gWork.vertical = Checked(dialog, IDC_WELD_VERTICAL);
  ReadRadio(dialog, kJoin, &gWork.join);
  gWork.miterLimit = (float)FieldReadReal(dialog, IDC_WELD_MITER_LIMIT);
  gWork.keep = Checked(dialog, IDC_WELD_KEEP);
  // Set on every OK, whatever value Load copied in, so jWeldOffset then has its curves fitted
  // again.
  gWork.refit = 1;
  *gTarget = gWork;
  return true;
}

// The 2 is the length of kFields and must change with it.
const EffectDialog kDialog = {&gPlace, kFields, 2, Load, Store, nullptr, nullptr};

}  // namespace

extern "C" int jWeldOffsetDlg(HWND owner, WeldOffsetParams *params) {
  if (!params) return -1;
  return NoThrow(-1, [&] { return RunEffectDialog(owner, "WELD_OFFSETDLG", kDialog, (LPARAM)params); });
}
