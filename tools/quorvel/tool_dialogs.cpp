// The small dialogs of the separation tool: environment (folders and the
// two switches), version, sending the plates into the send folder, and the
// help page.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "quorvel_internal.h"
#include "quorvel_rc.h"
#include "dialog_base.h"
#include "dialog_fields.h"
#include "text_field.h"

namespace {

// ---------------------------------------------------------------------
// Environment

class EnvironmentDialogBox : public DialogBase {
 public:
  // Keeps the caller's pointer without copying the settings, so they must outlive the modal run.
  // Nothing is written to them before OnOk.
  explicit EnvironmentDialogBox(SeparatorSettings *s) : DialogBase(nullptr, IDCANCEL, kDialogAsTemplate), s_(s) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    FieldLimit(dialog, IDC_ENV_SCREEN, MAX_PATH);
    FieldLimit(dialog, IDC_ENV_SEND, MAX_PATH);
    FieldSetText(dialog, IDC_ENV_SCREEN, s_->separationFolder);
    FieldSetText(dialog, IDC_ENV_SEND, s_->sendFolder);
    // A switch is shown ticked for the value 1 and for no other; any other stored number appears
    // unticked.
    CheckSet(dialog, IDC_ENV_DELETE, s_->deleteFiles == 1);
    CheckSet(dialog, IDC_ENV_SEND_END, s_->sendEnd == 1);
    return TRUE;
  }
  // Handles the two browse buttons, each paired with its own edit field, and returns false for
  // other controls. The folder already typed is the picker's start. When the picker reports
  // failure the field keeps its text, and a chosen folder reaches the settings through OnOk, not
  // here.
  bool OnCommand(HWND dialog, WORD id, WORD) override {
    if (id != IDC_ENV_SCREEN_BROWSE && id != IDC_ENV_SEND_BROWSE) return false;
    const int edit = id == IDC_ENV_SCREEN_BROWSE ? IDC_ENV_SCREEN : IDC_ENV_SEND;
    char start[MAX_PATH] = "", chosen[MAX_PATH] = "";
    FieldText(dialog, edit, start, sizeof start);
    if (jFilesGetFolderName(dialog, start, chosen, sizeof chosen)) FieldSetText(dialog, edit, chosen);
    return true;
  }
  void OnOk(HWND dialog) override {
    FieldText(dialog, IDC_ENV_SCREEN, s_->separationFolder, sizeof s_->separationFolder);
    FieldText(dialog, IDC_ENV_SEND, s_->sendFolder, sizeof s_->sendFolder);
    CheckRead(dialog, IDC_ENV_DELETE, &s_->deleteFiles);
    CheckRead(dialog, IDC_ENV_SEND_END, &s_->sendEnd);
    Close(dialog, IDOK);
  }

 private:
  SeparatorSettings *s_;
};

// ---------------------------------------------------------------------
// Version

class VersionDialogBox : public DialogBase {
 public:
  VersionDialogBox() : DialogBase(nullptr, IDCANCEL, kDialogAsTemplate) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    FieldSetText(dialog, IDC_VERSION_NAME, QUORVEL_NAME "   " QUORVEL_VERSION);
    FieldSetText(dialog, IDC_VERSION_NOTICE, Tr("色分解と網点出力のツールです。"));
    return TRUE;
  }
};

// ---------------------------------------------------------------------
// Sending

const int kSendChecks[4] = {IDC_SEND_CHECK_C, IDC_SEND_CHECK_M, IDC_SEND_CHECK_Y, IDC_SEND_CHECK_K};
// Index i means the same plate here, in kSendChecks and in the paths given to SendDialog: C, M, Y,
// K.
const int kSendLabels[4] = {IDC_SEND_LABEL_C, IDC_SEND_LABEL_M, IDC_SEND_LABEL_Y, IDC_SEND_LABEL_K};

// Where the send dialog was when it last closed in this run.
DialogPlace gSendDialogPlace;

