// Removal of files, read-only ones too, and of a folder with everything
// below it.
#include "folder_tree.h"

#include <windows.h>

#include <string>

// Deletes depth first: RemoveFolderTree empties a folder through RemoveFileEvenReadOnly and calls
// to itself, then removes the folder. A failure on one entry does not stop the loop; it shows in
// the result because RemoveDirectoryA refuses a folder that is not empty.
extern "C" int RemoveFileEvenReadOnly(const char *path) {
  if (!path || !*path) return 0;
  if (DeleteFileA(path)) return 1;
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !(attributes & FILE_ATTRIBUTE_READONLY))
    return 0;
  if (!SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY)) return 0;
  if (DeleteFileA(path)) return 1;
  // The file is still there, so it gets its read-only attribute back.
  SetFileAttributesA(path, attributes);
  return 0;
}

extern "C" int RemoveFolderTree(const char *folder) {
  if (!folder || !*folder) return 0;
  std::string base = folder;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((base + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      // Following these two entries would recurse into the same folder or climb to its parent.
      if (name == "." || name == "..") continue;
      std::string path = base + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveFolderTree(path.c_str());
      } else {
        RemoveFileEvenReadOnly(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    // An open search handle can keep the folder from being removed, so it is closed first.
    FindClose(search);
  }
  return RemoveDirectoryA(folder) ? 1 : 0;
}
