// Small helpers for settings keys shared by Device's parts.
#include "device_internal.h"

#include <vector>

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

namespace {

// The absolute path of the store's current directory ("\\" at the root),
// found by walking up to the root; the store is left at the root.
bool LeaveToRoot(HREGS store, std::string *path) {
  std::vector<std::string> names;
  std::vector<char> text;
  for (;;) {
    // The directory's own lines begin with its opening line "<NAME>...".
    int length = jRegsExportDirectoryStream(store, NULL);
    if (length <= 0) break;   // at the root
    text.assign((size_t)length + 3, '\0');
    if (jRegsExportDirectoryStream(store, text.data()) <= 0) return false;
    const char *lt = strchr(text.data(), '<');
    const char *gt = lt ? strchr(lt + 1, '>') : NULL;
    if (!gt || gt == lt + 1 || names.size() > 256) return false;
    names.emplace_back(lt + 1, (size_t)(gt - lt - 1));
    if (!jRegsOpenDirectory(store, "..")) return false;
  }
  path->clear();
  for (auto name = names.rbegin(); name != names.rend(); ++name) *path += "\\" + *name;
  if (path->empty()) *path = "\\";
  return true;
}

}  // namespace

bool DeviceCopyWholeStore(HREGS destination, HREGS source) {
  std::string current;
  if (!LeaveToRoot(source, &current)) return false;
  bool copied = jRegsCopyRegs(destination, source) != 0;
  jRegsOpenDirectory(source, current.c_str());
  return copied;
}
