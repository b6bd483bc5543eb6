// The exports a loader plug-in with one instance record answers like the
// others: its file types and paths, making loader and saver instances,
// closing a loader instance, and DllMain (the module record at load and
// unload). The plug-in writes the rest: opening, reading and writing rows,
// closing a saver and saving a whole MemoryBmp.
//
//   PLUGIN_COMMON_EXPORTS(Record, module, typeDefs, typeDefCount)
//
// at file scope of the plug-in's source, after the record (fields `head`
// and `saver`, see PluginCreate) and, for a saver instance that needs more
// than a new record, its PluginSaverCreated(Record *).
#ifndef PLUGIN_EXPORTS_H
#define PLUGIN_EXPORTS_H

#include "plugin_support.h"

// A saver record just made; a plug-in's own overload sets it up further.
template <class T>
inline void PluginSaverCreated(T *) {}

#define PLUGIN_COMMON_EXPORTS(Record, module, typeDefs, typeDefCount)                             \
  extern "C" {                                                                                    \
  int jImgLD_EnumFtype(ImgFtypeCallback callback) { return PluginEnumTypes(&(module), callback); } \
                                                                                                  \
  int jImgLD_IsPathAvailable(const char *path) {                                                  \
    return PluginPathMatches((module).types, (module).typeCount, path);                           \
  }                                                                                               \
                                                                                                  \
  ImageInstanceHeader *jImgLD_CreateInstance(const char *path) {                                  \
    Record *record = PluginCreate<Record>((module), path, false);                                 \
    return record ? &record->head : NULL;                                                         \
  }                                                                                               \
                                                                                                  \
  int jImgLD_Close(ImageInstanceHeader *head) {                                                   \
    Record *record = PluginInstanceOf<Record>(head, false);                                       \
    if (!record) return 0;                                                                        \
    PluginDeleteInstance(record);                                                                 \
    return 1;                                                                                     \
  }                                                                                               \
                                                                                                  \
  int jImgSV_EnumFtype(ImgFtypeCallback callback) { return jImgLD_EnumFtype(callback); }         \
                                                                                                  \
  int jImgSV_IsPathAvailable(const char *path) { return jImgLD_IsPathAvailable(path); }           \
                                                                                                  \
  ImageInstanceHeader *jImgSV_CreateInstance(const char *path) {                                  \
    Record *record = PluginCreate<Record>((module), path, true);                                  \
    if (!record) return NULL;                                                                     \
    PluginSaverCreated(record);                                                                   \
    return &record->head;                                                                         \
  }                                                                                               \
                                                                                                  \
  BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {                                 \
    return PluginDllMain(&(module), instance, reason, (typeDefs), (typeDefCount));                \
  }                                                                                               \
  }

#endif  // PLUGIN_EXPORTS_H
