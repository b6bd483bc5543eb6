// Separation presets (defaults and their store) and the print-condition
// callbacks of the paper-profile list.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "hv527kz_internal.h"

namespace {

const char *const kPlaneLetters = "CMYK";

void KeyName(char *out, size_t size, const char *field, int plane) {
  snprintf(out, size, "SCREENING_%c_%s", kPlaneLetters[plane], field);
}

void GetInt(HREGS store, const char *key, int32_t *value) {
  char buffer[REGS_VALUE_BUFFER];
  if (jRegsGetKey(store, key, buffer)) *value = atoi(buffer);
}

void GetFloat(HREGS store, const char *key, float *value) {
  char buffer[REGS_VALUE_BUFFER];
  if (jRegsGetKey(store, key, buffer)) *value = (float)atof(buffer);
}

void ReadPreset(HREGS store, SeparationPreset *p) {
  char buffer[REGS_VALUE_BUFFER], key[40];
  if (jRegsGetKey(store, "NAME", buffer)) CopyTextField(p->name, sizeof p->name, buffer);
  GetInt(store, "LOCK", &p->lock);
  for (int i = 0; i < 4; ++i) KeyName(key, sizeof key, "TYPE", i), GetInt(store, key, &p->screeningType[i]);
  for (int i = 0; i < 4; ++i) KeyName(key, sizeof key, "DITHER", i), GetInt(store, key, &p->screeningDither[i]);
  for (int i = 0; i < 4; ++i) KeyName(key, sizeof key, "LPI", i), GetFloat(store, key, &p->screeningLpi[i]);
  for (int i = 0; i < 4; ++i) KeyName(key, sizeof key, "ANGLE", i), GetFloat(store, key, &p->screeningAngle[i]);
  GetInt(store, "REMOVAL_FILTER", &p->removalFilter);
  GetFloat(store, "REMOVAL_TOLERANCE_VALUE", &p->removalTolerance);
  GetInt(store, "MONOTONE", &p->monotone);
  GetInt(store, "MONOTONE_INK", &p->monotoneInk);
  GetInt(store, "WHITE_SAMPLING", &p->whiteSampling);
  GetInt(store, "WHITE_COVERAGE", &p->whiteCoverage);
  GetInt(store, "WHITE_USE_OFFSET", &p->whiteUseOffset);
  GetFloat(store, "WHITE_OFFSET_VALUE", &p->whiteOffsetValue);
}

}  // namespace

void PresetSetDefaults(SeparationPreset *p) {
  static const int32_t kDither[4] = {4, 4, 0, 1};
  static const float kAngle[4] = {-15.0f, 15.0f, 45.0f, -45.0f};
  memset(p, 0, sizeof *p);
  for (int i = 0; i < 4; ++i) {
    p->screeningDither[i] = kDither[i];
    p->screeningLpi[i] = 80.0f;
    p->screeningAngle[i] = kAngle[i];
  }
  p->removalTolerance = 1.0f;
  p->monotoneInk = 3;
  p->whiteCoverage = 150;
}

int32_t PresetStoreRead(const char *path, const char *suffix, SeparationPreset *presets, int32_t maximum) {
  if (!path || !presets || maximum <= 0) return 0;
  char root[96];
  snprintf(root, sizeof root, "\\IMGSEPARATE%s", suffix ? suffix : "");
  HREGS store = jRegsOpen(path);
  if (!store) return 0;
  int32_t count = 0;
  if (jRegsOpenDirectory(store, root)) {
    int32_t n = jRegsEnumDirectory(store, NULL);
    std::vector<char> slots;
    if (!NoThrow(false, [&] {
          slots.resize((size_t)(n > 0 ? n : 0) * REGS_NAME_SLOT + 1);
          return true;
        }))
      n = 0;
    if (n > 0) jRegsEnumDirectory(store, slots.data());
    for (int32_t i = 0; i < n && count < maximum; ++i) {
      char dir[REGS_NAME_SLOT + 100];
      snprintf(dir, sizeof dir, "%s\\%.63s", root, &slots[(size_t)i * REGS_NAME_SLOT]);
      if (!jRegsOpenDirectory(store, dir)) continue;
      PresetSetDefaults(&presets[count]);
      ReadPreset(store, &presets[count]);
      ++count;
    }
  }
  jRegsClose(store);
  return count;
}

void *PrintConditionInit(void *condition) {
  if (!condition) return NULL;
  PrintCondition *c = (PrintCondition *)condition;
  c->dpiX = c->dpiY = 600;
  c->inkType = 0;
  return condition;
}

int32_t PrintConditionRead(HREGS store, void *condition) {
  if (!IsSettingsStoreHandle(store) || !condition) return 0;
  PrintCondition *c = (PrintCondition *)condition;
  GetInt(store, "DPI_X", &c->dpiX);
  GetInt(store, "DPI_Y", &c->dpiY);
  GetInt(store, "INKTYPE", &c->inkType);
  return 1;
}

int32_t PrintConditionWrite(HREGS store, void *condition) {
  if (!IsSettingsStoreHandle(store) || !condition) return 0;
  const PrintCondition *c = (const PrintCondition *)condition;
  char v[16];
  bool ok = true;
  snprintf(v, sizeof v, "%d", c->dpiX), ok = ok && jRegsSetKey(store, "DPI_X", v);
  snprintf(v, sizeof v, "%d", c->dpiY), ok = ok && jRegsSetKey(store, "DPI_Y", v);
  snprintf(v, sizeof v, "%d", c->inkType), ok = ok && jRegsSetKey(store, "INKTYPE", v);
  return ok ? 1 : 0;
}

int32_t PrintConditionText(const PrintCondition *condition, char *out, size_t size) {
  if (!condition || !out || size == 0) return 0;
  int n = snprintf(out, size, "%d x %d dpi - ", condition->dpiX, condition->dpiY);
  const char *toner = condition->inkType == 0 ? "4色(CMY+K) " : condition->inkType == 1 ? "4色(CMY+W) " : "";
  if (n >= 0 && (size_t)n < size) snprintf(out + n, size - (size_t)n, "%s", Tr(toner));
  return 1;
}
