// Temporary file beside the target, checked writes, replace, and the
// removal of temporaries that killed writes left behind.
#include "replacing_file.h"

#include <stdio.h>
#include <string.h>

namespace {

// Writes go to a temporary beside the target, which is moved over it only after every write and
// the flush succeeded, so until then the old file stays. The order is Open, any number of Write
// calls, then Commit; one failed write makes later writes and the commit fail. A successful commit
// also sweeps up leftover temporaries of the same target.
const char kTempMark[] = ".~";
const char kTempEnd[] = ".tmp";

// The folder part of a path (with its last separator), walking double-byte
// characters whole.
size_t FolderLength(const char *path) {
  // Stays 0 for a bare name; "C:\out\a.tc" gives 7.
  size_t folder = 0;
  for (const char *p = path; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/' || *p == ':') folder = (size_t)(p - path) + 1;
  return folder;
}

}  // namespace

ReplacingFile::~ReplacingFile() {
  // Closed before the delete, because the file was opened without sharing and could not be deleted
  // while open.
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  if (temp_[0] && !committed_) DeleteFileA(temp_);
}

bool ReplacingFile::Open(const char *target) {
  if (file_ != INVALID_HANDLE_VALUE || !target || !*target) return false;
  size_t n = strlen(target);
  // The suffix takes 14 characters (2 + 8 + 4), so the 32 reserved here keep the temporary's path
  // under MAX_PATH.
  if (n + 32 >= MAX_PATH) return false;
  memcpy(target_, target, n + 1);
  static volatile LONG serial = 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    unsigned id = (unsigned)GetCurrentProcessId() * 2654435761u ^ (unsigned)InterlockedIncrement(&serial) ^
                  (unsigned)GetTickCount() << 7;
    snprintf(temp_, sizeof temp_, "%s%s%08x%s", target, kTempMark, id, kTempEnd);
    file_ = CreateFileA(temp_, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file_ != INVALID_HANDLE_VALUE) return true;
    // Only a name already taken is worth another id; any other error would recur.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  // An empty name tells the destructor there is nothing to delete.
  temp_[0] = 0;
  return false;
}

bool ReplacingFile::Write(const void *data, size_t size) {
  if (file_ == INVALID_HANDLE_VALUE || failed_) return false;
  const char *p = static_cast<const char *>(data);
  while (size > 0) {
    DWORD chunk = size > (1u << 20) ? (1u << 20) : (DWORD)size, wrote = 0;
    if (!WriteFile(file_, p, chunk, &wrote, NULL) || wrote != chunk) {
      failed_ = true;
      return false;
    }
    p += chunk;
    size -= chunk;
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (file_ == INVALID_HANDLE_VALUE || committed_) return false;
  bool ok = !failed_ && FlushFileBuffers(file_);
  // CloseHandle stands first so that it runs even after a failed write or flush; the move also
  // needs the handle closed.
  ok = CloseHandle(file_) && ok;
  file_ = INVALID_HANDLE_VALUE;
  ok = ok && MoveFileExA(temp_, target_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    DeleteFileA(temp_);
    temp_[0] = 0;
    return false;
  }
  committed_ = true;
  RemoveStaleTemporaries(target_);
  return true;
}

bool WriteWholeFile(const char *target, const void *data, size_t size) {
  ReplacingFile file;
  // When a step fails, the later ones are skipped and the destructor removes the temporary.
  return file.Open(target) && file.Write(data, size) && file.Commit();
}

void RemoveStaleTemporaries(const char *target) {
  if (!target || !*target) return;
  char pattern[MAX_PATH];
  if (snprintf(pattern, sizeof pattern, "%s%s*%s", target, kTempMark, kTempEnd) >= (int)sizeof pattern) return;
  size_t folder = FolderLength(target);
  size_t nameLength = strlen(target) - folder;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // The pattern also matches longer names through 8.3 forms: keep to
    // "<name>.~<8 hex digits>.tmp" exactly.
    size_t n = strlen(found.cFileName);
    // For the target name "a.tc" the length must be 4 + 14 = 18, as in "a.tc.~0012ab3f.tmp".
    if (n != nameLength + 2 + 8 + 4 || _strnicmp(found.cFileName, target + folder, nameLength) != 0 ||
        strncmp(found.cFileName + nameLength, kTempMark, 2) != 0 || _stricmp(found.cFileName + n - 4, kTempEnd) != 0)
      continue;
    char stale[MAX_PATH];
    if (folder + n >= sizeof stale) continue;
    memcpy(stale, target, folder);
    memcpy(stale + folder, found.cFileName, n + 1);
    DeleteFileA(stale);  // fails while a writer still holds it open
  } while (FindNextFileA(find, &found));
  FindClose(find);
}
