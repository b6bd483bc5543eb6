// The exports a loader plug-in with one instance record answers like the
// others: its file types and paths, making loader and saver instances,
// closing a loader instance, the saver's row order and closing, and
// DllMain (the module record at load and unload). The plug-in writes the
// rest: opening, reading rows, and saving a whole MemoryBmp.
//
//   PLUGIN_COMMON_EXPORTS(Record, module, typeDefs, typeDefCount)
//
// at file scope of the plug-in's source, after the record (fields `head`,
// `saver` and `open`, see PluginCreate) and the saver's steps, found beside
// the record (in its namespace):
//   int PluginSaverNextRow(const Record &)           the row the file takes next
//   bool PluginSaverBlankRows(Record &, int end)     blank rows up to end (exclusive)
//   bool PluginSaverWriteRow(Record &, const void *) one row of the head's colour space
//   bool PluginSaverFinish(Record &)                 the rows left blank, the file completed and closed
// and where the defaults below do not do, PluginSaverCreated(Record *) and
// PluginSaverAbandon(Record &).
#ifndef PLUGIN_EXPORTS_H
#define PLUGIN_EXPORTS_H

#include "plugin_support.h"

// A saver record just made; a plug-in's own overload sets it up further.
template <class T>
inline void PluginSaverCreated(T *) {}

// A saver whose open failed: true when it leaves a file begun, closed now,
// to be removed.
template <class T>
inline bool PluginSaverAbandon(T &) {
  return false;
}

// jImgSV_WriteImageBits: rows in ascending order; rows passed over, and a
// row of no bits, are written blank.
template <class T>
int PluginSaverWriteImageBits(ImageInstanceHeader *head, int row, const void *bits) {
  T *record = PluginInstanceOf<T>(head, true);
  if (!record || !record->open || !SaverRowAccepted(row, PluginSaverNextRow(*record), head->height)) return 0;
  if (!PluginSaverBlankRows(*record, row)) return 0;
  if (!bits) return PluginSaverBlankRows(*record, row + 1) ? 1 : 0;
  return PluginSaverWriteRow(*record, bits) ? 1 : 0;
}

// jImgSV_Close: a file that could not be completed is not left behind half
// written.
template <class T>
int PluginSaverClose(ImageInstanceHeader *head) {
  T *record = PluginInstanceOf<T>(head, true);
  if (!record) return 0;
  bool ok = true;
  if (record->open) {
    ok = PluginSaverFinish(*record);
    if (!ok) DeleteFileA(head->path);
  } else if (PluginSaverAbandon(*record)) {
    DeleteFileA(head->path);
  }
  PluginDeleteInstance(record);
  return ok ? 1 : 0;
}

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
  int jImgSV_WriteImageBits(ImageInstanceHeader *head, int row, const void *bits) {                \
    return PluginSaverWriteImageBits<Record>(head, row, bits);                                    \
  }                                                                                               \
                                                                                                  \
  int jImgSV_Close(ImageInstanceHeader *head) { return PluginSaverClose<Record>(head); }          \
                                                                                                  \
  BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {                                 \
    return PluginDllMain(&(module), instance, reason, (typeDefs), (typeDefCount));                \
  }                                                                                               \
  }

#endif  // PLUGIN_EXPORTS_H
