// Tone-curve files: the K-correction table .bkc, the CMYK tone curve .tnc
// and the device colour file .dcc. All three are text, lines ended by CR LF,
// read and written whole under "_TINTRA_MUTEX".
//
//   .bkc   ------------------------------------------------
//            TONE CURVE file ver2.0
//          ------------------------------------------------
//          TITLE  = name
//          TONE   =   0,  0            (one line per control point)
//   .tnc   TONE c =    0, +16, ... , 255;   (17 nodes; "+" = no control point)
//   .dcc   DEV    = printer;  DPI / DPIX, DPIY;  WINK;  LCLM;
//          TONE c, TONE m, TONE y, TONE k, GCR, UCR lines as in .tnc
#include "tintra_internal.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

const int kCurveNodes = 17;
const char kRule[] = "------------------------------------------------";

// Input of curve-line node j: 0, 16, ..., 240, 255.
inline int NodeInput(int j) { return 16 * j - j / 16; }

bool CurveOk(const ToneCurve *curve) {
  return curve && curve->table && curve->channelCount >= 1 && curve->channelCount <= 6;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The text after skipping blanks, commas and "=".
const char *SkipFill(const char *p) {
  while (Blank(*p) || *p == ',' || *p == '=') ++p;
  return p;
}

// A bounded integer read; false when no digits follow.
bool ReadInt(const char **p, int *value) {
  char *end;
  long v = strtol(*p, &end, 10);
  if (end == *p) return false;
  *value = v < -100000 ? -100000 : v > 100000 ? 100000 : (int)v;
  *p = end;
  return true;
}

// Cuts a line at its first ";" (double-byte aware).
void CutComment(char *line) {
  for (char *p = line; *p; p = CharNextA(p))
    if (*p == ';') {
      *p = '\0';
      return;
    }
}

// Reads a curve line's 17 nodes from its seventh character into channel
// `ch`, values multiplied by `scale`. Nodes missing at the end of the line
// become control points of value 0.
void ReadCurveLine(ToneCurve *curve, int ch, const char *line, int scale) {
  int16_t *flags = ToneFlags(curve, ch), *values = ToneValues(curve, ch);
  const char *p = strlen(line) > 6 ? line + 6 : "";
  for (int j = 0; j < kCurveNodes; ++j) {
    int x = NodeInput(j), v = 0;
    bool control = true;
    p = SkipFill(p);
    if (*p == '+') {
      control = false;
      ++p;
    }
    if (!ReadInt(&p, &v)) {
      v = 0;
      control = true;
    }
    while (*p && *p != ',') ++p;
    v *= scale;
    values[x] = (int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    if (control) flags[x] = 1;
  }
}

// A curve line: prefix, the 17 nodes ("%4d" control point, "%+4d" plain
// value) separated by commas, closed by ";".
std::string CurveLine(const ToneCurve *curve, int ch, const char *prefix) {
  const int16_t *flags = ToneFlags(curve, ch), *values = ToneValues(curve, ch);
  std::string line = prefix;
  char entry[16];
  for (int j = 0; j < kCurveNodes; ++j) {
    int x = NodeInput(j);
    snprintf(entry, sizeof entry, flags[x] ? "%4d" : "%+4d", values[x]);
    if (j) line += ",";
    line += entry;
  }
  return line + ";\r\n";
}

bool KeyIs(const char *line, const char *key) { return jStrCmpNI(line, key, (int)strlen(key)) == 0; }

const char *const kCurveKeys[6] = {"TONE c", "TONE m", "TONE y", "TONE k", "GCR   ", "UCR   "};
const char *const kCurvePrefixes[6] = {"TONE c = ", "TONE m = ", "TONE y = ", "TONE k = ", "GCR    = ", "UCR    = "};

int CurveKey(const char *line, int channels) {
  for (int ch = 0; ch < channels; ++ch)
    if (KeyIs(line, kCurveKeys[ch])) return ch;
  return -1;
}

// The common read: reset, lock, open, apply each comment-cut line, copy the
// path, encode.
template <typename Apply>
int ReadCurveFile(ToneCurve *curve, const char *path, int maximum, Apply apply) {
  jPFToneInitToneCurve(curve);
  TintraFileLock lock;
  TintraTextFile file(path);
  if (!file.IsOpen()) return 0;
  char line[256];
  while (file.Next(line, sizeof line)) {
    CutComment(line);
    apply(line);
  }
  TintraCopyText(curve->path, sizeof curve->path, path);
  jPFToneEncodeToneCurve(curve, 1, maximum);
  return 1;
}

int WriteCurveFile(ToneCurve *curve, const char *path, const std::string &text) {
  TintraFileLock lock;
  TintraCopyText(curve->path, sizeof curve->path, path);
  return WriteWholeFile(path, text.data(), text.size()) ? 1 : 0;
}

int LoadDccInto(DccSettings *settings, ToneCurve *curve, const char *path, int scale) {
  return ReadCurveFile(curve, path, 255 * scale, [&](const char *line) {
    int ch = CurveKey(line, 6);
    if (ch >= 0) {
      ReadCurveLine(curve, ch, line, scale);
      return;
    }
    if (!settings || strlen(line) < 5) return;
    const char *value = line + 5;
    while (Blank(*value) || *value == '=') ++value;
    if (KeyIs(line, "DEV  ")) {
      TintraCopyText(curve->title, sizeof curve->title, value);
      return;
    }
    int n = atoi(value);
    if (KeyIs(line, "DPI  ")) settings->dpiX = settings->dpiY = n;
    if (KeyIs(line, "DPIX ")) settings->dpiX = n;
    if (KeyIs(line, "DPIY ")) settings->dpiY = n;
    if (KeyIs(line, "WINK ")) settings->totalInk = n;
    if (KeyIs(line, "LCLM ")) settings->lightInk = n;
  });
}

}  // namespace

extern "C" int jPFToneLoadBkcCurve(ToneCurve *curve, const char *path) {
  if (!CurveOk(curve) || !path) return 0;
  return NoThrow(0, [&] {
    return ReadCurveFile(curve, path, 255, [&](const char *line) {
      if (strlen(line) < 6) return;
      const char *value = SkipFill(line + 6);
      int x, y;
      if (KeyIs(line, "TITLE ")) {
        TintraCopyText(curve->title, sizeof curve->title, value);
      } else if (KeyIs(line, "TONE  ") && ReadInt(&value, &x) && ReadInt((value = SkipFill(value), &value), &y)) {
        // A point outside the table names no input: it is refused.
        if (x < 0 || x > 255) return;
        ToneFlags(curve, 0)[x] = 1;
        ToneValues(curve, 0)[x] = (int16_t)(y < 0 ? 0 : y > 255 ? 255 : y);
      }
    });
  });
}

extern "C" int jPFToneSaveBkcCurve(ToneCurve *curve, const char *path) {
  if (!CurveOk(curve) || !path || !*path) return 0;
  return NoThrow(0, [&] {
    std::string text = std::string(kRule) + "\r\n  TONE CURVE file ver2.0\r\n" + kRule + "\r\n";
    char line[128];
    char title[64];
    TintraCopyText(title, sizeof title, curve->title);
    snprintf(line, sizeof line, "TITLE  = %s\r\n", title);
    text += line;
    for (int x = 0; x < TONE_TABLE_ENTRIES; ++x)
      if (ToneFlags(curve, 0)[x]) {
        snprintf(line, sizeof line, "TONE   = %3d,%3d\r\n", x, ToneValues(curve, 0)[x]);
        text += line;
      }
    return WriteCurveFile(curve, path, text);
  });
}

extern "C" int jPFToneLoadCmykToneCurve(ToneCurve *curve, const char *path) {
  if (!CurveOk(curve) || curve->channelCount != 4 || !path) return 0;
  return NoThrow(0, [&] {
    return ReadCurveFile(curve, path, 255, [&](const char *line) {
      int ch = CurveKey(line, 4);
      if (ch >= 0) ReadCurveLine(curve, ch, line, 1);
    });
  });
}

extern "C" int jPFToneSaveCmykToneCurve(ToneCurve *curve, const char *path) {
  if (!CurveOk(curve) || curve->channelCount != 4 || !path || !*path) return 0;
  return NoThrow(0, [&] {
    std::string text;
    for (int ch = 0; ch < 4; ++ch) text += CurveLine(curve, ch, kCurvePrefixes[ch]);
    return WriteCurveFile(curve, path, text);
  });
}

extern "C" int jPFToneLoadDcc(DccSettings *settings, const char *path) {
  if (!settings || !CurveOk(settings->curve) || settings->curve->channelCount < 6 || !path) return 0;
  return NoThrow(0, [&] { return LoadDccInto(settings, settings->curve, path, 1); });
}

// The six curves alone, as 12-bit values (16 times the file's).
extern "C" int jPFToneLoadDccCurve(ToneCurve *curve, const char *path) {
  if (!CurveOk(curve) || curve->channelCount < 6 || !path) return 0;
  return NoThrow(0, [&] { return LoadDccInto(NULL, curve, path, 16); });
}

extern "C" int jPFToneSaveDcc(DccSettings *settings, const char *path) {
  if (!settings || !CurveOk(settings->curve) || settings->curve->channelCount < 6 || !path || !*path) return 0;
  return NoThrow(0, [&] {
    ToneCurve *curve = settings->curve;
    char title[64], line[160];
    TintraCopyText(title, sizeof title, curve->title);
    snprintf(line, sizeof line, "DEV    = %s;\r\n", title);
    std::string text = line;
    if (settings->dpiX == settings->dpiY) {
      snprintf(line, sizeof line, "DPI    = %d;\r\n", (int)settings->dpiX);
    } else {
      snprintf(line, sizeof line, "DPIX   = %d;\r\nDPIY   = %d;\r\n", (int)settings->dpiX, (int)settings->dpiY);
    }
    text += line;
    snprintf(line, sizeof line, "WINK   = %d;\r\nLCLM   = %d;\r\n", (int)settings->totalInk, (int)settings->lightInk);
    text += line;
    for (int ch = 0; ch < 6; ++ch) text += CurveLine(curve, ch, kCurvePrefixes[ch]);
    return WriteCurveFile(curve, path, text);
  });
}
