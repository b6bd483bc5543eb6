// Device's own dialogs: the colour-attribute dialogs (profiles, intent and
// balance; densities and ink limit) and the management dialog of a preset
// list. Each works on a copy and hands it back on OK only.
#include <vector>

#include "device_internal.h"
#include "dialog_base.h"
#include "dialog_fields.h"

namespace {

// The list holds suggestions only: the edit part takes the current text afterwards, so a profile
// that is not among the items still shows. The limit of DEVICE_PATH_SIZE - 1 characters leaves
// room for the terminator when OnOk reads the text back into a field of that size.
void ComboWithText(HWND combo, const std::vector<std::string> &items, const char *current) {
  for (const std::string &item : items) ComboAdd(combo, item.c_str());
  SendMessageA(combo, CB_LIMITTEXT, DEVICE_PATH_SIZE - 1, 0);
  SetWindowTextA(combo, current);
}

// A null list is allowed: jPFListGetNum then returns -1, the loop does not run and the result is
// empty.
std::vector<std::string> Names(HPFLIST list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < jPFListGetNum(list); ++i) names.push_back(ProfileListName(list, i));
  return names;
}

// ---------------------------------------------------------------------
// jColAttrUserDlg
// ---------------------------------------------------------------------

enum { kPrinter = 100, kRgb = 101, kCmyk = 102, kIntent = 103, kBalance = 104 /* ... 106 */ };

// The attributes are held by value, so the box can write to them freely while the caller's record
// stays as it was. The two lists are borrowed and only read.
struct UserDialog {
  ColourAttributes attributes;
  HPFLIST first, second;
};

class UserDialogBox : public DialogBase {
 public:
  explicit UserDialogBox(UserDialog *d) : DialogBase(nullptr, 0, kDialogAsTemplate), d_(d) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    // The second list feeds the printer combo, while the first one feeds both the RGB and the CMYK
    // combo.
    std::vector<std::string> printers = Names(d_->second), sources = Names(d_->first);
    // "*" goes in front of the printer names and is therefore offered even when the list is null
    // or empty.
    printers.insert(printers.begin(), "*");
    ComboWithText(GetDlgItem(dialog, kPrinter), printers, d_->attributes.printerProfile);
    ComboWithText(GetDlgItem(dialog, kRgb), sources, d_->attributes.rgbProfile);
    ComboWithText(GetDlgItem(dialog, kCmyk), sources, d_->attributes.cmykProfile);
    static const char *const kIntents[4] = {"知覚的", "相対的", "彩度", "絶対的"};
    // OnOk stores the selected index as the intent, so the order of these four labels is the order
    // of the stored values 0 to 3.
    ComboFill(GetDlgItem(dialog, kIntent), kIntents, 4, d_->attributes.intent);
    for (int i = 0; i < 3; ++i) FieldSetInt(dialog, kBalance + i, d_->attributes.balance[i]);
    return TRUE;
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    // Leaving a balance field runs it through the same -100 to 100 range that OnOk applies. The
    // attributes themselves do not change here.
    if (code == EN_KILLFOCUS && id >= kBalance && id < kBalance + 3) FieldSigned(dialog, id, -100, 100);
    return true;
  }
  void OnOk(HWND dialog) override {
    // Each profile is read as text, not as a list index, so a typed path is kept as well as a
    // chosen one.
    FieldText(dialog, kPrinter, d_->attributes.printerProfile, DEVICE_PATH_SIZE);
    FieldText(dialog, kRgb, d_->attributes.rgbProfile, DEVICE_PATH_SIZE);
    FieldText(dialog, kCmyk, d_->attributes.cmykProfile, DEVICE_PATH_SIZE);
    const int intent = ComboSelected(GetDlgItem(dialog, kIntent));
    // A negative index means that nothing is selected, and the earlier intent is then kept.
    if (intent >= 0) d_->attributes.intent = intent;
    for (int i = 0; i < 3; ++i) d_->attributes.balance[i] = FieldSigned(dialog, kBalance + i, -100, 100);
    Close(dialog, 1);
  }

 private:
  UserDialog *d_;
};

// ---------------------------------------------------------------------
// jColAttrEmphasisDlg
// ---------------------------------------------------------------------

enum { kDensity = 200 /* ... 203 */, kInkLimit = 204, kPureBlack = 205 };

