// The machine's driver keys in a settings store, in the order they are
// written and read, and the four exports that exchange them with Device.
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "hv527kz_internal.h"

namespace {

// Moves the driver settings between a DriverContext and a settings store by walking one table that
// ties a key name to a byte offset and a text form. Reading and writing share that table, so an
// entry added to it takes part in both directions. The exports check their handles, run the table
// in the store's current directory and, where colour data is exchanged too, go on through COLATTR
// and the two spot colour directories. That directory position is state shared by the steps, so
// their order matters.
enum class KeyForm { kInt, kReal1, kReal2, kText };

// The form must match the type of the field at the offset: the table walkers cast that address to
// int32_t, float or char without any further check.
struct KeySpec {
  const char *name;
  KeyForm form;
  size_t offset;
  size_t size;      // text fields: bytes of the field
  size_t maxChars;  // text fields: characters taken from the store
};

#define INT_KEY(name, field) {name, KeyForm::kInt, offsetof(DriverContext, field), 0, 0}
#define REAL_KEY(name, form, field) {name, form, offsetof(DriverContext, field), 0, 0}
// The null pointer is never dereferenced, because sizeof only looks at the type of the field.
#define TEXT_KEY(name, field, chars) \
  {name, KeyForm::kText, offsetof(DriverContext, field), sizeof(((DriverContext *)0)->field), chars}

const KeySpec kKeys[] = {
    INT_KEY("DPI_X", dpiX),
    INT_KEY("DPI_Y", dpiY),
    INT_KEY("INKTYPE", inkType),
    INT_KEY("PAPERSIZE", paperSize),
    INT_KEY("PAPERTYPE", paperType),
    INT_KEY("ORIENTATION", orientation),
    INT_KEY("MEDIATRAY", mediaTray),
    INT_KEY("NUMBER_OF_COPY", copies),
    INT_KEY("CLEANING", cleaning),
    INT_KEY("SCREENING_C_TYPE", screeningType[0]),
    INT_KEY("SCREENING_M_TYPE", screeningType[1]),
    INT_KEY("SCREENING_Y_TYPE", screeningType[2]),
    INT_KEY("SCREENING_K_TYPE", screeningType[3]),
    INT_KEY("SCREENING_C_DITHER", screeningDither[0]),
    INT_KEY("SCREENING_M_DITHER", screeningDither[1]),
    INT_KEY("SCREENING_Y_DITHER", screeningDither[2]),
    INT_KEY("SCREENING_K_DITHER", screeningDither[3]),
    REAL_KEY("SCREENING_C_LPI", KeyForm::kReal1, screeningLpi[0]),
    REAL_KEY("SCREENING_M_LPI", KeyForm::kReal1, screeningLpi[1]),
    REAL_KEY("SCREENING_Y_LPI", KeyForm::kReal1, screeningLpi[2]),
    REAL_KEY("SCREENING_K_LPI", KeyForm::kReal1, screeningLpi[3]),
    REAL_KEY("SCREENING_C_ANGLE", KeyForm::kReal1, screeningAngle[0]),
    REAL_KEY("SCREENING_M_ANGLE", KeyForm::kReal1, screeningAngle[1]),
    REAL_KEY("SCREENING_Y_ANGLE", KeyForm::kReal1, screeningAngle[2]),
    REAL_KEY("SCREENING_K_ANGLE", KeyForm::kReal1, screeningAngle[3]),
    INT_KEY("REMOVAL_FILTER", removalFilter),
    REAL_KEY("REMOVAL_TOLERANCE_VALUE", KeyForm::kReal1, removalTolerance),
    INT_KEY("MONOTONE", monotone),
    INT_KEY("MONOTONE_INK", monotoneInk),
    INT_KEY("WHITE_SAMPLING", whiteSampling),
    INT_KEY("WHITE_COVERAGE", whiteCoverage),
    INT_KEY("WHITE_USE_OFFSET", whiteUseOffset),
    REAL_KEY("WHITE_OFFSET_VALUE", KeyForm::kReal2, whiteOffsetValue),
    INT_KEY("CORR_INDENT_C", corrIndent[0]),
    INT_KEY("CORR_INDENT_M", corrIndent[1]),
    INT_KEY("CORR_INDENT_Y", corrIndent[2]),
    INT_KEY("CORR_INDENT_K", corrIndent[3]),
    INT_KEY("CORR_MULTIPLICATE_C", corrMultiplicate[0]),
    INT_KEY("CORR_MULTIPLICATE_M", corrMultiplicate[1]),
    INT_KEY("CORR_MULTIPLICATE_Y", corrMultiplicate[2]),
    INT_KEY("CORR_MULTIPLICATE_K", corrMultiplicate[3]),
    TEXT_KEY("INKSLOT_0", inkSlot[0], INKSLOT_SIZE - 1),
    TEXT_KEY("INKSLOT_1", inkSlot[1], INKSLOT_SIZE - 1),
    TEXT_KEY("INKSLOT_2", inkSlot[2], INKSLOT_SIZE - 1),
    TEXT_KEY("INKSLOT_3", inkSlot[3], INKSLOT_SIZE - 1),
    INT_KEY("MODE", mode),
    INT_KEY("BSIZE", bsize),
    TEXT_KEY("VRDEV", vrdev, DEVICE_PATH_SIZE - 1),
    TEXT_KEY("PORT", port, DEVICE_PATH_SIZE - 1),
    TEXT_KEY("PPCID", ppcid, PPCID_MAX_CHARS),
};

// Directory changes of the exchange: the driver's parameter directory D
// holds COLATTR, SPCOLOR_RGB and SPCOLOR_CMYK side by side.
bool EnterSibling(HREGS store, const char *name) { return jRegsOpenDirectory(store, "..") && jRegsOpenDirectory(store, name); }

// JobDotsPerMm works from the entry's resolution while the white offset is computed from dpiX, so
// the two copies have to be kept equal after settings are read.
void UpdateResolution(MachineEntry *entry, const DriverContext *c) {
  entry->resolutionX = c->dpiX;
  entry->resolutionY = c->dpiY;
}

}  // namespace

