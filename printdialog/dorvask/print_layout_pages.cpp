// The layout pages of the print dialog: single sheet, pagination,
// partition and options. Each edit box hands in its value when it loses
// the focus (limited to its field's range and, where the field says so,
// written back in its standard form); a page tells the frame to rebuild or
// repaint the preview only when a stored value really changed.
#include "print_dialog_internal.h"
#include "print_dialog_rc.h"
#include "dialog_fields.h"
#include "dorvask_internal.h"

#include <commctrl.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <utility>

namespace {

// What a page does after a field changed.
enum After : unsigned {
  kBuild = 1,       // 106
  kRepaint = 2,     // 107
  kFitPage = 4,     // 304
  kPartition = 8,   // PartitionCompute and 1013 first
  kSizes = 16,      // the single page's four sizes shown again
};

// Written back: nothing, "%.1f", "%.2f" or an integer.
enum Form { kNone = 0, kOne = 1, kTwo = 2, kInt = 3 };

// An edit box bound to a field of the layout record.
struct Field {
  int control;
  size_t offset;
  bool real;
  float lower, upper;
  Form form;
  unsigned after;
};

#define REAL(c, f, lo, hi, form, after) {c, offsetof(PrintLayoutParam, f), true, lo, hi, form, after}
#define INT(c, f, lo, hi, form, after) {c, offsetof(PrintLayoutParam, f), false, lo, hi, form, after}

const Field kSingleFields[] = {
    REAL(IDC_SGL_PW, PW, -100, 20000, kNone, kBuild | kRepaint | kFitPage | kSizes),
    REAL(IDC_SGL_PH, PH, -100, 20000, kNone, kBuild | kRepaint | kFitPage | kSizes),
    INT(IDC_SGL_SCALE, SCALE, 5, 2000, kInt, kBuild | kRepaint),
    REAL(IDC_SGL_OFSX, OFSX, -20000, 20000, kTwo, kBuild | kRepaint),
    REAL(IDC_SGL_OFSY, OFSY, -20000, 20000, kTwo, kBuild | kRepaint),
};

const Field kTileFields[] = {
    REAL(IDC_TILE_SW, SW, -100, 20000, kNone, kBuild | kRepaint | kFitPage),
    REAL(IDC_TILE_SH, SH, -100, 20000, kNone, kBuild | kRepaint | kFitPage),
    REAL(IDC_TILE_DISX, DISX, 0, 500, kTwo, kBuild | kRepaint),
    REAL(IDC_TILE_DISY, DISY, 0, 500, kTwo, kBuild | kRepaint),
    REAL(IDC_TILE_LAPX, LAPX, 0, 500, kTwo, kBuild | kRepaint),
    REAL(IDC_TILE_LAPY, LAPY, 0, 500, kTwo, kBuild | kRepaint),
    REAL(IDC_TILE_LEFT, OFS_LEFT, 0, 500, kTwo, kBuild | kRepaint),
    REAL(IDC_TILE_RIGHT, OFS_RIGHT, 0, 500, kTwo, kBuild | kRepaint),
    REAL(IDC_TILE_TOP, OFS_TOP, 0, 500, kTwo, kBuild | kRepaint),
    REAL(IDC_TILE_BOTTOM, OFS_BOTTOM, 0, 500, kTwo, kBuild | kRepaint),
};
// NUM follows every change of its text and is rewritten when the box
// loses the focus.
const Field kTileNum = INT(IDC_TILE_NUM, NUM, 1, 100, kInt, kBuild | kRepaint);

const Field kDivFields[] = {
    REAL(IDC_DIV_W, W, 10, 20000, kTwo, kPartition | kBuild | kRepaint),
    REAL(IDC_DIV_H, H, 10, 20000, kTwo, kPartition | kBuild | kRepaint),
    REAL(IDC_DIV_OVERLAP, OVERLAP, 0, 20000, kTwo, kPartition | kBuild | kRepaint),
};

const Field kOptionFields[] = {
    INT(IDC_PRN_REPEAT, REPEAT, 1, 100, kInt, 0),
    REAL(IDC_PRN_STRIPE_W, STRIPE_W, 1, 100, kOne, 0),
    REAL(IDC_PRN_STRIPE_DIS, STRIPE_DIS, 1, 200, kOne, 0),
    INT(IDC_PRN_STRIPE_DEN, STRIPE_DEN, 0, 100, kInt, 0),
};

#undef REAL
#undef INT

PrintLayoutParam *Layout() { return gDialog->args->layout; }

template <size_t N>
const Field *Find(const Field (&fields)[N], int control) {
  for (const Field &f : fields)
    if (f.control == control) return &f;
  return NULL;
}

void ShowField(HWND page, const Field &f) {
  char *base = (char *)Layout();
  if (f.real)
    FieldSetReal(page, f.control, *(float *)(base + f.offset), f.form == kOne ? "%.1f" : "%.2f");
  else
    FieldSetInt(page, f.control, *(int32_t *)(base + f.offset));
}

void Follow(unsigned after) {
  if (after & kPartition) {
    PartitionCompute(Layout());
    FrameCommand(CMD_PARTITION_COUNTS);
  }
  if (after & kSizes) SinglePageSizesShow();
  if (after & kBuild) FrameCommand(CMD_PREVIEW_BUILD);
  if (after & kRepaint) FrameCommand(CMD_PREVIEW_REPAINT);
  if (after & kFitPage) FrameCommand(CMD_FIT_PAGE);
}

// Reads the box into its field, limited; true when the field changed.
bool HandIn(HWND page, const Field &f, bool writeBack) {
  char *base = (char *)Layout();
  bool changed;
  if (f.real) {
    float *field = (float *)(base + f.offset);
    float value = ClampFloat(RealFromText(FieldString(page, f.control).c_str()), f.lower, f.upper);
    changed = memcmp(&value, field, sizeof value) != 0;
    *field = value;
  } else {
    int32_t *field = (int32_t *)(base + f.offset);
    int32_t value = ClampInt(FieldReadSigned(page, f.control), (int)f.lower, (int)f.upper);
    changed = value != *field;
    *field = value;
  }
  if (writeBack && f.form != kNone) ShowField(page, f);
  if (changed) Follow(f.after);
  return changed;
}

// Edit boxes of a page: hand in on the loss of focus.
template <size_t N>
bool EditNotice(HWND page, const Field (&fields)[N], int control, int code) {
  if (code != EN_KILLFOCUS) return false;
  const Field *f = Find(fields, control);
  if (!f) return false;
  HandIn(page, *f, true);
  return true;
}

// The image buttons: their cells of the button strip and their slots in
// the dialog's images.
enum ButtonImage { BUTTON_CENTRE, BUTTON_FIT_IMAGE, BUTTON_SHEET_HEIGHT, BUTTON_FIT_SHEET };
const int kButtonCells[] = {2, 12, 13, 14};

void ShowButtonImage(HWND page, int control, ButtonImage image) {
  ShowStripImage(page, control, &gDialog->buttonImages[image], IDB_PD_BUTTONS, kButtonCells[image], 16);
}

void ShowLabelImages(HWND page, std::initializer_list<std::pair<int, LabelImage>> labels) {
  for (const auto &label : labels) ShowLabelImage(page, label.first, label.second);
}

void SpinRange(HWND page, int spin, int lower, int upper) {
  SendDlgItemMessageA(page, spin, UDM_SETRANGE32, (WPARAM)lower, (LPARAM)upper);
}

// ---------------------------------------------------------------------
// Single page
// ---------------------------------------------------------------------

// After the frame moved, scaled or resized the image.
void SingleShowFit(HWND page) {
  PrintLayoutParam *l = Layout();
  FieldSetReal(page, IDC_SGL_OFSX, l->OFSX, "%.2f");
  FieldSetReal(page, IDC_SGL_OFSY, l->OFSY, "%.2f");
  if (l->SCFLG == 1) CheckSet(page, IDC_SGL_SCFLG, true);
  Enable(page, IDC_SGL_SCALE, l->SCFLG != 0);
  Enable(page, IDC_SGL_SCALE_SPIN, l->SCFLG != 0);
  FieldSetInt(page, IDC_SGL_SCALE, l->SCALE);
}

void SingleInit(HWND page) {
  PrintLayoutParam *l = Layout();
  gDialog->pages[PAGE_SINGLE] = page;
  SendDlgItemMessageA(page, IDC_SGL_SCALE, EM_LIMITTEXT, 4, 0);
  CheckSet(page, IDC_SGL_SCFLG, l->SCFLG != 0);
  Enable(page, IDC_SGL_SCALE, l->SCFLG != 0);
  Enable(page, IDC_SGL_SCALE_SPIN, l->SCFLG != 0);
  SpinRange(page, IDC_SGL_SCALE_SPIN, 5, 2000);
  FieldSetInt(page, IDC_SGL_SCALE, l->SCALE);
  FieldSetReal(page, IDC_SGL_OFSX, l->OFSX, "%.2f");
  FieldSetReal(page, IDC_SGL_OFSY, l->OFSY, "%.2f");
  ShowButtonImage(page, IDC_SGL_CENTRE, BUTTON_CENTRE);
  ShowButtonImage(page, IDC_SGL_FIT_IMAGE, BUTTON_FIT_IMAGE);
  ShowButtonImage(page, IDC_SGL_FIT_SHEET, BUTTON_FIT_SHEET);
  ShowLabelImages(page, {{IDC_LBL_WIDTH, LABEL_WIDTH}, {IDC_LBL_HEIGHT, LABEL_HEIGHT},
                         {IDC_SGL_PW_LABEL, LABEL_WIDTH}, {IDC_SGL_PH_LABEL, LABEL_HEIGHT},
                         {IDC_SGL_OFSX_LABEL, LABEL_X}, {IDC_SGL_OFSY_LABEL, LABEL_Y}});
  SinglePageSizesShow();
}

bool SingleCommand(HWND page, int id, int code) {
  PrintLayoutParam *l = Layout();
  if (EditNotice(page, kSingleFields, id, code)) return true;
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDC_SGL_SCFLG:
      l->SCFLG = CheckGet(page, IDC_SGL_SCFLG) ? 1 : 0;
      Enable(page, IDC_SGL_SCALE, l->SCFLG != 0);
      Enable(page, IDC_SGL_SCALE_SPIN, l->SCFLG != 0);
      Follow(kBuild | kRepaint);
      return true;
    case IDC_SGL_CENTRE:
      FrameCommand(CMD_CENTRE_IMAGE);
      FrameCommand(CMD_PREVIEW_REPAINT);
      SingleShowFit(page);
      return true;
    case IDC_SGL_FIT_IMAGE:
      FrameCommand(CMD_FIT_IMAGE_TO_SHEET);
      FrameCommand(CMD_PREVIEW_REPAINT);
      SingleShowFit(page);
      return true;
    case IDC_SGL_FIT_SHEET:
      FrameCommand(CMD_FIT_SHEET_TO_IMAGE);
      FrameCommand(CMD_PREVIEW_REPAINT);
      FrameCommand(CMD_FIT_PAGE);
      SinglePageSizesShow();
      SingleShowFit(page);
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------
// Pagination page
// ---------------------------------------------------------------------

bool gTileReady = false;   // NUM is not handed in while the page fills its boxes

void TileEnable(HWND page) {
  // Without the box (English and Chinese pages) the stored choice stands.
  bool step = GetDlgItem(page, IDC_TILE_STEPREP) ? CheckGet(page, IDC_TILE_STEPREP) : Layout()->STEPREP == 1;
  for (int id : {IDC_TILE_SH_FROM_COPIES, IDC_TILE_DISX, IDC_TILE_DISY, IDC_TILE_NUM, IDC_TILE_NUM_SPIN})
    Enable(page, id, !step);
  for (int id : {IDC_TILE_LAPX, IDC_TILE_LAPY, IDC_TILE_INVERT}) Enable(page, id, step);
}

void TileInit(HWND page) {
  PrintLayoutParam *l = Layout();
  gDialog->pages[PAGE_PAGINATION] = page;
  gTileReady = false;
  for (const Field &f : kTileFields) FieldSetReal(page, f.control, *(float *)((char *)l + f.offset), "%.2f");
  SendDlgItemMessageA(page, IDC_TILE_NUM, EM_LIMITTEXT, 3, 0);
  SpinRange(page, IDC_TILE_NUM_SPIN, 1, 100);
  FieldSetInt(page, IDC_TILE_NUM, l->NUM);
  CheckSet(page, IDC_TILE_STEPREP, l->STEPREP == 1);
  CheckSet(page, IDC_TILE_INVERT, l->INVERT == 1);
  CheckSet(page, IDC_TILE_PRERAST, l->PRERAST == 1);
  if (l->PRERAST == -1) Enable(page, IDC_TILE_PRERAST, false);
  ShowButtonImage(page, IDC_TILE_SH_FROM_COPIES, BUTTON_SHEET_HEIGHT);
  ShowLabelImages(page, {{IDC_LBL_WIDTH, LABEL_WIDTH}, {IDC_LBL_HEIGHT, LABEL_HEIGHT},
                         {IDC_TILE_DISX_LABEL, LABEL_X}, {IDC_TILE_DISY_LABEL, LABEL_Y},
                         {IDC_TILE_LAPX_LABEL, LABEL_X}, {IDC_TILE_LAPY_LABEL, LABEL_Y}});
  SendMessageA(page, WM_COMMAND, PAGE_ENABLE, 0);
  gTileReady = true;
}

// The sheet height that holds NUM copies in the columns that fit across.
void TileSheetHeight(HWND page) {
  PrintLayoutParam *l = Layout();
  float usable = l->SW - (l->OFS_RIGHT + l->OFS_LEFT);
  int columns = 0;
  if (usable > 0 && l->DW > 0 && usable >= l->DW && l->DW + l->DISX > 0)
    columns = (int)((usable - l->DW) / (l->DW + l->DISX)) + 1;
  if (columns <= 0) return;
  int rows = (l->NUM + columns - 1) / columns;
  l->SH = ClampFloat((l->DH + l->DISY) * rows + l->OFS_TOP - l->DISY, 10, 20000);
  FieldSetReal(page, IDC_TILE_SH, l->SH, "%.2f");
  Follow(kBuild | kRepaint | kFitPage);
}

bool TileCommand(HWND page, int id, int code, LPARAM from) {
  PrintLayoutParam *l = Layout();
  if (id == PAGE_ENABLE && from == 0) {
    TileEnable(page);
    return true;
  }
  if (id == PAGE_HAND_IN && from == 0) {
    if (GetDlgItem(page, IDC_TILE_PRERAST)) l->PRERAST = CheckGet(page, IDC_TILE_PRERAST) ? 1 : 0;
    return true;
  }
  if (id == IDC_TILE_NUM) {
    if (code == EN_CHANGE && gTileReady) HandIn(page, kTileNum, false);
    if (code == EN_KILLFOCUS) FieldSetInt(page, IDC_TILE_NUM, l->NUM);
    return true;
  }
  if (EditNotice(page, kTileFields, id, code)) return true;
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDC_TILE_STEPREP:
      l->STEPREP = CheckGet(page, IDC_TILE_STEPREP) ? 1 : 0;
      SendMessageA(page, WM_COMMAND, PAGE_ENABLE, 0);
      Follow(kBuild | kRepaint);
      return true;
    case IDC_TILE_INVERT:
      l->INVERT = CheckGet(page, IDC_TILE_INVERT) ? 1 : 0;
      Follow(kBuild | kRepaint);
      return true;
    case IDC_TILE_SH_FROM_COPIES: TileSheetHeight(page); return true;
  }
  return false;
}

// ---------------------------------------------------------------------
// Partition page
// ---------------------------------------------------------------------

void DivInit(HWND page) {
  gDialog->pages[PAGE_PARTITION] = page;
  ShowLabelImages(page, {{IDC_LBL_WIDTH, LABEL_WIDTH}, {IDC_LBL_HEIGHT, LABEL_HEIGHT}});
  PartitionSizesShow();
  SendMessageA(page, WM_COMMAND, PAGE_PARTITION_TEXTS, 0);
}

bool DivCommand(HWND page, int id, int code, LPARAM from) {
  PrintLayoutParam *l = Layout();
  if (id == PAGE_PARTITION_TEXTS && from == 0) {
    char text[64];
    snprintf(text, sizeof text, "%d x %d", l->XNUM, l->YNUM);
    SetDlgItemTextA(page, IDC_DIV_COUNTS, text);
    snprintf(text, sizeof text, "%d", l->SELNUM);
    SetDlgItemTextA(page, IDC_DIV_SELECTED, text);
    return true;
  }
  if (EditNotice(page, kDivFields, id, code)) return true;
  if (id == IDC_DIV_RESET && code == BN_CLICKED) {
    l->W = l->DW;
    l->H = l->DH;
    l->OVERLAP = 0;
    PartitionSizesShow();
    Follow(kPartition | kBuild | kRepaint);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------
// Option page
// ---------------------------------------------------------------------

void OptionEnable(HWND page) {
  bool on = CheckGet(page, IDC_PRN_STRIPE);
  for (int id : {IDC_PRN_STRIPE_W_LABEL, IDC_PRN_STRIPE_DIS_LABEL, IDC_PRN_STRIPE_DEN_LABEL, IDC_PRN_STRIPE_W,
                 IDC_PRN_STRIPE_DIS, IDC_PRN_STRIPE_DEN, IDC_PRN_STRIPE_W_UNIT, IDC_PRN_STRIPE_DIS_UNIT,
                 IDC_PRN_STRIPE_DEN_UNIT})
    Enable(page, id, on);
}

void OptionInit(HWND page) {
  PrintLayoutParam *l = Layout();
  gDialog->pages[PAGE_OPTION] = page;
  SendDlgItemMessageA(page, IDC_PRN_REPEAT, EM_LIMITTEXT, 3, 0);
  SpinRange(page, IDC_PRN_REPEAT_SPIN, 1, 100);
  FieldSetInt(page, IDC_PRN_REPEAT, l->REPEAT);
  CheckSet(page, IDC_PRN_TOMBO, l->TOMBO != 0);
  CheckSet(page, IDC_PRN_STRIPE, l->STRIPE != 0);
  CheckSet(page, IDC_PRN_PRINT_INFO, l->PRINT_INFO != 0);
  CheckSet(page, IDC_PRN_FOLLOW, l->FOLLOW != 0);
  for (const Field &f : kOptionFields) ShowField(page, f);
  SendMessageA(page, WM_COMMAND, PAGE_ENABLE, 0);
}

bool OptionCommand(HWND page, int id, int code, LPARAM from) {
  PrintLayoutParam *l = Layout();
  if (id == PAGE_ENABLE && from == 0) {
    OptionEnable(page);
    return true;
  }
  if (id == PAGE_HAND_IN && from == 0) {
    // The English and Chinese pages lack these boxes: their fields stay.
    if (GetDlgItem(page, IDC_PRN_PRINT_INFO)) l->PRINT_INFO = CheckGet(page, IDC_PRN_PRINT_INFO) ? 1 : 0;
    if (GetDlgItem(page, IDC_PRN_FOLLOW)) l->FOLLOW = CheckGet(page, IDC_PRN_FOLLOW) ? 1 : 0;
    return true;
  }
  if (EditNotice(page, kOptionFields, id, code)) return true;
  if (code != BN_CLICKED) return false;
  if (id == IDC_PRN_TOMBO) {
    l->TOMBO = CheckGet(page, IDC_PRN_TOMBO) ? 3 : 0;
    return true;
  }
  if (id == IDC_PRN_STRIPE) {
    l->STRIPE = CheckGet(page, IDC_PRN_STRIPE) ? 1 : 0;
    SendMessageA(page, WM_COMMAND, PAGE_ENABLE, 0);
    return true;
  }
  return false;
}

// The spin buttons of a page: the buddy's field handed in at every step.
template <const Field *Spun, size_t SpunCount>
void SpinStep(HWND page, HWND bar) {
  HWND buddy = (HWND)SendMessageA(bar, UDM_GETBUDDY, 0, 0);
  for (size_t i = 0; buddy && i < SpunCount; ++i)
    if (Spun[i].control == GetDlgCtrlID(buddy)) HandIn(page, Spun[i], true);
}

void SingleInitOf(HWND page, PrintDialogState *) { SingleInit(page); }
void TileInitOf(HWND page, PrintDialogState *) { TileInit(page); }
void DivInitOf(HWND page, PrintDialogState *) { DivInit(page); }
void OptionInitOf(HWND page, PrintDialogState *) { OptionInit(page); }
bool SingleCommandOf(HWND page, int id, int code, LPARAM) { return SingleCommand(page, id, code); }

}  // namespace

const PageHandlers kSinglePage = {SingleInitOf, SingleCommandOf, SpinStep<kSingleFields, 5>};
// NUM is handed in on every change of its text already.
const PageHandlers kPaginationPage = {TileInitOf, TileCommand, nullptr};
const PageHandlers kPartitionPage = {DivInitOf, DivCommand, nullptr};
const PageHandlers kOptionPage = {OptionInitOf, OptionCommand, SpinStep<kOptionFields, 4>};

void SinglePageSizesShow() {
  HWND page = gDialog ? gDialog->pages[PAGE_SINGLE] : NULL;
  if (!page) return;
  PrintLayoutParam *l = Layout();
  FieldSetReal(page, IDC_SGL_JW, l->JW, "%.2f");
  FieldSetReal(page, IDC_SGL_JH, l->JH, "%.2f");
  FieldSetReal(page, IDC_SGL_PW, l->PW, "%.2f");
  FieldSetReal(page, IDC_SGL_PH, l->PH, "%.2f");
}

void PartitionSizesShow() {
  HWND page = gDialog ? gDialog->pages[PAGE_PARTITION] : NULL;
  if (!page) return;
  for (const Field &f : kDivFields) ShowField(page, f);
}

void PartitionCountsShow(int) {
  HWND page = gDialog ? gDialog->pages[PAGE_PARTITION] : NULL;
  if (!page) return;
  PrintLayoutParam *l = Layout();
  char text[128];
  if (l->SELNUM > 0) {
    snprintf(text, sizeof text, PrintText("%d×%d枚"), l->XNUM, l->YNUM);
    SetDlgItemTextA(page, IDC_DIV_COUNTS, text);
    snprintf(text, sizeof text, PrintText("%d枚"), l->SELNUM);
    SetDlgItemTextA(page, IDC_DIV_SELECTED, text);
  } else {
    SetDlgItemTextA(page, IDC_DIV_COUNTS, PrintText("分割できません"));
    SetDlgItemTextA(page, IDC_DIV_SELECTED, "");
  }
}

int PartitionCompute(PrintLayoutParam *l) {
  l->XNUM = l->YNUM = l->SELNUM = 0;
  if (!(l->OVERLAP < l->W) || !(l->OVERLAP < l->H)) return 0;
  float xn = (l->DW - l->OVERLAP) / (l->W - l->OVERLAP);
  float yn = (l->DH - l->OVERLAP) / (l->H - l->OVERLAP);
  // The ceiling for positive values, in float; values far outside the
  // range give no partition before any conversion can overflow.
  if (!(xn > -1000.0f && xn < 1000.0f) || !(yn > -1000.0f && yn < 1000.0f)) return 0;
  int x = (int)xn, y = (int)yn;
  if (xn > (float)x) ++x;
  if (yn > (float)y) ++y;
  if (x < 1 || x > 99 || y < 1 || y > 99) return 0;
  l->XNUM = x;
  l->YNUM = y;
  int n = x * y, selected = 0;
  for (int i = 0; i < n; ++i) selected += l->SELECT[i] == 1;
  l->SELNUM = selected;
  return 1;
}
