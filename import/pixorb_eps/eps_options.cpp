// The options of \PIXORB_EPS (built-in values, the plug-in's own settings
// file, a caller's store) and the resolution limits that keep a page within
// pixel and byte budgets.
#include "eps_internal.h"
#include "text_field.h"

#include <stdio.h>
#include <stdlib.h>

// Moves the EPS options between their struct and a settings store, and lowers a page's resolution
// until it fits its budgets. One key table drives both reading and writing, so an entry added
// there makes a number load and save alike. Reading overwrites just the options whose key is
// present, which lets a partial store sit on top of values already set. EpsApplyLimits stands
// apart: it works from the limits, the resolution and the bytes per pixel, and asks
// jEps_GetBoundingBox only while the page size is unset.
const char kEpsSection[] = "\\PIXORB_EPS";

namespace {

// Ties a key to its option through a function that returns a reference, so the same entry serves
// to assign the option when loading and to read it when saving.
struct NumberKey {
  const char *name;
  int32_t &(*field)(EpsOptions &);
};

// The numeric keys, in the order they are written.
const NumberKey kNumberKeys[] = {
    {"DPI_X", [](EpsOptions &o) -> int32_t & { return o.dpiX; }},
    {"DPI_Y", [](EpsOptions &o) -> int32_t & { return o.dpiY; }},
    {"COLORSPACE", [](EpsOptions &o) -> int32_t & { return o.colorSpace; }},
    {"COLORMODE", [](EpsOptions &o) -> int32_t & { return o.colorMode; }},
    {"CIECOLOR", [](EpsOptions &o) -> int32_t & { return o.cieColor; }},
    {"ANTIALIAS", [](EpsOptions &o) -> int32_t & { return o.antialias; }},
    {"PSTOEPS", [](EpsOptions &o) -> int32_t & { return o.psToEps; }},
    {"LIMIT_FLG", [](EpsOptions &o) -> int32_t & { return o.limitFlg; }},
    {"LIMIT_PX", [](EpsOptions &o) -> int32_t & { return o.limits.limitPx; }},
    {"LIMIT_PY", [](EpsOptions &o) -> int32_t & { return o.limits.limitPy; }},
    {"LIMIT_PFLG", [](EpsOptions &o) -> int32_t & { return o.limits.limitPflg; }},
    {"LIMIT_FSIZE", [](EpsOptions &o) -> int32_t & { return o.limits.limitFsize; }},
    {"LIMIT_FSFLG", [](EpsOptions &o) -> int32_t & { return o.limits.limitFsflg; }},
};

bool KeyText(HREGS store, const char *name, char *value) { return jRegsGetKey(store, name, value) != 0; }

// Copies a key's value into a fixed field, cut without splitting a
// double-byte character.
void KeyField(HREGS store, const char *name, char *field, size_t size) {
  // When the key is absent the field keeps what it held before the call.
  char value[REGS_VALUE_BUFFER];
  if (KeyText(store, name, value)) CopyTextField(field, size, value);
}

}  // namespace

void EpsOptionsFromStore(HREGS store, EpsOptions *options, bool own, int32_t *targetPage) {
  if (!store || !options || !jRegsOpenDirectory(store, kEpsSection)) return;
  char value[REGS_VALUE_BUFFER];
  for (const NumberKey &key : kNumberKeys) {
    // atoi turns text that is not a number into 0, and no range is checked here.
    if (KeyText(store, key.name, value)) key.field(*options) = atoi(value);
  }
  KeyField(store, "DEVNAME", options->devName, sizeof(options->devName));
  // A caller's store, read with own false, cannot change the Ghostscript version or the DLL
  // folder; those two come from the plug-in's own file.
  if (own) {
    KeyField(store, "GSVER", options->gsVer, sizeof(options->gsVer));
    KeyField(store, "FOLDER_GSDLL", options->folderGsdll, sizeof(options->folderGsdll));
  }
  if (targetPage && KeyText(store, "TARGET_PAGE", value)) *targetPage = atoi(value);
}

