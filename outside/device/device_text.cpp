// Small helpers for texts and settings keys shared by Device's parts.
#include "device_internal.h"

void DeviceCopyText(char *field, size_t size, const char *text) {
  if (!size) return;
  size_t n = 0;
  while (text[n]) {
    size_t step = IsDBCSLeadByte((BYTE)text[n]) && text[n + 1] ? 2 : 1;
    if (n + step >= size) break;
    n += step;
  }
  memcpy(field, text, n);
  field[n] = '\0';
}

bool DeviceGetInt(HREGS store, const char *key, int32_t *value) {
  char buffer[REGS_VALUE_BUFFER];
  if (!jRegsGetKey(store, key, buffer)) return false;
  *value = atoi(buffer);
  return true;
}

bool DeviceGetText(HREGS store, const char *key, char *field, size_t size) {
  char buffer[REGS_VALUE_BUFFER];
  if (!jRegsGetKey(store, key, buffer)) return false;
  DeviceCopyText(field, size, buffer);
  return true;
}

bool DeviceSetInt(HREGS store, const char *key, int32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  return jRegsSetKey(store, key, text) != 0;
}
