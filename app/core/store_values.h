// Numbers in a settings store's current directory, integers written as "%d",
// read as decimal text (text that is not a number reads as 0).
#ifndef STORE_VALUES_H
#define STORE_VALUES_H

#include <stdio.h>
#include <stdlib.h>

#include "base.h"
#include "settings_store.h"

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

// Reals, written with the format ("%f" unless told) and read as decimal
// text; false (value unchanged) when the key is missing.
inline void StoreSetReal(HREGS store, const char *key, float value, const char *format = "%f") {
  char text[64];
  snprintf(text, sizeof text, format, (double)value);
  jRegsSetKey(store, key, text);
}

inline bool StoreGetReal(HREGS store, const char *key, float *value) {
  char text[REGS_VALUE_BUFFER];
  if (!jRegsGetKey(store, key, text)) return false;
  *value = (float)atof(text);
  return true;
}

#endif
