// The device-link dialog CMSLINKDLG: the link build parameters (paths,
// intent, separation, paper colour, attenuation) edited in a copy of the
// caller's record, then the correction profile built and written as an ICC
// device link. Texts are Japanese as they stand.
#include "colour_dialogs_internal.h"

namespace {

const char kCaption[] = "ﾃﾞﾊﾞｲｽﾘﾝｸ";
const char kIccFilter[] = "ICCﾌﾟﾛﾌｧｲﾙ (*.icc, *.icm)|*.icc;*.icm|";

// The record being edited and the dialog's place (library state, one
// dialog at a time). The first opening keeps where the template put it.
LinkBuildParams *gLink = NULL;
DialogPlace gLinkPlace;

// The handlers work on gLink, not on record: OnInit passes record to Open, which sets gLink, and
// WM_DESTROY clears it again. The free functions below may run only between those two points.
class LinkDialog : public DialogBase {
 public:
  LinkDialog() : DialogBase(&gLinkPlace, 0, kDialogAsTemplate) {}
  // Borrowed, and set before WM_INITDIALOG is handled, since OnInit reads it.
  LinkBuildParams *record = NULL;

 protected:
  BOOL OnInit(HWND dialog) override;
  void OnOk(HWND dialog) override;
  bool OnCommand(HWND dialog, WORD id, WORD code) override;
  bool OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *answer) override;
};

// offset locates a path array inside LinkBuildParams, so the same loops can fill, browse and read
// back every path.
struct PathRow {
  int edit, button;
  size_t offset;
  const char *filter;  // appended to the ICC filter unless it is alone
  bool iccFilter;
};
const PathRow kRows[5] = {
    {IDC_LINK_CORRECTION, IDC_LINK_BROWSE_CORRECTION, offsetof(LinkBuildParams, correctionPath),
     "LUTﾌｧｲﾙ (*.LUT)|*.lut|", true},
    {IDC_LINK_TARGET, IDC_LINK_BROWSE_TARGET, offsetof(LinkBuildParams, targetPath), "FFPﾌｧｲﾙ (*.ffp)|*.ffp|", true},
    {IDC_LINK_PRINTER, IDC_LINK_BROWSE_PRINTER, offsetof(LinkBuildParams, printerPath), "DCCﾌｧｲﾙ (*.dcc)|*.dcc|", true},
    {IDC_LINK_KCORR, IDC_LINK_BROWSE_KCORR, offsetof(LinkBuildParams, kCorrectionPath), "LUTﾌｧｲﾙ (*.bkc)|*.bkc|", false},
    {IDC_LINK_OUTPUT, IDC_LINK_BROWSE_OUTPUT, offsetof(LinkBuildParams, outputPath), "", true},
};

// A button's index in ids is the value stored in field, so reordering ids changes what the record
// means.
struct RadioGroup {
  int ids[3];
  int32_t LinkBuildParams::*field;
};
const RadioGroup kGroups[3] = {
    {{IDC_LINK_INTENT0, IDC_LINK_INTENT1, IDC_LINK_INTENT2}, &LinkBuildParams::intent},
    {{IDC_LINK_SEP0, IDC_LINK_SEP1, IDC_LINK_SEP2}, &LinkBuildParams::separationMode},
    {{IDC_LINK_PAPER0, IDC_LINK_PAPER1, IDC_LINK_PAPER2}, &LinkBuildParams::paperMode},
};

// Needs gLink to be set. Callers treat the result as a buffer of MAX_PATH characters.
char *Field(const PathRow &row) { return (char *)gLink + row.offset; }

// The paper colour chosen, or the face colour when the paper has none.
void DrawSwatch(HWND dialog) {
  bool chosen = gLink->paperMode == 2;
  HWND swatch = GetDlgItem(dialog, IDC_LINK_SWATCH);
  ScopedWindowDC dc(swatch);
  if (dc) {
    RECT r;
    GetClientRect(swatch, &r);
    const int32_t *p = gLink->paperColor;
    COLORREF colour = chosen ? InkColour(p[0], p[1], p[2], p[3]) : GetSysColor(COLOR_BTNFACE);
    // The fill keeps a margin of 3 pixels and is skipped when the control is too small to have an
    // inside. A width of 40 gives x from 3 to 36; a width of 6 gives nothing.
    if (r.right - 3 > 3 && r.bottom - 3 > 3) jRectangle(dc.get(), 3, 3, r.right - 4, r.bottom - 4, colour, colour, BS_SOLID);
  }
}

