// Environment settings: defaults, the settings file's \ENV, PAPERSIZE, RIP
// and \FTP_CONNECT_INFO sections, the hot folder's registry value and the
// colour profiles.
#include "env_settings.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app_context.h"
#include "app_helpers.h"
#include "message_log.h"
#include "no_throw.h"
#include "settings_file.h"
#include "store_values.h"

namespace {

// Moves the environment settings between an EnvSettings record and a store file. One key table
// drives both reading and writing of \ENV, so a plain setting needs a single entry there. Paper
// size, RIP parameters and the FTP connection have their own read and write functions, which work
// in the directory that is current in the store. EnvSettingsInit belongs before a load, because an
// absent \ENV key leaves its field as it was. Loading also records the hot folder in the registry
// and collects problems in a report, which EnvLoadReportLog turns into log lines.
enum class Kind { kText, kNumber, kHotFolder, kMainX, kMainY, kMainW, kMainH };

// Ties a stored key to a field by its byte offset in EnvSettings. The MAIN_ kinds leave the offset
// at 0, as their values are worked out from the mainWindow rectangle.
struct EnvKey {
  const char *name;
  Kind kind;
  size_t offset;
  size_t size;  // text fields
};

// The size comes from the field itself, so the copy limit follows when the array is resized.
#define TEXT_KEY(name, field) {name, Kind::kText, offsetof(EnvSettings, field), sizeof(EnvSettings::field)}
// Only for int32_t fields: NumberField reads and writes four bytes at the offset, and nothing
// checks the type.
#define NUMBER_KEY(name, field) {name, Kind::kNumber, offsetof(EnvSettings, field), 0}

// \ENV, in the order the keys are written.
const EnvKey kEnvKeys[] = {
    {"HOTDIR", Kind::kHotFolder, offsetof(EnvSettings, hotFolder), sizeof(EnvSettings::hotFolder)},
    {"PF_RGB", Kind::kText, offsetof(EnvSettings, profiles.rgbPath), sizeof(ProfileSelection::rgbPath)},
    {"PF_CMYK", Kind::kText, offsetof(EnvSettings, profiles.cmykPath), sizeof(ProfileSelection::cmykPath)},
    {"PF_INTENT", Kind::kNumber, offsetof(EnvSettings, profiles.intent), 0},
    TEXT_KEY("VERSION", version),
    TEXT_KEY("MCNNAME", machine),
    NUMBER_KEY("AUTO_OUTPUT", autoOutput),
    NUMBER_KEY("NEWJOB_REV", newJobMirror),
    NUMBER_KEY("IMP_SETTING_LOCK", importSettingsLock),
    NUMBER_KEY("USE_ZENTARA", useZentara),
    NUMBER_KEY("SHOW_TOOLBARTEXT", showToolbarText),
    NUMBER_KEY("SHOW_THUMBNAIL", showThumbnail),
    NUMBER_KEY("SHOW_JOBPANEL", showJobPanel),
    NUMBER_KEY("SHOW_LOGPANEL", showLogPanel),
    NUMBER_KEY("CLRSP_ICONVIEW", colourSpaceIcons),
    NUMBER_KEY("SIZE_THUMBNAIL", thumbnailSize),
    NUMBER_KEY("SIZE_JOBPANEL", jobPanelWidth),
    NUMBER_KEY("SIZE_LOGPANEL", logPanelHeight),
    NUMBER_KEY("RESOLUTION_X", resolutionX),
    NUMBER_KEY("RESOLUTION_Y", resolutionY),
    {"MAIN_X", Kind::kMainX, 0, 0},
    {"MAIN_Y", Kind::kMainY, 0, 0},
    {"MAIN_W", Kind::kMainW, 0, 0},
    {"MAIN_H", Kind::kMainH, 0, 0},
    NUMBER_KEY("SHOW_MAXIMIZE", maximized),
    NUMBER_KEY("ALERT_HOT", alertHot),
    NUMBER_KEY("URGE_NEWSET", urgeNewSetup),
    NUMBER_KEY("SHS_AUTOCENTER", sheetAutoCentre),
    NUMBER_KEY("SHS_AUTOROTATE", sheetAutoRotate),
    TEXT_KEY("BACKUPDIR", backupFolder),
    TEXT_KEY("LOGINUSER_ID", loginUser.id),
    NUMBER_KEY("PRERIP_DISCARD", preRipDiscard),
    NUMBER_KEY("PRERIP_COPY", preRipCopy),
    NUMBER_KEY("PRERIP_BACKUP", preRipBackup),
    NUMBER_KEY("SPOOLER_DOCNAME_TYPE", spoolerDocNameType),
};

char *TextField(EnvSettings *s, const EnvKey &k) { return reinterpret_cast<char *>(s) + k.offset; }
const char *TextField(const EnvSettings *s, const EnvKey &k) { return reinterpret_cast<const char *>(s) + k.offset; }
int32_t *NumberField(EnvSettings *s, const EnvKey &k) { return reinterpret_cast<int32_t *>(TextField(s, k)); }
int32_t NumberField(const EnvSettings *s, const EnvKey &k) {
  return *reinterpret_cast<const int32_t *>(TextField(s, k));
}

// Reads \ENV (store current there); true when HOTDIR was present.
bool ReadEnv(HREGS store, EnvSettings *s) {
  bool hotKey = false;
  char value[REGS_VALUE_BUFFER];
  for (const EnvKey &k : kEnvKeys) {
    // An absent key keeps the value already in the record, normally the default.
    if (!jRegsGetKey(store, k.name, value)) continue;
    int32_t number = (int32_t)atoi(value);
    switch (k.kind) {
      case Kind::kText:
        StrCopyN(TextField(s, k), (int)k.size, value);
        break;
      case Kind::kNumber:
        *NumberField(s, k) = number;
        break;
      case Kind::kHotFolder:
        hotKey = true;
        // An empty HOTDIR keeps the folder already set but still counts as present, so Load will
        // not create that folder.
        if (value[0]) StrCopyN(TextField(s, k), (int)k.size, value);
        break;
      case Kind::kMainX:
        s->mainWindow.left = number;
        break;
      case Kind::kMainY:
        s->mainWindow.top = number;
        break;
      case Kind::kMainW:
        // The file holds a width, the rectangle a right edge: MAIN_X 100 and MAIN_W 800 give right
        // 900. The table must therefore list MAIN_X and MAIN_Y before MAIN_W and MAIN_H.
        s->mainWindow.right = s->mainWindow.left + number;
        break;
      case Kind::kMainH:
        s->mainWindow.bottom = s->mainWindow.top + number;
        break;
    }
  }
  return hotKey;
}

void WriteEnv(HREGS store, const EnvSettings *s) {
  for (const EnvKey &k : kEnvKeys) {
    switch (k.kind) {
      case Kind::kText:
      case Kind::kHotFolder:
        jRegsSetKey(store, k.name, TextField(s, k));
        break;
      case Kind::kNumber:
        StoreSetNumber(store, k.name, NumberField(s, k));
        break;
      case Kind::kMainX:
        StoreSetNumber(store, k.name, s->mainWindow.left);
        break;
      case Kind::kMainY:
        StoreSetNumber(store, k.name, s->mainWindow.top);
        break;
      case Kind::kMainW:
        // The reverse of the reading step: left 100 and right 900 are stored as width 800.
        StoreSetNumber(store, k.name, s->mainWindow.right - s->mainWindow.left);
        break;
      case Kind::kMainH:
        StoreSetNumber(store, k.name, s->mainWindow.bottom - s->mainWindow.top);
        break;
    }
  }
}

// Opens the key under the current user, creating it if needed. The length passed for REG_SZ
// includes the terminator, so a folder text of 6 bytes is stored with 7.
bool RecordHotFolder(const char *folder) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, ENV_REGISTRY_KEY, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) !=
      ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExA(key, ENV_REGISTRY_HOTFOLDER, 0, REG_SZ, (const BYTE *)folder, (DWORD)strlen(folder) + 1);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

