// The dialogs of the stored jobs' backup and restore: local folder or
// cloud, the backup folder's name, and the choice (or deletion) of a cloud
// folder.
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "cloud_folders.h"
#include "dialog_common.h"
#include "no_throw.h"
#include "storage_commands.h"
#include "text_field.h"

namespace {

// ---------------------------------------------------------------------
// Local folder or cloud

class TypeDialog : public DialogBase {
 public:
  // type is borrowed and read at start-up: 0 checks the local button, 1 the cloud button, and any
  // other value leaves both unchecked. It is written only in OnOk, so a cancelled dialog leaves
  // the caller's value alone.
  TypeDialog(int *type, WORD local, WORD cloud) : DialogBase(NULL, 0), type_(type), local_(local), cloud_(cloud) {}

  static DialogTemplate Template(const char *caption, WORD local, const char *localText, WORD cloud,
                                 const char *cloudText) {
    DialogTemplate t(AppLangConv(caption), 200, 78);
    // WS_GROUP stands on the first radio button only, which puts both into one group;
    // BS_AUTORADIOBUTTON then clears one as the other is checked.
    t.Item(local, DIALOG_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 16, 10, 170, 12, AppLangConv(localText));
    t.Item(cloud, DIALOG_BUTTON, BS_AUTORADIOBUTTON, 16, 28, 170, 12, AppLangConv(cloudText));
    ButtonPair(t, 190, 56, "OK", AppLangConv("キャンセル"));
    return t;
  }

 private:
  BOOL OnInit(HWND dialog) override {
    // CheckRadioButton takes its first two IDs as the ends of a range and clears the others in it,
    // so local_ has to be the lower ID of the pair.
    if (*type_ == 0 || *type_ == 1) CheckRadioButton(dialog, local_, cloud_, *type_ == 0 ? local_ : cloud_);
    return TRUE;
  }
  void OnOk(HWND dialog) override {
    // With neither button checked both tests fail and *type_ keeps the value it came with.
    if (CheckGet(dialog, local_)) *type_ = 0;
    if (CheckGet(dialog, cloud_)) *type_ = 1;
    Close(dialog, 1);
  }
  int *type_;
  WORD local_, cloud_;
};

// Shared by the backup and restore questions, which differ only in caption, control IDs and texts.
// The result is 1 only for OK; a null type returns 0 before a dialog is built.
int RunType(int *type, HWND owner, const char *caption, WORD local, const char *localText, WORD cloud,
            const char *cloudText) {
  if (!type) return 0;
  TypeDialog d(type, local, cloud);
  return d.RunModal(owner, TypeDialog::Template(caption, local, localText, cloud, cloudText)) == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------
// The backup folder's name: centred the first time in a run, then where
// it was last closed.

DialogPlace gDirNamePlace;  // user-interface thread only

// Edits the caller's buffer, which must hold STORAGE_NAME_SIZE bytes: it supplies the starting
// text and receives the name once OnOk has accepted it. Its place comes from gDirNamePlace, which
// outlives the dialog object.
class DirNameDialog : public DialogBase {
 public:
  explicit DirNameDialog(char *name) : DialogBase(&gDirNamePlace, 0), name_(name) {}

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv("バックアップ先フォルダ"), 240, 60);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 12, 48, 10, AppLangConv("フォルダ名："));
    t.Item(IDC_BACKUP_DIRNAME, DIALOG_EDIT, kEdit, 60, 10, 170, 13, "");
    ButtonPair(t, 230, 38, "OK", AppLangConv("キャンセル"));
    return t;
  }

 private:
  BOOL OnInit(HWND dialog) override {
    // EM_LIMITTEXT counts characters without the terminator, hence the 1 taken off the buffer
    // size.
    SendDlgItemMessageA(dialog, IDC_BACKUP_DIRNAME, EM_LIMITTEXT, STORAGE_NAME_SIZE - 1, 0);
    SetDlgItemTextA(dialog, IDC_BACKUP_DIRNAME, name_);
    return TRUE;
  }
  // StrTrim changes its argument in place, so the text goes through a writable, terminated copy.
  // The field itself is not touched here; OnCommand writes the result back.
  std::string Trimmed(HWND dialog) {
    std::string text = FieldString(dialog, IDC_BACKUP_DIRNAME, STORAGE_NAME_SIZE);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    StrTrim(buffer.data());
    return buffer.data();
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    // Leaving the field shows the trimmed name at once. All other commands return false and stay
    // with DialogBase.
    if (id != IDC_BACKUP_DIRNAME || code != EN_KILLFOCUS) return false;
    SetDlgItemTextA(dialog, IDC_BACKUP_DIRNAME, Trimmed(dialog).c_str());
    return true;
  }
  void OnOk(HWND dialog) override {
    // Trimmed again because Enter presses the default button without taking the focus from the
    // field, so no EN_KILLFOCUS need have come before. A name of blanks alone becomes empty and
    // gets the first message, not the one about separators.
    std::string text = Trimmed(dialog);
    const char *problem = text.empty() ? "フォルダ名を入力してください。"
                          : !IsPlainFileName(text.c_str())
                              ? "このフォルダ名は使えません。\n「/」「:」などの区切り文字や「.」「..」を含まない名前を入力してください。"
                              : NULL;
    if (problem) {
      Notice(dialog, problem, "フォルダ名", MB_OK | MB_ICONEXCLAMATION);
      SetFocus(GetDlgItem(dialog, IDC_BACKUP_DIRNAME));
      return;
    }
    // Reached only with a name that passed both tests; after a refusal the dialog stays open with
    // the focus back in the field and name_ unchanged.
    StrCopyN(name_, STORAGE_NAME_SIZE, text.c_str());
    Close(dialog, 1);
  }
  char *name_;
};

