// The dialog IDDC_INSTALLMCN, the whole work of the device manager: the
// packages of the catalogue that match the selection, their devices, and
// the installed devices with install, order and delete. Every change lives
// in the device-list store until OK writes it back; the settings files of
// deleted devices go only then, so Cancel loses nothing.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "base.h"
#include "fleetbook_internal.h"
#include "fleetbook_rc.h"
#include "no_throw.h"
#include "dialog_base.h"
#include "dialog_fields.h"
#include "text_field.h"

namespace {

// Each subdirectory here is one installed device, and their order is the order of the rows in the
// list.
const char kDevices[] = "\\DEVICE\\PRINTERS";

struct InstallState {
  FleetbookSelection selection;
  // One row per entry of the device combo, in the same order: column 1 the name, column 2 the
  // class.
  HREGS sheet = NULL;
  HREGS catalogue = NULL;
  HREGS devices = NULL;
  std::vector<std::string> packages;   // every top-level directory, in file order
  std::vector<std::string> deleted;    // directory names whose files go at OK
  HICON icons[4] = {};
};

// The names of the current directory's subdirectories, or of its keys.
std::vector<std::string> Names(HREGS store, bool keys) {
  // Called twice: with NULL it gives the number of names, then it fills one slot of REGS_NAME_SLOT
  // bytes for each.
  auto list = [&](char *slots) { return keys ? jRegsEnumKey(store, slots) : jRegsEnumDirectory(store, slots); };
  std::vector<std::string> names;
  int n = list(NULL);
  if (n <= 0) return names;
  std::vector<char> slots((size_t)n * REGS_NAME_SLOT);
  n = list(slots.data());
  for (int i = 0; i < n; ++i) names.push_back(&slots[(size_t)i * REGS_NAME_SLOT]);
  return names;
}

std::vector<std::string> ChildNames(HREGS store) { return Names(store, false); }
std::vector<std::string> KeyNames(HREGS store) { return Names(store, true); }

// Reads from whichever directory the store has open, so the caller must open the right one first.
std::string Key(HREGS store, const char *name) {
  char value[REGS_VALUE_BUFFER];
  jRegsGetKey(store, name, value);
  return value;
}

// Enters an existing directory of the store (never creates one).
bool EnterExisting(HREGS store, const std::string &parent, const std::string &name) {
  if (!jRegsOpenDirectory(store, parent.empty() ? "\\" : parent.c_str())) return false;
  // The lookup has to precede the open, since opening a path can create it; Install makes a new
  // device's directory that way.
  if (jRegsGetDirectoryIndex(store, name.c_str()) < 0) return false;
  return jRegsOpenDirectory(store, (parent + "\\" + name).c_str()) != 0;
}

// Leaves the device root open in the store. The position of a name in the result equals its row in
// the list, which Move and Delete rely on.
std::vector<std::string> InstalledDevices(InstallState *s) {
  jRegsOpenDirectory(s->devices, kDevices);
  return ChildNames(s->devices);
}

// Searching from -1 starts before the first row; the result is -1 when no row is selected.
int SelectedRow(HWND dialog) {
  return (int)SendDlgItemMessageA(dialog, IDC_DEVICE_LIST, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
}

// Rebuilds the list from the store, so row i shows names[i]. A select outside the rows, such as 0
// with no devices, selects nothing.
void Refill(HWND dialog, InstallState *s, int select) {
  HWND list = GetDlgItem(dialog, IDC_DEVICE_LIST);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  std::vector<std::string> names = InstalledDevices(s);
  for (size_t i = 0; i < names.size(); ++i) {
    // The directory name is upper case, so the NAME key is preferred, which keeps the spelling as
    // typed; the directory name stands in when there is no such key.
    std::string shown = names[i];
    if (jRegsOpenDirectory(s->devices, (std::string(kDevices) + "\\" + names[i]).c_str())) {
      char value[REGS_VALUE_BUFFER];
      if (jRegsGetKey(s->devices, "NAME", value)) shown = value;
    }
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = (int)i;
    item.pszText = (char *)shown.c_str();
    SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
  }
  if (select >= 0 && select < (int)names.size()) {
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)select, (LPARAM)&state);
    SendMessageA(list, LVM_ENSUREVISIBLE, (WPARAM)select, FALSE);
  }
}

