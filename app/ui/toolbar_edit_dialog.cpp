// The toolbar's buttons edited in a list: added from the commands,
// removed, moved up and down. The toolbar never becomes empty and never
// holds more buttons than it has places.
#include <vector>

#include "app_helpers.h"
#include "no_throw.h"
#include "settings_dialogs_internal.h"
#include "toolbar_edit_dialog.h"

namespace {

// Lets the user rearrange an array of toolbar buttons on a working copy. ToolbarEditDialog checks
// the record, points its buttons at the copy and runs the box modally; only a result of 1 writes
// the copy back to the caller's array. Each command changes the array first and then brings the
// list box in line with it, so a line's index is also the button's index in the array.
DialogPlace gToolbarPlace;  // user-interface thread only

class ToolbarBox : public DialogBase {
 public:
  explicit ToolbarBox(ToolbarEditRecord *r) : DialogBase(&gToolbarPlace, 0), r_(r) {}

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv("ツールバー編集"), 300, 190);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 8, 6, 110, 10, AppLangConv("ツールバー："));
    t.Item(IDC_TBEDIT_TOOLBAR, DIALOG_LISTBOX, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 8, 18, 110, 144, "");
    t.Item(IDC_TBEDIT_ADD, DIALOG_BUTTON, kButton, 124, 30, 52, 14, AppLangConv("<< 追加"));
    t.Item(IDC_TBEDIT_REMOVE, DIALOG_BUTTON, kButton, 124, 50, 52, 14, AppLangConv("削除"));
    t.Item(IDC_TBEDIT_UP, DIALOG_BUTTON, kButton, 124, 80, 52, 14, AppLangConv("一つ上に"));
    t.Item(IDC_TBEDIT_DOWN, DIALOG_BUTTON, kButton, 124, 100, 52, 14, AppLangConv("一つ下に"));
    t.Item(kNoId, DIALOG_STATIC, kLabel, 182, 6, 110, 10, AppLangConv("コマンド："));
    t.Item(IDC_TBEDIT_COMMANDS, DIALOG_LISTBOX, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 182, 18, 110, 144,
           "");
    ButtonPair(t, 292, 168, "OK", AppLangConv("キャンセル"));
    return t;
  }

 private:
  // The first entry with the same command ID wins. A button without an entry still gets a line,
  // which keeps lines and array indices in step.
  const char *LabelOf(const TBBUTTON &b) const {
    for (int32_t i = 0; i < r_->entryCount; ++i)
      if (r_->entries[i].idCommand == b.idCommand) return r_->labels[i];
    return "undefined";
  }
  void Refill(HWND d, int select) {
    HWND list = GetDlgItem(d, IDC_TBEDIT_TOOLBAR);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int32_t i = 0; i < r_->count; ++i) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)LabelOf(r_->buttons[i]));
    SendMessageA(list, LB_SETCURSEL, select, 0);
  }
  // LB_GETCURSEL gives -1 without a selection, which the commands below test for.
  int Line(HWND d) const { return (int)SendDlgItemMessageA(d, IDC_TBEDIT_TOOLBAR, LB_GETCURSEL, 0, 0); }

  BOOL OnInit(HWND d) override {
    HWND commands = GetDlgItem(d, IDC_TBEDIT_COMMANDS);
    for (int32_t i = 0; i < r_->entryCount; ++i) SendMessageA(commands, LB_ADDSTRING, 0, (LPARAM)r_->labels[i]);
    SendMessageA(commands, LB_SETCURSEL, 0, 0);
    Refill(d, 0);
    return TRUE;
  }
  bool OnCommand(HWND d, WORD id, WORD code) override {
    // Lets only clicks through; other notifications, such as a list box's selection change, end
    // here.
    if (code != BN_CLICKED) return false;
    TBBUTTON *b = r_->buttons;
    const int line = Line(d);
    switch (id) {
      case IDC_TBEDIT_ADD: {
        const int entry = (int)SendDlgItemMessageA(d, IDC_TBEDIT_COMMANDS, LB_GETCURSEL, 0, 0);
        // The check for a free place comes before the shift below, which writes to b[count].
        if (r_->count >= r_->capacity || entry < 0 || entry >= r_->entryCount) return true;
        const int at = line >= 0 ? line + 1 : r_->count;
        for (int i = r_->count; i > at; --i) b[i] = b[i - 1];
        b[at] = r_->entries[entry];
        ++r_->count;
        Refill(d, at);
        return true;
      }
      case IDC_TBEDIT_REMOVE:
        if (r_->count <= 1 || line < 0 || line >= r_->count) return true;
        for (int i = line; i + 1 < r_->count; ++i) b[i] = b[i + 1];
        b[--r_->count] = TBBUTTON{};
        SendDlgItemMessageA(d, IDC_TBEDIT_TOOLBAR, LB_DELETESTRING, line, 0);
        return true;
      case IDC_TBEDIT_UP:
      case IDC_TBEDIT_DOWN: {
        const int other = id == IDC_TBEDIT_UP ? line - 1 : line + 1;
        // Also stops the first button from moving up and the last from moving down.
        if (r_->count <= 1 || line < 0 || other < 0 || other >= r_->count) return true;
        TBBUTTON kept = b[line];
        b[line] = b[other];
        b[other] = kept;
        // The selection follows the moved button, so repeated clicks carry it further.
        Refill(d, other);
        return true;
      }
    }
    return false;
  }
  void OnOk(HWND d) override { Close(d, 1); }

  ToolbarEditRecord *r_;
};

}  // namespace

extern "C" int ToolbarEditDialog(HWND owner, ToolbarEditRecord *record) {
  if (!owner || !record || !record->entries || !record->labels || !record->buttons || record->capacity < 1 ||
      record->count < 0 || record->count > record->capacity)
    return 0;
  return NoThrowAt(__func__, 0, [&] {
    // Copies all places, not just the used ones, because adding fills slots up to capacity.
    std::vector<TBBUTTON> copy(record->buttons, record->buttons + record->capacity);
    TBBUTTON *original = record->buttons;
    record->buttons = copy.data();
    ToolbarBox d(record);
    const INT_PTR result = d.RunModal(owner, ToolbarBox::Template());
    // The copy ends with this function, so the record must point to the caller's array again
    // before returning.
    record->buttons = original;
    if (result != 1) return 0;
    for (int32_t i = 0; i < record->capacity; ++i) original[i] = copy[(size_t)i];
    return 1;
  });
}
