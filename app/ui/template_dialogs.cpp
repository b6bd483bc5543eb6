// The import template dialogs: registration of a machine's set-up under a
// name, and the editor of the shared templates and those of the owners
// the logged-in user may see.
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "current_template.h"
#include "folder_browse.h"
#include "job_folder.h"
#include "job_list.h"
#include "job_list_view.h"
#include "no_throw.h"
#include "output_machines.h"
#include "settings_dialogs_internal.h"
#include "template_dialogs_internal.h"
#include "template_exchange.h"
#include "window_layer.h"

namespace {

const char kRegisterCaption[] = "取込テンプレートの登録";

// A missing handler is allowed and simply drops the message.
void Log(LogHandlerFunc log, intptr_t context, int32_t level, const char *text) {
  if (log) log(context, level, text);
}

// "%s <NAME: %s, ID: %s>" of a template.
void LogTemplate(LogHandlerFunc log, intptr_t context, const char *what, const ImportTemplate *t) {
  char text[512];
  snprintf(text, sizeof text, "%s <NAME: %s, ID: %s>", AppLangConv(what), t->title, t->id);
  Log(log, context, LOG_INFO, text);
}

// ---------------------------------------------------------------------
// Registration

DialogPlace gRegisterPlace;  // user-interface thread only

// Works on the request it is given, which TemplateRegisterDialog makes a private copy. An option
// of -1 means "not offered": its box is disabled and the value comes back as -1.
class RegisterBox : public DialogBase {
 public:
  explicit RegisterBox(TemplateRegisterRequest *r) : DialogBase(&gRegisterPlace, 0), r_(r) {}

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv(kRegisterCaption), 211, 89);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 8, 10, 60, 10, AppLangConv("テンプレート名："));
    t.Item(IDC_TMPL_NAME, DIALOG_EDIT, kEdit, 70, 8, 133, 13, "");
    t.Item(kNoId, DIALOG_STATIC, kLabel, 8, 30, 60, 10, AppLangConv("登録オプション："));
    t.Item(IDC_TMPL_DEFAULT, DIALOG_BUTTON, kCheck, 70, 30, 133, 10, AppLangConv("デフォルトに設定する"));
    t.Item(IDC_TMPL_SHARE, DIALOG_BUTTON, kCheck, 70, 44, 133, 10, AppLangConv("すべてのユーザーで共有する"));
    ButtonPair(t, 203, 68, AppLangConv("登録"), AppLangConv("キャンセル"));
    return t;
  }

 private:
  BOOL OnInit(HWND d) override {
    SendDlgItemMessageA(d, IDC_TMPL_NAME, EM_LIMITTEXT, sizeof r_->name - 1, 0);
    SetDlgItemTextA(d, IDC_TMPL_NAME, r_->name);
    // The table pairs each box with its starting value, so both follow the same rule for -1.
    const struct {
      int id;
      int32_t value;
    } boxes[] = {{IDC_TMPL_DEFAULT, r_->makeDefault}, {IDC_TMPL_SHARE, r_->share}};
    for (const auto &b : boxes) {
      if (b.value == -1)
        EnableWindow(GetDlgItem(d, b.id), FALSE);
      else
        CheckSet(d, b.id, b.value);
    }
    return TRUE;
  }
  // Trims the name and also writes it back to the field, so what the user sees is what is stored.
  // Both leaving the field and OK come here, since Enter can press the button without a change of
  // focus.
  std::string Name(HWND d) {
    char name[64];
    StrCopyN(name, sizeof name, FieldString(d, IDC_TMPL_NAME, sizeof name).c_str());
    StrTrim(name);
    SetDlgItemTextA(d, IDC_TMPL_NAME, name);
    return name;
  }
  bool OnCommand(HWND d, WORD id, WORD code) override {
    if (id != IDC_TMPL_NAME || code != EN_KILLFOCUS) return false;
    Name(d);
    return true;
  }
  void OnOk(HWND d) override {
    std::string name = Name(d);
    if (name.empty()) {
      Notice(d, "テンプレート名を入力してください。", kRegisterCaption, MB_OK | MB_ICONINFORMATION);
      return;
    }
    StrCopyN(r_->name, sizeof r_->name, name.c_str());
    // A disabled box is not read; otherwise its unchecked state would turn -1 into 0.
    if (IsWindowEnabled(GetDlgItem(d, IDC_TMPL_DEFAULT))) r_->makeDefault = CheckGet(d, IDC_TMPL_DEFAULT) ? 1 : 0;
    if (IsWindowEnabled(GetDlgItem(d, IDC_TMPL_SHARE))) r_->share = CheckGet(d, IDC_TMPL_SHARE) ? 1 : 0;
    Close(d, 1);
  }
  TemplateRegisterRequest *r_;
};