// Counts the store's directories instead of the list's rows, so the number is right whether or not
// the list was refilled.
void ShowCount(HWND dialog, InstallState *s) {
  char text[128];
  snprintf(text, sizeof text, "%d個の出力ﾃﾞﾊﾞｲｽがｲﾝｽﾄｰﾙされています。", (int)InstalledDevices(s).size());
  FieldSetText(dialog, IDC_COUNT, text);
}

int ComboData(HWND dialog, int id) { return (int)ComboSelectedData(GetDlgItem(dialog, id), -1); }

std::string ComboText(HWND dialog, int id) { return ComboSelectedText(GetDlgItem(dialog, id)); }

void DeviceChosen(HWND dialog) { FieldSetText(dialog, IDC_NAME, ComboText(dialog, IDC_DEVICE).c_str()); }

// Fills the device combo and the sheet together from the chosen package. The combo's item data is
// an index into s->packages, not a combo position, because packages that do not match the
// selection are left out of the combo.
void PackageChosen(HWND dialog, InstallState *s) {
  SendDlgItemMessageA(dialog, IDC_DEVICE, CB_RESETCONTENT, 0, 0);
  jRegsClear(s->sheet);
  int package = ComboData(dialog, IDC_PACKAGE);
  if (package >= 0 && package < (int)s->packages.size()) {
    const std::string path = "\\" + s->packages[(size_t)package];
    if (jRegsOpenDirectory(s->catalogue, path.c_str())) {
      int row = 0;
      // ChildNames returns its own copy of the names, so opening each device's directory inside
      // the loop does not disturb the walk.
      for (const std::string &device : ChildNames(s->catalogue)) {
        if (!jRegsOpenDirectory(s->catalogue, (path + "\\" + device).c_str())) continue;
        char name[REGS_VALUE_BUFFER], cls[REGS_VALUE_BUFFER];
        // A device without NAME is skipped before row advances, which keeps combo data and sheet
        // rows in step.
        if (!jRegsGetKey(s->catalogue, "NAME", name)) continue;
        jRegsGetKey(s->catalogue, "CLASS", cls);
        ComboAdd(GetDlgItem(dialog, IDC_DEVICE), name, row);
        // Combo data counts from 0 and sheet rows from 1: the first device gets data 0 and sheet
        // row 1.
        ++row;
        jRegsSheetSetText(s->sheet, row, 1, name);
        jRegsSheetSetText(s->sheet, row, 2, cls);
      }
    }
  }
  ComboSelect(GetDlgItem(dialog, IDC_DEVICE), 0);
  // Windows sends CBN_SELCHANGE only for a user's choice, so the name field is updated directly
  // after a selection made in code.
  DeviceChosen(dialog);
}

// Copies the chosen device's catalogue keys into a new directory of the device list. Every check
// comes before the first write, so a refused name leaves the list as it was.
void Install(HWND dialog, InstallState *s) {
  int package = ComboData(dialog, IDC_PACKAGE);
  int device = ComboData(dialog, IDC_DEVICE);
  if (package < 0 || device < 0) return;
  std::string cls;
  // The class comes from the sheet row of the chosen entry; with an empty sheet the combo's text
  // takes its place.
  if (jRegsSheetGetMaxRowNum(s->sheet) > 0) {
    char text[REGS_VALUE_BUFFER] = "";
    jRegsSheetGetText(s->sheet, device + 1, 2, text);
    cls = text;
  } else {
    cls = ComboText(dialog, IDC_DEVICE);
  }
  // Finds the template by the class in upper case. On success the catalogue is left in that
  // device's directory, where the keys are read further down.
  if (package >= (int)s->packages.size() ||
      !EnterExisting(s->catalogue, "\\" + s->packages[(size_t)package], DeviceDirectoryName(cls.c_str()))) {
    MessageBoxA(dialog, "iniファィルの異常を検知しました", "警告", MB_OK);
    return;
  }
  char typed[64];
  FieldText(dialog, IDC_NAME, typed, sizeof typed);
  // An empty name field falls back to the class as the device's name.
  if (!typed[0]) CopyTextField(typed, sizeof typed, cls.c_str());
  const std::string name = typed;
  // Names that differ only in the case of their letters share a directory: "Laser" and "LASER"
  // both become LASER, so the second is refused.
  const std::string directory = DeviceDirectoryName(name.c_str());
  jRegsOpenDirectory(s->devices, kDevices);
  // The lookup searches the directory just opened. DeviceNameValid, which may write a trial file,
  // runs only when the list does not hold the name yet.
  if (jRegsGetDirectoryIndex(s->devices, directory.c_str()) >= 0 ||
      !DeviceNameValid(s->selection.deviceFolder, name.c_str())) {
    MessageBoxA(dialog, "出力ﾃﾞﾊﾞｲｽの追加に失敗しました。\n出力ﾃﾞﾊﾞｲｽ名を変更してください。", "出力ﾃﾞﾊﾞｲｽの追加",
                MB_OK | MB_ICONERROR);
    return;
  }
  std::vector<std::pair<std::string, std::string>> keys;
  // Depends on the catalogue still standing in the template's directory; the checks since then
  // used only the device store.
  for (const std::string &key : KeyNames(s->catalogue)) keys.push_back({key, Key(s->catalogue, key.c_str())});
  // The lookup above found no such directory, so this open creates it.
  if (!jRegsOpenDirectory(s->devices, (std::string(kDevices) + "\\" + directory).c_str())) return;
  for (const auto &key : keys) jRegsSetKey(s->devices, key.first.c_str(), key.second.c_str());
  // Written after the copied keys, so that the typed name and the class used here replace the
  // template's own values.
  jRegsSetKey(s->devices, "NAME", name.c_str());
  jRegsSetKey(s->devices, "CLASS", cls.c_str());
  Refill(dialog, s, 0);
  ShowCount(dialog, s);
}

