// The printer setup dialog: a working copy of the machine edited on three
// pages (printer operation, separation, corrections) and through the
// smaller dialogs; the machine takes the copy on OK only. Preset
// registration and deletion are written to the model's store at once.
#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "hv527kz_internal.h"
#include "setup_dialog_rc.h"

namespace {

// The position of a text in these lists is the value kept in the context: choosing the second
// paper size stores paperSize 1. Reordering a list changes the meaning of settings already stored,
// and the counts passed to ComboFill in InitPages must follow when an entry is added.
const char *const kPaperSizes[] = {"A4 (210x297mm)", "A3 (297x420mm)", "レター (216x280mm)", "リーガル (216x356mm)"};
const char *const kPaperTypes[] = {"パネル設定", "普通紙",     "やや厚い紙", "厚い紙",     "より厚い紙", "ごく厚い紙1",
                                   "ごく厚い紙2", "ごく厚い紙3", "ラベル紙1",  "ラベル紙2", "光沢紙",     "透明シート"};
const char *const kTrays[] = {"自動選択", "マルチパーパストレイ(手差し)", "マルチパーパストレイ(自動給紙)", "トレイ1"};
const char *const kScreenings[] = {"誤差拡散", "ディザ(網点)"};
const char *const kFilters[] = {"輝度範囲", "色彩範囲"};
// Indexed by monotoneInk. The last entry, 3, is also what RefreshSeparation selects for a stored
// value outside 0 to 3.
const char *const kToners[] = {"C", "M", "Y", "K/W"};
const char *const kPageTitles[] = {"プリンタ動作", "分版処理", "印字補正"};
// Parallel to kPageTitles: tab i belongs to the page made from template i.
const char *const kPageTemplates[] = {"PRINTERSUB1DLG", "PRINTERSUB2DLG", "PRINTERSUB3DLG"};

class SetupPage;

// State of one run of the dialog. PrinterSetupDialog fills the pointers and the opening values,
// SetupDialog adds its page objects and InitPages the page windows. The context c belongs to copy,
// so whatever a command or smaller dialog writes there changes the working copy and not the
// machine. The images are owned here and freed by SetupDialog::Release.
struct SetupState {
  MachineEntry *copy;
  DriverContext *c;
  DriverModel *model;
  // What the machine had when the dialog opened.
  char snapName[PPCID_SIZE];
  ColourAttributes snapColour;
  PrintCondition snapCondition;
  // The separation fields at opening. Item 0 of the preset list gives them back; later edits on
  // the page do not update them.
  SeparationPreset current;
  int extraProfile;  // combo index of the "(name)" item, or -1
  // An entry stays NULL until InitPages has run, or if its page could not be created, so the
  // lookups below test it first.
  HWND pages[3];
  // Points into the pages_ array of SetupDialog and is valid as long as that object lives.
  SetupPage *pageObjects[3];
  HBITMAP header;
  HICON helpIcon;
  HBITMAP samples[4];
};

// A control of the dialog or of one of its pages (their ids do not repeat).
HWND Item(const SetupState *s, HWND dialog, int id) {
  // The dialog's own controls are tried first, then the pages in order until one has the id. The
  // result is NULL if none does.
  HWND w = GetDlgItem(dialog, id);
  for (int i = 0; !w && i < 3; ++i) w = s->pages[i] ? GetDlgItem(s->pages[i], id) : NULL;
  return w;
}

// The field and check helpers take a parent window plus an id, so they need the page itself and
// not the control that Item returns. NULL means no created page has the id.
HWND PageOf(const SetupState *s, int id) {
  for (int i = 0; i < 3; ++i)
    if (s->pages[i] && GetDlgItem(s->pages[i], id)) return s->pages[i];
  return NULL;
}

int ComboSel(const SetupState *s, HWND dialog, int id) { return ComboSelected(Item(s, dialog, id)); }

// Falls back to the dialog when the id is on no page, so callers need not know where a check box
// sits.
bool Checked(const SetupState *s, HWND dialog, int id) {
  HWND page = PageOf(s, id);
  return CheckGet(page ? page : dialog, id);
}

void SetChecked(const SetupState *s, HWND dialog, int id, bool on) {
  HWND page = PageOf(s, id);
  CheckSet(page ? page : dialog, id, on);
}

void Enable(const SetupState *s, HWND dialog, int id, bool on) { EnableWindow(Item(s, dialog, id), on); }

// ---------------------------------------------------------------------
// Texts of the main page
// ---------------------------------------------------------------------

void RefreshTexts(const SetupState *s, HWND dialog) {
  char text[300];
  SetDlgItemTextA(dialog, IDC_SETUP_PORT, s->c->port);
  PrintCondition condition = {s->c->dpiX, s->c->dpiY, s->c->inkType};
  char conditionText[128] = "";
  PrintConditionText(&condition, conditionText, sizeof conditionText);
  snprintf(text, sizeof text, " %s", conditionText);
  SetDlgItemTextA(dialog, IDC_SETUP_CONDITION, text);
  snprintf(text, sizeof text, Tr(" RGB: %d色, CMYK: %d色"), (int)jPigmaraGetNum(s->c->rgbSpots),
           (int)jPigmaraGetNum(s->c->cmykSpots));
  SetDlgItemTextA(dialog, IDC_SETUP_SPOT, text);
}

// ---------------------------------------------------------------------
// Separation page: enabling follows the values
// ---------------------------------------------------------------------

int SampleChecked(const SetupState *s, HWND dialog) {
  for (int i = 0; i < 4; ++i)
    if (Checked(s, dialog, IDC_SUB2_SAMPLE1 + i)) return i;
  return 3;
}

// Derives the enabled state from the controls and the context's inkType without changing a value.
// It therefore has to run after the controls are filled and again whenever one of its inputs
// changes: screening, monotone, preset selection, sample, offset check or toner set.
void EnableSeparation(const SetupState *s, HWND dialog) {
  Enable(s, dialog, IDC_SUB2_DITHER, ComboSel(s, dialog, IDC_SUB2_SCREENING) == 1);
  Enable(s, dialog, IDC_SUB2_MONOTONE_INK, Checked(s, dialog, IDC_SUB2_MONOTONE));
  // Item 0 stands for the current settings and is no stored preset, so there is nothing to delete.
  Enable(s, dialog, IDC_SUB2_PRESET_DEL, ComboSel(s, dialog, IDC_SUB2_PRESET) > 0);
  // The white controls depend on inkType 1, the CMY+W toner set. With it, sample 0 or 1 allows
  // both coverage and offset, sample 2 coverage but no offset, and sample 3 neither.
  const bool white = s->c->inkType == 1;
  const int sample = SampleChecked(s, dialog);
  Enable(s, dialog, IDC_SUB2_WHITE_GROUP, white);
  // Relies on the label ids being consecutive in the resource header.
  for (int id = IDC_SUB2_WHITE_LABEL1; id <= IDC_SUB2_WHITE_LABEL_LAST; ++id) Enable(s, dialog, id, white);
  for (int i = 0; i < 4; ++i) Enable(s, dialog, IDC_SUB2_SAMPLE1 + i, white);
  Enable(s, dialog, IDC_SUB2_COVERAGE, white && sample != 3);
  const bool offsetAllowed = white && (sample == 0 || sample == 1);
  Enable(s, dialog, IDC_SUB2_OFFSET_CHECK, offsetAllowed);
  // The value field needs both conditions: an offset check left on from before does not open it
  // while the sample or the toner set rules the offset out.
  Enable(s, dialog, IDC_SUB2_OFFSET, offsetAllowed && Checked(s, dialog, IDC_SUB2_OFFSET_CHECK));
}

// The slider does not write its own label, so this runs after the position is set by code and
// again when the user scrolls.
void ShowTolerance(const SetupState *s, HWND dialog) {
  char text[16];
  snprintf(text, sizeof text, "%d%%", (int)SendMessageA(Item(s, dialog, IDC_SUB2_TOLERANCE), TBM_GETPOS, 0, 0));
  SetWindowTextA(Item(s, dialog, IDC_SUB2_TOLERANCE_TEXT), text);
}

// Rebuilds the whole list. The item number is the preset index plus one because item 0 is the
// current settings: with three presets the items run from 0 to 3. CB_SETCURSEL sends no
// CBN_SELCHANGE, so a caller that also wants the preset's values must call ChoosePreset.
void FillPresets(const SetupState *s, HWND dialog, int selected) {
  HWND combo = Item(s, dialog, IDC_SUB2_PRESET);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)Tr("（現在の設定）"));
  for (int32_t i = 0; i < s->model->presetCount; ++i) {
    char text[80];
    // The star marks a locked preset in the list only; it is not part of the name.
    snprintf(text, sizeof text, "%s%s", s->model->presets[i].lock ? "*" : "", s->model->presets[i].name);
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)text);
  }
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)selected, 0);
}

