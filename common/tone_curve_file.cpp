// Reading and writing tone-curve files (see tone_curve_file.h).
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "replacing_file.h"
#include "scoped_handle.h"
#include "tone_curve_file.h"

namespace {

const char kChannels[] = "cmyk";

// Takes one line such as "TONE c = 10,+,30": the first three points become 10, no point and 30,
// and the rest 0. The keyword and the channel letter match in either case, as | 0x20 turns 'C'
// into 'c'. Other lines are ignored.
void ReadLine(const char *line, ToneCurveFile *curves) {
  if (strlen(line) < 6 || _strnicmp(line, "TONE ", 5) != 0) return;
  const char *which = strchr(kChannels, line[5] | 0x20);
  if (!which || !*which) return;
  const int c = (int)(which - kChannels);
  curves->present[c] = 1;
  const char *p = line + 6;
  for (int k = 0; k < TONE_FILE_POINTS; ++k) {
    while (p && (*p == ' ' || *p == ',' || *p == '=')) ++p;
    if (!p || !*p) {
      curves->value[c][k] = 0;
      continue;
    }
    curves->value[c][k] = *p == '+' ? TONE_FILE_NO_POINT : atoi(p);
    // Goes to the next comma, which the skipping loop above then steps over; with no comma left, p
    // is null and the remaining points read 0.
    p = strchr(p, ',');
  }
}

}  // namespace

// The curves are cleared before the file is opened, so a failed open leaves them all zero.
bool ToneCurveFileRead(const char *path, ToneCurveFile *curves) {
  if (!curves) return false;
  memset(curves, 0, sizeof *curves);
  if (!path || !*path) return false;
  ScopedFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
  if (!file) return false;
  // Lines of at most 255 characters; a longer one goes on as the next.
  char chunk[4096], line[256];
  int used = 0;
  DWORD got = 0;
  unsigned long long total = 0;
  while (total < (1u << 24) && ReadFile(file.get(), chunk, sizeof chunk, &got, NULL) && got > 0) {
    total += got;
    for (DWORD i = 0; i < got; ++i) {
      const char ch = chunk[i];
      if (ch == '\r' || ch == '\n' || ch == '\0' || used == (int)sizeof line - 1) {
        line[used] = '\0';
        if (used) ReadLine(line, curves);
        used = 0;
        // Only a line end is dropped; a character that met a full buffer must start the next
        // piece.
        if (ch == '\r' || ch == '\n' || ch == '\0') continue;
      }
      line[used++] = ch;
    }
  }
  // The last line may have no line end.
  line[used] = '\0';
  if (used) ReadLine(line, curves);
  return true;
}

bool ToneCurveFileWrite(const char *path, const ToneCurveFile *curves) {
  if (!path || !*path || !curves) return false;
  std::string text;
  for (int c = 0; c < 4; ++c) {
    text += "TONE ";
    text += kChannels[c];
    text += " =";
    for (int k = 0; k < TONE_FILE_POINTS; ++k) {
      const int v = curves->value[c][k];
      text += k ? "," : " ";
      // The marker is tested before the clamp, so it is written as "+" and not as a number; 5000
      // becomes 4080 and -5 becomes 0.
      text += v == TONE_FILE_NO_POINT ? std::string("+") : std::to_string(v < 0 ? 0 : v > 4080 ? 4080 : v);
    }
    text += "\r\n";
  }
  return WriteWholeFile(path, text.data(), text.size());
}
