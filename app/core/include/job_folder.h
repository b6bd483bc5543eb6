/*
 * The folder of a job on disk, <Job>\JOB_%04d or <Storage>\STRG_%04d:
 *
 *   <source file>       the job's source
 *   sys\setting.rgs     \DORVASK\DLG_PARAM (the print layout) and
 *                       \DORVASK\PRINT_PARAM (the machine's parameters)
 *   sys\prtdrv.dev      the driver's private data (kept from 50 bytes on)
 *   sys\auxinfo.txt     the driver's setup text, no terminator
 *   sys\thumbnail.bmp   the thumbnail image, at most 1000 x 1000
 *   sys\colattr\        the machine's colour attributes for this job
 *   temp\               scratch of JobReceiveFromMachine
 *   prerip\             the pre-RIP data named by PRERIPFILE
 *
 * Each operation runs on the thread that owns the job; the settings stores
 * lock their files themselves.
 */
#ifndef JOB_FOLDER_H
#define JOB_FOLDER_H

#include "base.h"
#include "device.h"
#include "job_record.h"

#ifdef __cplusplus
extern "C" {
#endif

#define JOB_FOLDER_NAMES 1000   /* JOB_0000 ... JOB_0999 */
#define JOB_SETTINGS_FILE "setting.rgs"
#define JOB_DRIVER_DATA_MIN 50

/* Paths inside the job's folder: 1 and the path (JOB_PATH_SIZE bytes), 0
 * when the folder path (or the named file) is empty or the path would not
 * fit. */
int JobSysFolderPath(const JobRecord *job, char *path);
int JobTempFolderPath(const JobRecord *job, char *path);
int JobColAttrFolderPath(const JobRecord *job, char *path);
int JobSettingsPath(const JobRecord *job, char *path);
int JobDriverDataPath(const JobRecord *job, char *path);
int JobSetupTextPath(const JobRecord *job, char *path);
int JobThumbnailPath(const JobRecord *job, char *path);
int JobSourcePath(const JobRecord *job, char *path);
int JobPreRipFolderPath(const JobRecord *job, char *path);
int JobPreRipFilePath(const JobRecord *job, char *path);

/* The first free JOB_%04d (STRG_%04d) under parent; name holds JOB_ID_SIZE
 * bytes. 0 when parent is no folder or all names are taken. */
int NewJobFolderName(const char *parent, char *name);
int NewStorageFolderName(const char *parent, char *name);

int JobSetFolderName(JobRecord *job, const char *name);
int JobSetFolderPath(JobRecord *job, const char *parent);
int JobFolderCreate(JobRecord *job, const char *parent, const char *name);
int JobFolderDelete(JobRecord *job, int removeFolder);
int JobFolderMove(JobRecord *job, const char *parent, const char *name);
int JobPreRipDiscard(JobRecord *job);
int JobCopy(JobRecord *newJob, JobRecord *oldJob, int withPreRip);

/* Writes sys\setting.rgs whole, in one replace: the print layout and the
 * \DORVASK\PRINT_PARAM it held before. 1 when the file was written; on 0
 * the file is as it was. */
int JobSavePrintSettings(JobRecord *job);
/* 1 when sys\setting.rgs was read. */
int JobLoadPrintSettings(JobRecord *job);
/* What the print layout writes into the settings file, as a 64-bit
 * fingerprint (never 0): LOCKS, the bytes after TITLE's terminator and the
 * parts beyond DIV_NUM, none of which is written, do not count. */
uint64_t PrintLayoutFingerprint(const PrintLayoutParam *layout);
/* 1 when sys\setting.rgs exists and holds the job's layout as it stands
 * (the layout has not changed since the file was last read or written). */
int JobPrintSettingsCurrent(const JobRecord *job);
/* sys\setting.rgs open with \DORVASK\PRINT_PARAM current (deleted first
 * when asked); the caller writes and closes it. NULL on failure. */
HREGS JobOpenDeviceSection(JobRecord *job, int deleteFirst);

int JobFindMachine(const JobRecord *job, const char *printerFolder, MachineEntry *machine);
int JobSendToMachine(JobRecord *job, MachineEntry *machine);
int JobReceiveFromMachine(JobRecord *job, MachineEntry *machine);
/* sys\thumbnail.bmp drawn into the job's 80 x 80 thumbnail. */
int JobLoadThumbnail(JobRecord *job);

#ifdef __cplusplus
}
#endif

#endif /* JOB_FOLDER_H */
