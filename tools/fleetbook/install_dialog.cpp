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
#include "text_field.h"

namespace {

const char kDevices[] = "\\DEVICE\\PRINTERS";

struct InstallState {
  FleetbookSelection selection;
  HREGS sheet = NULL;
  HREGS catalogue = NULL;
  HREGS devices = NULL;
  std::vector<std::string> packages;   // every top-level directory, in file order
  std::vector<std::string> deleted;    // directory names whose files go at OK
  HICON icons[4] = {};
};

InstallState *StateOf(HWND dialog) { return (InstallState *)GetWindowLongPtrA(dialog, DWLP_USER); }

// The names of the current directory's subdirectories, or of its keys.
std::vector<std::string> Names(HREGS store, bool keys) {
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

std::string Key(HREGS store, const char *name) {
  char value[REGS_VALUE_BUFFER];
  jRegsGetKey(store, name, value);
  return value;
}

// Enters an existing directory of the store (never creates one).
bool EnterExisting(HREGS store, const std::string &parent, const std::string &name) {
  if (!jRegsOpenDirectory(store, parent.empty() ? "\\" : parent.c_str())) return false;
  if (jRegsGetDirectoryIndex(store, name.c_str()) < 0) return false;
  return jRegsOpenDirectory(store, (parent + "\\" + name).c_str()) != 0;
}

std::vector<std::string> InstalledDevices(InstallState *s) {
  jRegsOpenDirectory(s->devices, kDevices);
  return ChildNames(s->devices);
}

int SelectedRow(HWND dialog) {
  return (int)SendDlgItemMessageA(dialog, IDC_DEVICE_LIST, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
}

void Refill(HWND dialog, InstallState *s, int select) {
  HWND list = GetDlgItem(dialog, IDC_DEVICE_LIST);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  std::vector<std::string> names = InstalledDevices(s);
  for (size_t i = 0; i < names.size(); ++i) {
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

void ShowCount(HWND dialog, InstallState *s) {
  char text[128];
  snprintf(text, sizeof text, "%d個の出力ﾃﾞﾊﾞｲｽがｲﾝｽﾄｰﾙされています。", (int)InstalledDevices(s).size());
  SetDlgItemTextA(dialog, IDC_COUNT, text);
}

int ComboData(HWND dialog, int id) {
  int index = (int)SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
  if (index < 0) return -1;
  return (int)SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, (WPARAM)index, 0);
}

std::string ComboText(HWND dialog, int id) {
  int index = (int)SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
  if (index < 0) return "";
  int length = (int)SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, (WPARAM)index, 0);
  if (length < 0) return "";
  std::vector<char> text((size_t)length + 1);
  SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, (WPARAM)index, (LPARAM)text.data());
  return text.data();
}

void DeviceChosen(HWND dialog) { SetDlgItemTextA(dialog, IDC_NAME, ComboText(dialog, IDC_DEVICE).c_str()); }

void PackageChosen(HWND dialog, InstallState *s) {
  SendDlgItemMessageA(dialog, IDC_DEVICE, CB_RESETCONTENT, 0, 0);
  jRegsClear(s->sheet);
  int package = ComboData(dialog, IDC_PACKAGE);
  if (package >= 0 && package < (int)s->packages.size()) {
    const std::string path = "\\" + s->packages[(size_t)package];
    if (jRegsOpenDirectory(s->catalogue, path.c_str())) {
      int row = 0;
      for (const std::string &device : ChildNames(s->catalogue)) {
        if (!jRegsOpenDirectory(s->catalogue, (path + "\\" + device).c_str())) continue;
        char name[REGS_VALUE_BUFFER], cls[REGS_VALUE_BUFFER];
        if (!jRegsGetKey(s->catalogue, "NAME", name)) continue;
        jRegsGetKey(s->catalogue, "CLASS", cls);
        int at = (int)SendDlgItemMessageA(dialog, IDC_DEVICE, CB_ADDSTRING, 0, (LPARAM)name);
        SendDlgItemMessageA(dialog, IDC_DEVICE, CB_SETITEMDATA, (WPARAM)at, (LPARAM)row);
        ++row;
        jRegsSheetSetText(s->sheet, row, 1, name);
        jRegsSheetSetText(s->sheet, row, 2, cls);
      }
    }
  }
  SendDlgItemMessageA(dialog, IDC_DEVICE, CB_SETCURSEL, 0, 0);
  DeviceChosen(dialog);
}

void Install(HWND dialog, InstallState *s) {
  int package = ComboData(dialog, IDC_PACKAGE);
  int device = ComboData(dialog, IDC_DEVICE);
  if (package < 0 || device < 0) return;
  std::string cls;
  if (jRegsSheetGetMaxRowNum(s->sheet) > 0) {
    char text[REGS_VALUE_BUFFER] = "";
    jRegsSheetGetText(s->sheet, device + 1, 2, text);
    cls = text;
  } else {
    cls = ComboText(dialog, IDC_DEVICE);
  }
  if (package >= (int)s->packages.size() ||
      !EnterExisting(s->catalogue, "\\" + s->packages[(size_t)package], DeviceDirectoryName(cls.c_str()))) {
    MessageBoxA(dialog, "iniファィルの異常を検知しました", "警告", MB_OK);
    return;
  }
  char typed[64];
  GetDlgItemTextA(dialog, IDC_NAME, typed, sizeof typed);
  if (!typed[0]) CopyTextField(typed, sizeof typed, cls.c_str());
  const std::string name = typed;
  const std::string directory = DeviceDirectoryName(name.c_str());
  jRegsOpenDirectory(s->devices, kDevices);
  if (jRegsGetDirectoryIndex(s->devices, directory.c_str()) >= 0 ||
      !DeviceNameValid(s->selection.programFolder, name.c_str())) {
    MessageBoxA(dialog, "出力ﾃﾞﾊﾞｲｽの追加に失敗しました。\n出力ﾃﾞﾊﾞｲｽ名を変更してください。", "出力ﾃﾞﾊﾞｲｽの追加",
                MB_OK | MB_ICONERROR);
    return;
  }
  std::vector<std::pair<std::string, std::string>> keys;
  for (const std::string &key : KeyNames(s->catalogue)) keys.push_back({key, Key(s->catalogue, key.c_str())});
  if (!jRegsOpenDirectory(s->devices, (std::string(kDevices) + "\\" + directory).c_str())) return;
  for (const auto &key : keys) jRegsSetKey(s->devices, key.first.c_str(), key.second.c_str());
  jRegsSetKey(s->devices, "NAME", name.c_str());
  jRegsSetKey(s->devices, "CLASS", cls.c_str());
  Refill(dialog, s, 0);
  ShowCount(dialog, s);
}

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
  Refill(dialog, s, to);
}

void Delete(HWND dialog, InstallState *s) {
  int row = SelectedRow(dialog);
  std::vector<std::string> names = InstalledDevices(s);
  if (row < 0 || row >= (int)names.size()) return;
  if (MessageBoxA(dialog, "出力ﾃﾞﾊﾞｲｽを削除します。よろしいですか？", "出力ﾃﾞﾊﾞｲｽの削除",
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  const std::string &name = names[(size_t)row];
  jRegsDeleteDirectory(s->devices, (std::string(kDevices) + "\\" + name).c_str());
  SendDlgItemMessageA(dialog, IDC_DEVICE_LIST, LVM_DELETEITEM, (WPARAM)row, 0);
  s->deleted.push_back(name);
  ShowCount(dialog, s);
}

void CloseStores(InstallState *s) {
  if (s->sheet) jRegsClose(s->sheet);
  if (s->catalogue) jRegsClose(s->catalogue);
  if (s->devices) jRegsClose(s->devices);
  s->sheet = s->catalogue = s->devices = NULL;
}

void End(HWND dialog, InstallState *s, bool keep) {
  if (keep && s->devices && jRegsFlash(s->devices)) {
    for (const std::string &name : s->deleted) DeviceFilesDelete(s->selection.programFolder, name.c_str());
  }
  CloseStores(s);
  PostMessageA(GetParent(dialog), WM_COMMAND, FLEETBOOK_CMD_CLOSE, 0);
  DestroyWindow(dialog);
}

// The catalogue's fault with its path, before the tool closes.
void CatalogueMessage(HWND dialog, const char *text, const char *path) {
  const std::string message = std::string(text) + "\n" + path;
  MessageBoxA(GetParent(dialog), message.c_str(), FLEETBOOK_TITLE, MB_OK | MB_ICONERROR);
}

bool Start(HWND dialog, InstallState *s) {
  static const struct {
    int id;
    const char *icon;
  } kButtons[] = {{IDC_POS_TOP, "POS_TOP"}, {IDC_POS_UP, "POS_UP"}, {IDC_POS_DOWN, "POS_DOWN"},
                  {IDC_POS_BOTTOM, "POS_BOTTOM"}};
  HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(dialog, GWLP_HINSTANCE);
  for (int i = 0; i < 4; ++i) {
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
  s->devices = jRegsOpen(s->selection.deviceListPath);
  if (!s->sheet || !s->devices) return false;

  jRegsOpenDirectory(s->catalogue, "\\");
  s->packages = ChildNames(s->catalogue);
  for (size_t i = 0; i < s->packages.size(); ++i) {
    if (!jRegsOpenDirectory(s->catalogue, ("\\" + s->packages[i]).c_str())) continue;
    const std::string title = Key(s->catalogue, "TITLE");
    if (!NumberListContains(Key(s->catalogue, "VENDOR").c_str(), s->selection.vendor) ||
        !NumberListContains(Key(s->catalogue, "PRODUCT").c_str(), s->selection.product) ||
        !NumberListContains(Key(s->catalogue, "EDIT_VER").c_str(), s->selection.edition))
      continue;
    int at = (int)SendDlgItemMessageA(dialog, IDC_PACKAGE, CB_ADDSTRING, 0, (LPARAM)title.c_str());
    SendDlgItemMessageA(dialog, IDC_PACKAGE, CB_SETITEMDATA, (WPARAM)at, (LPARAM)i);
  }
  SendDlgItemMessageA(dialog, IDC_PACKAGE, CB_SETCURSEL, 0, 0);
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

INT_PTR Command(HWND dialog, InstallState *s, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDC_PACKAGE:
      if (code == CBN_SELCHANGE) PackageChosen(dialog, s);
      return TRUE;
    case IDC_DEVICE:
      if (code == CBN_SELCHANGE) DeviceChosen(dialog);
      return TRUE;
    case IDC_REFILL: Refill(dialog, s, (int)lParam); return TRUE;
    case IDC_SHOW_COUNT: ShowCount(dialog, s); return TRUE;
    case IDC_INSTALL: Install(dialog, s); return TRUE;
    case IDC_POS_TOP:
    case IDC_POS_UP:
    case IDC_POS_DOWN:
    case IDC_POS_BOTTOM: Move(dialog, s, id); return TRUE;
    case IDC_DELETE: Delete(dialog, s); return TRUE;
    case IDOK: End(dialog, s, true); return TRUE;
    case IDCANCEL: End(dialog, s, false); return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK InstallDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  InstallState *s = StateOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      s = new (std::nothrow) InstallState;
      if (!s) {
        PostMessageA(GetParent(dialog), WM_COMMAND, FLEETBOOK_CMD_CLOSE, 0);
        DestroyWindow(dialog);
        return TRUE;
      }
      s->selection = *(const FleetbookSelection *)lParam;
      SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)s);
      if (!NoThrow(false, [&] { return Start(dialog, s); })) End(dialog, s, false);
      return TRUE;
    }
    case WM_COMMAND:
      if (!s) return FALSE;
      return NoThrow((INT_PTR)TRUE, [&] { return Command(dialog, s, wParam, lParam); });
    case WM_NOTIFY: {
      const NMHDR *header = (const NMHDR *)lParam;
      if (s && header && header->idFrom == IDC_DEVICE_LIST && header->code == LVN_KEYDOWN &&
          ((const NMLVKEYDOWN *)lParam)->wVKey == VK_DELETE)
        PostMessageA(dialog, WM_COMMAND, IDC_DELETE, 0);
      return FALSE;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        PostMessageA(GetParent(dialog), WM_COMMAND, FLEETBOOK_CMD_MINIMISE, 0);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (s) {
        CloseStores(s);
        for (HICON icon : s->icons)
          if (icon) DestroyIcon(icon);
        delete s;
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

HWND InstallDialogCreate(HINSTANCE instance, HWND parent, const FleetbookSelection *selection) {
  if (!selection) return NULL;
  HWND dialog = CreateDialogParamA(instance, "IDDC_INSTALLMCN", parent, InstallDialogProc, (LPARAM)selection);
  if (dialog && IsWindow(dialog)) ShowWindow(dialog, SW_SHOW);
  return IsWindow(dialog) ? dialog : NULL;
}
