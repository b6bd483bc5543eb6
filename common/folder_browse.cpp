// The folder chooser: the shell's browse dialog with the suite's caption,
// an initial selection and the refusal of network locations.
#include "folder_browse.h"

#include <shlobj.h>
#include <string.h>

namespace {

// Shows the shell's folder dialog until the user cancels or makes an accepted choice.
// FolderBrowseDialog passes a BrowseState on its stack to BrowseCallback, which sets the caption
// and start folder and, with BIF_RETURNONLYFSDIRS, disables OK for network paths and items without
// a path. The choice is checked for a network path again after the dialog closes.
const char kCaption[] = "フォルダの参照";

struct BrowseState {
  const char *initialFolder;
  bool fileSystemOnly;
};

}  // namespace

extern "C" void FolderBrowseSelectStart(HWND chooser, const char *folder) {
  SendMessageA(chooser, BFFM_SETSELECTIONA, TRUE, (LPARAM)folder);
  // The posted copy selects the folder again once the dialog gets to its queued messages. Only the
  // pointer is queued, so the string must stay valid until then.
  PostMessageA(chooser, BFFM_SETSELECTIONA, TRUE, (LPARAM)folder);
}

namespace {

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM param, LPARAM data) {
  const BrowseState *s = (const BrowseState *)data;
  if (message == BFFM_INITIALIZED) {
    SetWindowTextA(dialog, kCaption);
    if (s->initialFolder && *s->initialFolder) FolderBrowseSelectStart(dialog, s->initialFolder);
  } else if (message == BFFM_SELCHANGED && s->fileSystemOnly) {
    char path[MAX_PATH] = "";
    const bool ok = SHGetPathFromIDListA((LPCITEMIDLIST)param, path) && !IsNetworkLocation(path);
    SendMessageA(dialog, BFFM_ENABLEOK, 0, ok ? 1 : 0);
  }
  return 0;
}

}  // namespace

// Tests only for two leading backslashes, so a network share mapped to a drive letter counts as
// local.
extern "C" int IsNetworkLocation(const char *path) { return path && path[0] == '\\' && path[1] == '\\'; }

extern "C" int FolderBrowseDialog(HWND owner, const char *initialFolder, char *path, int pathSize, UINT flags,
                                  const char *title) {
  if (!path || pathSize < 1) return 0;
  const bool fileSystemOnly = (flags & BIF_RETURNONLYFSDIRS) != 0;
  BrowseState state = {initialFolder, fileSystemOnly};
  const HRESULT com = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
  int result = 0;
  for (;;) {
    char display[MAX_PATH] = "";
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = title;
    info.ulFlags = flags | BIF_NEWDIALOGSTYLE;
    info.lpfn = BrowseCallback;
    info.lParam = (LPARAM)&state;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) break;
    char folder[MAX_PATH] = "";
    const BOOL hasPath = SHGetPathFromIDListA(chosen, folder);
    // The shell allocates the item list, and it is freed here before the loop can go round again.
    CoTaskMemFree(chosen);
    if (fileSystemOnly && hasPath && IsNetworkLocation(folder)) {
      MessageBoxA(owner, "The network location can not be specified", "Select error", MB_OK | MB_ICONERROR);
      continue;
    }
    if ((int)strlen(folder) < pathSize) memcpy(path, folder, strlen(folder) + 1);
    result = 1;
    break;
  }
  // Only a successful CoInitializeEx, S_FALSE included, may be balanced by CoUninitialize.
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}
