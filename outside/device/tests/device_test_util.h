// Scratch stores and files for Device's tests.
#ifndef DEVICE_TEST_UTIL_H
#define DEVICE_TEST_UTIL_H

#include <windows.h>

#include <string>

#include "device.h"

// A store on a scratch file that is deleted afterwards.
struct ScratchStore {
  std::string path;
  HREGS store;
  explicit ScratchStore(const char *name) : path(name) {
    DeleteFileA(name);
    store = jRegsOpen(name);
  }
  ~ScratchStore() {
    if (store) jRegsClose(store);
    DeleteFileA(path.c_str());
  }
};

#endif
