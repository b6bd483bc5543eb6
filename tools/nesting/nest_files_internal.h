// What the editor's file and window sources share: a settings store held
// for one call, and the parts of a path.
#ifndef NEST_FILES_INTERNAL_H
#define NEST_FILES_INTERNAL_H

#include <windows.h>

#include <string>

#include "base.h"

// A store opened for the holder's life.
struct StoreHolder {
  HREGS handle = NULL;
  explicit StoreHolder(const char *path) : handle(jRegsOpen(path)) {}
  ~StoreHolder() {
    if (handle) jRegsClose(handle);
  }
  StoreHolder(const StoreHolder &) = delete;
  StoreHolder &operator=(const StoreHolder &) = delete;
};

// The file name of a path (after its last "\", "/" or ":").
inline const char *FileNameOf(const char *path) {
  const char *name = path;
  for (const char *p = path; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return name;
}

// The folder part of a path, without its last backslash.
inline std::string FolderOf(const char *path) {
  const char *cut = NULL;
  for (const char *p = path; *p; p = CharNextA(p))
    if (*p == '\\') cut = p;
  return cut ? std::string(path, (size_t)(cut - path)) : std::string();
}

#endif
