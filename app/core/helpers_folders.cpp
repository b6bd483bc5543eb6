// Folder and file operations of the print server: recursive deletion, copy
// and move of a folder's contents, the folder walk, entry counts and whole
// files. Entries whose names begin with "." are skipped everywhere.
#include "app_helpers.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "folder_tree.h"
#include "replacing_file.h"
#include "scoped_handle.h"

namespace {

// Recursive work on folder contents, plus reading, writing and probing single files. The folder
// entry points check their arguments and bring each path to a form ending in a backslash, then
// hand it to a recursive helper. Those helpers build child paths by plain concatenation, so each
// level must pass the separator on. ForEachEntry does the listing for all of them, and the value a
// helper's lambda returns decides whether the listing goes on.
bool IsFolder(const std::string &path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The path with one trailing backslash; empty when it would not fit.
std::string WithSeparator(const char *folder) {
  std::string s = folder;
  const char *last = NULL;
  // Steps by whole characters, since the trail byte of a double-byte character can equal the
  // backslash; a test of the last byte alone would then leave the separator off.
  for (const char *p = folder; *p; p = CharNextA(p)) last = p;
  if (!last || *last != '\\') s += '\\';
  return s.size() < MAX_PATH ? s : std::string();
}

// Calls each(entry) for every entry of the folder not beginning with ".";
// stops when each returns false. A folder that cannot be listed is empty.
template <class F>
bool ForEachEntry(const std::string &folder, F each) {
  WIN32_FIND_DATAA data;
  ScopedFind find(FindFirstFileA((folder + "*").c_str(), &data));
  if (!find) return true;
  do {
    // This also passes over "." and "..", without which the recursive helpers would re-enter the
    // same folder or climb to its parent. In a do-while loop, continue still runs FindNextFileA.
    if (data.cFileName[0] == '.') continue;
    if (!each(data)) return false;
  } while (FindNextFileA(find.get(), &data));
  return true;
}

// Compares spellings, ignoring case. TwoFolders passes both with their separators, so "C:\Jobs"
// and "c:\jobs\" count as the same folder.
bool SameFolder(const std::string &a, const std::string &b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

bool DeleteContents(const std::string &folder) {
  bool all = true;
  ForEachEntry(folder, [&](const WIN32_FIND_DATAA &e) {
    std::string path = folder + e.cFileName;
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The contents go first because RemoveDirectoryA takes only an empty folder. A subfolder
      // that holds a skipped dot entry therefore stays, and the result becomes false.
      if (!DeleteContents(path + "\\") || !RemoveDirectoryA(path.c_str())) all = false;
    } else {
      if (!RemoveFileEvenReadOnly(path.c_str())) all = false;
    }
    // Goes on after a failure, so one locked file does not keep the rest from being deleted.
    return true;
  });
  return all;
}

// Stops at the first failure and leaves what was copied so far. The skip name applies at each
// depth, but to folders only; a file of that name is copied.
bool CopyContents(const std::string &to, const std::string &from, const char *skip) {
  return ForEachEntry(from, [&](const WIN32_FIND_DATAA &e) {
    std::string source = from + e.cFileName, target = to + e.cFileName;
    if (source.size() >= MAX_PATH || target.size() >= MAX_PATH) return false;
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (skip && lstrcmpiA(e.cFileName, skip) == 0) return true;
      // A target folder that already exists is merged into, not refused.
      if (!IsFolder(target) && !CreateDirectoryA(target.c_str(), NULL)) return false;
      return CopyContents(target + "\\", source + "\\", skip);
    }
    return CopyFileA(source.c_str(), target.c_str(), FALSE) != 0;
  });
}

bool MoveContents(const std::string &to, const std::string &from) {
  return ForEachEntry(from, [&](const WIN32_FIND_DATAA &e) {
    std::string source = from + e.cFileName, target = to + e.cFileName;
    if (source.size() >= MAX_PATH || target.size() >= MAX_PATH) return false;
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!IsFolder(target) && !CreateDirectoryA(target.c_str(), NULL)) return false;
      // The source subfolder is removed once its contents have moved. A dot entry left in it makes
      // the removal fail, which ends the whole move.
      return MoveContents(target + "\\", source + "\\") && RemoveDirectoryA(source.c_str());
    }
    return MoveFileExA(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != 0;
  });
}

// Both folders exist and differ; their paths with separators.
bool TwoFolders(const char *destination, const char *source, std::string *to, std::string *from) {
  if (!destination || !source) return false;
  *to = WithSeparator(destination);
  *from = WithSeparator(source);
  return !to->empty() && !from->empty() && IsFolder(*to) && IsFolder(*from) && !SameFolder(*to, *from);
}

