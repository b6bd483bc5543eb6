// Whole-file writes and path helpers shared by the library's writers.
//
// Every file the library writes is written whole: the bytes go to a fresh
// temporary file in the target's folder, every write checked, and the
// temporary file then replaces the target. A write that fails anywhere
// leaves the old file as it was.
#include "tintra_internal.h"

#include <stdio.h>

bool TintraWriteWholeFile(const char *path, const void *data, size_t size) {
  if (!path || !*path || strlen(path) >= MAX_PATH) return false;
  char folder[MAX_PATH] = "", temp[MAX_PATH];
  jFilesSplitPath(path, folder, NULL);
  if (!folder[0]) strcpy(folder, ".");
  if (!GetTempFileNameA(folder, "tnt", 0, temp)) return false;
  HANDLE file = CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileA(temp);
    return false;
  }
  bool ok = true;
  const uint8_t *p = (const uint8_t *)data;
  size_t done = 0;
  while (ok && done < size) {
    DWORD chunk = (DWORD)(size - done > (1u << 20) ? (1u << 20) : size - done), wrote = 0;
    ok = WriteFile(file, p + done, chunk, &wrote, NULL) && wrote == chunk;
    done += wrote;
  }
  ok = FlushFileBuffers(file) && ok;
  ok = CloseHandle(file) && ok;
  if (ok) ok = MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileA(temp);
  return ok;
}

const char *TintraPathExtension(const char *path) {
  if (!path) return "";
  const char *dot = NULL;
  for (const char *p = path; *p; p = CharNextA(p)) {
    if (*p == '\\' || *p == '/' || *p == ':')
      dot = NULL;
    else if (*p == '.')
      dot = p;
  }
  return dot ? dot : "";
}
