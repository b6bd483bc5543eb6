// Private to Device: shared helpers of its parts.
#ifndef DEVICE_INTERNAL_H
#define DEVICE_INTERNAL_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "device.h"

// A Base store handle: its record begins with "REGS".
inline bool DeviceIsStore(HREGS store) { return store && memcmp((const void *)store, "REGS", 4) == 0; }

// Copies text into a field of size bytes, cut without splitting a
// double-byte character.
void DeviceCopyText(char *field, size_t size, const char *text);

bool DeviceGetInt(HREGS store, const char *key, int32_t *value);
bool DeviceGetText(HREGS store, const char *key, char *field, size_t size);
bool DeviceSetInt(HREGS store, const char *key, int32_t value);

template <typename R, typename F>
R DeviceNoThrow(R failure, F body) {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

#endif
