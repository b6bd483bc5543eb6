// The port dialogs: the virtual device (a printer queue) and the port
// typed or chosen, checked before they are taken. A good port becomes the
// current one and is written into the port-settings file; a bad one gets a
// message and the dialog stays open with the old port still in force.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <winspool.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialog_base.h"
#include "dialog_fields.h"
#include "no_throw.h"
#include "spool.h"
#include "spool_internal.h"
#include "text_field.h"

namespace {

// The dialogs put a typed device and port through jSplCheckPort, which sorts the port by form in a
// fixed order: digits after the last colon, a path, other text, then a blank port with a queue
// name. PortDialogBox::OnOk runs that check, then SplSetCurrentPort, and copies the fields into
// the caller's buffers only after both succeed. The two exported dialog calls share RunPortDialog
// and differ in the settings file they pass.
enum { kVrdev = 100, kPort = 101 };

bool IsFolder(const std::string &path) {
  DWORD a = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
  // count as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder part of a path (double-byte safe), empty for none.
std::string FolderOf(const char *path) {
  const char *last = NULL;
  // In a double-byte code page the second byte of a character can equal '\\'; CharNextA steps over
  // the whole character, so such a byte is not taken for a separator.
  for (const char *p = path; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/') last = p;
  if (!last) return std::string();
  std::string folder(path, (size_t)(last - path));
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';  // "C:" alone is the drive's current folder
  return folder;
}

bool QueueExists(const char *name) {
  HANDLE printer = NULL;
  // Opening the queue is the test itself; the handle is closed at once and no document is started.
  if (!OpenPrinterA((LPSTR)name, &printer, NULL)) return false;
  ClosePrinter(printer);
  return true;
}

bool HostResolves(const std::string &host) {
  WSADATA data;
  // Winsock counts its startups, so the WSACleanup below undoes just this one and leaves a running
  // TCP job's startup in force.
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *list = NULL;
  // Only the name is looked up and no connection is tried, so a known host with nothing listening
  // on the port still passes.
  const bool ok = getaddrinfo(host.c_str(), NULL, &hints, &list) == 0;
  if (list) freeaddrinfo(list);
  WSACleanup();
  return ok;
}

// A port that ends in ":" and digits is meant as a TCP port.
bool LooksLikeTcp(const char *port, std::string *host) {
  const char *colon = strrchr(port, ':');
  if (!colon || !colon[1] || strspn(colon + 1, "0123456789") != strlen(colon + 1)) return false;
  host->assign(port, (size_t)(colon - port));
  return true;
}

void Say(char *message, const char *format, const char *value = "") {
  // A message buffer must hold 256 bytes; longer text is cut. Formats without %s ignore the empty
  // default value.
  if (message) snprintf(message, 256, format, value);
}

std::vector<std::string> Queues() {
  std::vector<std::string> names;
  DWORD needed = 0, count = 0;
  // The first call has no buffer and only reports the size needed; zero means there is nothing to
  // list.
  EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, NULL, 4, NULL, 0, &needed, &count);
  if (!needed) return names;
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, NULL, 4, buffer.data(), needed, &needed, &count))
    return names;
  // The names pointed to lie in the same buffer as the records, so they are copied into strings
  // before it is freed.
  const PRINTER_INFO_4A *info = (const PRINTER_INFO_4A *)buffer.data();
  for (DWORD i = 0; i < count; ++i)
    if (info[i].pPrinterName) names.push_back(info[i].pPrinterName);
  return names;
}

// Borrows the caller's buffers for the length of the modal run; both are read at the start and
// written on a good OK.
struct PortDialog {
  char *vrdev;
  char *port;
  const char *file;  // NULL: the port-settings file last saved
};

class PortDialogBox : public DialogBase {
 public:
  explicit PortDialogBox(PortDialog *d) : DialogBase(nullptr, 0, kDialogAsTemplate), d_(d) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    HWND combo = GetDlgItem(dialog, kVrdev);
    for (const std::string &q : Queues()) ComboAdd(combo, q.c_str());
    SendMessageA(combo, CB_LIMITTEXT, SPL_PATH_SIZE - 1, 0);
    // The device is set as text, not as a list selection, so a queue that is no longer installed
    // still shows.
    SetWindowTextA(combo, d_->vrdev);
    FieldLimit(dialog, kPort, SPL_PATH_SIZE);
    FieldSetText(dialog, kPort, d_->port);
    return TRUE;
  }
  void OnOk(HWND dialog) override {
    char vrdev[SPL_PATH_SIZE] = "", port[SPL_PATH_SIZE] = "", reason[256] = "";
    FieldText(dialog, kVrdev, vrdev, sizeof vrdev);
    FieldText(dialog, kPort, port, sizeof port);
    if (!jSplCheckPort(vrdev, port, reason)) {
      MessageBoxA(dialog, reason, "出力ポートエラー", MB_OK | MB_ICONWARNING);
      SetFocus(GetDlgItem(dialog, kPort));
      return;
    }
    // This comes before the copies below: if the settings file cannot be written, the caller's
    // values and the current port both stay as they were.
    if (!SplSetCurrentPort(vrdev, port, d_->file)) {
      MessageBoxA(dialog, "出力ポートの設定を保存できませんでした。", "出力ポートエラー", MB_OK | MB_ICONERROR);
      return;
    }
    // Copies all 260 bytes, not just the text, so the caller's buffers must have the full size.
    memcpy(d_->vrdev, vrdev, sizeof vrdev);
    memcpy(d_->port, port, sizeof port);
    Close(dialog, 1);
  }
  bool OnCommand(HWND, WORD, WORD) override { return true; }

 private:
  PortDialog *d_;
};

