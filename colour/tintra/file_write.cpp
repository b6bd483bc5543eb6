// Whole-file reads and path helpers shared by the library's file formats.
// Every file the library writes is written whole through WriteWholeFile
// (replacing_file.h): a temporary file named after the target, every write
// checked, then moved over the target; a write that fails anywhere leaves
// the old file as it was.
#include "tintra_internal.h"

#include <stdio.h>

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
  ScopedFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
  if (!file) return;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file.get(), &size) && (uint64_t)size.QuadPart <= kMaxTextFile) {
    data_.resize((size_t)size.QuadPart);
    DWORD got = 0;
    open_ = data_.empty() || (ReadFile(file.get(), &data_[0], (DWORD)data_.size(), &got, NULL) && got == data_.size());
  }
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