void RefreshSwatch(HWND dialog) {
  DrawSwatch(dialog);
  bool chosen = gLink->paperMode == 2;
  // The attenuation can be edited only with paper mode 2, the same mode that makes the swatch show
  // the record's colour.
  for (int id : {IDC_LINK_ATT_LABEL, IDC_LINK_ATT, IDC_LINK_ATT_UNIT}) EnableWindow(GetDlgItem(dialog, id), chosen);
}

void Open(HWND dialog, LinkBuildParams *record) {
  // Set first, because Field and RefreshSwatch below read gLink and not the parameter.
  gLink = record;
  for (const PathRow &row : kRows) {
    // The caller's array may be full with no terminator. This ends it within its bounds before it
    // is read as a string.
    Field(row)[MAX_PATH - 1] = '\0';
    SetDlgItemTextA(dialog, row.edit, Field(row));
  }
  for (const RadioGroup &group : kGroups) {
    // A value outside 0..2 checks no button, and stays in the record until a button is clicked.
    int value = record->*group.field;
    for (int i = 0; i < 3; ++i) CheckDlgButton(dialog, group.ids[i], value == i ? BST_CHECKED : BST_UNCHECKED);
  }
  // The record holds 255 for 100 percent. Adding 0.5 rounds to the nearest: 127 gives 49.8, shown
  // as 50. The limit of 400 affects only the display; the record keeps its value until the field
  // loses the focus.
  int percent = (int)(record->attenuation * 100 / 255.0 + 0.5);
  FieldSetInt(dialog, IDC_LINK_ATT, percent > 400 ? 400 : percent);
  RefreshSwatch(dialog);
  DrawAfterOwnPaint(dialog, {IDC_LINK_SWATCH});
}

void Browse(HWND dialog, const PathRow &row) {
  std::string filter = row.iccFilter ? std::string(kIccFilter) + row.filter : row.filter;
  // This NUL is a character of the string itself, so together with the string's own terminator the
  // buffer ends in two zero bytes.
  filter.push_back('\0');
  char path[MAX_PATH];
  // The file dialog works on a local copy, so a result below 1 leaves both the record and the edit
  // field as they were.
  TintraCopyText(path, sizeof path, Field(row));
  if (jFilesOpen(dialog, 0, path, &filter[0]) < 1) return;
  TintraCopyText(Field(row), MAX_PATH, path);
  SetDlgItemTextA(dialog, row.edit, path);
}

// Builds and writes the profile; true when it is written.
bool Create(HWND dialog) {
  CmykProfile *profile = jPFCmykCombineProfile(gLink);
  if (!profile) {
    MessageBoxA(dialog, "ﾌﾟﾛﾌｧｲﾙ作成に失敗しました。\nﾊﾟﾗﾒｰﾀを確かめてください。", kCaption, MB_OK | MB_ICONWARNING);
    return false;
  }
  // A target that WritableTarget refuses is handled like a failed write and gets the same message.
  int written = WritableTarget(gLink->outputPath) ? jPFCmykSaveProfile(profile, gLink->outputPath) : 0;
  // Released before the result is looked at, so that both the failure and the success path free
  // the profile.
  jPFCmykReleaseCmykLut(profile);
  if (written != 1) {
    MessageBoxA(dialog, "ﾌﾟﾛﾌｧｲﾙ書き込みに失敗しました。\n作成ﾌﾟﾛﾌｧｲﾙﾊﾟｽを確かめてください。", kCaption,
                MB_OK | MB_ICONWARNING);
    return false;
  }
  MessageBoxA(dialog, "ﾌﾟﾛﾌｧｲﾙを作成しました。", kCaption, MB_OK | MB_ICONINFORMATION);
  return true;
}