int RunPortDialog(HWND owner, char *vrdev, char *port, const char *file) {
  if (!vrdev || !port) return 0;
  return NoThrow(0, [&]() -> int {
    // The fields are the caller's 260 bytes: read them no further.
    vrdev[SPL_PATH_SIZE - 1] = port[SPL_PATH_SIZE - 1] = '\0';
    DialogTemplate t("出力ポートの設定", 260, 86);
    t.Item(0, DIALOG_STATIC, SS_LEFT, 8, 10, 60, 10, "仮想デバイス：");
    // The height of 120 includes the dropped-down list, not just the closed box.
    t.Item(kVrdev, DIALOG_COMBOBOX, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 70, 8, 182, 120, "");
    t.Item(0, DIALOG_STATIC, SS_LEFT, 8, 28, 60, 10, "出力ポート：");
    t.Item(kPort, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 26, 182, 12, "");
    t.Item(0, DIALOG_STATIC, SS_LEFT, 8, 44, 244, 10, "ホスト名:ポート番号、出力ファイルのパス、または空欄 (仮想デバイスへ出力)");
    t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 146, 64, 50, 14, "OK");
    t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 202, 64, 50, 14, "キャンセル");
    PortDialog d = {vrdev, port, file};
    PortDialogBox box(&d);
    INT_PTR result = box.RunModal(owner, t);
    // Any result other than the 1 given to Close, a failed dialog included, becomes 0.
    return result == 1 ? 1 : 0;
  });
}

}  // namespace

extern "C" int jSplCheckPort(const char *vrdev, const char *port, char *message) {
  if (message) message[0] = '\0';
  if (!vrdev || !port) {
    Say(message, "ポートが指定されていません。");
    return 0;
  }
  return NoThrow(0, [&]() -> int {
    std::string host;
    if (*port && LooksLikeTcp(port, &host)) {
      // The range is tested before the lookup, so a bad number is refused without waiting on the
      // network.
      if (!SplIsTcpPort(port)) {
        Say(message, "ポート番号が正しくありません (1～65535): %s", port);
        return 0;
      }
      if (!HostResolves(host)) {
        Say(message, "ホストが見つかりません: %s", host.c_str());
        return 0;
      }
      return 1;
    }
    // From here the port is not in TCP form. A bare name such as "printer" has no separator and
    // drops to the form message below.
    if (SplIsFilePort(port)) {
      std::string folder = FolderOf(port);
      if (folder.empty() || !IsFolder(folder)) {
        Say(message, "出力ファイルのフォルダがありません: %s", folder.c_str());
        return 0;
      }
      // For "C:\\out\\" FolderOf gives "C:\\out", which exists, so the whole path must be tested
      // too to catch a missing file name.
      if (IsFolder(port)) {
        Say(message, "出力ファイルの名前がありません: %s", port);
        return 0;
      }
      return 1;
    }
    if (*port) {
      Say(message, "ポートの形式が正しくありません (ホスト名:ポート番号 または 出力ファイルのパス): %s", port);
      return 0;
    }
    // The device counts only when the port is blank, the same precedence jSplOpen uses.
    if (!*vrdev) {
      Say(message, "ポートが指定されていません。");
      return 0;
    }
    if (!QueueExists(vrdev)) {
      Say(message, "プリンタキューがありません: %s", vrdev);
      return 0;
    }
    return 1;
  });
}

extern "C" int jSplGetDevicePortDlg(HWND owner, char *vrdev, char *port) {
  return RunPortDialog(owner, vrdev, port, NULL);
}

extern "C" int jSplGetDevicePortNetworkDlg(HWND owner, char *vrdev, char *port, const char *deviceFile) {
  // An empty name must stop here, since SplSetCurrentPort would otherwise write to the file last
  // given to jSplSaveDevicePort.
  if (!deviceFile || !*deviceFile) return 0;
  return RunPortDialog(owner, vrdev, port, deviceFile);
}
