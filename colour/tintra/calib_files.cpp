// Calibration curve files (.clb): a settings-store file with the directory
// \CALIB, one subdirectory CURVE_nn per channel; an older flat text form
// is still read:
//
//   \CALIB          TITLE DESC CHANNEL RANGE LIMIT CTYPE FORMAT_X FORMAT_Y
//   \CALIB\CURVE_00 NAME  LRGB "r,g,b"  TONE_000 "x,y" ...
//
//   flat:  CHANNEL = 4          keys in the first eight characters
//          NAME 0 = Cyan        per channel: key, index, value
//          TONE 0 = 10, 12.5
//
// The number formats travel in the file; only "%.Nf" forms are taken from
// it, anything else falls back to "%.0f".
#include "tintra_internal.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

const char kDefaultFormat[] = "%.0f";

}  // namespace

// "%.N f" with one digit N and nothing else.
bool CalibNumberFormatOk(const char *f) {
  return f && f[0] == '%' && f[1] == '.' && f[2] >= '0' && f[2] <= '9' && f[3] == 'f' && f[4] == '\0';
}

namespace {

void TakeFormat(char *field, const char *value) { strcpy(field, CalibNumberFormatOk(value) ? value : kDefaultFormat); }

int ChannelsIn(int count) { return count >= 1 && count <= CALIB_MAX_CHANNELS ? count : 0; }

// A set for a file's header values: a range missing or not positive is
// 255, a limit missing or not positive the range.
CalibCurveSet *NewSet(int channels, int range, int limit, const char *path) {
  if (range <= 0) range = 255;
  if (limit <= 0) limit = range;
  CalibCurveSet *set = jPFCalibCreateCurve(channels, range, limit);
  if (!set) return NULL;
  TintraCopyText(set->path, sizeof set->path, path);
  for (int i = 0; i < channels; ++i) {
    memset(set->channels[i].points, 0, sizeof set->channels[i].points);
    set->channels[i].pointCount = 0;
  }
  return set;
}

// Replaces the y of a point with the same x, or inserts the point so that
// x stays ascending. Values that are not finite are refused.
void InsertPoint(CalibChannel *c, float x, float y) {
  if (!isfinite(x) || !isfinite(y)) return;
  int i = 0;
  for (; i < c->pointCount && c->points[i].x <= x; ++i)
    if (c->points[i].x == x) {
      c->points[i].y = y;
      return;
    }
  if (c->pointCount >= CALIB_MAX_POINTS) return;
  memmove(&c->points[i + 1], &c->points[i], sizeof(CalibPoint) * (c->pointCount - i));
  c->points[i] = {x, y};
  ++c->pointCount;
}

uint32_t ParseColour(const char *text) {
  int rgb[3] = {0, 0, 0};
  const char *p = text;
  for (int i = 0; i < 3; ++i) {
    while (*p == ' ' || *p == '\t' || *p == ',' || *p == '=') ++p;
    char *end;
    long v = strtol(p, &end, 10);
    if (end == p) break;
    rgb[i] = v < 0 ? 0 : v > 255 ? 255 : (int)v;
    p = end;
  }
  return RGB(rgb[0], rgb[1], rgb[2]);
}

// Two decimal numbers separated by blanks, commas or "=".
bool ParsePoint(const char *text, float *x, float *y) {
  const char *p = text;
  float v[2];
  for (int i = 0; i < 2; ++i) {
    while (*p == ' ' || *p == '\t' || *p == ',' || *p == '=') ++p;
    char *end;
    v[i] = strtof(p, &end);
    if (end == p) return false;
    p = end;
  }
  *x = v[0], *y = v[1];
  return true;
}

// ---------------------------------------------------------------------
// Settings-store form
// ---------------------------------------------------------------------

int GetInt(HREGS store, const char *key) {
  char value[REGS_VALUE_BUFFER];
  return jRegsGetKey(store, key, value) ? atoi(value) : 0;
}

CalibCurveSet *LoadStore(const char *path) {
  HREGS store = jRegsOpen(path);
  if (!store) return NULL;
  char value[REGS_VALUE_BUFFER], dir[64], key[32];
  CalibCurveSet *set = NULL;
  if (jRegsOpenDirectory(store, "\\CALIB")) {
    int channels = ChannelsIn(GetInt(store, "CHANNEL"));
    if (channels) set = NewSet(channels, GetInt(store, "RANGE"), GetInt(store, "LIMIT"), path);
  }
  if (set) {
    if (jRegsGetKey(store, "TITLE", value)) TintraCopyText(set->title, sizeof set->title, value);
    if (jRegsGetKey(store, "DESC", value)) TintraCopyText(set->description, sizeof set->description, value);
    if (jRegsGetKey(store, "CTYPE", value)) set->curveType = atoi(value);
    if (jRegsGetKey(store, "FORMAT_X", value)) TakeFormat(set->formatX, value);
    if (jRegsGetKey(store, "FORMAT_Y", value)) TakeFormat(set->formatY, value);
    for (int ch = 0; ch < set->channelCount; ++ch) {
      CalibChannel *c = &set->channels[ch];
      snprintf(dir, sizeof dir, "\\CALIB\\CURVE_%02d", ch);
      if (!jRegsOpenDirectory(store, dir)) continue;
      if (jRegsGetKey(store, "NAME", value)) TintraCopyText(c->name, sizeof c->name, value);
      if (jRegsGetKey(store, "LRGB", value)) c->colour = ParseColour(value);
      for (int i = 0; i < CALIB_MAX_POINTS; ++i) {
        snprintf(key, sizeof key, "TONE_%03d", i);
        float x, y;
        if (jRegsGetKey(store, key, value) && ParsePoint(value, &x, &y)) InsertPoint(c, x, y);
      }
    }
  }
  jRegsClose(store);
  return set;
}

// The old file is replaced only once the new one is written whole: the
// store starts empty and its flush goes through a temporary file.
int SaveStore(CalibCurveSet *set) {
  HREGS store = jRegsOpen(set->path);
  if (!store) return 0;
  jRegsClear(store);
  char text[512], dir[64], key[32];
  const char *fx = CalibNumberFormatOk(set->formatX) ? set->formatX : kDefaultFormat;
  const char *fy = CalibNumberFormatOk(set->formatY) ? set->formatY : kDefaultFormat;
  char title[128], description[128];
  TintraCopyText(title, sizeof title, set->title);
  TintraCopyText(description, sizeof description, set->description);
  bool ok = jRegsOpenDirectory(store, "\\CALIB") && jRegsSetKey(store, "TITLE", title) &&
            jRegsSetKey(store, "DESC", description);
  struct {
    const char *key;
    int value;
  } numbers[] = {{"CHANNEL", set->channelCount}, {"RANGE", set->range}, {"LIMIT", set->limit}, {"CTYPE", set->curveType}};
  for (const auto &n : numbers) {
    snprintf(text, sizeof text, "%d", n.value);
    ok = ok && jRegsSetKey(store, n.key, text);
  }
  ok = ok && jRegsSetKey(store, "FORMAT_X", fx) && jRegsSetKey(store, "FORMAT_Y", fy);
  for (int ch = 0; ok && ch < set->channelCount; ++ch) {
    const CalibChannel &c = set->channels[ch];
    snprintf(dir, sizeof dir, "\\CALIB\\CURVE_%02d", ch);
    char name[32];
    TintraCopyText(name, sizeof name, c.name);
    snprintf(text, sizeof text, "%d,%d,%d", GetRValue(c.colour), GetGValue(c.colour), GetBValue(c.colour));
    ok = jRegsOpenDirectory(store, dir) && jRegsSetKey(store, "NAME", name) && jRegsSetKey(store, "LRGB", text);
    int count = c.pointCount < 0 ? 0 : c.pointCount > CALIB_MAX_POINTS ? CALIB_MAX_POINTS : c.pointCount;
    for (int i = 0; ok && i < count; ++i) {
      char x[160], y[160];
      snprintf(x, sizeof x, fx, (double)c.points[i].x);
      snprintf(y, sizeof y, fy, (double)c.points[i].y);
      snprintf(key, sizeof key, "TONE_%03d", i);
      snprintf(text, sizeof text, "%s,%s", x, y);
      ok = jRegsSetKey(store, key, text);
    }
  }
  int result = ok ? jRegsFlash(store) : 0;
  jRegsClose(store);
  return result;
}

// ---------------------------------------------------------------------
// Flat form
// ---------------------------------------------------------------------

// The next line of a flat file, cut at its first ";" (comment lines come
// back empty).
bool NextLine(TintraTextFile &file, char *line) {
  if (!file.Next(line, 256)) return false;
  for (char *p = line; *p; p = CharNextA(p))
    if (*p == ';') {
      *p = '\0';
      break;
    }
  return true;
}

// The value of a header line: from the ninth character on, after "=" and blanks.
const char *HeaderValue(const char *line) {
  if (strlen(line) < 8) return NULL;
  const char *p = line + 8;
  while (*p == ' ' || *p == '\t' || *p == '=') ++p;
  return p;
}

bool KeyIs(const char *line, const char *key) { return strncmp(line, key, strlen(key)) == 0; }

CalibCurveSet *LoadFlat(TintraTextFile &file, const char *path) {
  char line[256];
  int channels = 0, range = 0, limit = 0;
  while (NextLine(file, line)) {
    const char *v = HeaderValue(line);
    if (!v) continue;
    if (KeyIs(line, "CHANNEL ")) channels = atoi(v);
    if (KeyIs(line, "RANGE   ")) range = atoi(v);
    if (KeyIs(line, "LIMIT   ")) limit = atoi(v);
  }
  if (!ChannelsIn(channels)) return NULL;
  CalibCurveSet *set = NewSet(channels, range, limit, path);
  if (!set) return NULL;
  file.Rewind();
  while (NextLine(file, line)) {
    const char *v = HeaderValue(line);
    if (v && KeyIs(line, "TITLE   ")) TintraCopyText(set->title, sizeof set->title, v);
    if (v && KeyIs(line, "DESC    ")) TintraCopyText(set->description, sizeof set->description, v);
    if (v && KeyIs(line, "CTYPE   ")) set->curveType = atoi(v);
    if (v && KeyIs(line, "FORMAT_X")) TakeFormat(set->formatX, v);
    if (v && KeyIs(line, "FORMAT_Y")) TakeFormat(set->formatY, v);
    bool name = KeyIs(line, "NAME "), colour = KeyIs(line, "LRGB "), tone = KeyIs(line, "TONE ");
    if (!name && !colour && !tone) continue;
    char *rest;
    long index = strtol(line + 5, &rest, 10);
    if (rest == line + 5 || index < 0 || index >= set->channelCount) continue;
    CalibChannel *c = &set->channels[index];
    while (*rest == ' ' || *rest == '\t' || *rest == '=') ++rest;
    float x, y;
    if (name) TintraCopyText(c->name, sizeof c->name, rest);
    if (colour) c->colour = ParseColour(rest);
    if (tone && c->pointCount < CALIB_MAX_POINTS && ParsePoint(rest, &x, &y) && isfinite(x) && isfinite(y))
      c->points[c->pointCount++] = {x, y};
  }
  return set;
}

CalibCurveSet *Load(const char *path) {
  TintraTextFile file(path);
  if (!file.IsOpen()) return NULL;
  char line[256];
  if (!file.Next(line, sizeof line)) return NULL;
  if (line[0] != '<') {
    file.Rewind();
    return LoadFlat(file, path);
  }
  return LoadStore(path);
}

}  // namespace

extern "C" CalibCurveSet *jPFCalibLoadCurve(const char *path) {
  if (!path || !*path || strlen(path) >= MAX_PATH) return NULL;
  return NoThrow<CalibCurveSet *>(NULL, [&] { return Load(path); });
}

extern "C" int jPFCalibSaveCurve(CalibCurveSet *set, const char *path) {
  if (!set || set->channelCount < 1 || set->channelCount > CALIB_MAX_CHANNELS) return 0;
  if (path && *path) {
    if (strlen(path) >= sizeof set->path) return 0;
    strcpy(set->path, path);
  }
  if (!set->path[0]) return 0;
  return NoThrow(0, [&] { return SaveStore(set); });
}
