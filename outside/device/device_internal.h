// Private to Device: shared helpers of its parts.
#ifndef DEVICE_INTERNAL_H
#define DEVICE_INTERNAL_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "device.h"
#include "no_throw.h"
#include "settings_handle.h"
#include "text_field.h"

bool DeviceGetInt(HREGS store, const char *key, int32_t *value);
bool DeviceGetText(HREGS store, const char *key, char *field, size_t size);
bool DeviceSetInt(HREGS store, const char *key, int32_t value);

#endif
