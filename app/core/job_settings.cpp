// A job's settings against its output machine: the machine found and
// opened, its resolution, the rollback of the print dialog, and the tests
// that discard pre-RIP data made with other settings.
#include "job_settings.h"

#include <string.h>

#include <vector>

#include "app_helpers.h"
#include "job_folder.h"
#include "job_state.h"
#include "no_throw.h"
#include "output_machines.h"
#include "store_values.h"

// Finds and opens a job's output machine, saves and restores that machine's settings around a
// change, and decides whether a job's pre-RIP data still match its settings. A rollback is filled
// from an open machine and later written back through a machine that the restore opens itself. The
// stale tests change nothing and compare new values with those kept in the job; dropping the data
// is a separate call. JobLayoutApply overwrites the layout and resolution they compare against, so
// the tests must run before it.
struct MachineRollback {
  HREGS store = NULL;
  char device[REGS_VALUE_BUFFER] = "";
  char port[REGS_VALUE_BUFFER] = "";
  char folder[MAX_PATH] = "";
  std::vector<char> driverData;
};

extern "C" int JobMachineFind(const JobRecord *job, const char *printerFolder, MachineEntry *machine) {
  if (!job || !printerFolder || !machine || !job->machine[0]) return 0;
  return NoThrowAt(__func__, 0, [&] {
    MachineList *list = MachineListLoad(printerFolder);
    if (!list) return 0;
    // The list is filtered first, so the name is looked up among the remaining entries, and a
    // failed filter skips the lookup.
    const int found = MachineListFilter(list, MACHINE_KIND_MASK) && MachineListFind(list, job->machine, machine);
    MachineListFree(list);
    return found ? 1 : 0;
  });
}

extern "C" int MachineOpenSaved(MachineEntry *machine) {
  if (!machine) return 0;
  // The second call is tried only when the first one returns 0.
  return jPdeviceLoadMachine(machine) || jPdeviceOpenMachine(machine) ? 1 : 0;
}

extern "C" int MachineDeviceResolution(const MachineEntry *machine, float *dpiX, float *dpiY) {
  if (!machine || !dpiX || !dpiY) return 0;
  // Unit 1 is multiplied by 25.4, the millimetres in an inch: 40 becomes 1016. Any other unit
  // passes through unchanged.
  const float scale = machine->resolutionUnit == 1 ? 25.4f : 1.0f;
  *dpiX = (float)machine->resolutionX * scale;
  *dpiY = (float)machine->resolutionY * scale;
  return 1;
}

// ---------------------------------------------------------------------
// Rollback

namespace {

// The private data of an open machine when it is long enough to be kept.
bool CopyDriverData(MachineEntry *machine, std::vector<char> *data) {
  // The call without a buffer only asks for the size; the data follow in a second call.
  const int32_t size = jPdeviceReceiveParamData(machine, NULL, 0);
  // A size outside the limits still counts as success: the vector stays empty and the rollback is
  // kept without private data.
  if (size < JOB_DRIVER_DATA_MIN || (uint32_t)size > DEVICE_PRIVATE_MAX) return true;  // nothing to keep
  data->resize((size_t)size);
  const int32_t got = jPdeviceReceiveParamData(machine, data->data(), (uint32_t)size);
  // The second call may deliver less than announced, and the vector is then cut to that length.
  // Less than the minimum or more than the buffer makes the whole save fail.
  if (got < JOB_DRIVER_DATA_MIN || got > size) {
    data->clear();
    return false;
  }
  data->resize((size_t)got);
  return true;
}

// Needs the machine open. The store is cleared before the parameters go in, so nothing of an
// earlier rollback mixes with them. Any failing step fails the save.
bool Save(MachineRollback *r, MachineEntry *machine) {
  if (!jPdeviceGetPort(machine, r->device, r->port)) return false;
  if (!jRegsClear(r->store) || !jRegsOpenDirectory(r->store, MACHINE_ROLLBACK_DIR)) return false;
  if (jPdeviceReceiveParam(machine, r->store, r->folder, "colattr") <= 0) return false;
  return CopyDriverData(machine, &r->driverData);
}

}  // namespace

// The caller owns the result and gives it back with MachineRollbackFree. NULL means that nothing
// was saved, so there is nothing to restore.
extern "C" MachineRollback *MachineRollbackSave(MachineEntry *machine, const char *folder) {
  if (!machine || !folder) return NULL;
  return NoThrowAt(__func__, (MachineRollback *)NULL, [&]() -> MachineRollback * {
    MachineRollback *r = new MachineRollback;
    StrCopyN(r->folder, sizeof r->folder, folder);
    r->store = jRegsOpen(MACHINE_ROLLBACK_STORE);
    if (r->store && Save(r, machine)) return r;
    // Reached with or without an open store; the free function handles both.
    MachineRollbackFree(r);
    return NULL;
  });
}

extern "C" int MachineRollbackRestore(MachineRollback *r, MachineEntry *machine) {
  if (!r || !machine) return 0;
  return NoThrowAt(__func__, 0, [&] {
    // Nothing was opened here, so this return needs no close; every later path runs through the
    // close below.
    if (!MachineOpenSaved(machine)) return 0;
    jPdeviceSetPort(machine, r->device, r->port);
    int saved = 0;
    if (jRegsOpenDirectory(r->store, MACHINE_ROLLBACK_DIR) && jPdeviceNotifyParam(machine, r->store, r->folder)) {
      // Empty data mean that the save found none worth keeping, so the machine's private data are
      // not touched.
      if (!r->driverData.empty())
        jPdeviceNotifyParamData(machine, r->driverData.data(), (uint32_t)r->driverData.size());
      saved = jPdeviceSaveMachine(machine) ? 1 : 0;
    }
    jPdeviceCloseMachine(machine);
    return saved;
  });
}

