/*
 * EnvSettings: the operator's environment of the print server, stored in
 * the settings file beside the program (Trnw6.rgs): section \ENV with the
 * subsections PAPERSIZE and RIP, and the cloud connection in
 * \FTP_CONNECT_INFO. The hot folder is also recorded in the registry value
 * HotFolder of HKCU\Software\Ostrel\Trnw6.
 *
 * The FTP pass phrase is held in clear only in memory. In the file it is
 * protected with the platform's per-user data protection and written as
 * text; a stored value that cannot be unprotected reads as an empty pass
 * phrase and is reported, never taken as the pass phrase.
 *
 * A settings file that is not a whole settings store (a broken bracket, a
 * line that is neither a directory nor a key, binary bytes) is moved aside
 * under a new name and the defaults are used; the report says where it went.
 */
#ifndef ENV_SETTINGS_H
#define ENV_SETTINGS_H

#include <windows.h>
#include <stdint.h>

#include "base.h"
#include "rip_param.h"
#include "tintra.h"
#include "user_table.h"

#ifdef __cplusplus
extern "C" {
#endif

struct AppContext;
struct LogHandlerContext;

typedef struct PaperSize {
  int32_t useWidth;     /* USE_WPARA */
  int32_t useHeight;    /* USE_HPARA */
  float width;          /* WPARA, mm, "%.2f" */
  float height;         /* HPARA, mm, "%.2f" */
} PaperSize;

#define FTP_HOST_SIZE 256
#define FTP_ACCOUNT_SIZE 64
#define FTP_PHRASE_SIZE 64

typedef struct FtpConnectInfo {
  char host[FTP_HOST_SIZE];        /* FTP_DOMAIN */
  char account[FTP_ACCOUNT_SIZE];  /* FTP_ACCOUNT */
  char phrase[FTP_PHRASE_SIZE];    /* FTP_PHRASE, in clear only here */
  int32_t locked;                  /* FTP_LOCKED */
} FtpConnectInfo;

typedef struct EnvSettings {
  char hotFolder[260];
  ProfileSelection profiles;
  int32_t autoOutput;
  int32_t newJobMirror;
  int32_t importSettingsLock;
  int32_t urgeNewSetup;
  int32_t alertHot;
  int32_t useZentara;
  int32_t showToolbarText;
  int32_t showThumbnail;
  int32_t thumbnailSize;
  int32_t showJobPanel;
  int32_t jobPanelWidth;
  int32_t showLogPanel;
  int32_t logPanelHeight;
  int32_t colourSpaceIcons;
  int32_t resolutionX, resolutionY;
  char machine[260];
  RECT mainWindow;                 /* left, top, right, bottom */
  int32_t maximized;
  char version[32];
  RipParam rip;
  int32_t sheetAutoCentre;
  int32_t sheetAutoRotate;
  PaperSize paper;
  char backupFolder[260];
  UserRecord loginUser;
  FtpConnectInfo ftp;
  int32_t preRipDiscard;
  int32_t preRipCopy;
  int32_t preRipBackup;
  int32_t spoolerDocNameType;
} EnvSettings;

/* What a load met besides the keys it read. */
#define ENV_FILE_MISSING 0   /* no settings file: defaults */
#define ENV_FILE_READ 1      /* read over the defaults */
#define ENV_FILE_DAMAGED 2   /* not a settings store: moved to keptAside, defaults used */
#define ENV_FILE_UNREADABLE 3  /* exists but cannot be read: defaults, the file left alone */

typedef struct EnvLoadReport {
  int32_t fileState;               /* ENV_FILE_* */
  char keptAside[260];             /* the damaged file's new path */
  int32_t phraseUnreadable;        /* FTP_PHRASE present but not unprotectable */
  int32_t hotFolderCreateFailed;
  int32_t registryFailed;
} EnvLoadReport;

int EnvSettingsInit(EnvSettings *settings, const struct AppContext *context);
/* 1 when the file held a HOTDIR key. */
int EnvSettingsLoad(const char *path, EnvSettings *settings);
/* The same, telling what it met in report (may be NULL). */
int EnvSettingsLoadEx(const char *path, EnvSettings *settings, EnvLoadReport *report);
/* Logs the report's problems (errors and warnings) through LogHandler;
 * the number of lines written. */
int EnvLoadReportLog(const EnvLoadReport *report, const char *path, struct LogHandlerContext *log);
/* 1 when the file was written whole; on 0 the old file is unchanged. */
int EnvSettingsSave(const char *path, const EnvSettings *settings);
/* The start's version check: 1 when the version read from the file
 * differs from the program's version text, 0 when they are the same (or an
 * argument is missing). The program's version is recorded in settings
 * either way, so the next save stores it and the next start finds no
 * change. */
int EnvSettingsVersionUpdate(EnvSettings *settings, const char *programVersion);

int PaperSizeRead(HREGS store, PaperSize *paper);
int PaperSizeWrite(HREGS store, const PaperSize *paper);
/* Read sets *phraseUnreadable (when given) for a stored pass phrase that
 * could not be unprotected; the pass phrase then reads as empty. */
int FtpConnectInfoRead(HREGS store, FtpConnectInfo *info);
int FtpConnectInfoReadEx(HREGS store, FtpConnectInfo *info, int32_t *phraseUnreadable);
/* 0 when the pass phrase could not be protected (nothing is written in
 * clear: the key is then left out). */
int FtpConnectInfoWrite(HREGS store, const FtpConnectInfo *info);
int ColorProfileSetup(EnvSettings *settings);

/* The protected text form of a pass phrase and back. Protect: 1 and the
 * text (at most size - 1 bytes); 0 when it could not be protected or does
 * not fit. Unprotect: 1 and the pass phrase; 0 and an empty text when the
 * value is not a protected pass phrase of this user. */
int PassPhraseProtect(const char *phrase, char *text, int size);
int PassPhraseUnprotect(const char *text, char *phrase, int size);

/* The registry key and value that record the hot folder. */
#define ENV_REGISTRY_KEY "Software\\Ostrel\\Trnw6"
#define ENV_REGISTRY_HOTFOLDER "HotFolder"

#ifdef __cplusplus
}
#endif

#endif /* ENV_SETTINGS_H */