// Writes straight into the record it is given. jColAttrEmphasisDlg passes its own local copy, so
// the caller sees the values only after the box has closed with 1.
class EmphasisDialog : public DialogBase {
 public:
  explicit EmphasisDialog(ColourAttributes *a) : DialogBase(nullptr, 0, kDialogAsTemplate), a_(a) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    // The four densities use ids 200 to 203, and the ink limit follows at 204. A fifth density
    // would collide with it unless the later ids moved.
    for (int i = 0; i < 4; ++i) FieldSetInt(dialog, kDensity + i, a_->density[i]);
    FieldSetInt(dialog, kInkLimit, a_->totalInkLimit);
    CheckSet(dialog, kPureBlack, a_->keepPureBlack != 0);
    return TRUE;
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    if (code == EN_KILLFOCUS) {
      // The ranges must match those in OnOk: 0 to 200 for a density and 0 to 400 for the ink
      // limit.
      if (id >= kDensity && id < kDensity + 4) FieldSigned(dialog, id, 0, 200);
      if (id == kInkLimit) FieldSigned(dialog, id, 0, 400);
    }
    return true;
  }
  void OnOk(HWND dialog) override {
    for (int i = 0; i < 4; ++i) a_->density[i] = FieldSigned(dialog, kDensity + i, 0, 200);
    a_->totalInkLimit = FieldSigned(dialog, kInkLimit, 0, 400);
    CheckRead(dialog, kPureBlack, &a_->keepPureBlack);
    Close(dialog, 1);
  }

 private:
  ColourAttributes *a_;
};

// ---------------------------------------------------------------------
// jPresetListManageDlg
// ---------------------------------------------------------------------

enum { kItems = 300, kItemName = 301, kRename = 302, kDelete = 303, kUp = 304, kDown = 305, kDetail = 306,
       kFolders = 307 };

// Shared by the box and the helper functions below. The buttons change the work list at once, and
// Cancel undoes them simply because that list is thrown away. The callbacks text, detail and log
// may be null, and each is tested before it is called.
struct ManageDialog {
  HPRESETLIST work;  // the copy edited
  void *entry;
  PresetTextFunc text;
  PresetDetailFunc detail;
  DeviceLogHandler log;
  intptr_t logContext;
};

// Without a handler this does nothing. The line, for example "rename: Plain", is a local string,
// so the handler must not keep the pointer after it returns.
void Log(const ManageDialog *d, const char *what, const char *name) {
  if (!d->log) return;
  std::string line = std::string(what) + ": " + name;
  d->log(d->logContext, 1, line.c_str());
}

// Rebuilds the whole view from the work list: rows, selection, name field and buttons. It runs
// after each successful change, so that row numbers and item indexes stay equal.
void FillItems(HWND dialog, const ManageDialog *d, int selected) {
  HWND list = GetDlgItem(dialog, kItems);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const int32_t n = jPresetListGetNum(d->work);
  for (int32_t i = 0; i < n; ++i) {
    // Both buffers start empty for each row, so a text callback that writes nothing leaves a row
    // with the name alone.
    char name[DEVICE_NAME_SIZE] = "", text[256] = "";
    jPresetListGetItem(d->work, i, NULL, NULL, name);
    if (d->text) d->text(PresetListData(d->work, i), text);
    // Ends the string even if the callback filled all 256 bytes.
    text[sizeof text - 1] = '\0';
    // Name "Plain" with text "soft" gives "Plain  -  soft"; with no text the separator is dropped
    // too.
    std::string row = std::string(name) + (text[0] ? "  -  " : "") + text;
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)row.c_str());
  }
  // Keeps the selection in range after a delete. With row 2 selected and two items left, it
  // becomes 1; with an empty list it becomes -1, which clears the selection.
  if (selected >= n) selected = n - 1;
  SendMessageA(list, LB_SETCURSEL, (WPARAM)selected, 0);
  char name[DEVICE_NAME_SIZE] = "";
  if (selected >= 0) jPresetListGetItem(d->work, selected, NULL, NULL, name);
  // The field is reset to the stored name, so text typed but not applied with the rename button is
  // lost on each refresh.
  FieldSetText(dialog, kItemName, name);
  for (int id : {kRename, kDelete, kUp, kDown, kDetail}) EnableWindow(GetDlgItem(dialog, id), selected >= 0);
  // Must follow the loop, which has just enabled this button on the selection alone; it also needs
  // a detail callback.
  EnableWindow(GetDlgItem(dialog, kDetail), selected >= 0 && d->detail != nullptr);
}

// Gives -1 when no row is selected. The list functions refuse a negative index, so callers can
// pass it on.
int Selected(HWND dialog) { return (int)SendDlgItemMessageA(dialog, kItems, LB_GETCURSEL, 0, 0); }

