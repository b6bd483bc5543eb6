/*
 * Backup and restore of the stored jobs at the screen: the commands of the
 * options menu, the log folder's download, and their dialogs (the choice
 * of local folder or cloud, the backup folder's name, the choice of a
 * cloud folder). Everything runs on the user-interface thread.
 *
 * The dialogs return 1 for OK and 0 for Cancel (or when they cannot be
 * shown). The cloud pass phrase is handed to the FTP calls only: no
 * dialog shows it and nothing logs it.
 */
#ifndef STORAGE_COMMANDS_H
#define STORAGE_COMMANDS_H

#include <windows.h>

#include "app_context.h"
#include "env_settings.h"

#ifdef __cplusplus
extern "C" {
#endif

#define IDC_BACKUP_LOCAL 1016
#define IDC_BACKUP_CLOUD 1017
#define IDC_RESTORE_LOCAL 1019
#define IDC_RESTORE_CLOUD 1020
#define IDC_BACKUP_DIRNAME 1013
#define IDC_CLOUD_FOLDERS 1018
#define IDC_CLOUD_DELETE 1011
#define STORAGE_NAME_SIZE 260

/* type in/out: 0 local, 1 cloud. */
int BackupTypeDialog(int *type, HWND owner);
int RestoreTypeDialog(int *type, HWND owner);
/* name (STORAGE_NAME_SIZE) in/out: a plain folder name, trimmed. */
int BackupDirNameDialog(char *name, HWND owner);
/* Lists the folders of remoteFolder; chosen (STORAGE_NAME_SIZE) gets the
 * remote path of the folder chosen. */
int CloudFolderSelectDialog(HWND owner, const FtpConnectInfo *ftp, const char *remoteFolder, char *chosen);

int StorageBackupCommand(HWND mainWindow, AppContext *context);
int StorageRestoreCommand(HWND mainWindow, AppContext *context);
int LogDownloadCommand(HWND mainWindow, AppContext *context);

#ifdef __cplusplus
}
#endif

#endif /* STORAGE_COMMANDS_H */
