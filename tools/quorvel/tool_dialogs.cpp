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
#include "text_field.h"

namespace {

// ---------------------------------------------------------------------
// Environment

INT_PTR CALLBACK EnvironmentProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  SeparatorSettings *s = (SeparatorSettings *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      s = (SeparatorSettings *)lParam;
      SendDlgItemMessageA(dialog, IDC_ENV_SCREEN, EM_LIMITTEXT, MAX_PATH - 1, 0);
      SendDlgItemMessageA(dialog, IDC_ENV_SEND, EM_LIMITTEXT, MAX_PATH - 1, 0);
      SetDlgItemTextA(dialog, IDC_ENV_SCREEN, s->separationFolder);
      SetDlgItemTextA(dialog, IDC_ENV_SEND, s->sendFolder);
      CheckDlgButton(dialog, IDC_ENV_DELETE, s->deleteFiles == 1 ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_ENV_SEND_END, s->sendEnd == 1 ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDC_ENV_SCREEN_BROWSE || id == IDC_ENV_SEND_BROWSE) {
        const int edit = id == IDC_ENV_SCREEN_BROWSE ? IDC_ENV_SCREEN : IDC_ENV_SEND;
        char start[MAX_PATH] = "", chosen[MAX_PATH] = "";
        GetDlgItemTextA(dialog, edit, start, sizeof start);
        if (jFilesGetFolderName(dialog, start, chosen, sizeof chosen)) SetDlgItemTextA(dialog, edit, chosen);
        return TRUE;
      }
      if (id == IDOK) {
        GetDlgItemTextA(dialog, IDC_ENV_SCREEN, s->separationFolder, sizeof s->separationFolder);
        GetDlgItemTextA(dialog, IDC_ENV_SEND, s->sendFolder, sizeof s->sendFolder);
        s->deleteFiles = IsDlgButtonChecked(dialog, IDC_ENV_DELETE) == BST_CHECKED ? 1 : 0;
        s->sendEnd = IsDlgButtonChecked(dialog, IDC_ENV_SEND_END) == BST_CHECKED ? 1 : 0;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// ---------------------------------------------------------------------
// Version

INT_PTR CALLBACK VersionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dialog, IDC_VERSION_NAME, QUORVEL_NAME "   " QUORVEL_VERSION);
      SetDlgItemTextA(dialog, IDC_VERSION_NOTICE, Tr("色分解と網点出力のツールです。"));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------
// Sending

const int kSendChecks[4] = {IDC_SEND_CHECK_C, IDC_SEND_CHECK_M, IDC_SEND_CHECK_Y, IDC_SEND_CHECK_K};
const int kSendLabels[4] = {IDC_SEND_LABEL_C, IDC_SEND_LABEL_M, IDC_SEND_LABEL_Y, IDC_SEND_LABEL_K};

struct SendState {
  const SeparatorSettings *settings;
  const char (*paths)[MAX_PATH];
};

// Where the send dialog was when it last closed in this run.
RECT gSendDialogRect = {0, 0, 0, 0};

const char *FileNameOf(const char *path) {
  const char *name = path;
  for (const char *p = path; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return name;
}

INT_PTR CALLBACK SendProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  SendState *s = (SendState *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      s = (SendState *)lParam;
      for (int i = 0; i < 4; ++i) {
        const bool has = s->paths[i][0] != '\0';
        CheckDlgButton(dialog, kSendChecks[i], has ? BST_CHECKED : BST_UNCHECKED);
        EnableWindow(GetDlgItem(dialog, kSendChecks[i]), has);
        SetDlgItemTextA(dialog, kSendLabels[i], has ? FileNameOf(s->paths[i]) : "");
      }
      if (gSendDialogRect.right > gSendDialogRect.left)
        SetWindowPos(dialog, NULL, gSendDialogRect.left, gSendDialogRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        std::vector<std::string> files;
        for (int i = 0; i < 4; ++i)
          if (s->paths[i][0] && IsDlgButtonChecked(dialog, kSendChecks[i]) == BST_CHECKED) files.push_back(s->paths[i]);
        if (SendFiles(files, s->settings->sendFolder))
          MessageBoxA(dialog, Tr("送信を完了しました。"), QUORVEL_NAME, MB_OK | MB_ICONINFORMATION);
        else
          MessageBoxA(dialog, Tr("一部または全部のファイルの送信に失敗しました。"), QUORVEL_NAME, MB_OK | MB_ICONERROR);
        GetWindowRect(dialog, &gSendDialogRect);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        GetWindowRect(dialog, &gSendDialogRect);
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

INT_PTR EnvironmentDialog(HWND owner, SeparatorSettings *settings) {
  if (!settings) return 0;
  return DialogBoxParamA(QuorvelInstance(), Tr("ENVSETUPDLG"), owner, EnvironmentProc, (LPARAM)settings);
}

INT_PTR VersionDialog(HWND owner) {
  return DialogBoxParamA(QuorvelInstance(), Tr("VERSIONDLG"), owner, VersionProc, 0);
}

INT_PTR SendDialog(HWND owner, const SeparatorSettings *settings, const char paths[4][MAX_PATH]) {
  if (!settings || !paths) return 0;
  SendState state = {settings, paths};
  return DialogBoxParamA(QuorvelInstance(), Tr("FILESENDDLG"), owner, SendProc, (LPARAM)&state);
}

bool SendFiles(const std::vector<std::string> &files, const char *folder) {
  bool ok = folder && *folder;
  for (const std::string &file : files) {
    if (!ok) break;
    const std::string target = std::string(folder) + "\\" + FileNameOf(file.c_str());
    ok = target.size() < MAX_PATH && CopyFileA(file.c_str(), target.c_str(), FALSE);
  }
  return ok;
}

std::string HelpCommandLine(const char *program, const char *helpPath) {
  return std::string("\"") + (program ? program : "") + "\" \"" + (helpPath ? helpPath : "") + "\"";
}

bool ShowHelp(const char *helpPath) {
  if (!helpPath || !*helpPath) return false;
  char folder[MAX_PATH] = "", program[MAX_PATH] = "";
  CopyTextField(folder, sizeof folder, helpPath);
  const char *name = FileNameOf(helpPath);
  folder[name - helpPath > 0 ? name - helpPath - 1 : 0] = '\0';
  if ((INT_PTR)FindExecutableA(name, folder, program) <= 32 || !program[0]) return false;
  std::string line = HelpCommandLine(program, helpPath);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESHOWWINDOW;
  start.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &start, &process)) return false;
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  return true;
}
