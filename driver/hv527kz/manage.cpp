// List management of a model: Device's dialog on the paper-profile list,
// with the driver's callbacks for the profile folders and the print
// condition of an entry; the lists are saved when it ends with OK.
#include <stdio.h>

#include "hv527kz_internal.h"

namespace {

// Either buffer may be null and the other is still filled; with flag zero, or both null, nothing
// is written. A buffer given here must hold MAX_PATH bytes. The tgp and prp subfolders have to
// agree with the ones used by ModelStart for loading and by jPrintManageMachine for saving.
int32_t PresetFolderCallback(char *first, char *second, int32_t flag) {
  if (!flag || (!first && !second)) return 0;
  if (first) snprintf(first, MAX_PATH, "%s\\%s", gDriverFolder, "tgp");
  if (second) snprintf(second, MAX_PATH, "%s\\%s", gDriverFolder, "prp");
  return 1;
}

// The 256 is a promise about the caller's buffer: out must have at least that many bytes.
int32_t PrintConditionTextCallback(const void *condition, char *out) {
  return PrintConditionText((const PrintCondition *)condition, out, 256);
}

// The model comes from the entry's modelIndex, so a null entry, a null condition or an index
// outside the table returns 0 before a dialog opens.
int32_t PrintConditionDetailDlg(HWND parent, void *condition, void *entry) {
  const MachineEntry *machine = (const MachineEntry *)entry;
  const DriverModel *model = machine ? ModelAt(machine->modelIndex) : NULL;
  if (!condition || !model) return 0;
  return PrinterDetailDialog(parent, model, (PrintCondition *)condition);
}

}  // namespace

extern "C" int32_t jPrintManageMachine(MachineEntry *entry, HWND parent, int32_t option) {
  DriverContext *c = ContextOf(entry);
  const DriverModel *model = c ? ModelAt(entry->modelIndex) : NULL;
  if (!model) return 0;
  return NoThrow(0, [&]() -> int32_t {
    int result = jPresetListManageDlg(parent, model->paperProfiles, option, model->firstProfiles,
                                      model->secondProfiles, 4, entry, PresetFolderCallback, NULL,
                                      PrintConditionTextCallback, PrintConditionDetailDlg, c->logHandler,
                                      c->logContext);
    // A zero result leaves before a file is touched; the lists in memory are not reloaded here.
    if (!result) return 0;
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\%s", gDriverFolder, model->paperProfileFile);
    jPresetListSaveFile(model->paperProfiles, path);
    snprintf(path, sizeof path, "%s\\tgp\\%s", gDriverFolder, model->firstProfileFile);
    jPFListSaveListFile(model->firstProfiles, path);
    snprintf(path, sizeof path, "%s\\prp\\%s", gDriverFolder, model->secondProfileFile);
    jPFListSaveListFile(model->secondProfiles, path);
    return result;
  });
}