// Returns 1 only when the file held HOTDIR, so 0 does not by itself mean a failure; the report
// tells what happened. The hot folder and registry steps at the end also run when the file is
// missing or damaged, then with the folder the record came with.
int Load(const char *path, EnvSettings *s, EnvLoadReport *report) {
  int state = SettingsFileCheck(path);
  report->fileState = state == SETTINGS_FILE_WHOLE       ? ENV_FILE_READ
                      : state == SETTINGS_FILE_MISSING   ? ENV_FILE_MISSING
                      : state == SETTINGS_FILE_DAMAGED   ? ENV_FILE_DAMAGED
                                                         : ENV_FILE_UNREADABLE;
  bool hotKey = false;
  // The result is not needed here: EnvLoadReportLog takes an empty keptAside to mean that the file
  // could not be moved.
  if (state == SETTINGS_FILE_DAMAGED) SettingsFileKeepAside(path, report->keptAside, sizeof report->keptAside);
  if (state == SETTINGS_FILE_WHOLE) {
    ScopedStore store(jRegsOpen(path));
    if (!store.get()) {
      report->fileState = ENV_FILE_UNREADABLE;
    } else {
      jRegsOpenDirectory(store.get(), "\\ENV");
      hotKey = ReadEnv(store.get(), s);
      // PAPERSIZE and RIP are opened relative to the current directory, so \ENV is opened again
      // before each. Without that, RIP would be looked for below PAPERSIZE.
      jRegsOpenDirectory(store.get(), "\\ENV");
      jRegsOpenDirectory(store.get(), "PAPERSIZE");
      PaperSizeRead(store.get(), &s->paper);
      jRegsOpenDirectory(store.get(), "\\ENV");
      jRegsOpenDirectory(store.get(), "RIP");
      RipParamRead(store.get(), &s->rip, NULL);
      jRegsOpenDirectory(store.get(), "\\FTP_CONNECT_INFO");
      FtpConnectInfoReadEx(store.get(), &s->ftp, &report->phraseUnreadable);
    }
  }
  // Only a folder that no HOTDIR key named is created; a configured folder that is missing is left
  // alone. CreateDirectoryA makes one level, so the parent must exist.
  if (!hotKey && GetFileAttributesA(s->hotFolder) == INVALID_FILE_ATTRIBUTES &&
      !CreateDirectoryA(s->hotFolder, NULL))
    report->hotFolderCreateFailed = 1;
  report->registryFailed = RecordHotFolder(s->hotFolder) ? 0 : 1;
  return hotKey ? 1 : 0;
}