class ManageDialogBox : public DialogBase {
 public:
  explicit ManageDialogBox(ManageDialog *d) : DialogBase(nullptr, 0, kDialogAsTemplate), d_(d) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    FieldLimit(dialog, kItemName, DEVICE_NAME_SIZE);
    FillItems(dialog, d_, 0);
    return TRUE;
  }
  // Nothing is left to read here, since the edits are already in the work list. A name typed but
  // not applied is not taken over.
  void OnOk(HWND dialog) override { Close(dialog, 1); }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    const int i = Selected(dialog);
    switch (id) {
      case kItems:
        // Setting the selection by message does not send LBN_SELCHANGE, so the refresh does not
        // call itself again.
        if (code == LBN_SELCHANGE) FillItems(dialog, d_, i);
        break;
      case kRename: Rename(dialog, i); break;
      case kDelete: Delete(dialog, i); break;
      case kUp:
      case kDown:
        // PresetListMove refuses a target outside the list, so Up on the first row and Down on the
        // last do nothing. Otherwise the selection follows the item: Up on row 2 swaps rows 2 and
        // 1 and selects row 1.
        if (PresetListMove(d_->work, i, id == kUp ? i - 1 : i + 1)) FillItems(dialog, d_, id == kUp ? i - 1 : i + 1);
        break;
      case kDetail:
        // The callback gets a pointer to the item's own data inside the work list and can change
        // it in place. A nonzero result rebuilds the rows, because their text is made from that
        // data.
        if (d_->detail && PresetListData(d_->work, i) && d_->detail(dialog, PresetListData(d_->work, i), d_->entry))
          FillItems(dialog, d_, i);
        break;
      // OK and Cancel sent without BN_CLICKED.
      case IDOK: Close(dialog, 1); break;
      case IDCANCEL: Close(dialog, 0); break;
    }
    return true;
  }

 private:
  void Rename(HWND dialog, int i) {
    char name[DEVICE_NAME_SIZE] = "";
    FieldText(dialog, kItemName, name, sizeof name);
    if (!name[0]) {
      MessageBoxA(dialog, "名前を入力してください。", "プリセットの管理", MB_OK | MB_ICONWARNING);
      return;
    }
    // The row is logged and refreshed only if the list accepted the name; the comma keeps both
    // calls under the one condition.
    if (jPresetListSetName(d_->work, i, name)) Log(d_, "rename", name), FillItems(dialog, d_, i);
  }
  void Delete(HWND dialog, int i) {
    char name[DEVICE_NAME_SIZE] = "";
    // The name is fetched before the delete because the log line needs it after the item is gone.
    jPresetListGetItem(d_->work, i, NULL, NULL, name);
    if (MessageBoxA(dialog, "選択したプリセットを削除します。よろしいですか？", "プリセットの管理",
                    MB_YESNO | MB_ICONQUESTION) == IDYES &&
        jPresetListDelete(d_->work, i))
      Log(d_, "delete", name), FillItems(dialog, d_, i);
  }

  ManageDialog *d_;
};

}  // namespace

// Returns 1 after OK and 0 otherwise. The size field must be set by the caller beforehand; a
// record of another size is refused before any dialog opens.
extern "C" int jColAttrUserDlg(HWND owner, ColourAttributes *attributes, HPFLIST first, HPFLIST second) {
  if (!attributes || attributes->size != (int32_t)sizeof(ColourAttributes)) return 0;
  return NoThrow(0, [&]() -> int {
    UserDialog d = {*attributes, first, second};
    DialogTemplate t("色彩バランス調整", 250, 132);
    t.Item(0, DIALOG_STATIC, SS_LEFT, 8, 10, 70, 10, "プリンタプロファイル：");
    // The height of 100 units includes the dropped-down list, not just the edit line. CBS_DROPDOWN
    // allows free typing, whereas the intent combo below permits only its listed entries.
    t.Item(kPrinter, DIALOG_COMBOBOX, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 80, 8, 162, 100, "");
    t.Item(0, DIALOG_STATIC, SS_LEFT, 8, 28, 70, 10, "RGBプロファイル：");
    t.Item(kRgb, DIALOG_COMBOBOX, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 80, 26, 162, 100, "");
    t.Item(0, DIALOG_STATIC, SS_LEFT, 8, 46, 70, 10, "CMYKプロファイル：");
    t.Item(kCmyk, DIALOG_COMBOBOX, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 80, 44, 162, 100, "");
    t.Item(0, DIALOG_STATIC, SS_LEFT, 8, 64, 70, 10, "レンダリング：");
    t.Item(kIntent, DIALOG_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 80, 62, 80, 80, "");
    const char *labels[3] = {"C：", "M：", "Y："};
    t.Item(0, DIALOG_STATIC, SS_LEFT, 8, 84, 70, 10, "バランス (-100～100)：");
    for (int i = 0; i < 3; ++i) {
      // Each label and field pair is 56 units right of the one before. The third field starts at
      // 208 and ends at 240, just inside the width of 250.
      t.Item(0, DIALOG_STATIC, SS_RIGHT, (short)(80 + 56 * i), 84, 14, 10, labels[i]);
      t.Item((WORD)(kBalance + i), DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, (short)(96 + 56 * i), 82, 32,
             12, "");
    }
    t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 136, 110, 50, 14, "OK");
    t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 192, 110, 50, 14, "キャンセル");
    UserDialogBox box(&d);
    if (box.RunModal(owner, t) != 1) return 0;
    *attributes = d.attributes;
    return 1;
  });
}

