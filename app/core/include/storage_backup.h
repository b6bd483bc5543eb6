/*
 * Backup sets of the stored jobs (JOB_LIST_STORAGE): a folder holding one
 * copy of each job folder, named like it (STRG_%04d), and a list.rgs whose
 * section \STORAGE names exactly the jobs of the set, in list order. A set
 * lives in a local folder or in a cloud folder (cloud_folders.h).
 *
 * A backup reports how many of the jobs taking part reached the set
 * ("n of m"): a job whose copy or upload failed is left out of the set and
 * out of its list.rgs, and the set stays restorable. A restore copies each
 * job of a set into a new folder of Storage and appends it to the stored
 * list; restored jobs never replace stored ones.
 *
 * Everything runs on the user-interface thread under Base's progress
 * dialog, whose Cancel is honoured between jobs. Results: 1 on success, 0
 * on failure; counts are written whenever they are given.
 */
#ifndef STORAGE_BACKUP_H
#define STORAGE_BACKUP_H

#include <windows.h>

#include "app_context.h"
#include "env_settings.h"
#include "job_record.h"

#ifdef __cplusplus
extern "C" {
#endif

#define STORAGE_SECTION "\\STORAGE"
#define STORAGE_CLOUD_LIST_TEMP "__listtmp.rgs"

/* Which stored jobs take part: those of the group (when group is given and
 * not empty) and, with selectedOnly, those whose selection mark is set. */
int StorageJobTakesPart(const JobRecord *job, int selectedOnly, const char *group);

/* Backs up the jobs taking part into the destination folder (which must
 * exist). 1 when list.rgs was written (at least one job copied); copied:
 * the jobs in the set, total: the jobs taking part. */
int StorageBackupToFolder(AppContext *context, HWND owner, JobList *list, const char *destination, int selectedOnly,
                          const char *group, int *copied, int *total);
/* Uploads the jobs taking part into /<name>/ of the account, each without
 * its prerip folder, then the list of the jobs uploaded as /<name>/list.rgs.
 * 1 when the list was uploaded. */
int StorageBackupToCloud(AppContext *context, HWND owner, JobList *list, const FtpConnectInfo *ftp,
                         const char *name, int selectedOnly, const char *group, int *uploaded, int *total);
/* Restores the set of the source folder into the storage folder and the
 * stored list. 1 when at least one job was restored. */
int StorageRestoreFromFolder(AppContext *context, HWND owner, const char *storageFolder, JobList *stored,
                             const char *source, int *restored);
/* Downloads the remote set into <Backup>\<last part of remoteFolder>
 * (emptied first, removed afterwards) and restores it. */
int StorageRestoreFromCloud(AppContext *context, HWND owner, const char *storageFolder, JobList *stored,
                            const FtpConnectInfo *ftp, const char *remoteFolder, int *restored);

/* The proposed name of a backup set for a local time:
 * "%04d%02d%02d_%02d%02d%02d_%04d_JobBackup" (size at least 64). */
int StorageBackupName(const SYSTEMTIME *time, char *name, int size);

#ifdef __cplusplus
}
#endif

#endif /* STORAGE_BACKUP_H */