EpsOptions EpsOptionsFromFile() {
  EpsOptions options;
  HREGS store = jRegsOpen(gEpsPlugin.settings);
  if (store) {
    // A file without the section keeps the built-in values (opening the
    // directory in this private copy changes nothing on disk).
    if (jRegsGetDirectoryIndex(store, "PIXORB_EPS") >= 0) EpsOptionsFromStore(store, &options, true, NULL);
    jRegsClose(store);
  }
  return options;
}

bool EpsOptionsToFile(const EpsOptions &options) {
  HREGS store = jRegsOpen(gEpsPlugin.settings);
  if (!store) return false;
  // The accessors in the key table take a non-const EpsOptions, so the const argument has to be
  // copied before it can be read through them.
  EpsOptions copy = options;
  bool ok = jRegsOpenDirectory(store, kEpsSection) != 0;
  char value[32];
  for (const NumberKey &key : kNumberKeys) {
    snprintf(value, sizeof(value), "%d", (int)key.field(copy));
    // Once one step fails, ok stops all later writes and the flush, while the store is still
    // closed below.
    ok = ok && jRegsSetKey(store, key.name, value);
  }
  // FOLDER_GSDLL is read from this file but not written here.
  ok = ok && jRegsSetKey(store, "DEVNAME", options.devName) && jRegsSetKey(store, "GSVER", options.gsVer);
  ok = ok && jRegsFlush(store);
  jRegsClose(store);
  return ok;
}

int EpsApplyLimits(const char *path, EpsLimits *limits, int bytesPerPixel, int *xDpi, int *yDpi) {
  if (limits->sizeX <= 0 || limits->sizeY <= 0) {
    float box[4];
    if (!path || !jEps_GetBoundingBox(path, box)) return 0;
    // Points become millimetres, so a box 72 points wide gives 25.4. The size is stored in limits,
    // and a later call with the same limits does not read the file again.
    limits->sizeX = (float)((box[2] - box[0]) * 25.4 / 72);
    limits->sizeY = (float)((box[3] - box[1]) * 25.4 / 72);
  }
  // Every step below divides by the page size and the resolution.
  if (!(limits->sizeX > 0) || !(limits->sizeY > 0) || *xDpi <= 0 || *yDpi <= 0) return -1;
  bool changed = false;
  if (limits->limitPflg == 1) {
    int mx = (int)(limits->limitPx / (limits->sizeX / 25.4f));
    int my = (int)(limits->limitPy / (limits->sizeY / 25.4f));
    if (mx < *xDpi || my < *yDpi) {
      // One factor for both axes keeps their ratio. At 300 x 300 dpi, a page of 254 x 127 mm with
      // both limits at 1500 pixels allows 150 and 300 dpi; the smaller ratio, 0.5, makes both 150.
      float f = std::min((float)mx / (float)*xDpi, (float)my / (float)*yDpi);
      *xDpi = (int)(*xDpi * f);
      *yDpi = (int)(*yDpi * f);
      changed = true;
    }
  }
  if (limits->limitFsflg == 1) {
    int px = (int)(limits->sizeX / 25.4f * *xDpi);
    int py = (int)(limits->sizeY / 25.4f * *yDpi);
    // The estimate counts millions of uncompressed bytes: 4000 x 3000 pixels at 3 bytes give 36. A
    // limit of 18 makes t 0.5, and as t scales both axes the new estimate is 9.
    float estimate = px / 1000.0f * (py / 1000.0f) * bytesPerPixel;
    if (!(estimate > 0)) return -1;
    float t = limits->limitFsize / estimate;
    if (t < 1) {
      *xDpi = (int)(*xDpi * t);
      *yDpi = (int)(*yDpi * t);
      changed = true;
    }
  }
  // Scaling truncates and can reach 0. On this return the caller's resolution has already been
  // overwritten.
  if (*xDpi <= 0 || *yDpi <= 0) return -1;
  return changed ? 1 : 0;
}
