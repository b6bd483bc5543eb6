// Module state of the plug-in: the built-in model table with its lists, the
// language table, and the exports that name models and their files.
#include "hv527kz_internal.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "lang_module.h"

HMODULE gModule;
char gModulePath[MAX_PATH];
char gDriverFolder[MAX_PATH];
LangTable *gLang;
DriverModel *gModels;

namespace {

struct ModelFacts {
  const char *name;
  int32_t resolutionCount;
  const char *base;  // file names: base + ".pcf", ".tgp", ".prp", ".isp"
};

// The position in this table is the modelIndex used everywhere else, so reordering rows changes
// which model an existing index means.
const ModelFacts kModels[MODEL_COUNT] = {
    {"Morlake Laser V527", 1, "HV527KZ"},
    {"Morlake Laser V719", 2, "HV719KZ"},
    {"Morlake Laser V604", 1, "HV604KZ"},
};

void FolderFile(char *out, const char *sub, const char *file) {
  if (sub)
    snprintf(out, MAX_PATH, "%s\\%s\\%s", gDriverFolder, sub, file);
  else
    snprintf(out, MAX_PATH, "%s\\%s", gDriverFolder, file);
}

// Returns false just when one of the three lists cannot be opened; the results of loading the
// files are not looked at. Lists opened before a failure stay in the model, where ModuleEnd finds
// and closes them.
bool ModelStart(DriverModel *m, int32_t index) {
  const ModelFacts &facts = kModels[index];
  snprintf(m->name, sizeof m->name, "%s", facts.name);
  m->index = index;
  m->defaultResolution = 0;
  m->resolutions[0][0] = m->resolutions[0][1] = 600;
  // Slot 1 is written for two-resolution models alone: the V719 gets 600 and 1200, the others keep
  // 600 in slot 0 as their single valid pair.
  if (facts.resolutionCount > 1) m->resolutions[1][0] = m->resolutions[1][1] = 1200;
  snprintf(m->paperProfileFile, sizeof m->paperProfileFile, "%s.pcf", facts.base);
  snprintf(m->firstProfileFile, sizeof m->firstProfileFile, "%s.tgp", facts.base);
  snprintf(m->secondProfileFile, sizeof m->secondProfileFile, "%s.prp", facts.base);
  snprintf(m->presetFile, sizeof m->presetFile, "%s.isp", facts.base);

  char path[MAX_PATH];
  // Each list entry carries a PrintCondition of this size; the callbacks fill in its defaults and
  // move it to and from the settings store.
  m->paperProfiles = jPresetListOpen(m, PRESET_LIST_CAPACITY, 0, (int32_t)sizeof(PrintCondition),
                                     PrintConditionInit, NULL, PrintConditionRead, PrintConditionWrite);
  if (!m->paperProfiles) return false;
  FolderFile(path, NULL, m->paperProfileFile);
  jPresetListLoadFile(m->paperProfiles, path);
  m->firstProfiles = jPFListOpen(PROFILE_LIST_CAPACITY);
  m->secondProfiles = jPFListOpen(PROFILE_LIST_CAPACITY);
  if (!m->firstProfiles || !m->secondProfiles) return false;
  FolderFile(path, "tgp", m->firstProfileFile);
  jPFListLoadListFile(m->firstProfiles, path);
  FolderFile(path, "prp", m->secondProfileFile);
  jPFListLoadListFile(m->secondProfiles, path);
  // All PRESET_MAX slots get defaults before the file is read, so the slots past presetCount hold
  // defined values too. PresetRemove keeps this up.
  for (SeparationPreset &p : m->presets) PresetSetDefaults(&p);
  FolderFile(path, NULL, m->presetFile);
  m->presetCount = PresetStoreRead(path, NULL, m->presets, PRESET_MAX);
  return true;
}

}  // namespace