void SettingsRead(HREGS store, DriverContext *context) {
  char value[REGS_VALUE_BUFFER];
  char *base = (char *)context;
  for (const KeySpec &k : kKeys) {
    // A key the store doesn't have leaves its field as it was, so a partial store changes only
    // what it names.
    if (!jRegsGetKey(store, k.name, value)) continue;
    switch (k.form) {
      // Text that doesn't begin with a number becomes 0 and replaces the old value, unlike a
      // missing key.
      case KeyForm::kInt:
        *(int32_t *)(base + k.offset) = atoi(value);
        break;
      case KeyForm::kReal1:
      case KeyForm::kReal2:
        *(float *)(base + k.offset) = (float)atof(value);
        break;
      case KeyForm::kText:
        // The added 1 leaves room for the terminator, and the field's own size is the limit
        // whenever maxChars would not fit in it.
        CopyTextField(base + k.offset, k.maxChars < k.size ? k.maxChars + 1 : k.size, value);
        break;
    }
  }
}

bool SettingsWrite(HREGS store, const DriverContext *context) {
  const char *base = (const char *)context;
  char value[DEVICE_PATH_SIZE + 8];
  for (const KeySpec &k : kKeys) {
    switch (k.form) {
      case KeyForm::kInt:
        snprintf(value, sizeof value, "%d", *(const int32_t *)(base + k.offset));
        break;
      case KeyForm::kReal1:
        // The stored text is rounded: 63.47 is written as "63.5" and comes back as 63.5.
        snprintf(value, sizeof value, "%.1f", *(const float *)(base + k.offset));
        break;
      case KeyForm::kReal2:
        snprintf(value, sizeof value, "%.2f", *(const float *)(base + k.offset));
        break;
      case KeyForm::kText:
        CopyTextField(value, k.size < sizeof value ? k.size : sizeof value, base + k.offset);
        break;
    }
    // The first key that can't be set ends the walk; the keys before it have already been passed
    // to the store.
    if (!jRegsSetKey(store, k.name, value)) return false;
  }
  return true;
}

