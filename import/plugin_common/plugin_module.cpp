// Start-up of a loader plug-in: its path, folder and settings file, its
// language table and its file-type records; and the matching of a path's
// extension against the records' FILTER patterns.
#include "plugin_support.h"
#include "lang_module.h"
#include "text_field.h"

#include <string.h>

namespace {

// Position of the last backslash (or -1), walking double-byte aware.
int LastSeparator(const char *path) {
  int last = -1;
  for (const char *p = path; *p; p = CharNextA(p)) {
    if (*p == '\\' || *p == '/') last = (int)(p - path);
  }
  return last;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

bool EqualNoCase(const char *a, size_t an, const char *b, size_t bn) {
  if (an != bn) return false;
  for (size_t i = 0; i < an; ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The extension of a path's last component, its dot included; NULL when
// there is none.
const char *PathExtension(const char *path) {
  const char *name = path + LastSeparator(path) + 1;
  const char *dot = NULL;
  for (const char *p = name; *p; p = CharNextA(p)) {
    if (*p == '.') dot = p;
  }
  return dot;
}

// True when the pattern (pn bytes) accepts the extension: the text from
// any of the pattern's dots to its end equals the extension.
bool PatternAccepts(const char *pattern, size_t pn, const char *ext, size_t en) {
  for (size_t i = 0; i < pn; ++i) {
    if (pattern[i] == '.' && EqualNoCase(pattern + i, pn - i, ext, en)) return true;
  }
  return false;
}

}  // namespace

bool PluginModuleStart(PluginModule *plugin, HMODULE module, const PluginTypeDef *types, int count) {
  memset(plugin, 0, sizeof(*plugin));
  plugin->module = module;
  DWORD n = GetModuleFileNameA(module, plugin->path, sizeof(plugin->path));
  if (n == 0 || n >= sizeof(plugin->path)) return false;
  int sep = LastSeparator(plugin->path);
  if (sep < 0) return false;
  memcpy(plugin->folder, plugin->path, (size_t)sep);
  plugin->folder[sep] = 0;
  // <folder>\<name>.rgs: the module's name with its extension replaced.
  const char *ext = PathExtension(plugin->path);
  size_t stem = ext ? (size_t)(ext - plugin->path) : strlen(plugin->path);
  if (stem + 5 > sizeof(plugin->settings)) return false;
  memcpy(plugin->settings, plugin->path, stem);
  memcpy(plugin->settings + stem, ".rgs", 5);

  // English is the plug-ins' one language besides Japanese.
  plugin->lang = LangLoadModuleTableFor(module, jOemText(1), "TEXT_ENGLISH");
  if (count > kPluginMaxTypes) count = kPluginMaxTypes;
  for (int i = 0; i < count; ++i) {
    FileTypeRecord *record = &plugin->types[i];
    CopyTextField(record->DLL, sizeof(record->DLL), plugin->path);
    CopyTextField(record->NAME, sizeof(record->NAME), PluginText(plugin, types[i].name));
    CopyTextField(record->EXT, sizeof(record->EXT), types[i].ext);
    CopyTextField(record->FILTER, sizeof(record->FILTER), types[i].filter);
  }
  plugin->typeCount = count;
  return true;
}

BOOL PluginDllMain(PluginModule *plugin, HINSTANCE instance, DWORD reason, const PluginTypeDef *types,
                   int count) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    return PluginModuleStart(plugin, instance, types, count) ? TRUE : FALSE;
  }
  if (reason == DLL_PROCESS_DETACH) PluginModuleEnd(plugin);
  return TRUE;
}

void PluginModuleEnd(PluginModule *plugin) {
  if (plugin->lang) jRegsLangRelease(plugin->lang);
  plugin->lang = NULL;
}

const char *PluginText(const PluginModule *plugin, const char *japanese) {
  if (!plugin->lang) return japanese;
  const char *text = jRegsLangConv(plugin->lang, japanese);
  return text ? text : japanese;
}

int PluginEnumTypes(const PluginModule *plugin, ImgFtypeCallback callback) {
  if (!callback) return 0;
  for (int i = 0; i < plugin->typeCount; ++i) callback(&plugin->types[i]);
  return plugin->typeCount;
}

int PluginPathMatches(const FileTypeRecord *types, int count, const char *path) {
  if (!types || !path) return 0;
  const char *ext = PathExtension(path);
  if (!ext) return 0;
  size_t en = strlen(ext);
  if (en <= 1) return 0;
  for (int t = 0; t < count; ++t) {
    const char *filter = types[t].FILTER;
    size_t length = strnlen(filter, sizeof(types[t].FILTER));
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i) {
      if (i == length || filter[i] == ';') {
        if (PatternAccepts(filter + start, i - start, ext, en)) return 1;
        start = i + 1;
      }
    }
  }
  return 0;
}

ImageInstanceHeader *PluginInstanceCreate(size_t size, const char *path) {
  if (!path || size < sizeof(ImageInstanceHeader) || size > 0x7fffffff) return NULL;
  size_t n = strlen(path);
  if (n >= sizeof(((ImageInstanceHeader *)0)->path)) return NULL;
  ImageInstanceHeader *head = (ImageInstanceHeader *)jMemAlloc((DWORD)size);
  if (!head) return NULL;
  memcpy(head->path, path, n + 1);
  return head;
}

size_t PackedRowBytes(int width, int bitsPerPixel) {
  if (width <= 0 || bitsPerPixel <= 0) return 0;
  uint64_t bits = (uint64_t)width * (uint64_t)bitsPerPixel + 7;
  uint64_t bytes = bits / 8;
  if (bytes > 0x7ffffff0u) return 0;
  return (size_t)bytes;
}

int DpiFromPixelsPerMetre(int32_t ppm) {
  if (ppm <= 0) return 0;
  return (int)(ppm * 25.4 / 1000 + 0.5);
}
