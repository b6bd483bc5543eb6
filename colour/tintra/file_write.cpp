// Whole-file reads and writes and path helpers shared by the library's
// file formats.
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

// Files larger than this are no text file of the library.
static const uint64_t kMaxTextFile = 256u << 20;

TintraTextFile::TintraTextFile(const char *path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && (uint64_t)size.QuadPart <= kMaxTextFile) {
    data_.resize((size_t)size.QuadPart);
    DWORD got = 0;
    open_ = data_.empty() || (ReadFile(file, &data_[0], (DWORD)data_.size(), &got, NULL) && got == data_.size());
  }
  CloseHandle(file);
}

bool TintraTextFile::Next(char *line, size_t size) {
  if (size == 0) return false;
  auto ends = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  while (position_ < data_.size() && ends(data_[position_])) ++position_;
  size_t n = 0;
  while (position_ < data_.size() && !ends(data_[position_]) && n < size - 1) line[n++] = data_[position_++];
  line[n] = '\0';
  return n > 0;
}
