// The library's shared services: the profile folder of Tintra.ini, the
// language table, the "_TINTRA_MUTEX" file lock and bounded text copies.
#include "tintra_internal.h"
#include "lang_module.h"
#include "text_field.h"

#include <stdio.h>
#include <string>

// Turns an ini setting into the profile folder, picks the language table and holds a named mutex
// for the lifetime of a lock object. The folder reader stores the library folder first, so an ini
// file that cannot be opened or has no value leaves that default in place.
bool TintraEndsWithBackslash(const char *text) {
  const char *last = NULL;
  // Steps by whole characters, since in a double-byte code page the second byte of a character can
  // equal a backslash.
  for (const char *p = text; *p; p = CharNextA(p)) last = p;
  return last && *last == '\\';
}

bool TintraCopyText(char *dst, size_t size, const char *src) { return CopyTextField(dst, size, src) != 0; }

void TintraResolveProfileFolder(const char *libraryFolder, const char *value, char *profileFolder) {
  if (!value || !*value) {
    TintraCopyText(profileFolder, MAX_PATH, libraryFolder);
    return;
  }
  // With the library in C:\T, "..\icc" gives C:\icc and "@icc" gives C:\T\icc.
  const char *relative = value[0] == '.' ? value : value[0] == '@' ? value + 1 : NULL;
  if (!relative) {
    TintraCopyText(profileFolder, MAX_PATH, value);
    return;
  }
  char joined[MAX_PATH * 2];
  snprintf(joined, sizeof joined, "%s\\%s", libraryFolder, relative);
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(joined, MAX_PATH, full, NULL);
  // Zero means failure and MAX_PATH or more a result that did not fit; either way `full` is
  // unusable.
  if (n == 0 || n >= MAX_PATH) {
    TintraCopyText(profileFolder, MAX_PATH, value);
    return;
  }
  // "@" alone names the library folder: keep it without the separator.
  size_t len = strlen(full);
  // Lengths up to 3 keep a drive root such as "C:\", because "C:" means the drive's current
  // directory.
  if (len > 3 && TintraEndsWithBackslash(full)) full[len - 1] = '\0';
  TintraCopyText(profileFolder, MAX_PATH, full);
}

void TintraReadProfileFolder(const char *libraryFolder, char *profileFolder) {
  TintraCopyText(profileFolder, MAX_PATH, libraryFolder);
  char path[MAX_PATH * 2];
  snprintf(path, sizeof path, "%s\\ini\\Tintra.ini", libraryFolder);
  if (strlen(path) >= MAX_PATH) return;
  HREGS store = jRegsOpen(path);
  if (!store) return;
  char value[REGS_VALUE_BUFFER];
  if (jRegsOpenDirectory(store, "\\INI") && jRegsGetKey(store, "PF_FOLDER", value))
    TintraResolveProfileFolder(libraryFolder, value, profileFolder);
  jRegsClose(store);
}

// Chinese has its own table; every other language but Japanese shows English.
LangTable *TintraLoadLangTable(HMODULE module, const char *language) {
  return LangLoadModuleTableFor(module, language, "TEXT_ENGLISH");
}

// Opens the mutex without creating it: if none exists, the lock does nothing.
TintraFileLock::TintraFileLock() : mutex_(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, TINTRA_MUTEX_NAME)) {
  if (mutex_) WaitForSingleObject(mutex_, INFINITE);
}

// Must run on the thread that constructed the lock, because a mutex can be released only by its
// owner.
TintraFileLock::~TintraFileLock() {
  if (mutex_) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}
