// The print layout record in a settings store. One table of directories
// and keys drives both directions, so the writer and the reader cannot
// drift apart; only the partition parts (one directory a part) stand
// outside it.
//
//   \DORVASK\DLG_PARAM              TYPE TITLE JW JH DW DH REV ROTATE
//       \SINGLE_PARAM               PW PH SCFLG SCALE OFSX OFSY
//       \DIV_PARAM                  W H OVERLAP XNUM YNUM SELNUM DIV_NUM
//           \DIV_0000 ...           SELECT FRAME ("x0,y0,x1,y1")
//       \TILE_PARAM                 SW SH DISX DISY OFS_* NUM PRERAST STEPREP INVERT LAPX LAPY
//       \CUT_PARAM                  MEKURI MEKURIW STROKE AREACUT
//       \TOMBOCUT_PARAM             TYPE XNUM YNUM
//       \PRN_PARAM                  REPEAT TOMBO STRIPE STRIPE_W STRIPE_DIS STRIPE_DEN PRINT_INFO FOLLOW
#include "dorvask.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "dorvask_internal.h"
#include "no_throw.h"
#include "settings_store.h"
#include "text_field.h"

namespace {

enum class Kind { kInt, kReal2, kReal1, kText };

struct Key {
  const char *name;
  Kind kind;
  size_t offset;
};

struct Directory {
  const char *path;
  const Key *keys;
  size_t count;
};

#define DORVASK_KEY(name, kind) {#name, Kind::kind, offsetof(PrintLayoutParam, name)}

const Key kDialogKeys[] = {
    DORVASK_KEY(TYPE, kInt), DORVASK_KEY(TITLE, kText), DORVASK_KEY(JW, kReal2),  DORVASK_KEY(JH, kReal2),
    DORVASK_KEY(DW, kReal2), DORVASK_KEY(DH, kReal2),   DORVASK_KEY(REV, kInt),   DORVASK_KEY(ROTATE, kInt),
};
const Key kSingleKeys[] = {
    DORVASK_KEY(PW, kReal2),   DORVASK_KEY(PH, kReal2),   DORVASK_KEY(SCFLG, kInt),
    DORVASK_KEY(SCALE, kInt),  DORVASK_KEY(OFSX, kReal2), DORVASK_KEY(OFSY, kReal2),
};
const Key kDivKeys[] = {
    DORVASK_KEY(W, kReal2),      DORVASK_KEY(H, kReal2),   DORVASK_KEY(OVERLAP, kReal2), DORVASK_KEY(XNUM, kInt),
    DORVASK_KEY(YNUM, kInt),     DORVASK_KEY(SELNUM, kInt), DORVASK_KEY(DIV_NUM, kInt),
};
const Key kTileKeys[] = {
    DORVASK_KEY(SW, kReal2),        DORVASK_KEY(SH, kReal2),       DORVASK_KEY(DISX, kReal2),
    DORVASK_KEY(DISY, kReal2),      DORVASK_KEY(OFS_LEFT, kReal2), DORVASK_KEY(OFS_RIGHT, kReal2),
    DORVASK_KEY(OFS_TOP, kReal2),   DORVASK_KEY(OFS_BOTTOM, kReal2), DORVASK_KEY(NUM, kInt),
    DORVASK_KEY(PRERAST, kInt),     DORVASK_KEY(STEPREP, kInt),    DORVASK_KEY(INVERT, kInt),
    DORVASK_KEY(LAPX, kReal2),      DORVASK_KEY(LAPY, kReal2),
};
const Key kCutKeys[] = {
    DORVASK_KEY(MEKURI, kInt), DORVASK_KEY(MEKURIW, kReal2), DORVASK_KEY(STROKE, kInt), DORVASK_KEY(AREACUT, kInt),
};
const Key kCropMarkCutKeys[] = {
    {"TYPE", Kind::kInt, offsetof(PrintLayoutParam, TOMBOCUT_TYPE)},
    {"XNUM", Kind::kInt, offsetof(PrintLayoutParam, TOMBOCUT_XNUM)},
    {"YNUM", Kind::kInt, offsetof(PrintLayoutParam, TOMBOCUT_YNUM)},
};
const Key kPrintKeys[] = {
    DORVASK_KEY(REPEAT, kInt),      DORVASK_KEY(TOMBO, kInt),      DORVASK_KEY(STRIPE, kInt),
    DORVASK_KEY(STRIPE_W, kReal1),  DORVASK_KEY(STRIPE_DIS, kReal1), DORVASK_KEY(STRIPE_DEN, kInt),
    DORVASK_KEY(PRINT_INFO, kInt),  DORVASK_KEY(FOLLOW, kInt),
};

#undef DORVASK_KEY

#define DORVASK_DIRECTORY(path, keys) {path, keys, sizeof keys / sizeof keys[0]}

const char kDivPath[] = "\\DORVASK\\DLG_PARAM\\DIV_PARAM";

// Before the parts, up to DIV_NUM.
const Directory kHead[] = {
    DORVASK_DIRECTORY("\\DORVASK\\DLG_PARAM", kDialogKeys),
    DORVASK_DIRECTORY("\\DORVASK\\DLG_PARAM\\SINGLE_PARAM", kSingleKeys),
    DORVASK_DIRECTORY(kDivPath, kDivKeys),
};
// After the parts.
const Directory kTail[] = {
    DORVASK_DIRECTORY("\\DORVASK\\DLG_PARAM\\TILE_PARAM", kTileKeys),
    DORVASK_DIRECTORY("\\DORVASK\\DLG_PARAM\\CUT_PARAM", kCutKeys),
    DORVASK_DIRECTORY("\\DORVASK\\DLG_PARAM\\TOMBOCUT_PARAM", kCropMarkCutKeys),
    DORVASK_DIRECTORY("\\DORVASK\\DLG_PARAM\\PRN_PARAM", kPrintKeys),
};

#undef DORVASK_DIRECTORY

// The reader reads the parts right after the head's DIV_NUM.
static_assert(offsetof(PrintLayoutParam, DIV_NUM) + sizeof(int32_t) == offsetof(PrintLayoutParam, SELECT),
              "the head ends where the parts begin");

// Large enough for any value written here: four floats of up to 39 digits.
const size_t kTextSize = 256;

// ---------------------------------------------------------------------
// Writing

bool WriteValue(HREGS store, const PrintLayoutParam *param, const Key &key) {
  const char *field = reinterpret_cast<const char *>(param) + key.offset;
  char text[kTextSize];
  bool made = false;
  switch (key.kind) {
    case Kind::kInt: {
      int32_t value;
      memcpy(&value, field, sizeof value);
      made = IntText(text, sizeof text, value);
      break;
    }
    case Kind::kReal2:
    case Kind::kReal1: {
      float value;
      memcpy(&value, field, sizeof value);
      made = RealText(text, sizeof text, value, key.kind == Kind::kReal2 ? 2 : 1);
      break;
    }
    case Kind::kText: {
      // The field may fill all its bytes without a terminator.
      char whole[PRINT_LAYOUT_TITLE_SIZE + 1];
      memcpy(whole, field, PRINT_LAYOUT_TITLE_SIZE);
      whole[PRINT_LAYOUT_TITLE_SIZE] = '\0';
      CopyTextField(text, PRINT_LAYOUT_TITLE_SIZE, whole);
      made = true;
      break;
    }
  }
  return made && jRegsSetKey(store, key.name, text) == 1;
}

bool WriteDirectory(HREGS store, const PrintLayoutParam *param, const Directory &directory) {
  if (jRegsOpenDirectory(store, directory.path) != 1) return false;
  for (size_t i = 0; i < directory.count; ++i)
    if (!WriteValue(store, param, directory.keys[i])) return false;
  return true;
}

bool OpenPartDirectory(HREGS store, int32_t part) {
  char path[sizeof kDivPath + 16];
  snprintf(path, sizeof path, "%s\\DIV_%04d", kDivPath, (int)part);
  return jRegsOpenDirectory(store, path) == 1;
}

bool WriteParts(HREGS store, const PrintLayoutParam *param) {
  int32_t count = param->DIV_NUM < PRINT_LAYOUT_MAX_PARTS ? param->DIV_NUM : PRINT_LAYOUT_MAX_PARTS;
  for (int32_t i = 0; i < count; ++i) {
    if (!OpenPartDirectory(store, i)) return false;
    char text[kTextSize];
    if (!IntText(text, sizeof text, param->SELECT[i]) || jRegsSetKey(store, "SELECT", text) != 1) return false;
    size_t used = 0;
    for (int corner = 0; corner < 4; ++corner) {
      if (corner > 0) text[used++] = ',';
      if (!RealText(text + used, sizeof text - used, param->FRAME[i][corner], 2)) return false;
      used += strlen(text + used);
    }
    if (jRegsSetKey(store, "FRAME", text) != 1) return false;
  }
  return true;
}

// ---------------------------------------------------------------------
// Reading

void ReadValue(HREGS store, PrintLayoutParam *param, const Key &key) {
  char text[REGS_VALUE_BUFFER];
  if (jRegsGetKey(store, key.name, text) != 1) return;  // missing: the field keeps its value
  char *field = reinterpret_cast<char *>(param) + key.offset;
  switch (key.kind) {
    case Kind::kInt: {
      int32_t value = IntFromText(text);
      memcpy(field, &value, sizeof value);
      break;
    }
    case Kind::kReal2:
    case Kind::kReal1: {
      float value = RealFromText(text);
      memcpy(field, &value, sizeof value);
      break;
    }
    case Kind::kText:
      CopyTextField(field, PRINT_LAYOUT_TITLE_SIZE, text);
      break;
  }
}

void ReadDirectory(HREGS store, PrintLayoutParam *param, const Directory &directory) {
  // Opening creates a missing directory; a refused path reads nothing.
  if (jRegsOpenDirectory(store, directory.path) != 1) return;
  for (size_t i = 0; i < directory.count; ++i) ReadValue(store, param, directory.keys[i]);
}

// The part number of a part directory's name ("DIV_" and four digits), or
// -1 for any other name.
int32_t PartOfName(const char *name) {
  if (strncmp(name, "DIV_", 4) != 0) return -1;
  int32_t part = 0;
  for (int i = 4; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    part = part * 10 + (name[i] - '0');
  }
  return name[8] == '\0' ? part : -1;
}

// Which of the first `count` parts have a directory under DIV_PARAM (the
// current directory): found by listing its children once, so a part
// without one is never entered (entering would make it).
std::vector<bool> PartsWithDirectory(HREGS store, int32_t count) {
  std::vector<bool> present((size_t)count, false);
  int children = jRegsEnumDirectory(store, NULL);
  if (children <= 0 || count <= 0) return present;
  std::vector<char> names((size_t)children * REGS_NAME_SLOT + 1, '\0');
  children = jRegsEnumDirectory(store, names.data());
  for (int i = 0; i < children; ++i) {
    int32_t part = PartOfName(&names[(size_t)i * REGS_NAME_SLOT]);
    if (part >= 0 && part < count) present[(size_t)part] = true;
  }
  return present;
}

// Every part below DIV_NUM starts selected with an empty rectangle; a part
// with a directory then takes its stored keys.
void ReadParts(HREGS store, PrintLayoutParam *param) {
  if (param->DIV_NUM < 0) param->DIV_NUM = 0;
  if (param->DIV_NUM > PRINT_LAYOUT_MAX_PARTS) param->DIV_NUM = PRINT_LAYOUT_MAX_PARTS;
  std::vector<bool> present((size_t)param->DIV_NUM, false);
  if (jRegsOpenDirectory(store, kDivPath) == 1) present = PartsWithDirectory(store, param->DIV_NUM);
  for (int32_t i = 0; i < param->DIV_NUM; ++i) {
    param->SELECT[i] = 1;
    memset(param->FRAME[i], 0, sizeof param->FRAME[i]);
    if (!present[(size_t)i] || !OpenPartDirectory(store, i)) continue;
    char text[REGS_VALUE_BUFFER];
    if (jRegsGetKey(store, "SELECT", text) == 1) param->SELECT[i] = IntFromText(text);
    if (jRegsGetKey(store, "FRAME", text) == 1) RealsFromText(text, param->FRAME[i], 4);
  }
}

}  // namespace

extern "C" int jDorvaskSaveParam(const PrintLayoutParam *param, HREGS store) {
  if (!param || !IsSettingsStoreHandle(store)) return 0;
  return NoThrow(0, [&] {
    for (const Directory &directory : kHead)
      if (!WriteDirectory(store, param, directory)) return 0;
    if (!WriteParts(store, param)) return 0;
    for (const Directory &directory : kTail)
      if (!WriteDirectory(store, param, directory)) return 0;
    return 1;
  });
}

// Any value is taken as it stands; only the part count is limited to the
// part arrays. The parts below DIV_NUM are read whether or not DIV_NUM is
// stored: a missing one leaves the caller's count.
extern "C" int jDorvaskLoadParam(PrintLayoutParam *param, HREGS store) {
  if (!param || !IsSettingsStoreHandle(store)) return 0;
  return NoThrow(0, [&] {
    for (const Directory &directory : kHead) ReadDirectory(store, param, directory);
    ReadParts(store, param);
    for (const Directory &directory : kTail) ReadDirectory(store, param, directory);
    return 1;
  });
}