int ModuleStart(HMODULE module) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  gModule = module;
  DWORD n = GetModuleFileNameA(module, gModulePath, sizeof gModulePath);
  // A path too long for the buffer comes back cut, with n equal to the buffer size, so that case
  // is refused along with the plain failure 0.
  if (n == 0 || n >= sizeof gModulePath) return 0;
  memcpy(gDriverFolder, gModulePath, sizeof gDriverFolder);
  char *name = NULL;
  // CharNextA steps over double-byte characters as a whole. In Shift-JIS the second byte of a
  // character can equal the backslash, and a bytewise search would cut the folder in the middle of
  // a name.
  for (char *p = gDriverFolder; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/') name = p;
  // The folder ends without a separator, which is why each path built from it adds its own.
  if (name) *name = '\0';

  const char *language = jOemText(1);
  // The table is loaded for English alone; otherwise gLang stays NULL, and Tr hands that on to
  // jRegsLangConv.
  gLang = language && strcmp(language, "english") == 0 ? LangLoadModuleTable(module) : NULL;

  gModels = (DriverModel *)jMemAlloc(sizeof(DriverModel) * MODEL_COUNT);
  if (!gModels) return 0;
  for (int32_t i = 0; i < MODEL_COUNT; ++i) {
    if (!ModelStart(&gModels[i], i)) {
      // ModuleEnd releases the language table and the lists of the models already started, as well
      // as those of the one that failed.
      ModuleEnd();
      return 0;
    }
  }
  return 1;
}

// Both globals end up NULL, so a second call does nothing and ModelAt returns NULL from then on.
// Model pointers handed out earlier are invalid after this.
void ModuleEnd(void) {
  if (gModels) {
    for (int32_t i = 0; i < MODEL_COUNT; ++i) {
      DriverModel &m = gModels[i];
      if (m.paperProfiles) jPresetListClose(m.paperProfiles);
      if (m.firstProfiles) jPFListClose(m.firstProfiles);
      if (m.secondProfiles) jPFListClose(m.secondProfiles);
    }
    jMemFree(gModels);
    gModels = NULL;
  }
  if (gLang) jRegsLangRelease(gLang);
  gLang = NULL;
}

// The one bounds check for indexes that arrive from outside; callers rely on NULL for a bad index
// and for a module that is not started.
const DriverModel *ModelAt(int32_t index) {
  return gModels && index >= 0 && index < MODEL_COUNT ? &gModels[index] : NULL;
}

DriverModel *ModelAtMutable(int32_t index) {
  return gModels && index >= 0 && index < MODEL_COUNT ? &gModels[index] : NULL;
}

const char *Tr(const char *japanese) { return jRegsLangConv(gLang, japanese); }

extern "C" int32_t jPrintEnumMachine(MachineEnumCallback callback) {
  if (!callback || !gModels) return 0;
  for (int32_t i = 0; i < MODEL_COUNT; ++i) {
    const DriverModel &m = gModels[i];
    // The entry lives on the stack for one pass of the loop, so a callback that wants to keep it
    // must copy it.
    MachineEntry e;
    memset(&e, 0, sizeof e);
    e.modelIndex = i;
    CopyTextField(e.machineName, sizeof e.machineName, m.name);
    CopyTextField(e.driverPath, sizeof e.driverPath, gModulePath);
    e.kindFlags = 1;
    e.resolutionX = m.resolutions[m.defaultResolution][0];
    e.resolutionY = m.resolutions[m.defaultResolution][1];
    callback(&e);
  }
  return MODEL_COUNT;
}

extern "C" int32_t jPrintGetMcnClassName(MachineEntry *entry, char *name) {
  if (!entry || !name) return 0;
  const DriverModel *m = ModelAt(entry->modelIndex);
  if (!m) return 0;
  // The whole field is copied, not just the text, so name needs sizeof m->name bytes even for a
  // short model name.
  memcpy(name, m->name, sizeof m->name);
  return 1;
}

extern "C" int32_t jPrintIsManageableMachine(int32_t flag) { return flag ? 1 : 0; }

// The first argument is either an index or the address of an int32_t that holds one; values below
// 65536 count as indexes. For example, 2 yields the path of HV604KZ.pcf. The path buffer must hold
// MAX_PATH bytes.
extern "C" int32_t jPrintGetCpfPath(intptr_t model, char *path) {
  if (!path) return 0;
  int32_t index;
  if (model < 65536) {  // negative values are indexes too, refused below
    index = (int32_t)model;
  } else {
    index = *(const int32_t *)model;
  }
  const DriverModel *m = ModelAt(index);
  if (!m) return 0;
  FolderFile(path, NULL, m->paperProfileFile);
  return 1;
}

extern "C" void *jPrintGetCpf(void *profile) { return profile ? jColorProfileInit(profile) : NULL; }

extern "C" int32_t jPrintSetCpf(void) { return 1; }
