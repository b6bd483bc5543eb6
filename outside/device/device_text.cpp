// Small helpers for settings keys shared by Device's parts.
#include "device_internal.h"

bool DeviceGetInt(HREGS store, const char *key, int32_t *value) {
  char buffer[REGS_VALUE_BUFFER];
  if (!jRegsGetKey(store, key, buffer)) return false;
  *value = atoi(buffer);
  return true;
}

bool DeviceGetText(HREGS store, const char *key, char *field, size_t size) {
  char buffer[REGS_VALUE_BUFFER];
  if (!jRegsGetKey(store, key, buffer)) return false;
  CopyTextField(field, size, buffer);
  return true;
}

bool DeviceSetInt(HREGS store, const char *key, int32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  return jRegsSetKey(store, key, text) != 0;
}
