// Colour attributes: defaults, copies and their settings keys.
#include "device_internal.h"

namespace {

// Fills, copies, compares, loads and stores one plain structure of colour settings. Its size
// member doubles as a mark of initialisation: jColAttrInit sets it, and copying from, comparing or
// writing a structure is refused without it. Reading therefore starts from an initialised
// structure and can fill one the caller never prepared. The key tables give the order of the array
// elements, so reading and writing must both go through them. The functions answer 1 for success
// and 0 for refusal, except the last, which hands its pointer back.
const char *const kBalanceKeys[3] = {"BALANCE_C", "BALANCE_M", "BALANCE_Y"};
const char *const kDensityKeys[4] = {"DENSITY_C", "DENSITY_M", "DENSITY_Y", "DENSITY_K"};

bool Valid(const ColourAttributes *a) { return a && a->size == (int32_t)sizeof(ColourAttributes); }

}  // namespace

extern "C" int jColAttrInit(ColourAttributes *attributes) {
  if (!attributes) return 0;
  memset(attributes, 0, sizeof *attributes);
  attributes->size = (int32_t)sizeof *attributes;
  for (int32_t &d : attributes->density) d = 100;
  return 1;
}

extern "C" int jColAttrCopy(ColourAttributes *destination, const ColourAttributes *source) {
  if (!destination || !Valid(source)) return 0;
  // The whole structure is copied, its size mark included, so the destination need not be
  // initialised. memmove also allows source and destination to be the same.
  memmove(destination, source, sizeof *destination);
  return 1;
}

// Compares member by member because bytes behind a text's terminator may differ between equal
// settings. An uninitialised structure equals nothing, not even itself.
extern "C" int jColAttrIsEqual(const ColourAttributes *a, const ColourAttributes *b) {
  if (!Valid(a) || !Valid(b)) return 0;
  return a->intent == b->intent && a->totalInkLimit == b->totalInkLimit && a->keepPureBlack == b->keepPureBlack &&
         memcmp(a->balance, b->balance, sizeof a->balance) == 0 &&
         memcmp(a->density, b->density, sizeof a->density) == 0 && strcmp(a->name, b->name) == 0 &&
         strcmp(a->printerProfile, b->printerProfile) == 0 && strcmp(a->rgbProfile, b->rgbProfile) == 0 &&
         strcmp(a->cmykProfile, b->cmykProfile) == 0 && strcmp(a->callbackName, b->callbackName) == 0;
}

extern "C" int jColAttrReadParam(HREGS store, ColourAttributes *attributes, int32_t flag) {
  (void)flag;
  if (!IsSettingsStoreHandle(store) || !attributes) return 0;
  char probe[REGS_VALUE_BUFFER];
  // NAME decides whether the current directory holds colour attributes at all; without it the
  // caller's structure is left untouched.
  if (!jRegsGetKey(store, "NAME", probe)) return 0;
  ColourAttributes a;
  // Values are gathered in a local copy, so the caller's structure changes only in the final
  // assignment.
  jColAttrInit(&a);
  DeviceGetText(store, "NAME", a.name, sizeof a.name);
  DeviceGetText(store, "PRINTER_PROFILE", a.printerProfile, sizeof a.printerProfile);
  DeviceGetText(store, "RGB_PROFILE", a.rgbProfile, sizeof a.rgbProfile);
  DeviceGetText(store, "CMYK_PROFILE", a.cmykProfile, sizeof a.cmykProfile);
  DeviceGetInt(store, "INTENT", &a.intent);
  for (int i = 0; i < 3; ++i) DeviceGetInt(store, kBalanceKeys[i], &a.balance[i]);
  for (int i = 0; i < 4; ++i) DeviceGetInt(store, kDensityKeys[i], &a.density[i]);
  DeviceGetInt(store, "TOTAL_INK_LIMIT", &a.totalInkLimit);
  DeviceGetText(store, "CALLBACK", a.callbackName, sizeof a.callbackName);
  DeviceGetInt(store, "KEEP_PURE_BLACK", &a.keepPureBlack);
  *attributes = a;
  return 1;
}

extern "C" int jColAttrWriteParam(HREGS store, const ColourAttributes *attributes, int32_t a, int32_t b,
                                  int32_t form) {
  (void)a;
  (void)b;
  (void)form;
  if (!IsSettingsStoreHandle(store) || !Valid(attributes)) return 0;
  const ColourAttributes &c = *attributes;
  // Writing stops at the first failure, and the keys stored before it remain in the store.
  bool ok = jRegsSetKey(store, "NAME", c.name) && jRegsSetKey(store, "PRINTER_PROFILE", c.printerProfile) &&
            jRegsSetKey(store, "RGB_PROFILE", c.rgbProfile) && jRegsSetKey(store, "CMYK_PROFILE", c.cmykProfile) &&
            DeviceSetInt(store, "INTENT", c.intent);
  for (int i = 0; i < 3 && ok; ++i) ok = DeviceSetInt(store, kBalanceKeys[i], c.balance[i]);
  for (int i = 0; i < 4 && ok; ++i) ok = DeviceSetInt(store, kDensityKeys[i], c.density[i]);
  ok = ok && DeviceSetInt(store, "TOTAL_INK_LIMIT", c.totalInkLimit) &&
       jRegsSetKey(store, "CALLBACK", c.callbackName) && DeviceSetInt(store, "KEEP_PURE_BLACK", c.keepPureBlack);
  return ok ? 1 : 0;
}

// The memory must be large enough for a ColourAttributes, as the untyped pointer is cast without a
// check. Null is passed through.
extern "C" void *jColorProfileInit(void *profile) {
  if (profile) jColAttrInit((ColourAttributes *)profile);
  return profile;
}