// ---------------------------------------------------------------------
// The editor

DialogPlace gEditPlace;  // user-interface thread only

// What TemplateEditDialog hands to the editor. owners and ownLists run in parallel: the same index
// gives an owner's ID and the list of that owner's templates, and it is also the index in the
// combo box.
struct EditRequest {
  std::vector<std::string> owners;
  TemplateList *shared = NULL;
  std::vector<TemplateList *> ownLists;
  const MachineList *machines = NULL;
  std::string folder;
  LogHandlerFunc log = NULL;
  intptr_t logContext = 0;
};

// The values index kSides and the window layout, and 1 - side gives the opposite side; other
// numbers would break both.
enum Side { kPrivate = 0, kShared = 1 };

struct SideIds {
  // move is the button that takes templates away from this side, so the private row holds
  // IDC_TMPL_TO_SHARED and the shared row IDC_TMPL_TO_PRIVATE.
  int list, setup, rename, copy, remove, up, down, move;
};
const SideIds kSides[2] = {
    {IDC_TMPL_PRIVATE, IDC_TMPL_P_SETUP, IDC_TMPL_P_RENAME, IDC_TMPL_P_COPY, IDC_TMPL_P_DELETE, IDC_TMPL_P_UP,
     IDC_TMPL_P_DOWN, IDC_TMPL_TO_SHARED},
    {IDC_TMPL_SHARED, IDC_TMPL_S_SETUP, IDC_TMPL_S_RENAME, IDC_TMPL_S_COPY, IDC_TMPL_S_DELETE, IDC_TMPL_S_UP,
     IDC_TMPL_S_DOWN, IDC_TMPL_TO_PRIVATE}};

// The in-place name editor tells the editor dialog how editing ended.
const UINT kNameDone = WM_APP + 1;
// kTakeAndSelect has to be 0, because an unset window property reads as 0. A click elsewhere,
// which sets no mode, therefore takes the text like Enter does.
enum NameEnd { kTakeAndSelect = 0, kTake = 1, kKeep = 2 };
// Name under which a subclassed window keeps its previous procedure; Subclass and CallOld must use
// the same one. The lists and the name editor can share it because each window has its own
// properties.
const char kOldProc[] = "TMPL_OLD_PROC";
const char kEndMode[] = "TMPL_END_MODE";

LRESULT CallOld(HWND w, UINT m, WPARAM wp, LPARAM lp) { return WindowSubclassNext(w, kOldProc, m, wp, lp); }

void Subclass(HWND w, WNDPROC proc) { WindowSubclass(w, proc, kOldProc); }

// The end mode kept on the name editor (kTakeAndSelect when none is set).
void SetEndMode(HWND edit, INT_PTR mode) {
  WindowStateSet(edit, WindowSlot::Property(kEndMode), (void *)mode);
}
INT_PTR EndMode(HWND edit) { return (INT_PTR)WindowStateGet(edit, WindowSlot::Property(kEndMode)); }

}  // namespace

// Enter, Tab and Escape end editing (take the text and reselect the row,
// take the text, keep the old name); losing the focus reports the end.
extern "C" LRESULT CALLBACK TemplateNameEditSubclassProc(HWND edit, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_GETDLGCODE:
      // Without DLGC_WANTALLKEYS the dialog would use up Enter, Tab and Escape itself, and they
      // would press a button or move the focus before this procedure saw them.
      return DLGC_WANTALLKEYS | CallOld(edit, m, wp, lp);
    case WM_KEYDOWN:
      if (wp == VK_RETURN || wp == VK_TAB || wp == VK_ESCAPE) {
        // The mode must be stored before SetFocus, which sends WM_KILLFOCUS before it returns; the
        // handler below reads the mode there.
        SetEndMode(edit, wp == VK_RETURN ? kTakeAndSelect : wp == VK_TAB ? kTake : kKeep);
        SetFocus(GetParent(edit));
        return 0;
      }
      break;
    case WM_CHAR:
      // The same keys also arrive as characters; they are swallowed so the single-line edit does
      // not beep at them.
      if (wp == '\r' || wp == '\t' || wp == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      char text[64] = "";
      GetWindowTextA(edit, text, sizeof text);
      const INT_PTR mode = EndMode(edit);
      // Reset once read, so a further loss of focus before the window is destroyed starts from the
      // default mode.
      SetEndMode(edit, kTakeAndSelect);
      // The edit is a child of the list, and the list of the dialog, hence two steps up.
      HWND dialog = GetParent(GetParent(edit));
      // Sent, not posted, because text lives on this stack frame and the dialog must read it
      // before the call returns.
      SendMessageA(dialog, kNameDone, (WPARAM)mode, (LPARAM)text);
      // Posted so that the window is destroyed only after the handling of its focus loss is over.
      PostMessageA(edit, WM_CLOSE, 0, 0);
      break;
    }
    case WM_NCDESTROY:
      WindowStateTake(edit, WindowSlot::Property(kEndMode));
      break;
  }
  return CallOld(edit, m, wp, lp);
}

