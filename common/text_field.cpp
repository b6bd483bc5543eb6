// Bounded double-byte-safe copies and the plain-name check.
#include "text_field.h"
#include <string.h>

extern "C" int CopyTextField(char *field, size_t size, const char *text) {
  if (!field || size == 0) return 0;
  if (!text) text = "";
  size_t n = 0;
  while (text[n]) {
    size_t step = IsDBCSLeadByte((BYTE)text[n]) && text[n + 1] ? 2 : 1;
    if (n + step >= size) break;
    n += step;
  }
  memcpy(field, text, n);
  field[n] = '\0';
  return text[n] == '\0';
}

namespace {

// The system's device names ("con", "aux.txt", "COM1 .log"): a file of such
// a name opens the device, whatever folder it is named in. The name counts
// up to its first dot, without trailing spaces.
bool IsDeviceName(const char *name) {
  static const char *const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  size_t n = strcspn(name, ".");
  while (n > 0 && name[n - 1] == ' ') --n;
  char stem[8];
  if (n == 0 || n >= sizeof stem) return false;
  // Upper case of ASCII letters only: a stem with a double-byte character
  // never equals a device name.
  for (size_t i = 0; i < n; ++i) stem[i] = name[i] >= 'a' && name[i] <= 'z' ? (char)(name[i] - 'a' + 'A') : name[i];
  stem[n] = '\0';
  for (const char *device : kDevices)
    if (strcmp(stem, device) == 0) return true;
  // COM1 to COM9 and LPT1 to LPT9.
  return n == 4 && (memcmp(stem, "COM", 3) == 0 || memcmp(stem, "LPT", 3) == 0) && stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

extern "C" int IsPlainFileName(const char *name) {
  if (!name || !*name || !strcmp(name, ".") || !strcmp(name, "..")) return 0;
  for (const char *p = name; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/' || *p == ':') return 0;
  return IsDeviceName(name) ? 0 : 1;
}
