// Separation presets (defaults and their store) and the print-condition
// callbacks of the paper-profile list.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "hv527kz_internal.h"

namespace {

const char *const kPlaneLetters = "CMYK";

// plane must be 0 ... 3. Plane 0 with the field TYPE gives SCREENING_C_TYPE. These names are the
// file format, shared by ReadPreset and WritePreset.
void KeyName(char *out, size_t size, const char *field, int plane) {
  snprintf(out, size, "SCREENING_%c_%s", kPlaneLetters[plane], field);
}

void GetInt(HREGS store, const char *key, int32_t *value) {
  char buffer[REGS_VALUE_BUFFER];
  // A missing key leaves the value as it was, so whatever the caller put there beforehand acts as
  // the default. Text that is not a number gives 0.
  if (jRegsGetKey(store, key, buffer)) *value = atoi(buffer);
}

void GetFloat(HREGS store, const char *key, float *value) {
  char buffer[REGS_VALUE_BUFFER];
  if (jRegsGetKey(store, key, buffer)) *value = (float)atof(buffer);
}

// Expects a preset already filled by PresetSetDefaults and the store positioned on its directory.
// An incomplete entry then keeps the defaults for the keys it lacks.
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

bool SetInt(HREGS store, const char *key, int32_t value) {
  // Room enough for the longest value, -2147483648, with its sign and closing NUL.
  char v[16];
  snprintf(v, sizeof v, "%d", value);
  return jRegsSetKey(store, key, v) != 0;
}

// The format sets how much precision survives saving: with %.1f a value of 133.33 comes back as
// 133.3.
bool SetReal(HREGS store, const char *key, float value, const char *format) {
  char v[64];
  snprintf(v, sizeof v, format, (double)value);
  return jRegsSetKey(store, key, v) != 0;
}

// Writes into the directory that is currently open. After the first failed key, ok stays false and
// the remaining writes are skipped, though their key names are still built.
bool WritePreset(HREGS store, const SeparationPreset *p) {
  char key[40], name[sizeof p->name];
  CopyTextField(name, sizeof name, p->name);
  bool ok = jRegsSetKey(store, "NAME", name) && SetInt(store, "LOCK", p->lock);
  for (int i = 0; i < 4; ++i) KeyName(key, sizeof key, "TYPE", i), ok = ok && SetInt(store, key, p->screeningType[i]);
  for (int i = 0; i < 4; ++i)
    KeyName(key, sizeof key, "DITHER", i), ok = ok && SetInt(store, key, p->screeningDither[i]);
  for (int i = 0; i < 4; ++i)
    KeyName(key, sizeof key, "LPI", i), ok = ok && SetReal(store, key, p->screeningLpi[i], "%.1f");
  for (int i = 0; i < 4; ++i)
    KeyName(key, sizeof key, "ANGLE", i), ok = ok && SetReal(store, key, p->screeningAngle[i], "%.1f");
  ok = ok && SetInt(store, "REMOVAL_FILTER", p->removalFilter) &&
       SetReal(store, "REMOVAL_TOLERANCE_VALUE", p->removalTolerance, "%.1f") &&
       SetInt(store, "MONOTONE", p->monotone) && SetInt(store, "MONOTONE_INK", p->monotoneInk) &&
       SetInt(store, "WHITE_SAMPLING", p->whiteSampling) && SetInt(store, "WHITE_COVERAGE", p->whiteCoverage) &&
       SetInt(store, "WHITE_USE_OFFSET", p->whiteUseOffset) &&
       SetReal(store, "WHITE_OFFSET_VALUE", p->whiteOffsetValue, "%.2f");
  return ok;
}

}  // namespace

