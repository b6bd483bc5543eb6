// What the sources of Dorvask share: the texts of stored numbers.
#ifndef DORVASK_INTERNAL_H
#define DORVASK_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

// Reading: the leading decimal number of a stored value. Leading blanks
// and a sign are allowed; anything after the number is ignored, and a text
// that starts with no number gives 0. Hexadecimal, "inf" and "nan" are not
// decimal numbers.
int32_t IntFromText(const char *text);  // limited to the 32-bit range
float RealFromText(const char *text);   // limited to the float range

// FRAME: up to `count` reals separated by commas; missing pieces give 0,
// pieces beyond `count` are ignored.
void RealsFromText(const char *text, float *values, size_t count);

// Writing into a buffer of `size` bytes: "%d", and "%.Nf" with `decimals`;
// false when the text does not fit.
bool IntText(char *buffer, size_t size, int32_t value);
bool RealText(char *buffer, size_t size, float value, int decimals);

#endif