void SpotMapRead(HREGS store, HPIGMARA map) {
  if (!map || !jRegsOpenDirectory(store, "PIGMARA")) return;
  // The call without a buffer yields the length. The second call must return the same length, or
  // the map is not filled from the text.
  int length = jRegsExportDirectoryStream(store, NULL);
  char *text = length > 0 ? (char *)jMemAlloc((DWORD)length + 1) : NULL;
  if (text) {
    if (jRegsExportDirectoryStream(store, text) == length) {
      text[length] = '\0';
      jPigmaraReadBuffer(map, text, length, 0);
    }
    jMemFree(text);
  }
  // Goes back to the directory the caller was in, even when nothing was read, because the caller's
  // next EnterSibling starts with a step up from there.
  jRegsOpenDirectory(store, "..");
}

bool SpotMapWrite(HREGS store, HPIGMARA map) {
  // An absent map counts as written, and so does one whose length is 0; a negative length is a
  // failure.
  if (!map) return true;
  int32_t length = jPigmaraWriteBuffer(map, NULL, 0);
  if (length <= 0) return length == 0;
  char *text = (char *)jMemAlloc((DWORD)length + 1);
  if (!text) return false;
  bool ok = jPigmaraWriteBuffer(map, text, 0) == length && jRegsImportDirectoryStream(store, text);
  jMemFree(text);
  return ok;
}

extern "C" int32_t jPrintSetupParam(MachineEntry *entry, HREGS store) {
  DriverContext *c = ContextOf(entry);
  if (!c) return 0;
  int32_t result = 0;
  if (IsSettingsStoreHandle(store)) {
    SettingsRead(store, c);
    result = 1;
  }
  // Runs even when the store handle was refused and 0 is returned, so the entry still gets the
  // context's current resolution.
  UpdateResolution(entry, c);
  return result;
}

extern "C" int32_t jPrintGetParam(MachineEntry *entry, HREGS store) {
  DriverContext *c = ContextOf(entry);
  if (!c || !IsSettingsStoreHandle(store)) return 0;
  return SettingsWrite(store, c) ? 1 : 0;
}

extern "C" int32_t jPrintNotifyParam(MachineEntry *entry, HREGS store, int32_t flag) {
  DriverContext *c = ContextOf(entry);
  if (!c || !IsSettingsStoreHandle(store)) return 0;
  // The driver keys are applied before the colour directory is tried, so a result of 0 from here
  // on doesn't mean the context is unchanged.
  SettingsRead(store, c);
  int32_t result = 0;
  if (jRegsOpenDirectory(store, "COLATTR") && jColAttrReadParam(store, &c->colour, flag)) {
    // Spot colours are optional: a directory that can't be entered skips its map without changing
    // the result.
    if (EnterSibling(store, "SPCOLOR_RGB")) SpotMapRead(store, c->rgbSpots);
    if (EnterSibling(store, "SPCOLOR_CMYK")) SpotMapRead(store, c->cmykSpots);
    jRegsOpenDirectory(store, "..");
    result = 1;
  }
  UpdateResolution(entry, c);
  return result;
}

extern "C" int32_t jPrintReceiveParam(MachineEntry *entry, HREGS store, int32_t a, int32_t b) {
  DriverContext *c = ContextOf(entry);
  if (!c || !IsSettingsStoreHandle(store)) return 0;
  // Must come before COLATTR is opened, since the keys go into whichever directory is current.
  if (!SettingsWrite(store, c)) return 0;
  if (!jRegsOpenDirectory(store, "COLATTR") || !jColAttrWriteParam(store, &c->colour, a, b, 1)) return 0;
  bool ok = EnterSibling(store, "SPCOLOR_RGB") && SpotMapWrite(store, c->rgbSpots);
  // Having ok last lets the CMYK map be written even after the RGB one failed, while the failure
  // still reaches the result.
  ok = EnterSibling(store, "SPCOLOR_CMYK") && SpotMapWrite(store, c->cmykSpots) && ok;
  return ok ? 1 : 0;
}
