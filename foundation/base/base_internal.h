// Private helpers shared by the sources of Base.
#ifndef BASE_INTERNAL_H
#define BASE_INTERNAL_H

#include "base.h"
#include <stddef.h>
#include <string.h>
#include "no_throw.h"
#include "text_field.h"

// Module state, set by the load routine; read-only afterwards.
extern HINSTANCE gBaseInstance;
extern char gBaseFolder[MAX_PATH];   // folder of Base.dll, no trailing backslash
extern HANDLE gRegistryMutex;        // "MUTEX_REGISTRY", held for the life of the module

#define REGISTRY_MUTEX_NAME "MUTEX_REGISTRY"

// The first len bytes of text into a field of size bytes, by the rules of
// CopyTextField (cut without splitting a double-byte character).
inline void CopyTextPart(char *field, size_t size, const char *text, size_t len) {
  CopyTextField(field, len + 1 < size ? len + 1 : size, text);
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


#endif