// The 10-pixel first column keeps its width; scrolling the list ends the
// editing of a name; the name editor's notices go on to the dialog.
extern "C" LRESULT CALLBACK TemplateListViewSubclassProc(HWND list, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_NOTIFY: {
      // The header is a child of the list and notifies it, not the dialog, so its messages can be
      // caught only here. Both the A and W codes are tested because the header may send either.
      const NMHEADERA *h = (const NMHEADERA *)lp;
      if ((h->hdr.code == HDN_BEGINTRACKA || h->hdr.code == HDN_BEGINTRACKW || h->hdr.code == HDN_DIVIDERDBLCLICKA ||
           h->hdr.code == HDN_DIVIDERDBLCLICKW) &&
          h->iItem == 0)
        return TRUE;
      break;
    }
    case WM_COMMAND:
      // The name editor is a child of the list, so its WM_COMMAND notices arrive here first.
      return SendMessageA(GetParent(list), m, wp, lp);
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
      // Moving the focus to the list makes the editor lose it, which runs the normal end of
      // editing and takes the typed text.
      if (GetFocus() && GetParent(GetFocus()) == list) SetFocus(list);
      break;
  }
  return CallOld(list, m, wp, lp);
}

namespace {

// The two lists show private and shared templates. Buttons, keys and double clicks lead to one
// method per action, which works on Selected, changes the templates or their lists and calls Fill
// to redraw. Changes take effect at once; closing the dialog neither applies nor reverts anything.
class EditBox : public DialogBase {
 public:
  explicit EditBox(EditRequest *r) : DialogBase(&gEditPlace, 1), r_(r) {}

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv("取込テンプレートの編集"), 478, 359);
    t.Item(IDC_TMPL_OWNER_LABEL, DIALOG_STATIC, kLabel, 10, 10, 50, 10, AppLangConv("ユーザーID："));
    t.Item(IDC_TMPL_OWNER, DIALOG_COMBOBOX, kDropList, 62, 8, 120, 100, "");
    const char *const groups[] = {"ユーザー専用テンプレート", "共通利用テンプレート"};
    for (int side = 0; side < 2; ++side) {
      const SideIds &s = kSides[side];
      // The private group covers 24 to 164 and the shared one 178 to 318, which leaves 164 to 178
      // for the two 14-unit move buttons between them.
      const short top = side == kPrivate ? 24 : 178;
      t.Item(kNoId, DIALOG_BUTTON, kGroupBox, 6, top, 466, 140, AppLangConv(groups[side]));
      t.Item((WORD)s.list, WC_LISTVIEWA, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 12, (short)(top + 12),
             400, 122, "");
      const struct {
        int id;
        const char *text;
      } buttons[] = {{s.setup, "設定"}, {s.rename, "名称変更"}, {s.copy, "コピー"},
                     {s.remove, "削除"}, {s.up, "△"},         {s.down, "▽"}};
      // Six buttons in steps of 18 start at top + 12: in the private group at 36, 54, 72, 90, 108
      // and 126.
      short y = (short)(top + 12);
      for (const auto &b : buttons) {
        t.Item((WORD)b.id, DIALOG_BUTTON, kButton, 418, y, 48, 14, AppLangConv(b.text));
        y = (short)(y + 18);
      }
    }
    t.Item(IDC_TMPL_TO_SHARED, DIALOG_BUTTON, kButton, 120, 164, 110, 14, AppLangConv("▼共通利用に移動"));
    t.Item(IDC_TMPL_TO_PRIVATE, DIALOG_BUTTON, kButton, 240, 164, 110, 14, AppLangConv("▲ユーザー専用に移動"));
    t.Item(IDC_TMPL_EXPORT, DIALOG_BUTTON, kButton, 6, 336, 70, 14, AppLangConv("エクスポート"));
    t.Item(IDC_TMPL_IMPORT, DIALOG_BUTTON, kButton, 80, 336, 70, 14, AppLangConv("インポート"));
    t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 416, 336, 56, 14, AppLangConv("閉じる"));
    return t;
  }

 private:
  HWND View(int side) const { return GetDlgItem(dialog_, kSides[side].list); }
  // NULL when no owner is selected, since CB_GETCURSEL then gives -1. The index fits ownLists only
  // while the combo box keeps the order in which OnInit added the owners.
  TemplateList *ListOf(int side) const {
    if (side == kShared) return r_->shared;
    const LRESULT i = SendDlgItemMessageA(dialog_, IDC_TMPL_OWNER, CB_GETCURSEL, 0, 0);
    return i >= 0 && (size_t)i < r_->ownLists.size() ? r_->ownLists[(size_t)i] : NULL;
  }
  std::string Owner() const {
    const LRESULT i = SendDlgItemMessageA(dialog_, IDC_TMPL_OWNER, CB_GETCURSEL, 0, 0);
    return i >= 0 && (size_t)i < r_->owners.size() ? r_->owners[(size_t)i] : "";
  }

  BOOL OnInit(HWND d) override {
    // Set first, because View, ListOf and Fill all find their controls through it.
    dialog_ = d;
    HWND combo = GetDlgItem(d, IDC_TMPL_OWNER);
    for (const std::string &o : r_->owners) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)o.c_str());
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    // Without owners there is no private list to show. With exactly one, the combo box is only
    // hidden: its selection is still what ListOf and Owner read.
    if (r_->owners.empty()) {
      EnableWindow(combo, FALSE);
      EnableWindow(View(kPrivate), FALSE);
    }
    if (r_->owners.size() <= 1) {
      ShowWindow(combo, SW_HIDE);
      ShowWindow(GetDlgItem(d, IDC_TMPL_OWNER_LABEL), SW_HIDE);
    }
    for (int side = 0; side < 2; ++side) {
      HWND v = View(side);
      SendMessageA(v, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
      RECT client;
      GetClientRect(v, &client);
      // The last column takes the client width less 440, but at least 40 pixels: a width of 600
      // gives 160, one of 460 gives 40.
      const struct {
        const char *text;
        int width;
      } columns[] = {{"", 10}, {"テンプレート名称", 300}, {"出力機器", 140},
                     {"仮想デバイス [出力ポート]", client.right - 440 > 40 ? client.right - 440 : 40}};
      for (int i = 0; i < 4; ++i) {
        LVCOLUMNA c = {};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.pszText = (char *)AppLangConv(columns[i].text);
        c.cx = columns[i].width;
        SendMessageA(v, LVM_INSERTCOLUMNA, i, (LPARAM)&c);
      }
      Subclass(v, TemplateListViewSubclassProc);
      Fill(side, {});
    }
    return TRUE;
  }

  // Refills a list, selecting the given templates, and sets its buttons.
  void Fill(int side, const std::vector<const ImportTemplate *> &select) {
    // An absent list simply leaves the view empty. Rows are matched against select by pointer, so
    // the given templates must be those now in the list.
    HWND v = View(side);
    SendMessageA(v, LVM_DELETEALLITEMS, 0, 0);
    TemplateList *list = ListOf(side);
    for (int i = 0; list && i < TemplateListCount(list); ++i) {
      ImportTemplate *t = TemplateListGet(list, i);
      LVITEMA item = {};
      item.mask = LVIF_PARAM | LVIF_TEXT;
      item.iItem = i;
      item.pszText = (char *)"";
      // The row carries the template pointer itself, which Selected hands to the actions. After
      // templates are removed or freed the view must be refilled before it is used again.
      item.lParam = (LPARAM)t;
      const int row = (int)SendMessageA(v, LVM_INSERTITEMA, 0, (LPARAM)&item);
      // Missing parts are shown as "--": a template without a device on port LPT1: reads "--
      // [LPT1:]".
      std::string port = std::string(t->device[0] ? t->device : "--") + " [" + (t->port[0] ? t->port : "--") + "]";
      const char *texts[] = {t->title, t->mcn, port.c_str()};
      for (int c = 0; c < 3; ++c) {
        LVITEMA sub = {};
        sub.iSubItem = c + 1;
        sub.pszText = (char *)texts[c];
        SendMessageA(v, LVM_SETITEMTEXTA, row, (LPARAM)&sub);
      }
      for (const ImportTemplate *s : select)
        if (s == t) {
          LVITEMA state = {};
          state.stateMask = state.state = LVIS_SELECTED;
          SendMessageA(v, LVM_SETITEMSTATE, row, (LPARAM)&state);
        }
    }
    Buttons(side);
  }

  std::vector<ImportTemplate *> Selected(int side) const {
    std::vector<ImportTemplate *> out;
    HWND v = View(side);
    // The search starts before row 0 and continues from the last hit until the list answers -1, so
    // the result is in row order; Move relies on that.
    for (int i = -1; (i = (int)SendMessageA(v, LVM_GETNEXTITEM, i, LVNI_SELECTED)) >= 0;) {
      LVITEMA item = {};
      item.mask = LVIF_PARAM;
      item.iItem = i;
      SendMessageA(v, LVM_GETITEMA, 0, (LPARAM)&item);
      if (item.lParam) out.push_back((ImportTemplate *)item.lParam);
    }
    return out;
  }

  // Set-up and renaming need exactly one template, the other actions at least one. Moving between
  // the sides also needs an owner, since otherwise one of the two lists does not exist.
  void Buttons(int side) {
    const SideIds &s = kSides[side];
    const size_t n = Selected(side).size();
    for (int id : {s.setup, s.rename}) EnableWindow(GetDlgItem(dialog_, id), n == 1);
    for (int id : {s.copy, s.remove, s.up, s.down}) EnableWindow(GetDlgItem(dialog_, id), n >= 1);
    EnableWindow(GetDlgItem(dialog_, s.move), n >= 1 && !r_->owners.empty());
  }

  // Loads the template into its machine, lets the user change the set-up and captures the result
  // back into the same template. Nothing happens if the machine is not in the list or cannot be
  // made ready.
  void Setup(int side) {
    std::vector<ImportTemplate *> sel = Selected(side);
    if (sel.size() != 1) return;
    ImportTemplate *t = sel[0];
    MachineEntry e;
    if (!MachineListFind(r_->machines, t->mcn, &e) || !MachineReadyForSetup(&e)) return;
    TemplateApplyToMachine(t, &e);
    bool captured = false;
    // The capture runs only if the set-up returned success; a cancelled one leaves the template as
    // it was and writes no log entry.
    if (jPdeviceSetupMachine(&e, dialog_) && TemplateCaptureMachine(t, &e)) {
      LogTemplate(r_->log, r_->logContext, "取込テンプレートを編集", t);
      captured = true;
    }
    // Closed on each path once the machine is ready, and before the list is redrawn.
    jPdeviceCloseMachine(&e);
    if (captured) Fill(side, {t});
  }

  // Copies keep the owner of their source and get "+" after the title, so "Office" becomes
  // "Office+". The selection is taken once before the loop, and a copy that fails is left out
  // while the others go on.
  void Copy(int side) {
    TemplateList *list = ListOf(side);
    std::vector<const ImportTemplate *> copies;
    for (ImportTemplate *source : Selected(side)) {
      char title[64];
      StrCopyN(title, sizeof title, source->title);
      StrCatN(title, sizeof title, "+");
      ImportTemplate *t = TemplateCopyInto(list, source, r_->folder.c_str(), title, source->whose);
      if (!t) continue;
      LogTemplate(r_->log, r_->logContext, "取込テンプレートをコピー", t);
      copies.push_back(t);
    }
    // Leaves the copies selected instead of their sources, ready to be renamed or moved.
    Fill(side, copies);
  }

  void Delete(int side) {
    std::vector<ImportTemplate *> sel = Selected(side);
    if (sel.empty()) return;
    char text[256];
    snprintf(text, sizeof text,
             AppLangConv(side == kPrivate ? "選択された%d個のユーザー専用テンプレートを削除します。\nよろしいですか？"
                                          : "選択された%d個の共通利用テンプレートを削除します。\nよろしいですか？"),
             (int)sel.size());
    if (MessageBoxA(dialog_, text, AppLangConv("テンプレートの削除"), MB_YESNO) != IDYES) return;
    TemplateList *list = ListOf(side);
    for (ImportTemplate *t : sel) {
      // The position is looked up by ID for each template, because every removal shifts the ones
      // behind it.
      int index = -1;
      if (!TemplateListFind(list, t->id, &index)) continue;
      ImportTemplate *gone = TemplateListRemove(list, index);
      // The order matters: the log entry reads title and ID and the folder is deleted through the
      // template, so freeing comes last.
      LogTemplate(r_->log, r_->logContext, "取込テンプレートを削除", gone);
      TemplateFolderDelete(gone, 1);
      TemplateFree(gone);
    }
    Fill(side, {});
  }

  // The selected templates move, in their order, one place up or down.
  void Move(int side, bool up) {
    TemplateList *list = ListOf(side);
    std::vector<ImportTemplate *> sel = Selected(side);
    if (!list || sel.empty()) return;
    std::vector<ImportTemplate *> all, rest;
    int first = -1, last = -1;
    for (int i = 0; i < TemplateListCount(list); ++i) {
      ImportTemplate *t = TemplateListGet(list, i);
      all.push_back(t);
      bool chosen = false;
      for (ImportTemplate *s : sel) chosen = chosen || s == t;
      if (chosen) {
        if (first < 0) first = i;
        last = i;
      } else {
        rest.push_back(t);
      }
    }
    // Scattered templates are gathered into one block. In A B C D with B and D chosen, rest is A
    // C; up gives at = 0 and B D A C. Moving B alone down gives at = 1 + 2 - 1 = 2 in A C D, so A
    // C B D.
    int at = up ? (first > 0 ? first - 1 : 0) : last + 2 - (int)sel.size();
    // Moving down at the end of the list asks for a place past rest: with B and D chosen at is 3 +
    // 2 - 2 = 3, but rest has 2 entries, so the block goes to the end.
    if (at > (int)rest.size()) at = (int)rest.size();
    if (at < 0) at = 0;
    rest.insert(rest.begin() + at, sel.begin(), sel.end());
    while (TemplateListCount(list) > 0) TemplateListRemove(list, 0);
    // The emptied list is filled again with the same objects in the new order. TemplateListRemove
    // only unlinks a template; freeing is a separate step, as in Delete.
    for (ImportTemplate *t : rest) TemplateListInsertSorted(list, t);
    Fill(side, std::vector<const ImportTemplate *>(sel.begin(), sel.end()));
  }

  // Private templates become shared, or shared ones the chosen owner's.
  void Share(int from) {
    std::vector<ImportTemplate *> sel = Selected(from);
    // The other side is 1 - from. Moving in either direction needs a selected owner, since the
    // private list is one of the two.
    TemplateList *source = ListOf(from), *target = ListOf(1 - from);
    if (sel.empty() || !source || !target) return;
    char text[256];
    snprintf(text, sizeof text,
             AppLangConv(from == kPrivate
                             ? "選択された%d個のユーザー専用テンプレートを\n共通利用テンプレートに移動します。\nよろしいですか？"
                             : "選択された%d個の共通利用テンプレートを\nユーザー専用テンプレートに移動します。\nよろしいですか？"),
             (int)sel.size());
    if (MessageBoxA(dialog_, text, AppLangConv("テンプレートの移動"), MB_YESNO) != IDYES) return;
    const std::string owner = from == kPrivate ? "" : Owner();
    std::vector<const ImportTemplate *> moved;
    for (ImportTemplate *t : sel) {
      int index = -1;
      // Looked up afresh for each template, as earlier removals shift the positions.
      if (!TemplateListFind(source, t->id, &index)) continue;
      TemplateListRemove(source, index);
      // Kept by value, because TemplateSetOwner changes the field it comes from and a failed
      // insertion needs the old owner back.
      const std::string old = t->whose;
      TemplateSetOwner(t, owner.c_str());
      if (TemplateListInsertSorted(target, t)) {
        LogTemplate(r_->log, r_->logContext, from == kPrivate ? "共通利用テンプレートに移動" : "専用テンプレートに移動",
                    t);
        moved.push_back(t);
      } else {
        // A template refused by the target returns to the source under its old owner and is not
        // counted as moved.
        TemplateSetOwner(t, old.c_str());
        TemplateListInsertSorted(source, t);
      }
    }
    // Both lists changed, so both are redrawn; the moved templates are selected on their new side.
    Fill(from, {});
    Fill(1 - from, moved);
  }

  // folder must hold MAX_PATH bytes. False means a cancelled choice or a path that fails the
  // folder test, and the callers then stop without a message.
  bool ChooseFolder(const char *title, char *folder) {
    folder[0] = '\0';
    if (!FolderBrowseDialog(dialog_, NULL, folder, MAX_PATH, BIF_RETURNONLYFSDIRS | BIF_EDITBOX, AppLangConv(title)))
      return false;
    size_t n = strlen(folder);
    // Drops a closing backslash, so "C:\data\" becomes "C:\data", but leaves a root such as "C:\"
    // with its 3 characters. In a double-byte code page the backslash can be the second half of a
    // character, hence the test of the byte before it.
    if (n > 3 && folder[n - 1] == '\\' && !IsDBCSLeadByte((BYTE)folder[n - 2])) folder[n - 1] = '\0';
    return jFilesTestFolder(folder) != 0;
  }

  // Takes the selection of both lists together, private ones first. The messages after the export
  // give the number TemplateExportTo reported, which can differ from the number selected.
  void Export() {
    std::vector<ImportTemplate *> all = Selected(kPrivate), shared = Selected(kShared);
    all.insert(all.end(), shared.begin(), shared.end());
    if (all.empty()) return;
    char folder[MAX_PATH];
    if (!ChooseFolder("エクスポート先のフォルダを指定してください", folder)) return;
    char text[256];
    snprintf(text, sizeof text, AppLangConv("選択された取込テンプレート(%d個)のエクスポートを行います。\nよろしいですか？"),
             (int)all.size());
    const char *caption = AppLangConv("テンプレートのエクスポート");
    if (MessageBoxA(dialog_, text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    const int done = TemplateExportTo(all.data(), (int)all.size(), folder);
    if (done > 0) {
      snprintf(text, sizeof text, AppLangConv("取込テンプレート(%d個)のエクスポートが完了しました。"), done);
      MessageBoxA(dialog_, text, caption, MB_OK);
      snprintf(text, sizeof text, AppLangConv("%d個の取込テンプレートをエクスポートしました"), done);
      Log(r_->log, r_->logContext, LOG_INFO, text);
    } else {
      MessageBoxA(dialog_, AppLangConv("取込テンプレートのエクスポートに失敗しました。"), caption,
                  MB_OK | MB_ICONEXCLAMATION);
      Log(r_->log, r_->logContext, LOG_WARN, AppLangConv("取込テンプレートのエクスポートに失敗しました"));
    }
  }

  void Import() {
    char folder[MAX_PATH];
    if (!ChooseFolder("インポート元のフォルダを指定してください", folder)) return;
    const char *caption = AppLangConv("テンプレートのインポート");
    if (MessageBoxA(dialog_, AppLangConv("共通利用テンプレートとしてインポートを行います。\nよろしいですか？"), caption,
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    // The count before the import marks where the selection of new entries begins.
    const int before = TemplateListCount(r_->shared);
    int loaded = 0;
    const int done = TemplateImportFrom(folder, r_->machines, r_->folder.c_str(), r_->shared, &loaded);
    char text[256];
    if (done > 0) {
      std::vector<const ImportTemplate *> added;
      for (int i = before; i < TemplateListCount(r_->shared); ++i) added.push_back(TemplateListGet(r_->shared, i));
      Fill(kShared, added);
      snprintf(text, sizeof text, AppLangConv("取込テンプレート(%d個)のインポートが完了しました。"), done);
      MessageBoxA(dialog_, text, caption, MB_OK);
      snprintf(text, sizeof text, AppLangConv("%d個の取込テンプレートをインポートしました"), done);
      Log(r_->log, r_->logContext, LOG_INFO, text);
    } else if (loaded > 0) {
      // loaded separates the two failures: templates were found but none imported, which is also
      // logged, or there was nothing to import, which is only shown.
      MessageBoxA(dialog_, AppLangConv("取込テンプレートのインポートに失敗しました。"), caption,
                  MB_OK | MB_ICONEXCLAMATION);
      Log(r_->log, r_->logContext, LOG_WARN, AppLangConv("取込テンプレートのインポートに失敗しました"));
    } else {
      MessageBoxA(dialog_, AppLangConv("インポート可能な取込テンプレートが存在しません。"), caption,
                  MB_OK | MB_ICONINFORMATION);
    }
  }

  bool OnCommand(HWND, WORD id, WORD code) override {
    // Must come before the BN_CLICKED test, as a selection change has another code. Only the
    // private list depends on the owner, so the shared one keeps its rows and selection.
    if (id == IDC_TMPL_OWNER && code == CBN_SELCHANGE) {
      Fill(kPrivate, {});
      return true;
    }
    if (code != BN_CLICKED) return false;
    if (id == IDC_TMPL_EXPORT) Export();
    if (id == IDC_TMPL_IMPORT) Import();
    for (int side = 0; side < 2; ++side) {
      const SideIds &s = kSides[side];
      if (id == s.setup) Setup(side);
      if (id == s.rename) Rename(side);
      if (id == s.copy) Copy(side);
      if (id == s.remove) Delete(side);
      if (id == s.up || id == s.down) Move(side, id == s.up);
      if (id == s.move) Share(side);
    }
    return true;
  }
  // Only notices from the two lists are handled here. Selection changes made by Fill arrive as
  // LVN_ITEMCHANGED too and update the buttons each time.
  bool OnNotify(HWND, const NMHDR *h) override {
    if (h->idFrom != IDC_TMPL_PRIVATE && h->idFrom != IDC_TMPL_SHARED) return false;
    const int side = h->idFrom == IDC_TMPL_SHARED ? kShared : kPrivate;
    if (h->code == LVN_ITEMCHANGED) Buttons(side);
    if (h->code == NM_DBLCLK) Setup(side);
    if (h->code == LVN_KEYDOWN) {
      const WORD key = ((const NMLVKEYDOWN *)h)->wVKey;
      // F2 follows the rename button in refusing several rows; with none selected Rename itself
      // returns.
      if (key == VK_F2 && Selected(side).size() <= 1) Rename(side);
      if (key == VK_DELETE) Delete(side);
    }
    return true;
  }

  // An edit over the second column of the first selected row.
  void Rename(int side) {
    std::vector<ImportTemplate *> sel = Selected(side);
    // nameEdit_ is set while a name is being edited, so a second editor cannot open over the
    // first.
    if (sel.empty() || nameEdit_) return;
    HWND v = View(side);
    const int row = (int)SendMessageA(v, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    RECT r = {};
    // LVM_GETSUBITEMRECT reads its question from the rectangle, the column index in top and the
    // wanted part in left, and then overwrites it with the answer.
    r.top = 1;
    r.left = LVIR_LABEL;
    // Scrolling comes before the rectangle is fetched, otherwise the editor would be placed where
    // the row was.
    SendMessageA(v, LVM_ENSUREVISIBLE, row, FALSE);
    if (!SendMessageA(v, LVM_GETSUBITEMRECT, row, (LPARAM)&r)) return;
    nameEdit_ = CreateWindowExA(0, "EDIT", sel[0]->title, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left,
                                r.top, r.right - r.left, r.bottom - r.top, v, NULL,
                                (HINSTANCE)GetWindowLongPtrA(dialog_, GWLP_HINSTANCE), NULL);
    if (!nameEdit_) return;
    SendMessageA(nameEdit_, WM_SETFONT, SendMessageA(v, WM_GETFONT, 0, 0), FALSE);
    SendMessageA(nameEdit_, EM_LIMITTEXT, sizeof sel[0]->title - 1, 0);
    Subclass(nameEdit_, TemplateNameEditSubclassProc);
    // Side and template are noted before the editor gets the focus, because the end of editing can
    // be reported from then on and OnMessage needs both.
    editSide_ = side;
    editing_ = sel[0];
    SendMessageA(nameEdit_, EM_SETSEL, 0, -1);
    SetFocus(nameEdit_);
  }

  bool OnMessage(HWND, UINT m, WPARAM wp, LPARAM lp, INT_PTR *) override {
    if (m != kNameDone) return false;
    ImportTemplate *t = editing_;
    // Cleared before the list is redrawn and also when the old name is kept, so Rename works again
    // although the editor window closes only later through its posted WM_CLOSE.
    nameEdit_ = NULL;
    editing_ = NULL;
    if (!t || wp == kKeep) return true;
    // lp points into the name editor's stack buffer and is valid only during this message.
    TemplateSetTitle(t, (const char *)lp);
    LogTemplate(r_->log, r_->logContext, "取込テンプレートの名称変更", t);
    // Enter leaves the renamed template selected; after Tab the list is redrawn with no selection.
    if (wp == kTakeAndSelect)
      Fill(editSide_, {t});
    else
      Fill(editSide_, {});
    return true;
  }
  void OnOk(HWND d) override { Close(d, 1); }

  // Borrowed from TemplateEditDialog, which keeps it alive for the whole modal run.
  EditRequest *r_;
  HWND dialog_ = NULL;
  HWND nameEdit_ = NULL;
  int editSide_ = kPrivate;
  // The template being renamed, owned by its list; NULL when no editor is open.
  ImportTemplate *editing_ = NULL;
};

}  // namespace

extern "C" int TemplateRegisterDialog(HWND owner, TemplateRegisterRequest *request) {
  if (!request) return 0;
  return NoThrowAt(__func__, 0, [&] {
    // The dialog works on a copy that is written back only after OK, so a cancel or an exception
    // leaves the caller's request as it was.
    TemplateRegisterRequest copy = *request;
    RegisterBox d(&copy);
    if (d.RunModal(owner, RegisterBox::Template()) != 1) return 0;
    *request = copy;
    return 1;
  });
}

extern "C" int TemplateEditDialog(HWND owner, TemplateList *list, const char (*owners)[32], int ownerCount,
                                  const MachineList *machines, const char *templateFolder, LogHandlerFunc log,
                                  intptr_t logContext) {
  // owners may be NULL only when ownerCount is 0; the list, the machines and the folder are
  // required, while log may be missing.
  if (!list || (ownerCount > 0 && !owners) || ownerCount < 0 || !machines || !templateFolder) return 0;
  return NoThrowAt(__func__, 0, [&] {
    EditRequest r;
    r.machines = machines;
    r.folder = templateFolder;
    r.log = log;
    r.logContext = logContext;
    // The templates the user may see are taken out of list into one list for the shared ones and
    // one per owner, so the editor can reorder and move them separately. If any extraction fails,
    // the dialog is not shown and result stays 0.
    r.shared = TemplateListExtractOwner(list, "");
    bool taken = r.shared != NULL;
    for (int i = 0; taken && i < ownerCount; ++i) {
      TemplateList *own = TemplateListExtractOwner(list, owners[i]);
      if (!own) taken = false;
      r.owners.push_back(owners[i]);
      r.ownLists.push_back(own);
    }
    int result = 0;
    if (taken) {
      EditBox d(&r);
      result = d.RunModal(owner, EditBox::Template()) == 1 ? 1 : 0;
    }
    // Runs however the dialog ended, because the templates exist only in the extracted lists until
    // they are merged back. Each list is closed after its merge, and one that was never created is
    // skipped.
    for (TemplateList *own : r.ownLists) {
      if (!own) continue;
      TemplateListMerge(list, own);
      TemplateListClose(own);
    }
    if (r.shared) {
      TemplateListMerge(list, r.shared);
      TemplateListClose(r.shared);
    }
    // table.rgs is not written here: the list reaches it at its next save.
    return result;
  });
}
