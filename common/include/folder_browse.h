// The folder chooser of the suite's programs.
#ifndef SUITE_FOLDER_BROWSE_H
#define SUITE_FOLDER_BROWSE_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Shows the system's folder chooser (new dialog style plus flags) with the
// title, its caption "フォルダの参照", and the initial folder selected when
// one is given. With BIF_RETURNONLYFSDIRS a network location (a path that
// begins with two backslashes) cannot be confirmed: it is refused with a
// message and the chooser opens again. 1 with the chosen folder in path
// (only when it is shorter than pathSize, else path is left as it was);
// 0 when cancelled or for a missing path.
int FolderBrowseDialog(HWND owner, const char *initialFolder, char *path, int pathSize, UINT flags,
                       const char *title);

// Selects the folder in a folder chooser that has just reported itself
// ready (BFFM_INITIALIZED), and asks once more from the chooser's queue: its
// folder tree may still be filling at the first request (seen under Wine on
// a loaded machine). The folder text must stay valid while the chooser runs.
void FolderBrowseSelectStart(HWND chooser, const char *folder);

// 1 for a path that names a network location ("\\server\share...").
int IsNetworkLocation(const char *path);

#ifdef __cplusplus
}
#endif

#endif
