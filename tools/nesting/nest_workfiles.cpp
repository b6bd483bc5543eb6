// The working folder <program folder>\Nesting: the numbered working copies
// and thumbnails of the jobs, and the file helpers the editor shares.
//
// A number is free when no job of the document or of any undo snapshot
// names a file of it: deleted jobs keep their files while undo can bring
// them back, so a new job takes the first number nobody names.
#include <stdio.h>
#include <string.h>

#include "nest_files.h"
#include "nest_files_internal.h"
#include "no_throw.h"
#include "text_field.h"

// The block stays with the caller. All of GlobalSize is written, which may be a little more than
// was asked for when the block was allocated.
extern "C" int GlobalMemToFile(const char *path, HGLOBAL block) {
  if (!path || !block) return 0;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  SIZE_T size = GlobalSize(block);
  const void *bytes = GlobalLock(block);
  DWORD written = 0;
  // WriteFile counts in 32 bits, so a larger block is refused and not cut short. A partial write
  // counts as a failure too.
  BOOL ok = bytes && size <= 0xFFFFFFFFu && WriteFile(file, bytes, (DWORD)size, &written, NULL) && written == size;
  if (bytes) GlobalUnlock(block);
  // The file was opened without sharing, so it must be closed before the delete below can work.
  CloseHandle(file);
  if (!ok) {
    DeleteFileA(path);
    return 0;
  }
  return 1;
}

// Stops at the first entry that cannot be deleted; what went before stays deleted. With
// removeFolder 0 the folder itself is kept, empty.
extern "C" int FolderDeleteTree(const char *folder, int removeFolder) {
  if (!folder || !folder[0]) return 0;
  char base[MAX_PATH];
  if (!CopyTextField(base, sizeof base, folder)) return 0;
  size_t n = strlen(base);
  // In a double-byte code page the second byte of a character can equal a backslash, as in 0x95
  // 0x5C of Shift-JIS. CharPrevA tells whether the last byte is a character of its own.
  if (n > 0 && base[n - 1] == '\\' && CharPrevA(base, base + n) == base + n - 1) base[n - 1] = 0;
  char pattern[MAX_PATH + 8];
  snprintf(pattern, sizeof pattern, "%s\\*.*", base);
  int result = 1;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern, &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!strcmp(found.cFileName, ".") || !strcmp(found.cFileName, "..")) continue;
      char path[MAX_PATH * 2];
      snprintf(path, sizeof path, "%s\\%s", base, found.cFileName);
      // Subfolders are emptied by the same function and removed with their contents, whatever the
      // outer call asked for its own folder.
      bool ok = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FolderDeleteTree(path, 1) == 1
                                                                   : DeleteFileA(path) != 0;
      if (!ok) {
        result = 0;
        break;
      }
    } while (FindNextFileA(find, &found));
    // An open search keeps the folder in use, so it is closed before the folder is removed.
    FindClose(find);
  }
  if (result && removeFolder && !RemoveDirectoryA(base)) result = 0;
  return result;
}

extern "C" void NestWorkFolder(char *folder, size_t size) {
  if (!folder || !size) return;
  char program[MAX_PATH];
  NestProgramFolder(program, sizeof program);
  snprintf(folder, size, "%s\\Nesting", program);
}

extern "C" void NestSendAreaFolder(char *folder, size_t size) {
  if (!folder || !size) return;
  char work[MAX_PATH];
  NestWorkFolder(work, sizeof work);
  snprintf(folder, size, "%s\\SendApp", work);
}

namespace {

// "image%03d" alone or followed by an extension; "thumbnail%03d.bmp".
bool NamesNumber(const char *path, int number) {
  const char *name = FileNameOf(path);
  char stem[32];
  snprintf(stem, sizeof stem, "image%03d", number);
  size_t n = strlen(stem);
  // The character after the stem is checked so that number 100 does not match "image1000.bmp".
  // Number 12 is looked for as "image012", in either case.
  if (!_strnicmp(name, stem, n) && (name[n] == 0 || name[n] == '.')) return true;
  snprintf(stem, sizeof stem, "thumbnail%03d.bmp", number);
  return !_stricmp(name, stem);
}

// The count is capped by the capacity, so a bad count cannot lead past the array. A missing list
// names nothing.
bool ListNamesNumber(const NestJobList *list, int number) {
  if (!list || !list->items) return false;
  for (int32_t i = 0; i < list->count && i < NEST_JOB_CAPACITY; ++i)
    if (NamesNumber(list->items[i].imagePath, number) || NamesNumber(list->items[i].thumbnailPath, number))
      return true;
  return false;
}

}  // namespace

// Only the lists are searched, not the disk. With 0 and 1 in the document and 2 in a snapshot the
// answer is 3; -1 means that all 1000 numbers are taken.
extern "C" int NestFreeWorkNumber(const NestJobList *list, const NestUndoRing *ring) {
  for (int k = 0; k < 1000; ++k) {
    bool taken = ListNamesNumber(list, k);
    for (int s = 0; ring && !taken && s < ring->count && s < NEST_UNDO_DEPTH; ++s)
      taken = ListNamesNumber(ring->snapshots[s], k);
    if (!taken) return k;
  }
  return -1;
}

// Compares whole paths, ignoring case, so the same file spelled another way is not recognised.
extern "C" int NestUndoNamesFile(const NestUndoRing *ring, const char *path) {
  if (!ring || !path || !path[0]) return 0;
  for (int s = 0; s < ring->count && s < NEST_UNDO_DEPTH; ++s) {
    const NestJobList *list = ring->snapshots[s];
    if (!list || !list->items) continue;
    for (int32_t i = 0; i < list->count && i < NEST_JOB_CAPACITY; ++i)
      if (!_stricmp(list->items[i].imagePath, path) || !_stricmp(list->items[i].thumbnailPath, path)) return 1;
  }
  return 0;
}

// copyPath must hold MAX_PATH characters. The extension is taken from the last dot of the file
// name: "plot.v2.bmp" with number 7 becomes "image007.bmp", and a name without a dot gets none.
extern "C" int NestWorkCopyMake(const char *source, const char *folder, int number, char *copyPath) {
  if (!source || !folder || !copyPath || number < 0) return 0;
  const char *name = FileNameOf(source);
  const char *dot = strrchr(name, '.');
  char path[MAX_PATH + 64];
  snprintf(path, sizeof path, "%s\\image%03d%s", folder, number, dot ? dot : "");
  if (strlen(path) >= MAX_PATH) return 0;
  // The path is handed out before the copy is tried, so it is filled in even when the result is 0.
  strcpy(copyPath, path);
  // FALSE lets the copy replace a leftover file of the same number.
  return CopyFileA(source, path, FALSE) ? 1 : 0;
}
