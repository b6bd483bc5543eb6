// Scratch stores for the tests of Device and of the driver plug-ins.
#ifndef DEVICE_TESTING_H
#define DEVICE_TESTING_H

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