// The context's separation fields into the page.
void RefreshSeparation(const SetupState *s, HWND dialog) {
  const DriverContext *c = s->c;
  // One choice stands for four channels. Channel 0 is shown here, while TakeSeparation writes the
  // choice to each of the four.
  SendMessageA(Item(s, dialog, IDC_SUB2_SCREENING), CB_SETCURSEL, c->screeningType[0] == 1 ? 1 : 0, 0);
  SendMessageA(Item(s, dialog, IDC_SUB2_FILTER), CB_SETCURSEL, c->removalFilter == 1 ? 1 : 0, 0);
  // The slider holds whole numbers, so a tolerance of 12.5 is shown, and later taken, as 12.
  SendMessageA(Item(s, dialog, IDC_SUB2_TOLERANCE), TBM_SETPOS, TRUE, (LPARAM)(int)c->removalTolerance);
  ShowTolerance(s, dialog);
  SetChecked(s, dialog, IDC_SUB2_MONOTONE, c->monotone != 0);
  SendMessageA(Item(s, dialog, IDC_SUB2_MONOTONE_INK), CB_SETCURSEL,
               c->monotoneInk >= 0 && c->monotoneInk < 4 ? c->monotoneInk : 3, 0);
  const int sample = c->whiteSampling >= 0 && c->whiteSampling < 4 ? c->whiteSampling : 0;
  for (int i = 0; i < 4; ++i) SetChecked(s, dialog, IDC_SUB2_SAMPLE1 + i, i == sample);
  FieldSetInt(PageOf(s, IDC_SUB2_COVERAGE), IDC_SUB2_COVERAGE, c->whiteCoverage);
  SetChecked(s, dialog, IDC_SUB2_OFFSET_CHECK, c->whiteUseOffset != 0);
  FieldSetReal(PageOf(s, IDC_SUB2_OFFSET), IDC_SUB2_OFFSET, c->whiteOffsetValue, "%.2f");
  // Comes last because the enabling reads the check boxes and selections set above.
  EnableSeparation(s, dialog);
}