extern "C" int jColAttrEmphasisDlg(HWND owner, ColourAttributes *attributes) {
  if (!attributes || attributes->size != (int32_t)sizeof(ColourAttributes)) return 0;
  return NoThrow(0, [&]() -> int {
    ColourAttributes work = *attributes;
    DialogTemplate t("濃度強調設定", 200, 124);
    const char *labels[4] = {"C 濃度：", "M 濃度：", "Y 濃度：", "K 濃度："};
    // Rows are 16 units apart: the fourth field sits at 56, and the ink limit placed at 72
    // continues the same spacing.
    for (int i = 0; i < 4; ++i) {
      t.Item(0, DIALOG_STATIC, SS_LEFT, 8, (short)(10 + 16 * i), 60, 10, labels[i]);
      t.Item((WORD)(kDensity + i), DIALOG_EDIT, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, (short)(8 + 16 * i),
             40, 12, "");
      t.Item(0, DIALOG_STATIC, SS_LEFT, 114, (short)(10 + 16 * i), 20, 10, "%");
    }
    t.Item(0, DIALOG_STATIC, SS_LEFT, 8, 74, 60, 10, "総インク量：");
    t.Item(kInkLimit, DIALOG_EDIT, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 72, 40, 12, "");
    t.Item(0, DIALOG_STATIC, SS_LEFT, 114, 74, 80, 10, "% (0 = 標準)");
    t.Item(kPureBlack, DIALOG_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, 8, 88, 150, 12, "純黒を保持する");
    t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 86, 104, 50, 14, "OK");
    t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 142, 104, 50, 14, "キャンセル");
    EmphasisDialog box(&work);
    if (box.RunModal(owner, t) != 1) return 0;
    *attributes = work;
    return 1;
  });
}

// The caller's list changes only when the box closes with 1. The parameters cast to void have no
// effect.
extern "C" int jPresetListManageDlg(HWND owner, HPRESETLIST list, int32_t option, HPFLIST first, HPFLIST second,
                                    int32_t count, void *entry, PresetFolderFunc folder, void *reserved,
                                    PresetTextFunc text, PresetDetailFunc detail, DeviceLogHandler log,
                                    intptr_t logContext) {
  (void)option, (void)count, (void)reserved, (void)first, (void)second;
  if (!list) return 0;
  return NoThrow(0, [&]() -> int {
    HPRESETLIST work = PresetListClone(list);
    if (!work) return 0;
    ManageDialog d = {work, entry, text, detail, log, logContext};
    char firstFolder[MAX_PATH] = "", secondFolder[MAX_PATH] = "";
    // The callback fills two buffers of MAX_PATH characters; without it both folder names stay
    // empty.
    if (folder) folder(firstFolder, secondFolder, 1);
    std::string folders = std::string("プロファイル: ") + firstFolder + "  /  " + secondFolder;
    DialogTemplate t("プリセットの管理", 300, 196);
    // LBS_NOTIFY is what makes selection changes reach OnCommand. Sorting must stay off, because a
    // row number is used directly as an item index.
    t.Item(kItems, DIALOG_LISTBOX, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 8, 8, 220,
           130, "");
    t.Item(kUp, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 236, 8, 56, 14, "上へ");
    t.Item(kDown, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 236, 26, 56, 14, "下へ");
    t.Item(kDetail, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 236, 50, 56, 14, "条件設定");
    t.Item(kDelete, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 236, 68, 56, 14, "削除");
    t.Item(0, DIALOG_STATIC, SS_LEFT, 8, 146, 30, 10, "名前：");
    t.Item(kItemName, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 144, 188, 12, "");
    t.Item(kRename, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 236, 143, 56, 14, "名前変更");
    // SS_NOPREFIX keeps an ampersand in a folder name visible instead of turning it into an
    // underline.
    t.Item(kFolders, DIALOG_STATIC, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 8, 162, 284, 10, folders.c_str());
    t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 186, 176, 50, 14, "OK");
    t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 242, 176, 50, 14, "キャンセル");
    ManageDialogBox box(&d);
    INT_PTR result = box.RunModal(owner, t);
    // The items are swapped into the caller's list before the clone is closed. The close then
    // frees the old items after OK, or the edited ones after Cancel.
    if (result == 1) PresetListTake(list, work);
    jPresetListClose(work);
    return result == 1 ? 1 : 0;
  });
}
