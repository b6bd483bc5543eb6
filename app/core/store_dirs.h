// The subdirectories of a first-level directory of a settings store, as
// the lists kept in stores (users, templates) read them.
#ifndef STORE_DIRS_H
#define STORE_DIRS_H

#include <string>
#include <vector>

#include "app_helpers.h"
#include "base.h"

// The names below directory ("\NAME", or "\" for the top level), in file
// order, each cut to 63 bytes; false (no names) when the store has no such
// directory.
inline bool StoreSubdirectories(HREGS store, const char *directory, std::vector<std::string> *names) {
  names->clear();
  if (!jRegsOpenDirectory(store, "\\")) return false;
  if (directory[1] && (jRegsGetDirectoryIndex(store, directory + 1) < 0 || !jRegsOpenDirectory(store, directory)))
    return false;
  int count = jRegsEnumDirectory(store, NULL);
  if (count <= 0) return true;
  std::vector<char> slots((size_t)count * REGS_NAME_SLOT + 1, '\0');
  count = jRegsEnumDirectory(store, slots.data());
  for (int i = 0; i < count; ++i) {
    char name[REGS_NAME_SLOT + 1] = "";
    StrCopyN(name, sizeof name, &slots[(size_t)i * REGS_NAME_SLOT]);
    if (name[0]) names->push_back(name);
  }
  return true;
}

#endif