// ---------------------------------------------------------------------
// The pages' values into the context
// ---------------------------------------------------------------------

void TakeOperation(SetupState *s, HWND dialog) {
  DriverContext *c = s->c;
  HWND page = PageOf(s, IDC_SUB1_COPIES);
  int v;
  if ((v = ComboSel(s, dialog, IDC_SUB1_PAPERSIZE)) >= 0) c->paperSize = v;
  if ((v = ComboSel(s, dialog, IDC_SUB1_PAPERTYPE)) >= 0) c->paperType = v;
  if ((v = ComboSel(s, dialog, IDC_SUB1_TRAY)) >= 0) c->mediaTray = v;
  c->copies = FieldSigned(page, IDC_SUB1_COPIES, 1, 100);
  c->cleaning = Checked(s, dialog, IDC_SUB1_CLEANING) ? 1 : 0;
}

// Reads disabled controls too, so white and offset values survive while the toner set or the
// sample does not use them. It runs on OK and before a preset is registered; until then the edits
// exist in the controls alone.
void TakeSeparation(SetupState *s, HWND dialog) {
  DriverContext *c = s->c;
  HWND page = PageOf(s, IDC_SUB2_COVERAGE);
  const int type = ComboSel(s, dialog, IDC_SUB2_SCREENING) == 1 ? 1 : 0;
  for (int i = 0; i < 4; ++i) c->screeningType[i] = type;
  c->removalFilter = ComboSel(s, dialog, IDC_SUB2_FILTER) == 1 ? 1 : 0;
  c->removalTolerance = (float)SendMessageA(Item(s, dialog, IDC_SUB2_TOLERANCE), TBM_GETPOS, 0, 0);
  c->monotone = Checked(s, dialog, IDC_SUB2_MONOTONE) ? 1 : 0;
  int ink = ComboSel(s, dialog, IDC_SUB2_MONOTONE_INK);
  if (ink >= 0) c->monotoneInk = ink;
  c->whiteSampling = SampleChecked(s, dialog);
  // These limits are repeated in ClampOnFocusLoss; change both together.
  c->whiteCoverage = FieldSigned(page, IDC_SUB2_COVERAGE, 0, 400);
  c->whiteUseOffset = Checked(s, dialog, IDC_SUB2_OFFSET_CHECK) ? 1 : 0;
  c->whiteOffsetValue = (float)FieldReal(page, IDC_SUB2_OFFSET, -50.0, 50.0, "%.2f");
}

void TakeCorrection(SetupState *s, HWND dialog) {
  HWND page = PageOf(s, IDC_SUB3_RESET);
  for (int i = 0; i < 4; ++i) {
    // The slider runs from 0 to 6 for an indent of -3 to 3: position 1 is stored as -2, the middle
    // position 3 as 0. InitPages adds the 3 that is taken off here.
    s->c->corrIndent[i] = (int32_t)SendMessageA(Item(s, dialog, IDC_SUB3_INDENT + i), TBM_GETPOS, 0, 0) - 3;
    s->c->corrMultiplicate[i] = FieldSigned(page, IDC_SUB3_MULTIPLICATE + i, 0, 200);
  }
}

void TakePages(SetupState *s, HWND dialog) {
  TakeOperation(s, dialog);
  TakeSeparation(s, dialog);
  TakeCorrection(s, dialog);
}

// ---------------------------------------------------------------------
// Paper profiles
// ---------------------------------------------------------------------

void ApplyProfile(SetupState *s, HWND dialog, int item) {
  DriverContext *c = s->c;
  if (item == s->extraProfile || item < 0) {
    CopyTextField(c->ppcid, sizeof c->ppcid, s->snapName);
    jColAttrCopy(&c->colour, &s->snapColour);
    c->dpiX = s->snapCondition.dpiX;
    c->dpiY = s->snapCondition.dpiY;
    c->inkType = s->snapCondition.inkType;
  } else {
    ColourAttributes attributes;
    jColAttrInit(&attributes);
    PrintCondition condition = {c->dpiX, c->dpiY, c->inkType};
    char name[DEVICE_NAME_SIZE] = "";
    // An item that cannot be read leaves the context as it was, since nothing has been copied yet.
    if (!jPresetListGetItem(s->model->paperProfiles, item, &attributes, &condition, name)) return;
    CopyTextField(c->ppcid, PPCID_MAX_CHARS + 1, name);
    jColAttrCopy(&c->colour, &attributes);
    c->dpiX = condition.dpiX;
    c->dpiY = condition.dpiY;
    c->inkType = condition.inkType;
  }
  RefreshTexts(s, dialog);
  // The profile may have switched inkType, which decides whether the white controls are available.
  EnableSeparation(s, dialog);
}