// Writes the sections in the order Load reads them. Returns 1 only if the flush worked and the FTP
// phrase could be protected; when only the phrase fails, the other settings are still flushed and
// the result is 0.
int Save(const char *path, const EnvSettings *s) {
  int state = SettingsFileCheck(path);
  if (state == SETTINGS_FILE_UNREADABLE) return 0;  // writing now would drop what the file holds
  char kept[MAX_PATH];
  // A damaged file must be moved away before a new one is written; if it cannot be, the save stops
  // and the file stays in place.
  if (state == SETTINGS_FILE_DAMAGED && !SettingsFileKeepAside(path, kept, sizeof kept)) return 0;
  ScopedStore store(jRegsOpen(path));
  if (!store.get()) return 0;
  HREGS r = store.get();
  jRegsOpenDirectory(r, "\\ENV");
  WriteEnv(r, s);
  jRegsOpenDirectory(r, "\\ENV");
  jRegsOpenDirectory(r, "PAPERSIZE");
  PaperSizeWrite(r, &s->paper);
  jRegsOpenDirectory(r, "\\ENV");
  jRegsOpenDirectory(r, "RIP");
  RipParamWrite(r, &s->rip, NULL);
  jRegsOpenDirectory(r, "\\FTP_CONNECT_INFO");
  int phraseKept = FtpConnectInfoWrite(r, &s->ftp);
  int written = jRegsFlush(r);
  return written && phraseKept ? 1 : 0;
}

void Line(LogHandlerContext *log, int level, const char *text, int *count) {
  LogHandler((intptr_t)log, level, text);
  ++*count;
}

}  // namespace

