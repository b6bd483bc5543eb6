/*
 * The settings of one job against its output machine: finding the machine,
 * its device resolution, the rollback that gives a machine back the
 * settings it had before the print dialog, and the tests that tell when a
 * job's pre-RIP data no longer fits its settings.
 *
 * The machine calls go through the device layer; a machine is open only
 * between the open and close of one call unless a function says it takes
 * an open machine. User-interface thread, on a job no worker holds.
 * Every function returns 0 (NULL) for a missing argument.
 */
#ifndef JOB_SETTINGS_H
#define JOB_SETTINGS_H

#include <stdint.h>

#include "device.h"
#include "dorvask.h"
#include "job_record.h"
#include "rip_param.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The name of the scratch store of the rollback (never written to disk). */
#define MACHINE_ROLLBACK_STORE "@rollback"
#define MACHINE_ROLLBACK_DIR "\\ROLLBACK"

/* ---------------------------------------------------------------------
 * Machines
 * ------------------------------------------------------------------- */

/* The registered machine of the job's MCN among the kinds the print
 * server drives; 1 and its record, 0 when it is not registered. */
int JobMachineFind(const JobRecord *job, const char *printerFolder, MachineEntry *machine);
/* Loads the machine with its saved settings, else opens it fresh. */
int MachineOpenSaved(MachineEntry *machine);
/* The device resolution in dots per inch (dots per millimetre x 25.4). */
int MachineDeviceResolution(const MachineEntry *machine, float *dpiX, float *dpiY);

/* ---------------------------------------------------------------------
 * Rollback: what an open machine holds before the print dialog changes
 * it: its parameters (in the scratch store), its device and port names
 * and a copy of its private driver data when the machine reports
 * JOB_DRIVER_DATA_MIN (50) bytes or more, the same bound the job folders
 * and the templates keep such data from.
 * ------------------------------------------------------------------- */

typedef struct MachineRollback MachineRollback;

/* Taken from an open machine; NULL when the store, the names or the
 * parameters cannot be had. */
MachineRollback *MachineRollbackSave(MachineEntry *machine, const char *folder);
/* Opens the machine, gives it back its names, parameters and private
 * data, saves and closes it; 1 when it was saved. */
int MachineRollbackRestore(MachineRollback *rollback, MachineEntry *machine);
/* The bytes of private driver data kept; 0 when none. */
uint32_t MachineRollbackDataSize(const MachineRollback *rollback);
void MachineRollbackFree(MachineRollback *rollback);   /* NULL allowed */

/* ---------------------------------------------------------------------
 * Pre-RIP data against changed settings (1: stale). Each gives 0 for a
 * job without pre-RIP data.
 * ------------------------------------------------------------------- */

/* The device resolution, cut toward zero, differs from DPI_X or DPI_Y. */
int JobPreRipStaleForResolution(const JobRecord *job, float dpiX, float dpiY);
/* The resolution, or against the job's layout: REV of a rotated layout,
 * ROTATE, or the effective scale (SCALE for single output with scaling
 * on, else 100). */
int JobPreRipStaleForLayout(const JobRecord *job, const PrintLayoutParam *layout, float dpiX, float dpiY);
/* QUALITY, COLORSPACE, ANTIALIAS or the effective size limits changed. */
int JobPreRipStaleForRip(const JobRecord *job, const RipParam *before);
/* The pre-RIP data dropped: idle, no PRERIPFLG, the pre-RIP colour space
 * -1 when asked, the prerip folder emptied. 1 when nothing was left
 * behind on disk. */
int JobPreRipDrop(JobRecord *job, int clearColorSpace);

/* The edited layout stored in the job: title, copies, the pre-RIP
 * resolution and the RIP resolution fitted to it. */
int JobLayoutApply(JobRecord *job, const PrintLayoutParam *layout, float dpiX, float dpiY);

#ifdef __cplusplus
}
#endif

#endif /* JOB_SETTINGS_H */
