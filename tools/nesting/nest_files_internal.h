// What the editor's file and window sources share: the settings store's
// scoped owner and the parts of a path.
#ifndef NEST_FILES_INTERNAL_H
#define NEST_FILES_INTERNAL_H

#include <windows.h>

#include <string>

#include "base.h"
#include "settings_store.h"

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
