// The records that the application context holds: RIP settings, the user
// table and the import template list, with their creation, defaults and
// stored keys.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "import_template.h"
#include "rip_param.h"
#include "store_values.h"
#include "user_table.h"

namespace {

// One row ties a stored key to its RipParam member and its default. Init, write and read all loop
// over the same rows, so a new int32_t setting needs only a new row to be covered by all three.
struct RipKey {
  const char *name;
  int32_t RipParam::*field;
  int32_t initial;
};

// In the order the keys are written.
const RipKey kRipKeys[] = {
    {"DPI_X", &RipParam::dpiX, 360},          {"DPI_Y", &RipParam::dpiY, 360},
    {"COLORSPACE", &RipParam::colorSpace, 0}, {"COLORMODE", &RipParam::colorMode, 0},
    {"CIECOLOR", &RipParam::cieColor, 0},     {"ANTIALIAS", &RipParam::antiAlias, 0},
    {"PSTOEPS", &RipParam::psToEps, 1},       {"LIMIT_FLG", &RipParam::limitFlag, 0},
    {"LIMIT_PX", &RipParam::limitPx, 32000},  {"LIMIT_PY", &RipParam::limitPy, 32000},
    {"LIMIT_PFLG", &RipParam::limitPixelFlag, 0}, {"LIMIT_FSIZE", &RipParam::limitFileSize, 4000},
    {"LIMIT_FSFLG", &RipParam::limitFileFlag, 0}, {"QUALITY", &RipParam::quality, 1},
    {"CS_GUESS", &RipParam::csGuess, -1},
};

}  // namespace

// Sets the members listed in the table, for example dpiX to 360 and csGuess to -1; any other
// member is left untouched.
extern "C" int RipParamInit(RipParam *rip) {
  if (!rip) return 0;
  for (const RipKey &k : kRipKeys) rip->*k.field = k.initial;
  return 1;
}

// TARGET_PAGE is not part of RipParam, so it travels separately, and a null targetPage leaves that
// key unwritten.
extern "C" int RipParamWrite(HREGS store, const RipParam *rip, const int32_t *targetPage) {
  if (!store || !rip) return 0;
  if (targetPage) StoreSetNumber(store, "TARGET_PAGE", *targetPage);
  for (const RipKey &k : kRipKeys) StoreSetNumber(store, k.name, rip->*k.field);
  return 1;
}

// Applies no defaults of its own; those come only from RipParamInit. A return of 1 says that the
// arguments were usable, not that every key was found.
extern "C" int RipParamRead(HREGS store, RipParam *rip, int32_t *targetPage) {
  if (!store || !rip) return 0;
  if (targetPage) StoreGetNumber(store, "TARGET_PAGE", targetPage);
  for (const RipKey &k : kRipKeys) StoreGetNumber(store, k.name, &(rip->*k.field));
  return 1;
}

// The table and its records are two allocations; if the second fails the first is released, so the
// caller gets a complete table or NULL.
extern "C" UserTable *UserTableCreate(int32_t capacity) {
  if (capacity < 1) return NULL;
  UserTable *table = (UserTable *)jMemAlloc(sizeof(UserTable));
  if (!table) return NULL;
  table->records = (UserRecord *)jMemAlloc((DWORD)(sizeof(UserRecord) * (size_t)capacity));
  if (!table->records) {
    jMemFree(table);
    return NULL;
  }
  table->capacity = capacity;
  // Each slot is marked empty explicitly, so a new table shows no users.
  for (int32_t i = 0; i < capacity; ++i) table->records[i].level = USER_LEVEL_EMPTY;
  return table;
}

// The records go first, because their pointer is read from the table.
extern "C" void UserTableFree(UserTable *table) {
  if (!table) return;
  if (table->records) jMemFree(table->records);
  jMemFree(table);
}

extern "C" TemplateList *TemplateListOpen(void) { return jChainelOpen(); }

// The list is cleared through TemplateListClear before the chain itself is closed.
extern "C" void TemplateListClose(TemplateList *list) {
  if (!list) return;
  TemplateListClear(list);
  jChainelClose(list);
}

extern "C" TemplateIdTable *TemplateIdTableCreate(void) {
  return (TemplateIdTable *)jMemAlloc(sizeof(TemplateIdTable));
}

// ids must be null or a block from jMemAlloc, as it is released here along with the table.
extern "C" void TemplateIdTableFree(TemplateIdTable *table) {
  if (!table) return;
  if (table->ids) jMemFree(table->ids);
  jMemFree(table);
}
