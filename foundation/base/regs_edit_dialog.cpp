// The settings editor: a modal dialog over the children of a store's
// current directory, one row per child with a check box for its state
// (ticked 0 = active, unticked 1 = inactive) and image buttons that move
// the selected child to the top, up, down, to the bottom or delete it.
// Moves and deletions change the store's lines at once; the check marks
// are stored by OK and by Cancel. Nothing is written to the file.
#include "regs_internal.h"
#include "base_rc.h"
#include <commctrl.h>

#include "dialog_base.h"

namespace {

// Editor state: one dialog at a time per process, on one user-interface
// thread; valid while the dialog is open.
struct EditorState {
  bool open;
  RegsStore *store;
  char path[sizeof(((RegsStore *)0)->currentDir)];
  char *names;      // count slots of REGS_NAME_SLOT bytes
  int32_t *states;  // one per child
  int count;
  int select;       // row to select after a refill, -1 none
  HIMAGELIST images;
  HWND list;
};
EditorState gEditor;
// Where the dialog was and its size, kept from one opening to the next.
DialogPlace gEditorPlace = {false, {0, 0}, true, {0, 0}};

const char *NameAt(int i) { return gEditor.names + (size_t)i * REGS_NAME_SLOT; }

// Makes the remembered directory current again.
void EnterRemembered() { jRegsOpenDirectory((HREGS)gEditor.store, gEditor.path); }

// The block of child i inside the remembered directory; false when the
// child is no longer there (a name cut to its slot finds nothing, and
// nothing is created in its place). Children are reached by their block
// alone: a name is never read as a path ("..", "..X", "A\\B").
bool ChildBlock(int i, int32_t *open, int32_t *close) {
  EnterRemembered();
  const char *name = NameAt(i);
  return RegsFindChild(gEditor.store, name, strlen(name), open, close);
}

void LoadChildren() {
  HREGS store = (HREGS)gEditor.store;
  int count = jRegsEnumDirectory(store, NULL);
  if (count <= 0) return;
  gEditor.names = (char *)jMemAlloc((DWORD)((size_t)count * REGS_NAME_SLOT));
  gEditor.states = (int32_t *)jMemAlloc((DWORD)(sizeof(int32_t) * (size_t)count));
  if (!gEditor.names || !gEditor.states) return;
  gEditor.count = jRegsEnumDirectory(store, gEditor.names);
  for (int i = 0; i < gEditor.count; ++i) {
    int32_t open, close;
    if (ChildBlock(i, &open, &close)) gEditor.states[i] = RegsBlockState(gEditor.store, open);
  }
  EnterRemembered();
}

void FreeChildren() {
  if (gEditor.names) jMemFree(gEditor.names);
  if (gEditor.states) jMemFree(gEditor.states);
  gEditor.names = NULL;
  gEditor.states = NULL;
  gEditor.count = 0;
}

int RowCount() {
  int rows = (int)SendMessageA(gEditor.list, LVM_GETITEMCOUNT, 0, 0);
  return rows < gEditor.count ? rows : gEditor.count;
}

// Check marks back into the states: state image 2 (ticked) gives 0, 1
// (unticked) gives 1; a row without a check box keeps its state.
void ReadCheckMarks() {
  for (int i = 0, rows = RowCount(); i < rows; ++i) {
    int image = (int)((SendMessageA(gEditor.list, LVM_GETITEMSTATE, (WPARAM)i, LVIS_STATEIMAGEMASK) &
                       LVIS_STATEIMAGEMASK) >> 12);
    if (image != 0) gEditor.states[i] = 2 - image;
  }
}

void Refill() {
  HWND list = gEditor.list;
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (int i = 0; i < gEditor.count; ++i) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = (char *)" ";
    SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
    item.iSubItem = 1;
    item.pszText = (char *)NameAt(i);
    SendMessageA(list, LVM_SETITEMTEXTA, (WPARAM)i, (LPARAM)&item);
    int32_t state = gEditor.states[i];
    LVITEMA mark = {};
    mark.stateMask = LVIS_STATEIMAGEMASK;
    mark.state = INDEXTOSTATEIMAGEMASK(state == 0 || state == 1 ? 2 - state : 0);
    SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)i, (LPARAM)&mark);
  }
  int s = gEditor.select;
  if (s >= 0 && s < gEditor.count) {
    LVITEMA sel = {};
    sel.stateMask = sel.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)s, (LPARAM)&sel);
    SendMessageA(list, LVM_ENSUREVISIBLE, (WPARAM)s, FALSE);
  }
}