void PresetSetDefaults(SeparationPreset *p) {
  static const int32_t kDither[4] = {4, 4, 0, 1};
  static const float kAngle[4] = {-15.0f, 15.0f, 45.0f, -45.0f};
  // Clears the name, the lock and all other fields; the lines below set just the values that
  // differ from zero.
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

// Returns how many presets were read, at most maximum; a store that does not open and one without
// presets both give 0. Slots from that count on are left untouched.
int32_t PresetStoreRead(const char *path, const char *suffix, SeparationPreset *presets, int32_t maximum) {
  if (!path || !presets || maximum <= 0) return 0;
  char root[96];
  snprintf(root, sizeof root, "\\IMGSEPARATE%s", suffix ? suffix : "");
  HREGS store = jRegsOpen(path);
  if (!store) return 0;
  int32_t count = 0;
  if (jRegsOpenDirectory(store, root)) {
    // The first call, without a buffer, gives the number of subdirectories; the second fills in
    // their names, one per REGS_NAME_SLOT bytes.
    int32_t n = jRegsEnumDirectory(store, NULL);
    std::vector<char> slots;
    // Growing the vector can throw when memory is short. Setting n to 0 then skips the reading but
    // still reaches jRegsClose. The extra byte keeps the buffer from being empty.
    if (!NoThrow(false, [&] {
          slots.resize((size_t)(n > 0 ? n : 0) * REGS_NAME_SLOT + 1);
          return true;
        }))
      n = 0;
    if (n > 0) jRegsEnumDirectory(store, slots.data());
    for (int32_t i = 0; i < n && count < maximum; ++i) {
      char dir[REGS_NAME_SLOT + 100];
      snprintf(dir, sizeof dir, "%s\\%.63s", root, &slots[(size_t)i * REGS_NAME_SLOT]);
      // A directory that does not open is passed over without using up a slot, so the presets read
      // stay without gaps.
      if (!jRegsOpenDirectory(store, dir)) continue;
      PresetSetDefaults(&presets[count]);
      ReadPreset(store, &presets[count]);
      ++count;
    }
  }
  jRegsClose(store);
  return count;
}

int32_t PresetStoreWrite(const char *path, const char *suffix, const SeparationPreset *presets, int32_t count) {
  // Null presets are accepted together with count 0, which empties the stored list.
  if (!path || (!presets && count > 0) || count < 0) return 0;
  char root[96];
  snprintf(root, sizeof root, "\\IMGSEPARATE%s", suffix ? suffix : "");
  HREGS store = jRegsOpen(path);
  if (!store) return 0;
  // The whole directory goes (a missing one too); the presets are written
  // anew in list order.
  jRegsDeleteDirectory(store, root);
  bool ok = true;
  for (int32_t i = 0; ok && i < count; ++i) {
    char dir[128];
    // The number is the list position, padded to four digits: position 7 becomes PRESET_0007. This
    // keeps names in list order when sorted, up to 9999.
    snprintf(dir, sizeof dir, "%s\\PRESET_%04d", root, (int)i);
    ok = jRegsOpenDirectory(store, dir) && WritePreset(store, &presets[i]);
  }
  // The flush happens only after every preset was written; a failure skips it and returns 0. The
  // store is closed either way.
  int32_t result = ok ? jRegsFlush(store) : 0;
  jRegsClose(store);
  return result;
}

int32_t PresetStoreSave(const DriverModel *model) {
  if (!model) return 0;
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s\\%s", gDriverFolder, model->presetFile);
  return PresetStoreWrite(path, NULL, model->presets, model->presetCount);
}

namespace {

// The separation fields, named alike in a preset and a context.
template <typename From, typename To>
void CopySeparation(const From &f, To &t) {
  for (int i = 0; i < 4; ++i) {
    t.screeningType[i] = f.screeningType[i];
    t.screeningDither[i] = f.screeningDither[i];
    t.screeningLpi[i] = f.screeningLpi[i];
    t.screeningAngle[i] = f.screeningAngle[i];
  }
  t.removalFilter = f.removalFilter;
  t.removalTolerance = f.removalTolerance;
  t.monotone = f.monotone;
  t.monotoneInk = f.monotoneInk;
  t.whiteSampling = f.whiteSampling;
  t.whiteCoverage = f.whiteCoverage;
  t.whiteUseOffset = f.whiteUseOffset;
  t.whiteOffsetValue = f.whiteOffsetValue;
}

}  // namespace

void PresetFromContext(const DriverContext *c, SeparationPreset *p) {
  // CopySeparation does not touch the name and the lock, so without this call they would stay
  // undefined in a fresh preset.
  PresetSetDefaults(p);
  CopySeparation(*c, *p);
}

// The preset's name and lock are not carried over; the context takes the separation values alone.
void PresetToContext(const SeparationPreset *p, DriverContext *c) { CopySeparation(*p, *c); }

// Changes the list in memory only; PresetStoreSave has to be called to make it last.
bool PresetRemove(DriverModel *model, int32_t index) {
  if (!model || index < 0 || index >= model->presetCount) return false;
  // The whole array moves up, not just the used part, and the last slot, now a duplicate, goes
  // back to defaults. With three presets, removing index 1 puts the third in its place and leaves
  // a count of 2.
  for (int32_t i = index; i + 1 < PRESET_MAX; ++i) model->presets[i] = model->presets[i + 1];
  PresetSetDefaults(&model->presets[PRESET_MAX - 1]);
  --model->presetCount;
  return true;
}

// Sets each field that PrintConditionRead may leave alone, so an entry without stored keys means
// 600 x 600 dpi and ink type 0.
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
  // The comma puts the formatting before the write; after a failure the remaining keys are
  // formatted but not written.
  snprintf(v, sizeof v, "%d", c->dpiX), ok = ok && jRegsSetKey(store, "DPI_X", v);
  snprintf(v, sizeof v, "%d", c->dpiY), ok = ok && jRegsSetKey(store, "DPI_Y", v);
  snprintf(v, sizeof v, "%d", c->inkType), ok = ok && jRegsSetKey(store, "INKTYPE", v);
  return ok ? 1 : 0;
}

int32_t PrintConditionText(const PrintCondition *condition, char *out, size_t size) {
  if (!condition || !out || size == 0) return 0;
  int n = snprintf(out, size, "%d x %d dpi - ", condition->dpiX, condition->dpiY);
  const char *toner = condition->inkType == 0 ? "4色(CMY+K) " : condition->inkType == 1 ? "4色(CMY+W) " : "";
  // snprintf returns the length the text would need, which can exceed size. The test keeps out + n
  // inside the buffer and size - n from wrapping around. For 600 x 600 dpi, n is 16 and the toner
  // text starts there; if it does not fit, it is cut and the result is still 1.
  if (n >= 0 && (size_t)n < size) snprintf(out + n, size - (size_t)n, "%s", Tr(toner));
  return 1;
}
