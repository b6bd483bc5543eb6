/*
 * The cloud folders of the print server: folders of the FTP account of
 * FtpConnectInfo, reached through Base's FTP sessions. Remote paths use "/"
 * and folder paths end with "/"; local paths use "\".
 *
 * Every operation opens its own connection and closes it again: a tree
 * upload keeps one for the whole tree; a listing, a tree download and a
 * tree deletion open one per listed folder and per file.
 *
 * Names that come from a server's listing become local paths only when
 * they are plain names (IsPlainFileName: not "." or "..", no "\", "/" or
 * ":"); a listing never passes any other name on, nor a name that begins
 * with ".". Every local path of a download is checked to stay inside the
 * folder downloaded into.
 *
 * The pass phrase is only handed on to the FTP session; nothing here logs
 * or stores it.
 *
 * Results: 1 on success, 0 on failure; missing arguments fail.
 */
#ifndef CLOUD_FOLDERS_H
#define CLOUD_FOLDERS_H

#include <windows.h>
#include <stdint.h>

#include "env_settings.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CLOUD_PATH_SIZE 260
#define CLOUD_NAME_SIZE 256

/* One remote (or local) folder entry. */
typedef struct CloudEntry {
  uint32_t attributes;             /* FILE_ATTRIBUTE_DIRECTORY marks a folder */
  FILETIME creation;
  FILETIME access;
  FILETIME write;                  /* shown as the update time */
  char name[CLOUD_NAME_SIZE];
  char path[CLOUD_PATH_SIZE];      /* local path (downloads) or empty */
  char remotePath[CLOUD_PATH_SIZE];  /* full remote path; folders end with "/" */
} CloudEntry;

/* Called per listed entry: its full remote path (folders with a trailing
 * "/"), name, attributes, times as low/high words and the context; 0 stops
 * the listing. */
typedef int (*CloudVisitFunc)(const char *remotePath, const char *name, DWORD attributes, DWORD creationLow,
                              DWORD creationHigh, DWORD accessLow, DWORD accessHigh, DWORD writeLow,
                              DWORD writeHigh, intptr_t context);

/* Changes the connection (a WinINet FTP connection handle) to target: ".",
 * "..", an absolute path or a folder name relative to current (created
 * when missing). current (CLOUD_PATH_SIZE, may be NULL) holds the path. */
int CloudChangeDir(void *connection, char *current, const char *target);
/* Lists the remote folder. 0 when no connection opens or a visit returned
 * 0; else 1 (also for an empty folder or one that cannot be listed). */
int CloudListFolder(const FtpConnectInfo *ftp, const char *remoteFolder, CloudVisitFunc visit, intptr_t context);
/* Uploads the local folder's tree into the remote folder (created on the
 * way), leaving out a subfolder of the name skipName (may be NULL). */
int CloudTreeUpload(const FtpConnectInfo *ftp, const char *localFolder, const char *skipName,
                    const char *remoteFolder, HWND owner);
/* Downloads the remote folder's tree into the local folder, which must
 * exist. */
int CloudTreeDownload(const FtpConnectInfo *ftp, const char *remoteFolder, const char *skipName,
                      const char *localFolder, HWND owner);
/* Deletes everything below the remote folder, and the folder itself when
 * removeSelf, under a progress dialog; 0 on a failure or a cancel. */
int CloudTreeDelete(const FtpConnectInfo *ftp, const char *remoteFolder, int removeSelf, HWND owner);

/* 1 when path, made full, lies inside folder (not folder itself). */
int CloudPathIsInside(const char *folder, const char *path);

#ifdef __cplusplus
}
#endif

#endif /* CLOUD_FOLDERS_H */
