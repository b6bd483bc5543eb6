// Conversion of tree texts between the ANSI code page and UTF-8, through
// UTF-16, for the text forms of typed trees.
#include <limits.h>
#include "dagg_internal.h"

namespace {

// Each of the two conversions runs twice, first to learn the length and then to fill the buffer.
// Lengths are explicit, so out gets a terminating zero only if the input length included one.
bool Convert(UINT from, UINT to, const char *text, size_t length, HeapVector<char> *out,
             HeapVector<wchar_t> *wide) {
  out->clear();
  // Empty text must leave here, because MultiByteToWideChar reports a length of 0 as a failure.
  if (length == 0) return true;
  // The Windows calls take int lengths, so a larger size would be cut by the casts below.
  if (length > INT_MAX) return false;
  int wideLength = MultiByteToWideChar(from, 0, text, static_cast<int>(length), NULL, 0);
  if (wideLength <= 0) return false;
  wide->resize(static_cast<size_t>(wideLength));
  MultiByteToWideChar(from, 0, text, static_cast<int>(length), wide->data(), wideLength);
  int outLength = WideCharToMultiByte(to, 0, wide->data(), wideLength, NULL, 0, NULL, NULL);
  if (outLength <= 0) return false;
  out->resize(static_cast<size_t>(outLength));
  WideCharToMultiByte(to, 0, wide->data(), wideLength, out->data(), outLength, NULL, NULL);
  return true;
}

}  // namespace

bool IsAscii(const char *text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    // Where plain char is signed, a byte such as 0x82 is negative and would pass as ASCII without
    // the cast.
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

bool AnsiToUtf8(const char *text, size_t length, HeapVector<char> *out, HeapVector<wchar_t> *wide) {
  return Convert(CP_ACP, CP_UTF8, text, length, out, wide);
}

bool Utf8ToAnsi(const char *text, size_t length, HeapVector<char> *out, HeapVector<wchar_t> *wide) {
  return Convert(CP_UTF8, CP_ACP, text, length, out, wide);
}
