// Bounded copies of double-byte ANSI texts into fixed fields, and the check
// for names read from files that become parts of paths.
#ifndef TEXT_FIELD_H
#define TEXT_FIELD_H

#include <windows.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Copies text into a field of `size` bytes, cut without splitting a
// double-byte character; always terminated (nothing is done for size 0).
// Returns 1 when the whole text fitted.
int CopyTextField(char *field, size_t size, const char *text);

// 1 for a name that may become part of a path: not empty, not "." or "..",
// holding no "\", "/" or ":" (trail bytes of double-byte characters are
// not separators), and no device name of the system ("con", "aux.txt",
// "LPT1", compared without regard to case).
int IsPlainFileName(const char *name);

#ifdef __cplusplus
}
#endif

#endif
