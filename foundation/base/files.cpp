// File services: line input and output in the plain and the nibble-swapped
// line form, file and folder listings into 260-byte slots, path splitting
// and small queries.
#include "base_internal.h"
#include <stdio.h>
#include <string.h>

namespace {

inline unsigned char Swap(unsigned char b) { return (unsigned char)((b << 4) | (b >> 4)); }

HANDLE OpenForReading(const char *path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, NULL);
}

// One line from a handle. CR, LF and NUL before the first character are
// skipped; CR, LF or NUL after it ends the line. A line longer than the
// buffer comes back in pieces of size - 1 bytes without losing a byte: the
// byte that did not fit is given back to the file.
int GetsLine(HANDLE file, char *buffer, int size, bool swapped) {
  if (!buffer || size <= 0) return 0;
  int c = 0;
  for (;;) {
    unsigned char b;
    DWORD got = 0;
    if (!ReadFile(file, &b, 1, &got, NULL) || got != 1) break;
    if (swapped) b = Swap(b);
    bool ends = (b == '\r' || b == '\n' || b == 0);
    if (ends) {
      if (c == 0) continue;
      break;
    }
    if (c >= size - 1) {
      SetFilePointer(file, -1, NULL, FILE_CURRENT);
      break;
    }
    buffer[c++] = (char)b;
  }
  buffer[c] = '\0';
  return c;
}

bool WriteAll(HANDLE file, const void *data, DWORD size, DWORD *written) {
  DWORD done = 0;
  BOOL ok = WriteFile(file, data, size, &done, NULL);
  *written += done;
  return ok && done == size;
}

// Lists the entries matching the pattern in the buffer; folders or files.
int ListEntries(char *buffer, int maxCount, bool folders) {
  if (!buffer) return 0;
  char pattern[MAX_PATH], folder[MAX_PATH];
  CopyTextField(pattern, sizeof pattern, buffer);
  jFilesSplitPath(pattern, folder, NULL);
  bool addSlash = folder[0] && !EndsWithBackslash(folder);
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA(pattern, &fd);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do {
    bool isFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder != folders) continue;
    if (folders && (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, ".."))) continue;
    if (maxCount != -1) {
      if (count >= maxCount) break;
      char full[MAX_PATH * 2];
      snprintf(full, sizeof full, "%s%s%s", folder, addSlash ? "\\" : "", fd.cFileName);
      CopyTextField(buffer + (size_t)count * FILES_SLOT, FILES_SLOT, full);
    }
    ++count;
  } while (FindNextFileA(find, &fd));
  FindClose(find);
  return count;
}

}  // namespace

extern "C" int jFilesGetFileTime(const char *path, char *format) {
  if (!path || !format) return 0;
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return 0;
  FILETIME written, local;
  SYSTEMTIME t;
  BOOL ok = GetFileTime(file, NULL, NULL, &written) && FileTimeToLocalFileTime(&written, &local) &&
            FileTimeToSystemTime(&local, &t);
  CloseHandle(file);
  if (!ok) return 0;
  char copy[256];
  CopyTextField(copy, sizeof copy, format);
  sprintf(format, copy, (int)t.wYear, (int)t.wMonth, (int)t.wDay, (int)t.wHour, (int)t.wMinute);
  return 1;
}

extern "C" DWORD jFilesGetFileSize(const char *path) {
  if (!path) return 0;
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD size = GetFileSize(file, NULL);
  CloseHandle(file);
  return size == INVALID_FILE_SIZE ? 0 : size;
}

extern "C" int jFilesTestFile(const char *path) {
  if (!path) return 0;
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  return 1;
}

// Creates a file of a fresh name with CREATE_NEW, so no file of the user's
// is ever replaced, and removes it again.
extern "C" int jFilesTestFolder(const char *folder) {
  if (!folder) return 0;
  char base[MAX_PATH];
  CopyTextField(base, sizeof base, folder);
  const char *sep = (base[0] && !EndsWithBackslash(base)) ? "\\" : "";
  static volatile LONG serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char probe[MAX_PATH + 64];
    snprintf(probe, sizeof probe, "%s%s~wt%08lx%04lx.$$$", base, sep, GetCurrentProcessId(),
             (unsigned long)(InterlockedIncrement(&serial) & 0xFFFF));
    if (strlen(probe) >= MAX_PATH) return 0;
    HANDLE file = CreateFileA(probe, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, NULL);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      DeleteFileA(probe);
      return 1;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return 0;
  }
  return 0;
}

extern "C" int jFilesGets(HANDLE file, char *buffer, int size) {
  return GetsLine(file, buffer, size, false);
}

extern "C" int jFilesGetsEx(HANDLE file, char *buffer, int size) {
  return GetsLine(file, buffer, size, true);
}

extern "C" int jFilesPuts(HANDLE file, const char *text) {
  if (!text) return 0;
  DWORD written = 0;
  if (WriteAll(file, text, (DWORD)strlen(text), &written)) WriteAll(file, "\r\n", 2, &written);
  return (int)written;
}

extern "C" int jFilesPutsEx(HANDLE file, const char *text) {
  if (!text) return 0;
  unsigned char chunk[4096];
  DWORD written = 0;
  size_t len = strlen(text), i = 0;
  for (;;) {
    size_t n = 0;
    while (i < len && n < sizeof chunk) chunk[n++] = Swap((unsigned char)text[i++]);
    bool last = i >= len && n + 2 <= sizeof chunk;
    if (last) {
      chunk[n++] = Swap('\r');
      chunk[n++] = Swap('\n');
    }
    if (!WriteAll(file, chunk, (DWORD)n, &written) || last) break;
  }
  return (int)written;
}

extern "C" int jFilesGetFileList(char *buffer, int maxCount) {
  return ListEntries(buffer, maxCount, false);
}

extern "C" int jFilesGetDirList(char *buffer, int maxCount) {
  return ListEntries(buffer, maxCount, true);
}

// Splits at the last separator (backslash, slash or the drive's colon),
// walking double-byte characters whole so a trail byte 0x5C is no separator.
extern "C" int jFilesSplitPath(const char *path, char *folder, char *name) {
  char buf[MAX_PATH];
  CopyTextField(buf, sizeof buf, path ? path : "");
  const char *cut = NULL;  // first character of the file name
  for (const char *p = buf; *p; p = CharNextA(p)) {
    if (*p == '\\' || *p == '/' || (*p == ':' && p == buf + 1)) cut = p + 1;
  }
  size_t folderLen = cut ? (size_t)(cut - buf) : 0;
  if (name) CopyTextField(name, MAX_PATH, buf + folderLen);
  if (folder) {
    // Drive + directory with its trailing separator removed.
    size_t n = folderLen;
    if (n > 0 && (buf[n - 1] == '\\' || buf[n - 1] == '/')) --n;
    CopyTextPart(folder, MAX_PATH, buf, n);
  }
  return 1;
}