bool Command(HWND dialog, int id, int code) {
  // Typed text reaches the record when its field loses the focus. Every such notification counts
  // as handled, whatever the id.
  if (code == EN_KILLFOCUS) {
    for (const PathRow &row : kRows)
      if (id == row.edit) FieldText(dialog, id, Field(row), MAX_PATH);
    if (id == IDC_LINK_ATT) {
      int v = FieldReadSigned(dialog, id, 3);
      v = v < 0 ? 0 : v > 400 ? 400 : v;
      // The division rounds down: 50 percent is stored as 127 and 400 as 1020. The loss is under
      // one step, less than half a percent, so the rounding in Open shows the same whole percent
      // again.
      gLink->attenuation = v * 255 / 100;
      FieldSetInt(dialog, id, v);
    }
    return true;
  }
  if (code != BN_CLICKED) return false;
  for (const PathRow &row : kRows)
    if (id == row.button) {
      Browse(dialog, row);
      return true;
    }
  for (const RadioGroup &group : kGroups)
    for (int i = 0; i < 3; ++i)
      if (id == group.ids[i]) {
        // The button clicked is the group's selected one.
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) gLink->*group.field = i;
        if (group.field == &LinkBuildParams::paperMode) RefreshSwatch(dialog);
        return true;
      }
  return false;
}

void SwatchClick(HWND dialog, POINT at) {
  POINT p;
  // Clicks count only while the record's own paper colour is in use. p is filled by PointIn but
  // not needed here.
  if (gLink->paperMode != 2 || !PointIn(dialog, IDC_LINK_SWATCH, at, &p)) return;
  int32_t *paper = gLink->paperColor;
  uint32_t chosen = jColorPickDlg(dialog, PackCmyk(paper[0] & 0xFF, paper[1], paper[2], paper[3]));
  for (int i = 0; i < 4; ++i) paper[i] = PackedChannel(chosen, i);
  RefreshSwatch(dialog);
}

BOOL LinkDialog::OnInit(HWND dialog) {
  if (!record) {
    Close(dialog, -1);
    return TRUE;
  }
  Open(dialog, record);
  return TRUE;
}

void LinkDialog::OnOk(HWND dialog) {
  // Create has already reported a failure, so the dialog just stays open with the edits for
  // another try.
  if (gLink && Create(dialog)) Close(dialog, 1);
}

// Controls can send notifications before WM_INITDIALOG has set gLink, and those must not reach
// Command.
bool LinkDialog::OnCommand(HWND dialog, WORD id, WORD code) { return gLink && Command(dialog, id, code); }

bool LinkDialog::OnMessage(HWND dialog, UINT message, WPARAM, LPARAM lParam, INT_PTR *) {
  if (!gLink) return false;
  switch (message) {
    case WM_TINTRA_DRAW:
      DrawSwatch(dialog);
      return true;
    case WM_LBUTTONDOWN:
      // The casts to short keep the sign of the coordinates, so 0xFFFF is read as -1 and not
      // 65535.
      SwatchClick(dialog, {(short)LOWORD(lParam), (short)HIWORD(lParam)});
      return true;
    case WM_DESTROY:
      gLink = NULL;
      return false;
  }
  return false;
}

// The dialog of hosts that run the template themselves.
LinkDialog gHostedLink;

}  // namespace

extern "C" INT_PTR CALLBACK jCmsDeviceLinkDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The record arrives only with WM_INITDIALOG. A hosted dialog edits the host's record in place,
  // unlike jCmsDeviceLinkDlg, which edits a copy.
  if (message == WM_INITDIALOG) gHostedLink.record = (LinkBuildParams *)lParam;
  return DialogBase::ServeHosted(&gHostedLink, dialog, message, wParam, lParam);
}

extern "C" int jCmsDeviceLinkDlg(HWND parent, LinkBuildParams *params) {
  if (!params) return 0;
  return NoThrow(-1, [&] {
    LinkBuildParams copy = *params;
    LinkDialog dialog;
    dialog.record = &copy;
    INT_PTR result = dialog.RunModal(gTintraInstance, "CMSLINKDLG", parent);
    // The copy goes back only after a profile was written, so cancelling leaves the caller's
    // parameters untouched.
    if (result == 1) *params = copy;
    return result == 1 ? 1 : result == 0 ? 0 : -1;
  });
}