void Swap(int a, int b) {
  char name[REGS_NAME_SLOT];
  memcpy(name, NameAt(a), REGS_NAME_SLOT);
  memcpy((char *)NameAt(a), NameAt(b), REGS_NAME_SLOT);
  memcpy((char *)NameAt(b), name, REGS_NAME_SLOT);
  int32_t state = gEditor.states[a];
  gEditor.states[a] = gEditor.states[b];
  gEditor.states[b] = state;
}

// Moves row `from` to `to` in the name and state lists, shifting the rows
// between.
void MoveRow(int from, int to) {
  while (from < to) Swap(from, from + 1), ++from;
  while (from > to) Swap(from, from - 1), --from;
}

// Moves the selected child's block in front of the target line that
// `where` picks, then its row to `row`.
template <class F>
void MoveChild(HWND dialog, int selected, int row, F where) {
  int32_t open, close;
  if (!ChildBlock(selected, &open, &close)) return;
  int32_t target = where();
  if (target < 0 || !RegsMoveBlock(gEditor.store, open, close, target)) {
    EnterRemembered();
    return;
  }
  MoveRow(selected, row);
  gEditor.select = row;
  SendMessageA(dialog, WM_COMMAND, IDC_REGEDIT_REFILL, 0);
  EnterRemembered();
}