// The callback steers the walk. For a file, 0 stops and anything else goes on. For a folder, a
// negative answer passes over it, 0 stops, and a positive one enters it. An entered folder ends
// with a closing call; a folder "a" holding "b.txt" gives a, b.txt, NULL.
int Walk(const std::string &folder, FolderWalkFunc callback, intptr_t user) {
  bool ok = ForEachEntry(folder, [&](const WIN32_FIND_DATAA &e) {
    std::string path = folder + e.cFileName;
    auto call = [&](const char *p, const char *n) {
      return callback(p, n, e.dwFileAttributes, e.ftCreationTime.dwLowDateTime, e.ftCreationTime.dwHighDateTime,
                      e.ftLastAccessTime.dwLowDateTime, e.ftLastAccessTime.dwHighDateTime,
                      e.ftLastWriteTime.dwLowDateTime, e.ftLastWriteTime.dwHighDateTime, user);
    };
    int answer = call(path.c_str(), e.cFileName);
    if (!(e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return answer != 0;
    if (answer < 0) return true;
    // A path of 259 characters has no room for the separator, so it ends the walk as a stop would.
    if (answer == 0 || path.size() + 1 >= MAX_PATH) return false;
    if (!Walk(path + "\\", callback, user)) return false;
    // The closing call has no path or name but repeats the folder's attributes and times. Here a
    // negative answer stops the walk too.
    return call(NULL, NULL) >= 1;
  });
  return ok ? 1 : 0;
}

void Count(const std::string &folder, bool recursive, int *files, int *folders, int *total) {
  ForEachEntry(folder, [&](const WIN32_FIND_DATAA &e) {
    ++*total;
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (folders) ++*folders;
      std::string sub = folder + e.cFileName + "\\";
      // A subfolder whose path is too long is itself counted, but not entered.
      if (recursive && sub.size() < MAX_PATH) Count(sub, recursive, files, folders, total);
    } else if (files) {
      ++*files;
    }
    return true;
  });
}

}  // namespace

extern "C" int FolderDeleteContents(const char *folder) {
  if (!folder) return 0;
  std::string f = WithSeparator(folder);
  if (f.empty() || !IsFolder(f)) return 0;
  return DeleteContents(f) ? 1 : 0;
}

extern "C" int FolderCopy(const char *destination, const char *source, const char *skipName) {
  std::string to, from;
  if (!TwoFolders(destination, source, &to, &from)) return 0;
  return CopyContents(to, from, skipName) ? 1 : 0;
}

extern "C" int FolderMove(const char *destination, const char *source) {
  std::string to, from;
  if (!TwoFolders(destination, source, &to, &from)) return 0;
  return MoveContents(to, from) ? 1 : 0;
}

extern "C" int FolderWalk(const char *folder, FolderWalkFunc callback, intptr_t user) {
  if (!folder || !callback) return 0;
  std::string f = WithSeparator(folder);
  if (f.empty() || !IsFolder(f)) return 0;
  return Walk(f, callback, user);
}

// The two counters are added to, not reset, so the caller must give them a starting value; either
// may be NULL. The returned total starts from 0 here, and -1 sets a refused folder apart from an
// empty one.
extern "C" int FolderCountEntries(const char *folder, int recursive, int *fileCount, int *folderCount) {
  if (!folder) return -1;
  std::string f = WithSeparator(folder);
  if (f.empty() || !IsFolder(f)) return -1;
  int total = 0;
  Count(f, recursive != 0, fileCount, folderCount, &total);
  return total;
}

extern "C" int FileWriteAll(const void *data, DWORD size, const char *path) {
  if (!data || size == 0 || !path || !*path) return 0;
  return WriteWholeFile(path, data, size) ? 1 : 0;
}

// Call with a NULL buffer to learn the size, then again with a buffer. A result of 0 means a
// failure or an empty file.
extern "C" DWORD FileReadAll(void *buffer, DWORD bufferSize, const char *path) {
  if (!path) return 0;
  ScopedFile file(CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
  if (!file) return 0;
  DWORD high = 0, size = GetFileSize(file.get(), &high);
  // The size must fit a DWORD, so a file of 4 GB or more is refused.
  if (size == INVALID_FILE_SIZE || high) return 0;
  if (!buffer) return size;
  // A short buffer gets nothing rather than the beginning of the file.
  if (size > bufferSize) return 0;
  DWORD got = 0;
  if (!ReadFile(file.get(), buffer, size, &got, NULL)) return 0;
  return got;
}

// Share mode 0 makes the open fail while another program has the file open. A missing file gives 0
// too.
extern "C" int FileIsUnlocked(const char *path) {
  if (!path) return 0;
  ScopedFile file(CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
  return file ? 1 : 0;
}