// Fills the record with the defaults that a later load overwrites key by key. It reads the program
// folder and version text from the context, so both must be set before.
extern "C" int EnvSettingsInit(EnvSettings *s, const AppContext *context) {
  if (!s || !context) return 0;
  // Whatever is not assigned below starts as zero or empty text, and bytes behind short texts are
  // zero too.
  memset(s, 0, sizeof *s);
  snprintf(s->hotFolder, sizeof s->hotFolder, "%s\\HotFolder", context->programFolder);
  s->urgeNewSetup = 2;
  s->alertHot = 1;
  s->showToolbarText = 1;
  s->showThumbnail = 1;
  s->thumbnailSize = 80;
  s->showJobPanel = 1;
  s->jobPanelWidth = 210;
  s->showLogPanel = 1;
  s->logPanelHeight = 160;
  s->colourSpaceIcons = 1;
  s->resolutionX = s->resolutionY = 180;
  StrCopyN(s->version, sizeof s->version, context->versionText);
  RipParamInit(&s->rip);
  // Must follow RipParamInit, which sets up the same record and could replace the value.
  s->rip.csGuess = 1;
  s->loginUser.level = USER_LEVEL_EMPTY;
  s->preRipDiscard = 1;
  return 1;
}

// Returns 1 when the stored version differs and replaces it at once, so a second call with the
// same text returns 0. Call it after loading, since the VERSION key would overwrite the field.
extern "C" int EnvSettingsVersionUpdate(EnvSettings *s, const char *programVersion) {
  if (!s || !programVersion) return 0;
  // Compared as the field stores it: a longer version text is cut.
  char program[sizeof s->version];
  StrCopyN(program, sizeof program, programVersion);
  const int changed = strcmp(s->version, program) != 0;
  memcpy(s->version, program, sizeof program);
  return changed;
}

extern "C" int EnvSettingsLoadEx(const char *path, EnvSettings *settings, EnvLoadReport *report) {
  // Stands in for a null report, so that Load can fill one without testing the pointer.
  EnvLoadReport scratch;
  if (!report) report = &scratch;
  // Cleared before the arguments are checked, so the caller's report is defined even when 0 is
  // returned for a null path.
  memset(report, 0, sizeof *report);
  if (!path || !settings) return 0;
  return NoThrowAt(__func__, 0, [&] { return Load(path, settings, report); });
}

extern "C" int EnvSettingsLoad(const char *path, EnvSettings *settings) {
  return EnvSettingsLoadEx(path, settings, NULL);
}

// Returns the number of lines logged. A missing file adds none, so a first start with defaults
// stays quiet. A damaged file gives one of two texts, depending on whether it was moved aside.
extern "C" int EnvLoadReportLog(const EnvLoadReport *report, const char *path, LogHandlerContext *log) {
  if (!report || !path || !log) return 0;
  int count = 0;
  char text[1024];
  if (report->fileState == ENV_FILE_DAMAGED) {
    if (report->keptAside[0])
      snprintf(text, sizeof text, "設定ファイル %s は壊れています。%s に移し、既定の設定を使います。", path,
               report->keptAside);
    else
      snprintf(text, sizeof text, "設定ファイル %s は壊れています。既定の設定を使います (ファイルを移せません)。",
               path);
    Line(log, LOG_ERROR, text, &count);
  } else if (report->fileState == ENV_FILE_UNREADABLE) {
    snprintf(text, sizeof text, "設定ファイル %s を読めません。既定の設定を使います。", path);
    Line(log, LOG_ERROR, text, &count);
  }
  if (report->phraseUnreadable)
    Line(log, LOG_WARN, "FTP のパスフレーズを復号できません。パスフレーズは空として読み込みました。", &count);
  if (report->hotFolderCreateFailed) Line(log, LOG_WARN, "ホットフォルダを作成できません。", &count);
  return count;
}

extern "C" int EnvSettingsSave(const char *path, const EnvSettings *settings) {
  if (!path || !settings) return 0;
  return NoThrowAt(__func__, 0, [&] { return Save(path, settings); });
}