// Fills the list and selects the profile the machine is using. It needs the pages to exist
// already, because ApplyProfile at the end updates controls on the separation page.
void FillProfiles(SetupState *s, HWND dialog) {
  HWND combo = GetDlgItem(dialog, IDC_SETUP_PROFILE);
  const int32_t n = jPresetListGetNum(s->model->paperProfiles);
  int selected = -1;
  for (int32_t i = 0; i < n; ++i) {
    ColourAttributes attributes;
    jColAttrInit(&attributes);
    PrintCondition condition = {0, 0, 0};
    char name[DEVICE_NAME_SIZE] = "";
    jPresetListGetItem(s->model->paperProfiles, i, &attributes, &condition, name);
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)name);
    // Name, colours and condition must all agree. A machine whose colours were edited after
    // choosing a profile therefore matches none and gets the extra item. The first match is kept
    // if there are several.
    if (selected < 0 && strcmp(name, s->snapName) == 0 && jColAttrIsEqual(&attributes, &s->snapColour) &&
        memcmp(&condition, &s->snapCondition, sizeof condition) == 0)
      selected = (int)i;
  }
  // With three profiles and no match the extra item becomes item 3 and extraProfile is 3. With a
  // match it stays -1, which no combo item can equal.
  s->extraProfile = -1;
  if (selected < 0) {
    // The settings the machine came with, as an extra item that gives them
    // back: "(name)", or an empty item when they carry no profile name (a
    // model without paper profiles), rather than "()".
    char text[DEVICE_NAME_SIZE + 4] = "";
    if (s->snapColour.name[0]) snprintf(text, sizeof text, "(%s)", s->snapColour.name);
    selected = s->extraProfile = (int)SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)text);
  }
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)selected, 0);
  // Called directly because setting the selection by code does not notify the dialog.
  ApplyProfile(s, dialog, selected);
}

// ---------------------------------------------------------------------
// Presets
// ---------------------------------------------------------------------

void ChoosePreset(SetupState *s, HWND dialog) {
  const int item = ComboSel(s, dialog, IDC_SUB2_PRESET);
  if (item == 0)
    PresetToContext(&s->current, s->c);
  else if (item > 0 && item <= s->model->presetCount)
    PresetToContext(&s->model->presets[item - 1], s->c);
  RefreshSeparation(s, dialog);
}

void RegisterPreset(SetupState *s, HWND dialog) {
  // The new preset is written at index presetCount, so the array must have a free place before
  // anything else happens.
  if (s->model->presetCount >= PRESET_MAX) {
    MessageBoxA(dialog, Tr("これ以上、プリセットを追加できません。"), Tr("ﾌﾟﾘｾｯﾄの追加ｴﾗｰ"), MB_OK | MB_ICONERROR);
    return;
  }
  const int item = ComboSel(s, dialog, IDC_SUB2_PRESET);
  char name[64];
  if (item > 0 && item <= s->model->presetCount) {
    // Proposes the selected preset's name with a plus sign, so "Photo" becomes "Photo+". The wider
    // buffer leaves room to build it before the copy cuts it to the size of name.
    char proposal[80];
    snprintf(proposal, sizeof proposal, "%s+", s->model->presets[item - 1].name);
    CopyTextField(name, sizeof name, proposal);
  } else {
    CopyTextField(name, sizeof name, Tr("新規プリセット"));
  }
  if (!PresetNameDialog(dialog, name)) return;
  // The page's edits are not in the context yet; without this the preset would store the values
  // from before them.
  TakeSeparation(s, dialog);
  SeparationPreset &added = s->model->presets[s->model->presetCount];
  PresetFromContext(s->c, &added);
  // The typed name goes in after PresetFromContext has filled the record, so that it is the one
  // that stays.
  CopyTextField(added.name, sizeof added.name, name);
  ++s->model->presetCount;
  PresetStoreSave(s->model);
  // The count has already grown, so it is also the item number of the new preset: the fourth
  // preset has index 3 and is item 4.
  FillPresets(s, dialog, s->model->presetCount);
  EnableSeparation(s, dialog);
}