// Works out the target row, which stays -1 when the device is already at that end. With 4 rows and
// row 2 selected, top gives 0, up 1, down 3 and bottom 3; on row 0, top and up do nothing.
void Move(HWND dialog, InstallState *s, int command) {
  int row = SelectedRow(dialog);
  std::vector<std::string> names = InstalledDevices(s);
  const int n = (int)names.size();
  if (row < 0 || row >= n) return;
  int to = -1;
  if (command == IDC_POS_TOP && row > 0) to = 0;
  if (command == IDC_POS_UP && row >= 1) to = row - 1;
  if (command == IDC_POS_DOWN && row < n - 1) to = row + 1;
  if (command == IDC_POS_BOTTOM && row < n - 1) to = n - 1;
  if (to < 0) return;
  jRegsOpenDirectory(s->devices, kDevices);
  jRegsSetDirectoryIndex(s->devices, names[(size_t)row].c_str(), to);
  // The target is the device's index after the move, so selecting it keeps the same device
  // selected and the button can be pressed repeatedly.
  Refill(dialog, s, to);
}

// Removes the device from the store in memory and only notes its files for EndWork.
void Delete(HWND dialog, InstallState *s) {
  int row = SelectedRow(dialog);
  std::vector<std::string> names = InstalledDevices(s);
  if (row < 0 || row >= (int)names.size()) return;
  if (MessageBoxA(dialog, "出力ﾃﾞﾊﾞｲｽを削除します。よろしいですか？", "出力ﾃﾞﾊﾞｲｽの削除",
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  // Refers to the local copy of the names, so it stays valid after the directory is deleted.
  const std::string &name = names[(size_t)row];
  jRegsDeleteDirectory(s->devices, (std::string(kDevices) + "\\" + name).c_str());
  SendDlgItemMessageA(dialog, IDC_DEVICE_LIST, LVM_DELETEITEM, (WPARAM)row, 0);
  // This is the upper-case directory name; it still finds files such as "_Laser.rgs" because
  // DeviceFilesDelete compares without regard to case.
  s->deleted.push_back(name);
  ShowCount(dialog, s);
}

void CloseStores(InstallState *s) {
  if (s->sheet) jRegsClose(s->sheet);
  if (s->catalogue) jRegsClose(s->catalogue);
  if (s->devices) jRegsClose(s->devices);
  // Clearing the handles makes a second call harmless: EndWork closes the stores, and WM_DESTROY
  // calls this again.
  s->sheet = s->catalogue = s->devices = NULL;
}

// OK writes the store back (and removes the deleted devices' files), Cancel
// drops it; either way the tool closes.
void EndWork(HWND dialog, InstallState *s, bool keep) {
  // The files go only after the list was written successfully. If the write fails, the stored list
  // may still name these devices, so their files stay.
  if (keep && s->devices && jRegsFlash(s->devices)) {
    for (const std::string &name : s->deleted) DeviceFilesDelete(s->selection.deviceFolder, name.c_str());
  }
  CloseStores(s);
  // Posted, not sent, because the frame answers by destroying itself and this dialog with it,
  // which must not happen while the dialog's handler is still running.
  PostMessageA(GetParent(dialog), WM_COMMAND, FLEETBOOK_CMD_CLOSE, 0);
}

// The catalogue's fault with its path, before the tool closes.
void CatalogueMessage(HWND dialog, const char *text, const char *path) {
  const std::string message = std::string(text) + "\n" + path;
  MessageBoxA(GetParent(dialog), message.c_str(), FLEETBOOK_TITLE, MB_OK | MB_ICONERROR);
}

// Opens the stores and fills the controls. On false the caller ends the dialog, and CloseStores
// closes whichever stores were opened by then.
bool Start(HWND dialog, InstallState *s) {
  static const struct {
    int id;
    const char *icon;
  } kButtons[] = {{IDC_POS_TOP, "POS_TOP"}, {IDC_POS_UP, "POS_UP"}, {IDC_POS_DOWN, "POS_DOWN"},
                  {IDC_POS_BOTTOM, "POS_BOTTOM"}};
  HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(dialog, GWLP_HINSTANCE);
  for (int i = 0; i < 4; ++i) {
    // Loaded without LR_SHARED, so the icons belong to this dialog; the buttons only borrow them
    // until WM_DESTROY frees them.
    s->icons[i] = (HICON)LoadImageA(instance, kButtons[i].icon, IMAGE_ICON, 16, 16, 0);
    SendDlgItemMessageA(dialog, kButtons[i].id, BM_SETIMAGE, IMAGE_ICON, (LPARAM)s->icons[i]);
  }
  s->sheet = jRegsOpen("@devlist");
  if (s->sheet) jRegsClear(s->sheet);
  // Without its catalogue the tool has nothing to offer: say so, and why.
  if (GetFileAttributesA(s->selection.cataloguePath) == INVALID_FILE_ATTRIBUTES) {
    CatalogueMessage(dialog, "出力ﾃﾞﾊﾞｲｽのｶﾀﾛｸﾞが見つかりません。", s->selection.cataloguePath);
    return false;
  }
  s->catalogue = jRegsOpen(s->selection.cataloguePath);
  if (!s->catalogue) {
    CatalogueMessage(dialog, "出力ﾃﾞﾊﾞｲｽのｶﾀﾛｸﾞを読み込めません。", s->selection.cataloguePath);
    return false;
  }
  // Opened last, so a missing or unreadable catalogue ends the start before the device list is
  // touched.
  s->devices = jRegsOpen(s->selection.deviceListPath);
  if (!s->sheet || !s->devices) return false;

  jRegsOpenDirectory(s->catalogue, "\\");
  // Keeps packages that do not match as well, so that index i, stored as combo data below, stays
  // valid for s->packages.
  s->packages = ChildNames(s->catalogue);
  for (size_t i = 0; i < s->packages.size(); ++i) {
    if (!jRegsOpenDirectory(s->catalogue, ("\\" + s->packages[i]).c_str())) continue;
    const std::string title = Key(s->catalogue, "TITLE");
    // A package is offered only when all three lists hold the selected numbers: VENDOR "1,3",
    // PRODUCT "2" and EDIT_VER "10,20" match the selection 3:2:20, but not 3:2:30.
    if (!NumberListContains(Key(s->catalogue, "VENDOR").c_str(), s->selection.vendor) ||
        !NumberListContains(Key(s->catalogue, "PRODUCT").c_str(), s->selection.product) ||
        !NumberListContains(Key(s->catalogue, "EDIT_VER").c_str(), s->selection.edition))
      continue;
    ComboAdd(GetDlgItem(dialog, IDC_PACKAGE), title.c_str(), (LPARAM)i);
  }
  ComboSelect(GetDlgItem(dialog, IDC_PACKAGE), 0);
  // When no package matched, the combo has no selection, and this leaves the device combo and the
  // sheet empty.
  PackageChosen(dialog, s);

  HWND list = GetDlgItem(dialog, IDC_DEVICE_LIST);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  RECT box;
  GetClientRect(list, &box);
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = box.right - box.left;
  column.pszText = (char *)"出力ﾃﾞﾊﾞｲｽ名";
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, (LPARAM)&column);
  Refill(dialog, s, 0);
  ShowCount(dialog, s);
  return true;
}

// The dialog, modeless in the tool's frame; it frees itself when its window
// is gone.
class InstallDialog : public DialogBase {
 public:
  // Copies the selection, so the caller's may go away. gone points to a local variable of
  // InstallDialogCreate and may be used only until Created clears it.
  InstallDialog(const FleetbookSelection &selection, bool *gone)
      : DialogBase(nullptr, IDCANCEL, kDialogAsTemplate), gone_(gone) {
    s_.selection = selection;
  }
  // The window made: the dialog answers for its own end from now on.
  void Created() { gone_ = nullptr; }

 protected:
  BOOL OnInit(HWND dialog) override {
    // A failed start ends like Cancel: nothing is written back, and the frame is told to close.
    if (!NoThrow(false, [&] { return Start(dialog, &s_); })) End(dialog, false);
    return TRUE;
  }
  void OnOk(HWND dialog) override { End(dialog, true); }
  void OnCancel(HWND dialog) override { End(dialog, false); }
  bool OnCommandParam(HWND dialog, WORD id, WORD code, LPARAM lParam) override {
    switch (id) {
      case IDC_PACKAGE:
        // Other notifications of the combo are taken as handled but change nothing.
        if (code == CBN_SELCHANGE) PackageChosen(dialog, &s_);
        return true;
      case IDC_DEVICE:
        if (code == CBN_SELCHANGE) DeviceChosen(dialog);
        return true;
      case IDC_REFILL: Refill(dialog, &s_, (int)lParam); return true;
      case IDC_SHOW_COUNT: ShowCount(dialog, &s_); return true;
      case IDC_INSTALL: Install(dialog, &s_); return true;
      case IDC_POS_TOP:
      case IDC_POS_UP:
      case IDC_POS_DOWN:
      // The button's id doubles as the direction for Move.
      case IDC_POS_BOTTOM: Move(dialog, &s_, id); return true;
      case IDC_DELETE: Delete(dialog, &s_); return true;
      // OK and Cancel sent by a program, without BN_CLICKED.
      case IDOK: End(dialog, true); return true;
      case IDCANCEL: End(dialog, false); return true;
    }
    return false;
  }
  bool OnNotify(HWND dialog, const NMHDR *header) override {
    if (header && header->idFrom == IDC_DEVICE_LIST && header->code == LVN_KEYDOWN &&
        ((const NMLVKEYDOWN *)header)->wVKey == VK_DELETE)
      PostMessageA(dialog, WM_COMMAND, IDC_DELETE, 0);
    return false;
  }
  bool OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM, INT_PTR *) override {
    // Windows uses the low four bits of wParam internally, so they are masked off before the
    // comparison. The dialog is a child, so the frame is asked to minimise in its place.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE) {
      PostMessageA(GetParent(dialog), WM_COMMAND, FLEETBOOK_CMD_MINIMISE, 0);
      return true;
    }
    if (message == WM_DESTROY) {
      // Covers a frame closed by its own close box, where End never ran: the stores are closed
      // without being written. After End it finds the handles already cleared.
      CloseStores(&s_);
      for (HICON &icon : s_.icons) {
        if (icon) DestroyIcon(icon);
        icon = NULL;
      }
    }
    return false;
  }
  void OnFinal() override {
    // Tells InstallDialogCreate, if it is still waiting for the window, that the object has freed
    // itself, so it does not delete it a second time.
    if (gone_) *gone_ = true;
    delete this;
  }

 private:
  void End(HWND dialog, bool keep) {
    // Runs before Close because it needs the dialog's window to find the parent.
    EndWork(dialog, &s_, keep);
    Close(dialog, keep ? IDOK : IDCANCEL);
  }

  InstallState s_;
  bool *gone_;
};

}  // namespace

HWND InstallDialogCreate(HINSTANCE instance, HWND parent, const FleetbookSelection *selection) {
  if (!selection) return NULL;
  // Set by OnFinal when the dialog ends during its own creation, for instance because Start
  // failed.
  bool gone = false;
  InstallDialog *box = new (std::nothrow) InstallDialog(*selection, &gone);
  if (!box) return NULL;
  HWND dialog = box->CreateModeless(instance, "IDDC_INSTALLMCN", parent);
  if (!gone && !IsWindow(dialog)) delete box;  // never made: no window to free it
  if (!IsWindow(dialog)) return NULL;
  // Has to run before this function returns, since the dialog still holds the address of the local
  // gone.
  box->Created();
  ShowWindow(dialog, SW_SHOW);
  return dialog;
}