// Reads from the current directory, which the caller must have opened. Each key is optional and
// leaves its field unchanged when absent.
extern "C" int PaperSizeRead(HREGS store, PaperSize *paper) {
  if (!store || !paper) return 0;
  char value[REGS_VALUE_BUFFER];
  if (jRegsGetKey(store, "USE_WPARA", value)) paper->useWidth = atoi(value);
  if (jRegsGetKey(store, "WPARA", value)) paper->width = (float)atof(value);
  if (jRegsGetKey(store, "USE_HPARA", value)) paper->useHeight = atoi(value);
  if (jRegsGetKey(store, "HPARA", value)) paper->height = (float)atof(value);
  return 1;
}

extern "C" int PaperSizeWrite(HREGS store, const PaperSize *paper) {
  if (!store || !paper) return 0;
  StoreSetNumber(store, "USE_WPARA", paper->useWidth);
  // Two decimals are kept, so a width of 297.456 comes back as 297.46 after a save and a load.
  StoreSetReal(store, "WPARA", paper->width, "%.2f");
  StoreSetNumber(store, "USE_HPARA", paper->useHeight);
  StoreSetReal(store, "HPARA", paper->height, "%.2f");
  return 1;
}

extern "C" int FtpConnectInfoReadEx(HREGS store, FtpConnectInfo *info, int32_t *phraseUnreadable) {
  // Reset before the argument check, so the flag holds no old value on an early return.
  if (phraseUnreadable) *phraseUnreadable = 0;
  if (!store || !info) return 0;
  char value[REGS_VALUE_BUFFER];
  if (jRegsGetKey(store, "FTP_DOMAIN", value)) StrCopyN(info->host, sizeof info->host, value);
  if (jRegsGetKey(store, "FTP_ACCOUNT", value)) StrCopyN(info->account, sizeof info->account, value);
  // The flag is raised only when a phrase is stored but cannot be unprotected; a store without the
  // key is no error.
  if (jRegsGetKey(store, "FTP_PHRASE", value) &&
      !PassPhraseUnprotect(value, info->phrase, sizeof info->phrase) && phraseUnreadable)
    *phraseUnreadable = 1;
  // The buffer held the stored phrase and is wiped before FTP_LOCKED is read into it.
  SecureZeroMemory(value, sizeof value);
  if (jRegsGetKey(store, "FTP_LOCKED", value)) info->locked = atoi(value);
  return 1;
}

extern "C" int FtpConnectInfoRead(HREGS store, FtpConnectInfo *info) {
  return FtpConnectInfoReadEx(store, info, NULL);
}

// Host, account and lock flag are set even if protecting the phrase fails; the return value
// reports only the phrase.
extern "C" int FtpConnectInfoWrite(HREGS store, const FtpConnectInfo *info) {
  if (!store || !info) return 0;
  jRegsSetKey(store, "FTP_DOMAIN", info->host);
  jRegsSetKey(store, "FTP_ACCOUNT", info->account);
  char stored[REGS_VALUE_BUFFER];
  int protectedOk = PassPhraseProtect(info->phrase, stored, 1000);
  // The phrase is stored in protected form or not at all. Deleting the key on failure keeps an
  // older phrase from staying beside the new host and account.
  if (protectedOk)
    jRegsSetKey(store, "FTP_PHRASE", stored);
  else
    jRegsDeleteKey(store, "FTP_PHRASE");
  StoreSetNumber(store, "FTP_LOCKED", info->locked);
  return protectedOk;
}

// Belongs after a load, because the paths and the intent come from the PF_ keys. A selection that
// cannot be set up is cleared, so the next save does not store it again. The result is 1 in that
// case too; only null settings give 0.
extern "C" int ColorProfileSetup(EnvSettings *settings) {
  if (!settings) return 0;
  ProfileSelection &p = settings->profiles;
  if (!jColorSetupProfile(p.rgbPath, p.cmykPath, p.intent)) {
    p.rgbPath[0] = '\0';
    p.cmykPath[0] = '\0';
    p.intent = 0;
  }
  return 1;
}
