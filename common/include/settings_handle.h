// Tells a settings-store handle from any other pointer: a store's record
// begins with the bytes "REGS". The bytes are compared one at a time, so a
// shorter text handed in its place is not read past its end.
#ifndef SUITE_SETTINGS_HANDLE_H
#define SUITE_SETTINGS_HANDLE_H

inline bool IsSettingsStoreHandle(const void *handle) {
  if (!handle) return false;
  const char *bytes = static_cast<const char *>(handle);
  return bytes[0] == 'R' && bytes[1] == 'E' && bytes[2] == 'G' && bytes[3] == 'S';
}

#endif
