// Numbers in a settings store's current directory, written as "%d" and
// read as decimal text (text that is not a number reads as 0).
#ifndef STORE_VALUES_H
#define STORE_VALUES_H

#include <stdio.h>
#include <stdlib.h>

#include "base.h"
#include "scoped_handle.h"

inline void StoreSetNumber(HREGS store, const char *key, int32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%d", (int)value);
  jRegsSetKey(store, key, text);
}

// False (value unchanged) when the key is missing.
inline bool StoreGetNumber(HREGS store, const char *key, int32_t *value) {
  char text[REGS_VALUE_BUFFER];
  if (!jRegsGetKey(store, key, text)) return false;
  *value = (int32_t)atoi(text);
  return true;
}

// A store closed (never written) when its owner goes.
using ScopedStore = ScopedBlock<RegsStore, jRegsClose>;

#endif