void DeletePreset(SetupState *s, HWND dialog) {
  const int item = ComboSel(s, dialog, IDC_SUB2_PRESET);
  // Guards the index below: item 0 and an empty selection have no stored preset behind them.
  if (item <= 0 || item > s->model->presetCount) return;
  if (s->model->presets[item - 1].lock) {
    MessageBoxA(dialog, Tr("このプリセットを削除することはできません。"), Tr("ﾌﾟﾘｾｯﾄの削除"), MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (MessageBoxA(dialog, Tr("プリセットを削除します。よろしいですか？"), Tr("ﾌﾟﾘｾｯﾄの削除"), MB_YESNO | MB_ICONERROR) !=
      IDYES)
    return;
  // The removal is saved before the dialog ends, so Cancel in the setup dialog does not bring the
  // preset back.
  PresetRemove(s->model, item - 1);
  PresetStoreSave(s->model);
  FillPresets(s, dialog, 0);
  // The list is back at item 0, so the values must follow: the separation settings from the
  // opening replace those on the page and in the context.
  ChoosePreset(s, dialog);
}

// ---------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------

// A page hands its controls' messages to the setup dialog and answers
// what the dialog answered.
class SetupPage : public DialogBase {
 public:
  // No template is named here; InitPages passes each page its own in CreateModeless.
  SetupPage() : DialogBase(nullptr, 0, kDialogAsTemplate) {}

 protected:
  // OK and Cancel arriving at a page concern the whole setup dialog, so they go up as the same
  // command instead of ending the page.
  void OnOk(HWND page) override { Forward(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(page, IDOK)); }
  void OnCancel(HWND page) override {
    Forward(page, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(page, IDCANCEL));
  }
  bool OnCommandParam(HWND page, WORD id, WORD code, LPARAM lParam) override {
    Forward(page, WM_COMMAND, MAKEWPARAM(id, code), lParam);
    return true;
  }
  bool OnNotify(HWND page, const NMHDR *n) override {
    Forward(page, WM_NOTIFY, n ? n->idFrom : 0, (LPARAM)n);
    return true;
  }
  bool OnMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) override {
    // Sliders report movement through scroll messages to their parent, the page. They are passed
    // up so that the tolerance label can follow its slider.
    if (message != WM_HSCROLL && message != WM_VSCROLL) return false;
    Forward(page, message, wParam, lParam);
    return true;
  }

 private:
  static void Forward(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // SendMessage returns after the dialog has handled the message, so the page can give the
    // control the dialog's answer.
    SetDialogResult(page, SendMessageA(GetParent(page), message, wParam, lParam));
  }
};

// Builds the tabs and creates the three pages at once, then fills their controls from the context.
// Hidden pages keep their edits, which is why TakePages can read pages the user never opened.
void InitPages(SetupState *s, HWND dialog) {
  HWND tab = GetDlgItem(dialog, IDC_SETUP_TAB);
  for (int i = 0; i < 3; ++i) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = (char *)Tr(kPageTitles[i]);
    SendMessageA(tab, TCM_INSERTITEMA, (WPARAM)i, (LPARAM)&item);
  }
  RECT area;
  GetWindowRect(tab, &area);
  // The tab's rectangle is in screen coordinates; as the dialog's children the pages need it in
  // the dialog's client coordinates. TCM_ADJUSTRECT then shrinks it to the area below the tabs.
  MapWindowPoints(NULL, dialog, (POINT *)&area, 2);
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, (LPARAM)&area);
  for (int i = 0; i < 3; ++i) {
    s->pages[i] = s->pageObjects[i]->CreateModeless(gModule, kPageTemplates[i], dialog);
    if (!s->pages[i]) continue;
    // HWND_TOP places the page above the tab control, which covers the same area. The first page
    // is shown to match the tab selected at the start.
    SetWindowPos(s->pages[i], HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 i == 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  }
  const DriverContext *c = s->c;
  ComboFill(Item(s, dialog, IDC_SUB1_PAPERSIZE), kPaperSizes, 4, c->paperSize);
  ComboFill(Item(s, dialog, IDC_SUB1_PAPERTYPE), kPaperTypes, 12, c->paperType);
  ComboFill(Item(s, dialog, IDC_SUB1_TRAY), kTrays, 4, c->mediaTray);
  HWND page1 = PageOf(s, IDC_SUB1_COPIES);
  FieldSetInt(page1, IDC_SUB1_COPIES, c->copies);
  HWND spin = Item(s, dialog, IDC_SUB1_COPIES_SPIN);
  SendMessageA(spin, UDM_SETBUDDY, (WPARAM)Item(s, dialog, IDC_SUB1_COPIES), 0);
  // The same limits as for the copies field in TakeOperation and ClampOnFocusLoss.
  SendMessageA(spin, UDM_SETRANGE32, 1, 100);
  SendMessageA(spin, UDM_SETPOS32, 0, c->copies);
  SetChecked(s, dialog, IDC_SUB1_CLEANING, c->cleaning != 0);

  // The selections given here are provisional; RefreshSeparation below sets the ones from the
  // context.
  ComboFill(Item(s, dialog, IDC_SUB2_SCREENING), kScreenings, 2, 0);
  ComboFill(Item(s, dialog, IDC_SUB2_FILTER), kFilters, 2, 0);
  ComboFill(Item(s, dialog, IDC_SUB2_MONOTONE_INK), kToners, 4, 3);
  HWND slider = Item(s, dialog, IDC_SUB2_TOLERANCE);
  // The range is set before the position, because a trackbar forces a position into the range it
  // has at that moment.
  SendMessageA(slider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  SendMessageA(slider, TBM_SETTICFREQ, 10, 0);
  SendMessageA(slider, TBM_SETPAGESIZE, 0, 5);
  static const char *const kSamples[4] = {"V527_WSAMP01", "V527_WSAMP02", "V527_WSAMP03", "V527_WSAMP04"};
  for (int i = 0; i < 4; ++i) {
    s->samples[i] = (HBITMAP)LoadImageA(gModule, kSamples[i], IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
    // The button shows the bitmap but does not take it over, so the handle is kept in samples
    // until Release.
    if (s->samples[i]) SendMessageA(Item(s, dialog, IDC_SUB2_SAMPLE1 + i), BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)s->samples[i]);
  }
  SendMessageA(Item(s, dialog, IDC_SUB2_COVERAGE), EM_LIMITTEXT, 3, 0);
  // Before RefreshSeparation, whose enabling step reads the preset selection for the delete
  // button.
  FillPresets(s, dialog, 0);
  RefreshSeparation(s, dialog);

  for (int i = 0; i < 4; ++i) {
    HWND indent = Item(s, dialog, IDC_SUB3_INDENT + i);
    SendMessageA(indent, TBM_SETRANGE, FALSE, MAKELPARAM(0, 6));
    SendMessageA(indent, TBM_SETTICFREQ, 1, 0);
    SendMessageA(indent, TBM_SETPAGESIZE, 0, 1);
    // A stored indent outside -3 to 3 is shown at the nearest end: 5 gives 8, is limited to 6, and
    // OK would store 3.
    int pos = c->corrIndent[i] + 3;
    SendMessageA(indent, TBM_SETPOS, TRUE, pos < 0 ? 0 : pos > 6 ? 6 : pos);
    FieldSetInt(PageOf(s, IDC_SUB3_RESET), IDC_SUB3_MULTIPLICATE + i, c->corrMultiplicate[i]);
  }
}

// The pages are hidden and shown, not rebuilt, so edits on the others are kept.
void ShowPage(SetupState *s, HWND dialog) {
  int current = (int)SendDlgItemMessageA(dialog, IDC_SETUP_TAB, TCM_GETCURSEL, 0, 0);
  for (int i = 0; i < 3; ++i)
    if (s->pages[i]) ShowWindow(s->pages[i], i == current ? SW_SHOW : SW_HIDE);
}

// ---------------------------------------------------------------------
// Header and help button
// ---------------------------------------------------------------------

void ImagePath(const SetupState *s, const char *suffix, char *path) {
  snprintf(path, MAX_PATH, "%s\\img\\%s_%s", gDriverFolder, s->model->name, suffix);
}

// Loads the model's own images. Both are optional: without the bitmap PaintHeader draws nothing,
// without the icon the help button becomes a plain push button.
void InitHeader(SetupState *s, HWND dialog) {
  char path[MAX_PATH];
  ImagePath(s, "header.bmp", path);
  s->header = (HBITMAP)LoadImageA(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  ImagePath(s, "help.ico", path);
  s->helpIcon = (HICON)LoadImageA(NULL, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
  HWND help = GetDlgItem(dialog, IDC_SETUP_HELPICON);
  if (s->helpIcon) {
    ICONINFO info = {};
    int w = 32, h = 32;
    // GetIconInfo creates two bitmaps that the caller must delete. A black-and-white icon has no
    // colour bitmap, in which case the 32 by 32 default stays.
    if (GetIconInfo(s->helpIcon, &info)) {
      BITMAP bm = {};
      if (info.hbmColor && GetObjectA(info.hbmColor, sizeof bm, &bm)) w = bm.bmWidth, h = bm.bmHeight;
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    RECT r;
    GetWindowRect(help, &r);
    MapWindowPoints(NULL, dialog, (POINT *)&r, 2);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Resizes the button to the icon around its old centre: a 48 by 48 icon on a centre of (100,
    // 50) puts the corner at (76, 26).
    MoveWindow(help, cx - w / 2, cy - h / 2, w, h, FALSE);
  } else {
    // Without the icon the button keeps its text.
    SetWindowLongPtrA(help, GWL_STYLE, (GetWindowLongPtrA(help, GWL_STYLE) & ~(LONG_PTR)BS_TYPEMASK) | BS_PUSHBUTTON);
  }
  SetDlgItemTextA(dialog, IDC_SETUP_SERIES, s->model->name);
  SetDlgItemTextA(dialog, IDC_SETUP_NAME, s->copy->machineName);
}

// The header band: the bitmap, a dark line, a light band to the first
// control row and a mid line under it.
void PaintHeader(const SetupState *s, HWND dialog, HDC dc) {
  if (!s->header) return;
  BITMAP bm = {};
  GetObjectA(s->header, sizeof bm, &bm);
  RECT client;
  GetClientRect(dialog, &client);
  // 40 vertical dialog units, converted to pixels so that the band's end follows the dialog font
  // as the controls do.
  RECT band = {0, 0, 4, 40};
  MapDialogRect(dialog, &band);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, s->header);
  BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
  // A bitmap must be out of the memory DC before it can be deleted later, so the old object goes
  // back first.
  SelectObject(memory, old);
  DeleteDC(memory);
  // Leaves at least three rows, one for each stripe. A bitmap 60 high and a band ending at 65 give
  // a dark row 60, light rows 61 to 63 and a mid row 64; a band ending at 61 is stretched to 63.
  const int top = bm.bmHeight, bottom = band.bottom > top + 3 ? band.bottom : top + 3;
  auto fill = [&](int y0, int y1, COLORREF colour) {
    RECT r = {0, y0, client.right, y1};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  };
  fill(top, top + 1, RGB(0x33, 0x33, 0x33));
  fill(top + 1, bottom - 1, RGB(0xDD, 0xDD, 0xDD));
  fill(bottom - 1, bottom, RGB(0xAA, 0xAA, 0xAA));
}

void DrawHelpButton(const SetupState *s, const DRAWITEMSTRUCT *d) {
  if (s->helpIcon) {
    // The background is cleared first because the icon may have transparent parts.
    FillRect(d->hDC, &d->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    DrawIconEx(d->hDC, d->rcItem.left, d->rcItem.top, s->helpIcon, d->rcItem.right - d->rcItem.left,
               d->rcItem.bottom - d->rcItem.top, 0, NULL, DI_NORMAL);
  }
}

void OpenHelp(HWND dialog) {
  char path[MAX_PATH];
  // The path goes through Tr, so a translation can name another help file. It is used as a format
  // and has to keep its one %s.
  snprintf(path, sizeof path, Tr("%s\\help\\help.htm"), gDriverFolder);
  // ShellExecute reports success with a value above 32; otherwise the PDF is tried.
  if ((INT_PTR)ShellExecuteA(dialog, "open", path, NULL, NULL, SW_RESTORE) > 32) return;
  snprintf(path, sizeof path, "%s\\help\\help.pdf", gDriverFolder);
  ShellExecuteA(dialog, "open", path, NULL, NULL, SW_RESTORE);
}

// ---------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------

void ClampOnFocusLoss(SetupState *s, int id) {
  if (id == IDC_SUB1_COPIES) FieldSigned(PageOf(s, id), id, 1, 100);
  if (id == IDC_SUB2_COVERAGE) FieldSigned(PageOf(s, id), id, 0, 400);
  if (id == IDC_SUB2_OFFSET) FieldReal(PageOf(s, id), id, -50.0, 50.0, "%.2f");
  if (id >= IDC_SUB3_MULTIPLICATE && id < IDC_SUB3_MULTIPLICATE + 4) FieldSigned(PageOf(s, id), id, 0, 200);
}

void Command(SetupState *s, HWND dialog, int id, int code) {
  // Handled ahead of the switch, so that leaving an edit field cannot start one of the commands
  // below.
  if (code == EN_KILLFOCUS) {
    ClampOnFocusLoss(s, id);
    return;
  }
  switch (id) {
    case IDC_SETUP_PROFILE:
      if (code == CBN_SELCHANGE) ApplyProfile(s, dialog, (int)SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
      break;
    case IDC_SETUP_BALANCE:
      // The two colour dialogs get the context's colours directly, so no text or control here
      // needs refreshing afterwards.
      jColAttrUserDlg(dialog, &s->c->colour, s->model->firstProfiles, s->model->secondProfiles);
      break;
    case IDC_SETUP_EMPHASIS:
      jColAttrEmphasisDlg(dialog, &s->c->colour);
      break;
    case IDC_SETUP_CONDITION_BTN: {
      // The detail dialog works on this local copy, and the context takes it on OK alone. A new
      // toner set changes which white controls apply, hence both refreshes.
      PrintCondition condition = {s->c->dpiX, s->c->dpiY, s->c->inkType};
      if (PrinterDetailDialog(dialog, s->model, &condition)) {
        s->c->dpiX = condition.dpiX;
        s->c->dpiY = condition.dpiY;
        s->c->inkType = condition.inkType;
        RefreshTexts(s, dialog);
        EnableSeparation(s, dialog);
      }
      break;
    }
    case IDC_SETUP_SPOT_BTN:
      SpotSetupDialog(dialog, s->c);
      // Refreshed whatever the dialog returns, since the spot maps are changed in place; the port
      // dialog below is treated the same way.
      RefreshTexts(s, dialog);
      break;
    case IDC_SETUP_PORT_BTN:
      DeviceSetupDialog(dialog, s->copy);
      RefreshTexts(s, dialog);
      break;
    case IDC_SETUP_SLOT_BTN:
      InkDialog(dialog, s->c);
      break;
    case IDC_SETUP_HELP:
    case IDC_SETUP_HELPICON:
      OpenHelp(dialog);
      break;
    case IDC_SUB2_PRESET:
      if (code == CBN_SELCHANGE) ChoosePreset(s, dialog);
      break;
    case IDC_SUB2_PRESET_ADD:
      RegisterPreset(s, dialog);
      break;
    case IDC_SUB2_PRESET_DEL:
      DeletePreset(s, dialog);
      break;
    case IDC_SUB2_DITHER:
      DitherDialog(dialog, s->c);
      break;
    case IDC_SUB2_SCREENING:
    case IDC_SUB2_MONOTONE:
    case IDC_SUB2_OFFSET_CHECK:
    case IDC_SUB2_SAMPLE1:
    case IDC_SUB2_SAMPLE1 + 1:
    case IDC_SUB2_SAMPLE1 + 2:
    case IDC_SUB2_SAMPLE1 + 3:
      // These controls change no context field here; their values are read by TakeSeparation
      // later.
      EnableSeparation(s, dialog);
      break;
    case IDC_SUB3_RESET:
      for (int i = 0; i < 4; ++i) {
        // Position 3 is the middle of the slider, an indent of 0. The reset touches the controls,
        // and the context follows on OK.
        SendMessageA(Item(s, dialog, IDC_SUB3_INDENT + i), TBM_SETPOS, TRUE, 3);
        SetWindowTextA(Item(s, dialog, IDC_SUB3_MULTIPLICATE + i), "100");
      }
      break;
  }
}

// Ties the window procedure to the functions above. It owns the three page objects and borrows the
// state, which must outlive it.
class SetupDialog : public DriverDialog {
 public:
  explicit SetupDialog(SetupState *s) : DriverDialog("PRINTERSETUPDLG"), s_(s) {
    for (int i = 0; i < 3; ++i) s_->pageObjects[i] = &pages_[i];
  }

 protected:
  BOOL OnInit(HWND dialog) override {
    // Order matters: the pages have to exist before FillProfiles, which applies the selected
    // profile and updates controls on them.
    InitHeader(s_, dialog);
    InitPages(s_, dialog);
    FillProfiles(s_, dialog);
    RefreshTexts(s_, dialog);
    return TRUE;
  }
  void OnOk(HWND dialog) override {
    // The resolution is kept in the machine entry as well as in the context, so both are brought
    // into line here.
    s_->copy->resolutionX = s_->c->dpiX;
    s_->copy->resolutionY = s_->c->dpiY;
    // Must come before Close, while the page controls can still be read. Cancel skips it, and the
    // caller then drops the working copy.
    TakePages(s_, dialog);
    Close(dialog, 1);
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    Command(s_, dialog, id, code);
    return true;
  }
  bool OnNotify(HWND dialog, const NMHDR *n) override {
    if (n->idFrom == IDC_SETUP_TAB && n->code == TCN_SELCHANGE) ShowPage(s_, dialog);
    return true;
  }
  bool OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *answer) override;

 private:
  void Paint(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    PaintHeader(s_, dialog, dc);
    EndPaint(dialog, &ps);
  }
  // Handles are cleared as they are freed, so a second call would do nothing.
  void Release() {
    for (HBITMAP &b : s_->samples)
      if (b) DeleteObject(b), b = NULL;
    if (s_->header) DeleteObject(s_->header), s_->header = NULL;
    if (s_->helpIcon) DestroyIcon(s_->helpIcon), s_->helpIcon = NULL;
  }

  SetupState *s_;
  SetupPage pages_[3];
};

bool SetupDialog::OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *answer) {
  switch (message) {
    case WM_HSCROLL:
      // The scroll message carries the control's handle. Other sliders and the copies spin button
      // also end up here, but have no label to update.
      if ((HWND)lParam == Item(s_, dialog, IDC_SUB2_TOLERANCE)) ShowTolerance(s_, dialog);
      return true;
    case WM_PAINT:
      Paint(dialog);
      return true;
    case WM_CTLCOLORSTATIC: {
      int id = GetDlgCtrlID((HWND)lParam);
      // Without a header bitmap the two labels keep their default look. With one they are drawn
      // without a background, so that the picture shows through.
      if (!s_->header || (id != IDC_SETUP_SERIES && id != IDC_SETUP_NAME)) return false;
      SetBkMode((HDC)wParam, TRANSPARENT);
      *answer = (INT_PTR)GetStockObject(NULL_BRUSH);
      return true;
    }
    case WM_DRAWITEM:
      if (wParam == IDC_SETUP_HELPICON) DrawHelpButton(s_, (const DRAWITEMSTRUCT *)lParam);
      return true;
    case WM_DESTROY:
      Release();
      // Returns false after the clean-up so that the usual handling of the message still takes
      // place.
      return false;
  }
  return false;
}

// Clears the print-job fields of a context copied whole: the copy shares
// none of the machine's job buffers, links or spool.
void ClearJobFields(DriverContext *c) {
  // Clears from spool up to but not including inkSlot, so the order of the members in
  // DriverContext matters: a field added between these two is zeroed in the copy, one placed
  // outside keeps the machine's value.
  const size_t first = offsetof(DriverContext, spool), end = offsetof(DriverContext, inkSlot);
  memset((char *)c + first, 0, end - first);
}

}  // namespace

// Edits copy directly and returns 1 on OK, 0 otherwise or when the context or model is missing.
// After a 0 the copy may already hold changes from the smaller dialogs, so the caller has to
// discard it.
int PrinterSetupDialog(HWND owner, MachineEntry *copy) {
  DriverContext *c = ContextOf(copy);
  DriverModel *model = copy ? ModelAtMutable(copy->modelIndex) : NULL;
  if (!c || !model) return 0;
  SetupState s;
  // Zeroed page handles make the lookups skip the pages until InitPages has created them.
  memset(&s, 0, sizeof s);
  s.copy = copy;
  s.c = c;
  s.model = model;
  // The opening values are taken before the dialog runs, because FillProfiles compares with them
  // and already writes to the context.
  CopyTextField(s.snapName, sizeof s.snapName, c->ppcid);
  jColAttrCopy(&s.snapColour, &c->colour);
  s.snapCondition = PrintCondition{c->dpiX, c->dpiY, c->inkType};
  PresetFromContext(c, &s.current);
  SetupDialog dialog(&s);
  return dialog.Run(owner) == 1 ? 1 : 0;
}

// Runs the dialog on a second, independent machine and swaps it in on OK. On Cancel the entry and
// its context stay as they were; the result is 1 only after a swap.
extern "C" int32_t jPrintSetupMachine(MachineEntry *entry, HWND parent) {
  DriverContext *machine = ContextOf(entry);
  if (!machine) return 0;
  return NoThrow(0, [&]() -> int32_t {
    MachineEntry copy = *entry;
    // The struct copy also copied the context pointer. It is cleared so that opening gives the
    // copy a context of its own.
    copy.driverContext = NULL;
    if (!jPrintOpenMachine(&copy)) return 0;
    DriverContext *c = ContextOf(&copy);
    // The memcpy below overwrites these two pointers, so the maps made by opening are closed first
    // or they would leak.
    if (c->rgbSpots) jPigmaraClose(c->rgbSpots);
    if (c->cmykSpots) jPigmaraClose(c->cmykSpots);
    memcpy(c, machine, sizeof *c);
    ClearJobFields(c);
    // After the memcpy both contexts point to the same maps. Duplicates let the spot dialog edit
    // in place without touching the machine, and let either side be closed on its own.
    c->rgbSpots = machine->rgbSpots ? jPigmaraDuplicate(machine->rgbSpots) : NULL;
    c->cmykSpots = machine->cmykSpots ? jPigmaraDuplicate(machine->cmykSpots) : NULL;
    if (!PrinterSetupDialog(parent, &copy)) {
      jPrintCloseMachine(&copy);
      return 0;
    }
    // The old context is released before the entry is overwritten, as its pointer is lost
    // afterwards. The entry then owns the copy's context, so the copy must not be closed on this
    // path.
    jPrintCloseMachine(entry);
    *entry = copy;
    return 1;
  });
}