// Returns a pointer into path, not a copy, so it lives as long as the argument. "C:\out\c.tif"
// gives "c.tif", a path without a separator comes back whole, and one that ends in a separator
// gives an empty name.
const char *FileNameOf(const char *path) {
  const char *name = path;
  // CharNextA steps over whole characters: in the Japanese code page the second byte of a
  // character can equal the backslash, and a bytewise scan would cut the name there.
  for (const char *p = path; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return name;
}

class SendDialogBox : public DialogBase {
 public:
  // Both pointers are borrowed; SendDialog keeps the box on its stack and the arguments stay valid
  // until RunModal returns.
  SendDialogBox(const SeparatorSettings *settings, const char (*paths)[MAX_PATH])
      : DialogBase(&gSendDialogPlace, 0, kDialogAsTemplate), settings_(settings), paths_(paths) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    for (int i = 0; i < 4; ++i) {
      // An empty path marks a plate that is not there: its box is unticked and disabled and its
      // label blank.
      const bool has = paths_[i][0] != '\0';
      CheckSet(dialog, kSendChecks[i], has);
      EnableWindow(GetDlgItem(dialog, kSendChecks[i]), has);
      FieldSetText(dialog, kSendLabels[i], has ? FileNameOf(paths_[i]) : "");
    }
    return TRUE;
  }
  // Collects the ticked plates in C, M, Y, K order and hands them to SendFiles. The dialog closes
  // after either message, so a failed send is not retried from here.
  void OnOk(HWND dialog) override {
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i)
      if (paths_[i][0] && CheckGet(dialog, kSendChecks[i])) files.push_back(paths_[i]);
    if (SendFiles(files, settings_->sendFolder))
      MessageBoxA(dialog, Tr("送信を完了しました。"), QUORVEL_NAME, MB_OK | MB_ICONINFORMATION);
    else
      MessageBoxA(dialog, Tr("一部または全部のファイルの送信に失敗しました。"), QUORVEL_NAME, MB_OK | MB_ICONERROR);
    Close(dialog, 1);
  }

 private:
  const SeparatorSettings *settings_;
  const char (*paths_)[MAX_PATH];
};

}  // namespace

INT_PTR EnvironmentDialog(HWND owner, SeparatorSettings *settings) {
  if (!settings) return 0;
  EnvironmentDialogBox box(settings);
  return box.RunModal(QuorvelInstance(), Tr("ENVSETUPDLG"), owner);
}

INT_PTR VersionDialog(HWND owner) {
  VersionDialogBox box;
  return box.RunModal(QuorvelInstance(), Tr("VERSIONDLG"), owner);
}

INT_PTR SendDialog(HWND owner, const SeparatorSettings *settings, const char paths[4][MAX_PATH]) {
  if (!settings || !paths) return 0;
  SendDialogBox box(settings, paths);
  return box.RunModal(QuorvelInstance(), Tr("FILESENDDLG"), owner);
}

// Copies in list order and stops at the first failure; files copied before it stay in the folder.
// A null or empty folder fails before any copy.
bool SendFiles(const std::vector<std::string> &files, const char *folder) {
  bool ok = folder && *folder;
  for (const std::string &file : files) {
    if (!ok) break;
    const std::string target = std::string(folder) + "\\" + FileNameOf(file.c_str());
    // The strict comparison leaves room for the terminating null within MAX_PATH. FALSE lets
    // CopyFileA replace a file of the same name.
    ok = target.size() < MAX_PATH && CopyFileA(file.c_str(), target.c_str(), FALSE);
  }
  return ok;
}

// Both parts are quoted so that paths with spaces stay single arguments; a null part becomes an
// empty pair of quotes.
std::string HelpCommandLine(const char *program, const char *helpPath) {
  return std::string("\"") + (program ? program : "") + "\" \"" + (helpPath ? helpPath : "") + "\"";
}

bool ShowHelp(const char *helpPath) {
  if (!helpPath || !*helpPath) return false;
  char folder[MAX_PATH] = "", program[MAX_PATH] = "";
  CopyTextField(folder, sizeof folder, helpPath);
  const char *name = FileNameOf(helpPath);
  // Cuts the copy just before the name: in "D:\doc\help.htm" the name starts at 7, so index 6 ends
  // the folder as "D:\doc". A bare file name gives an empty folder.
  folder[name - helpPath > 0 ? name - helpPath - 1 : 0] = '\0';
  // FindExecutableA reports success by a value above 32; lower values are error codes.
  if ((INT_PTR)FindExecutableA(name, folder, program) <= 32 || !program[0]) return false;
  std::string line = HelpCommandLine(program, helpPath);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESHOWWINDOW;
  start.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &start, &process)) return false;
  // Closing the handles does not end the viewer; it runs on by itself and nothing here waits for
  // it.
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  return true;
}
