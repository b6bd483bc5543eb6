// The open and save dialog with the suite's filter text ("description|
// pattern|" pairs) and the folder-browse dialog.
#include "base_internal.h"
#include "folder_browse.h"
#include <commdlg.h>
#include <shlobj.h>
#include <string>

namespace {

// The open/save description kept from the first call to the end of the
// process, so that the next dialog opens with the filter chosen last.
// User-interface thread only.
OPENFILENAMEA gOpenRecord;
bool gOpenRecordReady = false;

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data) FolderBrowseSelectStart(dialog, (const char *)data);
  return 0;
}

}  // namespace

// The bars of the filter become NULs in place, as callers expect; the
// dialog is given a copy that always ends with an empty entry, so a text
// without its closing bar cannot make it read past the caller's buffer.
extern "C" int jFilesOpen(HWND owner, int save, char *path, char *filter) {
  if (!path) return -1;
  return NoThrow(-1, [&] {
    if (!gOpenRecordReady) {
      memset(&gOpenRecord, 0, sizeof gOpenRecord);
      gOpenRecordReady = true;
    }
    std::string pairs;
    if (filter) {
      size_t len = strlen(filter);
      for (size_t i = 0; i < len; i += (IsDBCSLeadByte((BYTE)filter[i]) && filter[i + 1]) ? 2 : 1)
        if (filter[i] == '|') filter[i] = '\0';
      pairs.assign(filter, len);
      pairs.append(2, '\0');
    }
    char folder[MAX_PATH], name[MAX_PATH];
    jFilesSplitPath(path, folder, name);
    OPENFILENAMEA &r = gOpenRecord;
    r.lStructSize = sizeof r;
    r.hwndOwner = owner;
    r.hInstance = gBaseInstance;
    r.lpstrFilter = filter ? pairs.c_str() : NULL;
    r.lpstrCustomFilter = NULL;
    r.nMaxCustFilter = 0;
    r.lpstrFile = name;
    r.nMaxFile = MAX_PATH;
    r.lpstrFileTitle = NULL;
    r.lpstrInitialDir = folder;
    r.lpstrTitle = NULL;
    r.lpstrDefExt = NULL;
    r.lpfnHook = NULL;
    r.lpTemplateName = NULL;
    r.Flags = save ? (OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT)
                   : (OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    BOOL ok = save ? GetSaveFileNameA(&r) : GetOpenFileNameA(&r);
    r.lpstrFilter = NULL;
    r.lpstrFile = NULL;
    r.lpstrInitialDir = NULL;
    if (!ok) return -1;
    CopyTextField(path, MAX_PATH, name);
    return (int)r.nFilterIndex;
  });
}

// A chosen folder whose path does not fit the caller's buffer, or that has
// no file-system path, is reported as not chosen; the buffer stays.
extern "C" int jFilesGetFolderName(HWND owner, const char *start, char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pidlRoot = NULL;
  info.pszDisplayName = NULL;
  info.lpszTitle = jRegsLangConv(gBaseLangTable, "\n必要なﾌｫﾙﾀﾞを選択してください");
  info.ulFlags = BIF_EDITBOX;
  info.lpfn = BrowseCallback;
  info.lParam = (LPARAM)start;
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  if (!item) return 0;
  char chosen[MAX_PATH] = "";
  BOOL ok = SHGetPathFromIDListA(item, chosen);
  IMalloc *shellMalloc = NULL;
  if (SUCCEEDED(SHGetMalloc(&shellMalloc)) && shellMalloc) {
    shellMalloc->Free(item);
    shellMalloc->Release();
  }
  size_t len = strlen(chosen);
  if (!ok || len >= (size_t)size) return 0;
  memcpy(buffer, chosen, len + 1);
  return 1;
}