extern "C" uint32_t MachineRollbackDataSize(const MachineRollback *r) {
  return r ? (uint32_t)r->driverData.size() : 0;
}

// The store handle lives in the object, so it is closed before the delete. NULL is allowed.
extern "C" void MachineRollbackFree(MachineRollback *r) {
  if (!r) return;
  if (r->store) jRegsClose(r->store);
  delete r;
}

// ---------------------------------------------------------------------
// Pre-RIP data

namespace {

// Compares whole dots only, the fraction being cut off: 720.4 and 720.9 are the same, 719.9 and
// 720.0 are not.
bool SameWhole(float a, float b) { return (int64_t)a == (int64_t)b; }

// SCALE counts only for a single layout with SCFLG 1. Otherwise the scale is 100, so a leftover
// SCALE of 50 does not make the data stale.
int32_t EffectiveScale(const PrintLayoutParam &l) { return l.TYPE == LAYOUT_SINGLE && l.SCFLG == 1 ? l.SCALE : 100; }

// The size limits in force: both flags of a limit and its values.
bool LimitsDiffer(const RipParam &o, const RipParam &n) {
  if (o.limitFlag && n.limitFlag) {
    // With both main flags on, the values of a limit are compared only while its own flag is on in
    // both; a flag on one side alone is already a difference.
    if (o.limitPixelFlag != n.limitPixelFlag) return true;
    if (o.limitPixelFlag && n.limitPixelFlag && (o.limitPx != n.limitPx || o.limitPy != n.limitPy)) return true;
    if (o.limitFileFlag != n.limitFileFlag) return true;
    return o.limitFileFlag && n.limitFileFlag && o.limitFileSize != n.limitFileSize;
  }
  // A main flag on one side only matters when a limit under it is on: a main flag without pixel or
  // file limit equals no limit at all.
  if (n.limitFlag) return n.limitPixelFlag || n.limitFileFlag;
  if (o.limitFlag) return o.limitPixelFlag || o.limitFileFlag;
  return false;
}

}  // namespace

extern "C" int JobPreRipStaleForResolution(const JobRecord *job, float dpiX, float dpiY) {
  if (!job || !job->preRip.present) return 0;
  return SameWhole(dpiX, job->preRip.dpiX) && SameWhole(dpiY, job->preRip.dpiY) ? 0 : 1;
}

extern "C" int JobPreRipStaleForLayout(const JobRecord *job, const PrintLayoutParam *layout, float dpiX,
                                       float dpiY) {
  if (!job || !layout || !job->preRip.present) return 0;
  const PrintLayoutParam &old = job->layout;
  if (JobPreRipStaleForResolution(job, dpiX, dpiY)) return 1;
  // REV matters only while ROTATE is set. With ROTATE off before and after, a changed REV leaves
  // the data valid.
  if (old.ROTATE && old.REV != layout->REV) return 1;
  if (old.ROTATE != layout->ROTATE) return 1;
  return EffectiveScale(old) != EffectiveScale(*layout) ? 1 : 0;
}

// The job already holds the new RIP settings here; the caller passes the ones from before the
// change.
extern "C" int JobPreRipStaleForRip(const JobRecord *job, const RipParam *before) {
  if (!job || !before || !job->preRip.present) return 0;
  const RipParam &n = job->rip;
  if (before->quality != n.quality || before->colorSpace != n.colorSpace || before->antiAlias != n.antiAlias)
    return 1;
  return LimitsDiffer(*before, n) ? 1 : 0;
}

extern "C" int JobPreRipDrop(JobRecord *job, int clearColorSpace) {
  if (!job) return 0;
  char folder[JOB_PATH_SIZE];
  // Looked up before the discard, because the result must tell a folder that never existed from
  // one that could not be emptied.
  const bool hasFolder = JobPreRipFolderPath(job, folder) && GetFileAttributesA(folder) != INVALID_FILE_ATTRIBUTES;
  const int emptied = JobPreRipDiscard(job);
  // Set whether or not the discard succeeded. The settings actor may not change a running job, so
  // its state stays as it is.
  JobSetState(NULL, job, JOB_STATE_IDLE, JOB_STATE_BY_SETTINGS, "pre-RIP data stale");
  if (clearColorSpace) job->preRip.colorSpace = -1;
  return !hasFolder || emptied ? 1 : 0;
}

extern "C" int JobLayoutApply(JobRecord *job, const PrintLayoutParam *layout, float dpiX, float dpiY) {
  if (!job || !layout) return 0;
  memcpy(&job->layout, layout, sizeof *layout);
  StrCopyN(job->title, sizeof job->title, layout->TITLE);
  // From now on these are the values that JobPreRipStaleForResolution compares with.
  job->preRip.dpiX = dpiX;
  job->preRip.dpiY = dpiY;
  JobSetCopies(job, layout->REPEAT);
  JobRipResolutionFit(job);
  return 1;
}
