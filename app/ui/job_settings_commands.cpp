// The settings commands of the first selected job: its print layout in the
// print dialog (the machine rolled back when the dialog is cancelled or
// another machine is chosen), the printer setup of its machine, and its RIP
// settings. Each keeps the job's pre-RIP data only while the settings that
// shaped it are unchanged.
#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <memory>

#include "app_helpers.h"
#include "job_commands_internal.h"
#include "job_folder.h"
#include "job_list.h"
#include "job_list_lock.h"
#include "job_list_view.h"
#include "job_settings.h"
#include "output_machines.h"
#include "varnic.h"

namespace {

// The first selected job of the list shown when no worker holds it.
ExtElem *FreeFirstSelected(HWND window, AppContext *c) {
  ExtElem *first = JobListGetFirstSelected(window, c->currentList);
  if (!first || !JobOfElem(first)) return NULL;
  return JobIsRunningElem(c, first) ? NULL : first;
}

bool HasExtension(const JobRecord *job, const char *extension) { return lstrcmpiA(job->extension, extension) == 0; }

// The change logged with the job, the setup text to the universal log, the
// view refreshed and the lists saved.
int Finish(HWND window, AppContext *c, ExtElem *e, const char *text, bool setupText) {
  JobRecord *job = JobOfElem(e);
  CommandLogJob(c, e, LOG_INFO, AppLangConv(text));
  if (setupText && job->setupText) CommandLog(c, NULL, LOG_RAW, job->setupText);
  JobListRefreshView(window, c->currentList, 0);
  JobListsSave(window);
  return 1;
}

struct LayoutFree {
  void operator()(PrintLayoutParam *p) const { jMemFree(p); }
};

// The print dialog on a copy of the job's layout with the registered
// machines; true on OK with the chosen machine in chosen.
bool RunPrintDialog(HWND window, AppContext *c, JobRecord *job, MachineEntry *chosen, PrintLayoutParam *layout) {
  char thumbnail[JOB_PATH_SIZE];
  if (!JobThumbnailPath(job, thumbnail) || GetFileAttributesA(thumbnail) == INVALID_FILE_ATTRIBUTES) return false;
  MachineList *machines = MachineListLoad(c->printerFolder);
  if (!machines) return false;
  if (HasExtension(job, ".maf") || HasExtension(job, ".shf")) layout->LOCKS = PRINT_LAYOUT_LOCK_ROTATE;
  if (!HasExtension(job, ".zmr")) layout->PRERAST = -1;
  int ok;
  {
    DesignBracket bracket(window, c);
    ok = jDorvask(window, thumbnail, 17, machines->count, machines->entries, chosen, layout);
  }
  MachineListFree(machines);
  return ok == 1;
}

}  // namespace

int JobSetPrintCommand(HWND window, AppContext *c) {
  ExtElem *e = FreeFirstSelected(window, c);
  if (!e) return 0;
  JobRecord *job = JobOfElem(e);
  MachineEntry machine;
  if (!JobMachineFind(job, c->printerFolder, &machine)) return 0;
  char sys[JOB_PATH_SIZE];
  if (!JobSysFolderPath(job, sys)) return 0;

  // The machine's settings kept, then the job's given to it.
  if (!MachineOpenSaved(&machine)) return 0;
  MachineRollback *rollback = MachineRollbackSave(&machine, sys);
  const bool sent = rollback && JobSendToMachine(job, &machine) && jPdeviceSaveMachine(&machine);
  jPdeviceCloseMachine(&machine);
  if (!sent) {
    MachineRollbackFree(rollback);
    return 0;
  }

  std::unique_ptr<PrintLayoutParam, LayoutFree> layout((PrintLayoutParam *)jMemAlloc(sizeof(PrintLayoutParam)));
  bool taken = false, keep = false;
  float dpiX = 0, dpiY = 0;
  MachineEntry chosen = machine;
  if (layout) {
    memcpy(layout.get(), &job->layout, sizeof *layout);
    if (RunPrintDialog(window, c, job, &chosen, layout.get()) && MachineOpenSaved(&chosen)) {
      taken = JobReceiveFromMachine(job, &chosen) && MachineDeviceResolution(&chosen, &dpiX, &dpiY);
      jPdeviceCloseMachine(&chosen);
      keep = taken && strcmp(chosen.machineName, machine.machineName) == 0 && chosen.modelIndex == machine.modelIndex;
    }
  }
  // Cancelled, skipped, failed or another machine: the job's machine gets
  // its settings from before back.
  if (!keep) MachineRollbackRestore(rollback, &machine);
  MachineRollbackFree(rollback);
  if (!taken) return 0;

  if (JobPreRipStaleForLayout(job, layout.get(), dpiX, dpiY)) JobPreRipDrop(job, 1);
  JobLayoutApply(job, layout.get(), dpiX, dpiY);
  return Finish(window, c, e, "プリント設定を変更しました", true);
}

int JobSetupMachineCommand(HWND window, AppContext *c) {
  ExtElem *e = FreeFirstSelected(window, c);
  if (!e) return 0;
  JobRecord *job = JobOfElem(e);
  MachineEntry machine;
  if (!JobMachineFind(job, c->printerFolder, &machine)) return 0;
  if (!MachineOpenSaved(&machine)) return 1;
  if (!JobSendToMachine(job, &machine)) {
    jPdeviceCloseMachine(&machine);
    return 1;
  }
  int confirmed;
  {
    DesignBracket bracket(window, c);
    confirmed = jPdeviceSetupMachine(&machine, window);
  }
  float dpiX = 0, dpiY = 0;
  const bool taken =
      confirmed && JobReceiveFromMachine(job, &machine) && MachineDeviceResolution(&machine, &dpiX, &dpiY);
  jPdeviceCloseMachine(&machine);
  if (!taken) return 1;
  if (JobPreRipStaleForResolution(job, dpiX, dpiY)) JobPreRipDrop(job, 0);
  job->preRip.dpiX = dpiX;
  job->preRip.dpiY = dpiY;
  JobRipResolutionFit(job);
  return Finish(window, c, e, "プリンタ設定を変更しました", true);
}

int JobSetRipCommand(HWND window, AppContext *c) {
  ExtElem *e = FreeFirstSelected(window, c);
  if (!e) return 0;
  JobRecord *job = JobOfElem(e);
  if (!JobNeedsInterpreter(job) && !HasExtension(job, ".shf") && !HasExtension(job, ".maf")) {
    CommandMessage(window, c, AppLangConv("選択されたジョブにRIP設定は必要ありません。"), c->caption,
                   MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  if (!CommandDialogs().ripSetup) return CommandNotAvailable(window, c);
  const RipParam before = job->rip;
  int ok;
  {
    DesignBracket bracket(window, c);
    ok = CommandDialogs().ripSetup(window, &job->rip);
  }
  if (ok != 1) return 0;
  if (JobPreRipStaleForRip(job, &before)) JobPreRipDrop(job, 1);
  JobRipResolutionFit(job);
  return Finish(window, c, e, "RIP設定を変更しました", false);
}
