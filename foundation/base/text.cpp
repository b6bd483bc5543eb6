// Text routines for double-byte ANSI text, the local time, bounding boxes
// and the Windows version query.
#include "base_internal.h"
#include <stdio.h>
#include <string.h>

namespace {

// Valid second byte of a double-byte character in the current code page.
bool IsTrailByte(unsigned char b) {
  // NUL is refused first, so a lead byte standing just before the terminator counts as broken and
  // jStrCorrect does not step past the end.
  if (b == 0 || b == 0x7F) return false;
  if (GetACP() == 932) return b >= 0x40 && b <= 0xFC;
  return b >= 0x40 && b <= 0xFE;
}

}  // namespace

// Walks character by character because the second byte of a double-byte character can itself be
// 0x5C; only a whole final character that is a backslash counts. Empty text gives false.
bool EndsWithBackslash(const char *text) {
  const char *last = NULL;
  for (const char *p = text; *p; p = CharNextA(p)) last = p;
  return last && *last == '\\' && last[1] == '\0';
}

extern "C" int jWindowsOS(void) {
  OSVERSIONINFOA info;
  memset(&info, 0, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&info)) return 0;
#pragma GCC diagnostic pop
  DWORD ma = info.dwMajorVersion, mi = info.dwMinorVersion;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && ma == 4) {
    if (mi == 0) return 95;
    if (mi == 10) return 98;
    if (mi == 90) return 99;
  } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    if (ma == 4 && mi == 0) return 40;
    if (ma == 5 && mi == 0) return 2000;
    if (ma == 5 && mi == 1) return 2001;
    // Minor versions 0 to 2 give 60, 61 and 62; a pair not listed falls through to 0.
    if (ma == 6 && mi <= 2) return 60 + (int)mi;
  }
  return 0;
}

// Case-insensitive comparison by the user locale's collation of at most n
// bytes of each text. Lengths are passed explicitly, so n has no limit.
extern "C" int jStrCmpNI(const char *a, const char *b, int n) {
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  if (n < 0) n = 0;
  int la = (int)strnlen(a, (size_t)n), lb = (int)strnlen(b, (size_t)n);
  // An empty side is settled by length alone: "" against "abc" gives -3, and n of 0 gives 0.
  if (la == 0 || lb == 0) return la - lb;
  int r = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, la, b, lb);
  // CompareStringA answers 1, 2 or 3 for less, equal or greater; taking off CSTR_EQUAL (2) leaves
  // -1, 0 or 1.
  return r == 0 ? 0 : r - CSTR_EQUAL;
}

// An empty pattern matches at the start of the text, since comparing 0 bytes yields 0.
extern "C" char *jStrStr(const char *text, const char *pattern) {
  if (!text || !pattern) return NULL;
  long long l = (long long)strlen(text), m = (long long)strlen(pattern);
  if (l - m + 1 < 1) return NULL;
  for (long long i = 0; i <= l - m; ++i)
    if (jStrCmpNI(text + i, pattern, (int)m) == 0) return (char *)text + i;
  return NULL;
}

extern "C" void jStrCorrect(char *text) {
  if (!text) return;
  unsigned char *p = (unsigned char *)text;
  while (*p) {
    if (IsDBCSLeadByte(*p)) {
      if (!IsTrailByte(p[1])) {
        *p = 0;
        return;
      }
      p += 2;
    } else {
      ++p;
    }
  }
}

extern "C" int32_t jGetLocalTime(char *format) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  if (format) {
    char copy[256];
    CopyTextField(copy, sizeof copy, format);
    sprintf(format, copy, (int)t.wYear, (int)t.wMonth, (int)t.wDay, (int)t.wHour,
            (int)t.wMinute, (int)t.wSecond);
  }
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = t.wYear;
  // Leap days from 1970 up to the day before the date.
  long long days = 365LL * (year - 1970);
  for (int y = 1972; y < year; y += 4) ++days;
  for (int m = 1; m < t.wMonth; ++m) days += kMonthDays[m - 1];
  // The current year's own leap day counts only from March on. For 1 March 2024: 54 * 365 + 13 +
  // 59 + 1 = 19783 days.
  if (year % 4 == 0 && t.wMonth > 2) ++days;
  days += t.wDay - 1;
  long long seconds = ((days * 24 + t.wHour) * 60 + t.wMinute) * 60 + t.wSecond;
  return (int32_t)(uint32_t)seconds;
}

namespace {

// box holds min x, min y, max x, max y. The four tests are independent, so a box that starts
// inverted (minimum above maximum) takes its first point on both sides.
template <class T>
void GrowBox(T *box, T x, T y) {
  if (!box) return;
  if (x < box[0]) box[0] = x;
  if (y < box[1]) box[1] = y;
  if (box[2] < x) box[2] = x;
  if (box[3] < y) box[3] = y;
}

}  // namespace

extern "C" void jMinMaxJudge(float *box, float x, float y) { GrowBox(box, x, y); }

extern "C" void jMinMaxiJudge(int32_t *box, int32_t x, int32_t y) { GrowBox(box, x, y); }