// ---------------------------------------------------------------------
// The choice of a cloud folder

DialogPlace gCloudPlace;  // user-interface thread only
// A command number the dialog posts to itself from OnInit. It must differ from the IDs of the
// dialog's controls, because OnCommand tests it first.
const UINT kFill = 116;

class CloudDialog : public DialogBase {
 public:
  // The connection is copied, so the dialog works on its own data and can wipe it at the end.
  // chosen is borrowed and must hold STORAGE_NAME_SIZE bytes.
  CloudDialog(const FtpConnectInfo *ftp, const char *folder, char *chosen)
      : DialogBase(&gCloudPlace, 0), ftp_(*ftp), folder_(folder), chosen_(chosen) {}
  // The copy of the connection is wiped when the dialog goes.
  ~CloudDialog() override { SecureZeroMemory(&ftp_, sizeof ftp_); }

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv("リストア対象フォルダの選択"), 291, 279);
    // LVS_SINGLESEL keeps the selection to one row, which is why Selected looks for the first
    // selected row and no further.
    t.Item(IDC_CLOUD_FOLDERS, "SysListView32",
           WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 7, 7, 277, 240, "");
    t.Item(IDC_CLOUD_DELETE, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 7, 256, 56, 14, AppLangConv("削除"));
    t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 166, 256, 56, 14, AppLangConv("リストア"));
    t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 228, 256, 56, 14, AppLangConv("キャンセル"));
    return t;
  }

 private:
  // Called by CloudListFolder for the entries of the folder; user carries the dialog's this
  // pointer from Fill. Files are collected as well as folders, and Fill sorts them out later.
  static int Visit(const char *remotePath, const char *name, DWORD attributes, DWORD cLow, DWORD cHigh, DWORD aLow,
                   DWORD aHigh, DWORD wLow, DWORD wHigh, intptr_t user) {
    CloudDialog *d = (CloudDialog *)user;
    CloudEntry e = {};
    e.attributes = attributes;
    e.creation = {cLow, cHigh};
    e.access = {aLow, aHigh};
    e.write = {wLow, wHigh};
    CopyTextField(e.name, sizeof e.name, name);
    CopyTextField(e.remotePath, sizeof e.remotePath, remotePath);
    d->entries_.push_back(e);
    return 1;
  }

  // Reloads entries_ from the cloud and rebuilds the rows from it. Pointers obtained from Selected
  // before this call are invalid after it, since entries_ is cleared.
  void Fill(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CLOUD_FOLDERS);
    entries_.clear();
    ListView_DeleteAllItems(list);
    CloudListFolder(&ftp_, folder_.c_str(), Visit, (intptr_t)this);
    int row = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const CloudEntry &e = entries_[i];
      // Files are skipped but keep their place in entries_, so row and index can differ. With a
      // file at 0 and folders at 1 and 2, rows 0 and 1 carry the lParam values 1 and 2.
      if (!(e.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      LVITEMA item = {};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = row;
      item.pszText = (char *)e.name;
      item.lParam = (LPARAM)i;
      int at = (int)SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
      FILETIME local;
      SYSTEMTIME t;
      // Stays empty if either time conversion fails, so the row appears without a date. Otherwise
      // the file time is turned into local time and shown like "2024-03-05 09:07".
      char text[32] = "";
      if (FileTimeToLocalFileTime(&e.write, &local) && FileTimeToSystemTime(&local, &t))
        snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
      LVITEMA sub = {};
      sub.iSubItem = 1;
      sub.pszText = text;
      SendMessageA(list, LVM_SETITEMTEXTA, at, (LPARAM)&sub);
      ++row;
    }
  }

  // Goes from the selected row through its lParam to the entry. NULL means no selection or an
  // index outside entries_; the result points into entries_ and lasts until the next Fill.
  const CloudEntry *Selected(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CLOUD_FOLDERS);
    int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    if (row < 0) return NULL;
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // The cast to size_t turns a negative lParam into a huge number, so one comparison covers both
    // ends of the range.
    if (!SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item) || (size_t)item.lParam >= entries_.size()) return NULL;
    return &entries_[(size_t)item.lParam];
  }

  BOOL OnInit(HWND dialog) override {
    HWND list = GetDlgItem(dialog, IDC_CLOUD_FOLDERS);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    const char *titles[2] = {AppLangConv("フォルダ名"), AppLangConv("更新日時")};
    const int widths[2] = {230, 120};
    for (int i = 0; i < 2; ++i) {
      LVCOLUMNA column = {};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.pszText = (char *)titles[i];
      column.cx = widths[i];
      SendMessageA(list, LVM_INSERTCOLUMNA, i, (LPARAM)&column);
    }
    // Posted, not called: the message is handled only after OnInit has returned, so the cloud
    // listing does not hold up the dialog's initialisation.
    PostMessageA(dialog, WM_COMMAND, kFill, 0);
    return TRUE;
  }

  void OnOk(HWND dialog) override {
    const CloudEntry *e = Selected(dialog);
    if (!e) {
      Notice(dialog, "フォルダが選択されていません。", "フォルダ選択", MB_OK | MB_ICONINFORMATION);
      return;
    }
    // The caller gets the full remote path, not the name shown in the list.
    StrCopyN(chosen_, STORAGE_NAME_SIZE, e->remotePath);
    Close(dialog, 1);
  }

  bool OnCommand(HWND dialog, WORD id, WORD) override {
    if (id == kFill) {
      Fill(dialog);
      return true;
    }
    if (id != IDC_CLOUD_DELETE) return false;
    const CloudEntry *e = Selected(dialog);
    if (!e) return true;
    // The path is copied because e points into entries_, which the Fill after a deletion empties.
    const std::string path = e->remotePath;
    // The name's length plus 512 bytes leaves room for the fixed question around it; snprintf cuts
    // the text if a translation is longer.
    std::vector<char> text(strlen(e->name) + 512);
    snprintf(text.data(), text.size(),
             AppLangConv("次のクラウドストレージフォルダを削除しようとしています:\n\"%s\"\n本当に削除してもよろしいですか？"
                         "\n\n※一度削除すると、元には戻せません。"),
             e->name);
    // MB_DEFBUTTON2 makes No the default, so pressing Enter by reflex does not delete the folder.
    if (MessageBoxA(dialog, text.data(), AppLangConv("フォルダの削除"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
        IDYES)
      return true;
    // The list is read again only after success; a failed deletion leaves the rows as they were.
    if (CloudTreeDelete(&ftp_, path.c_str(), 1, dialog)) {
      Notice(dialog, "フォルダの削除が完了しました。", "フォルダの削除", MB_OK | MB_ICONINFORMATION);
      Fill(dialog);
    } else {
      Notice(dialog, "フォルダの削除は正しく行われませんでした。", "フォルダの削除", MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
  }

  FtpConnectInfo ftp_;
  std::string folder_;
  char *chosen_;
  // Backs the rows' lParam indexes, so it may change only together with the list, as Fill does.
  std::vector<CloudEntry> entries_;
};

}  // namespace

// type is both the preselection and the answer, 0 for local and 1 for cloud. NoThrowAt keeps
// exceptions from crossing the C interface and gives 0 in their place, the same result as a
// cancel.
extern "C" int BackupTypeDialog(int *type, HWND owner) {
  return NoThrowAt(__func__, 0, [&] {
    return RunType(type, owner, "バックアップ方法の選択", IDC_BACKUP_LOCAL, "ローカルフォルダに書き出す",
                   IDC_BACKUP_CLOUD, "クラウドストレージにアップロード");
  });
}

extern "C" int RestoreTypeDialog(int *type, HWND owner) {
  return NoThrowAt(__func__, 0, [&] {
    return RunType(type, owner, "リストア方法の選択", IDC_RESTORE_LOCAL, "ローカルフォルダから読み込む",
                   IDC_RESTORE_CLOUD, "クラウドストレージからダウンロード");
  });
}

// name must be a buffer of STORAGE_NAME_SIZE bytes holding a terminated string, since it is shown
// as the proposal before being overwritten on OK.
extern "C" int BackupDirNameDialog(char *name, HWND owner) {
  if (!name) return 0;
  return NoThrowAt(__func__, 0, [&] {
    DirNameDialog d(name);
    return d.RunModal(owner, DirNameDialog::Template()) == 1 ? 1 : 0;
  });
}

extern "C" int CloudFolderSelectDialog(HWND owner, const FtpConnectInfo *ftp, const char *remoteFolder, char *chosen) {
  if (!ftp || !remoteFolder || !chosen) return 0;
  return NoThrowAt(__func__, 0, [&] {
    std::string folder = remoteFolder;
    // The folder is listed with a closing slash: "backup" becomes "backup/", "backup/" stays as it
    // is, and an empty path becomes "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    CloudDialog d(ftp, folder.c_str(), chosen);
    return d.RunModal(owner, CloudDialog::Template()) == 1 ? 1 : 0;
  });
}
