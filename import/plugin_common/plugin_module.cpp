// Start-up of a loader plug-in: its path, folder and settings file, its
// language table and its file-type records.
#include "plugin_support.h"
#include "lang_module.h"
#include "text_field.h"

#include <string.h>

// The record is cleared before anything can fail, so after a false return lang is NULL and
// typeCount is 0, and PluginModuleEnd can still be called on it.
bool PluginModuleStart(PluginModule *plugin, HMODULE module, const PluginTypeDef *types, int count) {
  memset(plugin, 0, sizeof(*plugin));
  plugin->module = module;
  DWORD n = GetModuleFileNameA(module, plugin->path, sizeof(plugin->path));
  // A result equal to the buffer size means the path was cut off, which would give a wrong folder
  // and settings name.
  if (n == 0 || n >= sizeof(plugin->path)) return false;
  int sep = PluginLastSeparator(plugin->path);
  if (sep < 0) return false;
  // The separator itself is left out: for C:\a\b.dll, sep is 4 and the folder becomes C:\a.
  memcpy(plugin->folder, plugin->path, (size_t)sep);
  plugin->folder[sep] = 0;
  // <folder>\<name>.rgs: the module's name with its extension replaced.
  const char *ext = PluginPathExtension(plugin->path);
  size_t stem = ext ? (size_t)(ext - plugin->path) : strlen(plugin->path);
  // The 5 covers the four characters of .rgs and the terminating NUL, which the second memcpy
  // copies along.
  if (stem + 5 > sizeof(plugin->settings)) return false;
  memcpy(plugin->settings, plugin->path, stem);
  memcpy(plugin->settings + stem, ".rgs", 5);

  // English is the plug-ins' one language besides Japanese.
  plugin->lang = LangLoadModuleTableFor(module, jOemText(1), "TEXT_ENGLISH");
  if (count > kPluginMaxTypes) count = kPluginMaxTypes;
  for (int i = 0; i < count; ++i) {
    FileTypeRecord *record = &plugin->types[i];
    CopyTextField(record->DLL, sizeof(record->DLL), plugin->path);
    // PluginText looks in plugin->lang, so the language table has to be loaded before this loop
    // runs.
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
    // FALSE at process attach makes the library load fail.
    return PluginModuleStart(plugin, instance, types, count) ? TRUE : FALSE;
  }
  if (reason == DLL_PROCESS_DETACH) PluginModuleEnd(plugin);
  return TRUE;
}

void PluginModuleEnd(PluginModule *plugin) {
  if (plugin->lang) jRegsLangRelease(plugin->lang);
  // Cleared so that a second call releases nothing and PluginText falls back to the Japanese key.
  plugin->lang = NULL;
}

const char *PluginText(const PluginModule *plugin, const char *japanese) {
  if (!plugin->lang) return japanese;
  const char *text = jRegsLangConv(plugin->lang, japanese);
  return text ? text : japanese;
}

int PluginEnumTypes(const PluginModule *plugin, ImgFtypeCallback callback) {
  if (!callback) return 0;
  // The callback gets pointers into the module record itself, so they last only as long as that
  // record.
  for (int i = 0; i < plugin->typeCount; ++i) callback(&plugin->types[i]);
  return plugin->typeCount;
}

ImageInstanceHeader *PluginInstanceCreate(size_t size, const char *path) {
  // The upper bound keeps the cast to DWORD below from cutting the size.
  if (!path || size < sizeof(ImageInstanceHeader) || size > 0x7fffffff) return NULL;
  size_t n = strlen(path);
  if (n >= sizeof(((ImageInstanceHeader *)0)->path)) return NULL;
  ImageInstanceHeader *head = (ImageInstanceHeader *)jMemAlloc((DWORD)size);
  if (!head) return NULL;
  memcpy(head->path, path, n + 1);
  return head;
}

int DpiFromPixelsPerMetre(int32_t ppm) {
  if (ppm <= 0) return 0;
  // Adding 0.5 before the cast rounds to the nearest: 3780 gives 96.012 and so 96, 11811 gives
  // 299.9994 and so 300.
  return (int)(ppm * 25.4 / 1000 + 0.5);
}
