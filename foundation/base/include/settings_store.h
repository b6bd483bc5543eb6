// Settings-store handles in C++ code: the owner that closes a store when it
// goes out of scope, and the test that tells a store's handle from any
// other pointer.
#ifndef BASE_SETTINGS_STORE_H
#define BASE_SETTINGS_STORE_H

#include "base.h"
#include "scoped_handle.h"

// A store closed (never written) when its owner goes; empty when the open
// failed:
//
//   ScopedStore store(jRegsOpen(path));
//   if (!store) return 0;
//   jRegsGetKey(store.get(), "NAME", value);
using ScopedStore = ScopedBlock<RegsStore, jRegsClose>;

// A store's record begins with the bytes "REGS". The bytes are compared one
// at a time, so a shorter text handed in its place is not read past its end.
inline bool IsSettingsStoreHandle(const void *handle) {
  if (!handle) return false;
  const char *bytes = static_cast<const char *>(handle);
  return bytes[0] == 'R' && bytes[1] == 'E' && bytes[2] == 'G' && bytes[3] == 'S';
}

#endif
