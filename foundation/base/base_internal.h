// Private helpers shared by the sources of Base.
#ifndef BASE_INTERNAL_H
#define BASE_INTERNAL_H

#include "base.h"
#include <stddef.h>
#include <string.h>

// Module state, set by the load routine; read-only afterwards.
extern HINSTANCE gBaseInstance;
extern char gBaseFolder[MAX_PATH];   // folder of Base.dll, no trailing backslash
extern HANDLE gRegistryMutex;        // "MUTEX_REGISTRY", held for the life of the module

#define REGISTRY_MUTEX_NAME "MUTEX_REGISTRY"

// Length of the longest prefix of text[0..len) that fits in (capacity - 1)
// bytes without splitting a double-byte character.
size_t DbcsFitLength(const char *text, size_t len, size_t capacity);

// Bounded copy that never splits a double-byte character; always terminates.
void CopyTextBounded(char *dst, size_t capacity, const char *src, size_t len);
inline void CopyTextBounded(char *dst, size_t capacity, const char *src) {
  CopyTextBounded(dst, capacity, src, strlen(src));
}

// True when the text's last character is a backslash (a trail byte 0x5C of a
// double-byte character is not one).
bool EndsWithBackslash(const char *text);

// Parts of the load routine.
void EventLogOpen(void);
void EventLogClose(void);
void UnivLogInit(void);
void UnivLogShutdown(void);
extern LangTable *gBaseLangTable;

// Resets the allocation counters (end of the load routine).
void MemResetCounters(void);

#ifdef __cplusplus
// Runs an export's body; any exception (out of memory in a container)
// becomes the export's failure value.
template <class R, class F>
R NoThrow(R fail, F body) {
  try {
    return body();
  } catch (...) {
    return fail;
  }
}
#endif

#endif
