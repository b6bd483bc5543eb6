// The machine settings file "<driver folder>\_<machine>.rgs" (the factory
// file "<driver folder>\<model>.rgs" when a machine has none), and the
// one-line setup summary.
//
//   \DEVICE                     TITLE, VERSION
//   \DEVICE\MCNINFO             the machine record (Device's keys)
//   \DEVICE\PRINTER             the driver keys
//   \DEVICE\PRINTER\COLATTR     the colour attributes (Device's keys)
//   \DEVICE\PRINTER\SPCOLOR_RGB\PIGMARA, \DEVICE\PRINTER\SPCOLOR_CMYK\PIGMARA
#include <stdio.h>
#include <string.h>

#include <string>

#include "hv527kz_internal.h"

namespace {

// A name that becomes part of a file name: no folder separators, no drive
// or stream colon, not "." or "..".
bool IsPlainName(const char *name) {
  if (!*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  // CharNextA steps over double-byte characters whole. In code page 932 the second byte of some
  // characters equals the backslash code (ソ is 0x83 0x5C), so a bytewise walk would reject valid
  // Japanese names.
  for (const char *p = name; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/' || *p == ':') return false;
  return true;
}

bool MachineFilePath(const MachineEntry *entry, char *path) {
  char name[DEVICE_NAME_SIZE];
  CopyTextField(name, sizeof name, entry->machineName);
  if (!IsPlainName(name)) return false;
  int n = snprintf(path, MAX_PATH, "%s\\_%s.rgs", gDriverFolder, name);
  // snprintf returns the length it needed, so MAX_PATH or more means a cut path, which is refused:
  // a 250-character folder and a 10-character name need 250 + 2 + 10 + 4 = 266, over the limit of
  // 259.
  return n > 0 && n < MAX_PATH;
}

// Reads \DEVICE\PRINTER and what hangs below it into an open machine.
void ReadPrinterSection(HREGS store, DriverContext *c) {
  // Runs after jPrintOpenMachine, whose defaults stay in place for a directory that cannot be
  // opened. Each reader works on the directory opened just before it, so the pairs must stay
  // together.
  if (!jRegsOpenDirectory(store, "\\DEVICE\\PRINTER")) return;
  SettingsRead(store, c);
  if (jRegsOpenDirectory(store, "\\DEVICE\\PRINTER\\COLATTR")) jColAttrReadParam(store, &c->colour, 0);
  if (jRegsOpenDirectory(store, "\\DEVICE\\PRINTER\\SPCOLOR_RGB")) SpotMapRead(store, c->rgbSpots);
  if (jRegsOpenDirectory(store, "\\DEVICE\\PRINTER\\SPCOLOR_CMYK")) SpotMapRead(store, c->cmykSpots);
}

std::string &Append(std::string &text, const char *piece) { return text.append(Tr(piece)); }

}  // namespace

extern "C" int32_t jPrintSaveMachine(MachineEntry *entry) {
  if (!entry) return 0;
  char path[MAX_PATH];
  if (!MachineFilePath(entry, path)) return 0;
  HREGS store = jRegsOpen(path);
  if (!store) return 0;
  DriverContext *c = ContextOf(entry);
  // Clearing first drops the old keys. The chain stops at the first failure; jRegsFlush is then
  // skipped and the result is 0. A machine that is not open still gets its title and machine
  // record saved, without the PRINTER part.
  bool ok = jRegsClear(store) && jRegsOpenDirectory(store, "\\DEVICE") &&
            jRegsSetKey(store, "TITLE", "HV527KZ machine settings") && jRegsSetKey(store, "VERSION", "1.0.0") &&
            jRegsOpenDirectory(store, "\\DEVICE\\MCNINFO") && jPdeviceWriteMachineParam(store, entry);
  if (ok && c) {
    ok = jRegsOpenDirectory(store, "\\DEVICE\\PRINTER") && SettingsWrite(store, c) &&
         jRegsOpenDirectory(store, "\\DEVICE\\PRINTER\\COLATTR") && jColAttrWriteParam(store, &c->colour, 0, 0, 2) &&
         jRegsOpenDirectory(store, "\\DEVICE\\PRINTER\\SPCOLOR_RGB") && SpotMapWrite(store, c->rgbSpots) &&
         jRegsOpenDirectory(store, "\\DEVICE\\PRINTER\\SPCOLOR_CMYK") && SpotMapWrite(store, c->cmykSpots);
  }
  int32_t result = ok ? jRegsFlush(store) : 0;
  jRegsClose(store);
  return result;
}

extern "C" int32_t jPrintLoadMachine(MachineEntry *entry) {
  if (!entry) return 0;
  const DriverModel *model = ModelAt(entry->modelIndex);
  char path[MAX_PATH];
  if (!model || !MachineFilePath(entry, path)) return 0;
  if (!jFilesTestFile(path)) snprintf(path, sizeof path, "%s\\%s.rgs", gDriverFolder, model->name);
  HREGS store = jRegsOpen(path);
  if (!store) return 0;

  MachineEntry stored;
  memset(&stored, 0, sizeof stored);
  int32_t read = jRegsOpenDirectory(store, "\\DEVICE\\MCNINFO") ? jPdeviceReadMachineParam(store, &stored) : 0;
  char callerName[DEVICE_NAME_SIZE];
  CopyTextField(callerName, sizeof callerName, entry->machineName);
  // Up to here the entry is untouched, so an unreadable record, an unknown model or a different
  // machine name leaves an open machine as it was.
  if (!read || !ModelAt(stored.modelIndex) ||
      jStrCmpNI(stored.machineName, callerName, (int)strlen(callerName)) != 0) {
    jRegsClose(store);
    return 0;
  }
  memcpy(stored.driverPath, entry->driverPath, sizeof stored.driverPath);
  stored.driverContext = NULL;
  // Releases the old context while the entry still points to it; the copy below overwrites that
  // pointer. The null set in stored keeps jPrintOpenMachine from freeing a stale one.
  jPrintCloseMachine(entry);
  *entry = stored;
  int32_t result = 0;
  // Opening comes first because it builds the context whose defaults the file's keys then replace.
  // When read is not 2 or the open fails, the entry keeps the stored record without a context and
  // the result is 0.
  if (read == 2 && jPrintOpenMachine(entry)) {
    ReadPrinterSection(store, ContextOf(entry));
    result = 1;
  }
  jRegsClose(store);
  return result;
}

int32_t SetupText(const DriverContext *c, char *out) {
  static const char *const kRanges[3] = {"フィルタリング", "塗りつぶし", "全塗り"};
  std::string text;
  char piece[512];
  snprintf(piece, sizeof piece, Tr("用紙プロファイル: %s, "), c->colour.name);
  text += piece;
  Append(text, "印刷条件: ");
  PrintCondition condition = {c->dpiX, c->dpiY, c->inkType};
  PrintConditionText(&condition, piece, sizeof piece);
  text += piece;
  text += ", ";
  Append(text, "スクリーニング: ");
  if (c->screeningType[0] == 0)
    Append(text, "誤差拡散");
  else if (c->screeningType[0] == 1)
    Append(text, "ディザ(網点)");
  if (c->monotone) Append(text, ", モノトーン");
  // Range 3 leaves out the whole white part; a negative value keeps it but names no range, which
  // guards the index into kRanges.
  if (c->whiteSampling < 3) {
    Append(text, ", 白色設定: ");
    Append(text, "抽出範囲=");
    if (c->whiteSampling >= 0) Append(text, kRanges[c->whiteSampling]);
    text += "; ";
    snprintf(piece, sizeof piece, Tr("目標濃度=%d%%"), c->whiteCoverage);
    text += piece;
    if (c->whiteUseOffset) {
      snprintf(piece, sizeof piece, Tr("; オフセット=%.2fmm"), c->whiteOffsetValue);
      text += piece;
    }
  }
  // With a null out only the length is returned; the buffer needs one byte more than that for the
  // terminator.
  if (out) memcpy(out, text.c_str(), text.size() + 1);
  return (int32_t)text.size();
}

extern "C" int32_t jPrintGetSetupText(MachineEntry *entry, char *text) {
  const DriverContext *c = ContextOf(entry);
  if (!c) return 0;
  // Building the std::string can throw when memory is short; NoThrow turns that into a result of
  // 0.
  return NoThrow(0, [&] { return SetupText(c, text); });
}