void OnMove(HWND dialog, int id) {
  int selected = (int)SendMessageA(gEditor.list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  if (selected < 0 || selected >= gEditor.count) return;
  RegsStore *s = gEditor.store;
  int32_t open, close;
  switch (id) {
    case IDC_REGEDIT_TOP:
      if (selected == 0) return;
      MoveChild(dialog, selected, 0, [&] { EnterRemembered(); return s->openLine + 1; });
      break;
    case IDC_REGEDIT_UP:
      if (selected == 0) return;
      MoveChild(dialog, selected, selected - 1, [&] { return ChildBlock(selected - 1, &open, &close) ? open : -1; });
      break;
    case IDC_REGEDIT_DOWN:
      if (selected >= gEditor.count - 1) return;
      MoveChild(dialog, selected, selected + 1,
                [&] { return ChildBlock(selected + 1, &open, &close) ? close + 1 : -1; });
      break;
    case IDC_REGEDIT_BOTTOM:
      if (selected >= gEditor.count - 1) return;
      MoveChild(dialog, selected, gEditor.count - 1, [&] { EnterRemembered(); return s->closeLine; });
      break;
    case IDC_REGEDIT_DELETE:
      if (ChildBlock(selected, &open, &close)) RegsDeleteBlock(s, open, close);
      EnterRemembered();
      SendMessageA(gEditor.list, LVM_DELETEITEM, (WPARAM)selected, 0);
      MoveRow(selected, gEditor.count - 1);
      --gEditor.count;
      gEditor.select = -1;
      break;
  }
}

void StoreCheckMarks() {
  for (int i = 0; i < gEditor.count; ++i) {
    int32_t open, close;
    if (ChildBlock(i, &open, &close)) RegsSetBlockState(gEditor.store, open, gEditor.states[i]);
  }
  EnterRemembered();
}

void InsertColumn(int index, int width, const char *japanese) {
  LVCOLUMNA column = {};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = (char *)jRegsLangConv(gBaseLangTable, japanese);
  column.iSubItem = index;
  SendMessageA(gEditor.list, LVM_INSERTCOLUMNA, (WPARAM)index, (LPARAM)&column);
}

void StartEditor(HWND dialog, RegsStore *store) {
  SetWindowTextA(dialog, store->editorCaption);
  gEditor.store = store;
  CopyTextField(gEditor.path, sizeof gEditor.path, store->currentDir);
  gEditor.select = -1;
  LoadChildren();
  gEditor.list = GetDlgItem(dialog, IDC_REGEDIT_LIST);
  DWORD extended = (DWORD)SendMessageA(gEditor.list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  SendMessageA(gEditor.list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               extended | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  // The name column takes the rest of the list, with room kept for a
  // vertical scroll bar: no horizontal one appears.
  const int activeWidth = 50;
  RECT listRect = {0, 0, 0, 0};
  GetClientRect(gEditor.list, &listRect);
  int nameWidth = listRect.right - activeWidth - GetSystemMetrics(SM_CXVSCROLL);
  InsertColumn(0, activeWidth, "ｱｸﾃｨﾌﾞ");
  InsertColumn(1, nameWidth > 40 ? nameWidth : 40, "名前");
  PostMessageA(dialog, WM_COMMAND, IDC_REGEDIT_REFILL, 0);
  gEditor.images = ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, 8, 0);
  HBITMAP strip = LoadBitmapA(gBaseInstance, "UPDOWN_BUTTON");
  if (gEditor.images && strip) ImageList_AddMasked(gEditor.images, strip, RGB(255, 255, 255));
  if (strip) DeleteObject(strip);
}

void EndEditor() {
  EnterRemembered();
  if (gEditor.images) ImageList_Destroy(gEditor.images);
  gEditor.images = NULL;
  FreeChildren();
}

// Image pairs (normal, pressed) of the strip, by button.
int ButtonImage(UINT id) {
  switch (id) {
    case IDC_REGEDIT_TOP: return 0;
    case IDC_REGEDIT_UP: return 2;
    case IDC_REGEDIT_DOWN: return 4;
    case IDC_REGEDIT_BOTTOM: return 6;
    case IDC_REGEDIT_DELETE: return 8;
  }
  return -1;
}

class RegsEditDialog : public DialogBase {
 public:
  explicit RegsEditDialog(RegsStore *store) : DialogBase(&gEditorPlace, 0, kDialogAsTemplate), store_(store) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    StartEditor(dialog, store_);
    return TRUE;
  }
  // OK and Cancel both store the check marks.
  void OnOk(HWND dialog) override { Finish(dialog, 1); }
  void OnCancel(HWND dialog) override { Finish(dialog, 0); }
  bool OnCommand(HWND dialog, WORD id, WORD) override {
    if (id == IDC_REGEDIT_REFILL) {
      Refill();
      return true;
    }
    if (id == IDOK || id == IDCANCEL) {
      Finish(dialog, id == IDOK ? 1 : 0);
      return true;
    }
    if (ButtonImage(id) < 0) return false;
    ReadCheckMarks();
    OnMove(dialog, id);
    return true;
  }
  bool OnMessage(HWND, UINT message, WPARAM, LPARAM lParam, INT_PTR *) override {
    if (message == WM_DESTROY) {
      EndEditor();
      return false;
    }
    if (message != WM_DRAWITEM) return false;
    const DRAWITEMSTRUCT *d = (const DRAWITEMSTRUCT *)lParam;
    int image = ButtonImage(d->CtlID);
    if (image < 0) return false;
    if (d->itemState & ODS_SELECTED) ++image;
    ImageList_Draw(gEditor.images, image, d->hDC, 4, 4, ILD_NORMAL);
    return true;
  }

 private:
  void Finish(HWND dialog, INT_PTR result) {
    ReadCheckMarks();
    StoreCheckMarks();
    Close(dialog, result);
  }

  RegsStore *store_;
};

}  // namespace

extern "C" int jRegsEditDlg(HWND owner, HREGS store, const char *caption) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s) return 0;
  if (gEditor.open) return -1;
  CopyTextField(s->editorCaption, sizeof s->editorCaption, caption ? caption : "");
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  gEditor = EditorState();
  gEditor.open = true;
  RegsEditDialog dialog(s);
  INT_PTR result = dialog.RunModal(gBaseInstance, jRegsLangConv(gBaseLangTable, "REGEDITDLG"), owner);
  FreeChildren();
  gEditor = EditorState();
  return (int)result;
}
