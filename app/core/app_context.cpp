// The application context: creation in the order the print server relies
// on (folders, design, fonts, lists, tables, spooler port file, conversion
// mutex), its destruction, and the window property that carries it.
#include "app_context.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "app_helpers.h"
#include "job_list_lock.h"
#include "job_record.h"
#include "message_log.h"
#include "no_throw.h"
#include "spool.h"
#include "window_layer.h"

// The design store, its colours and image paths (app_design.cpp).
void AppContextReadDesign(AppContext *context);
void AppContextForgetLanguage(AppContext *context);

namespace {

void BuildPath(char (&out)[260], const char *folder, const char *name) {
  char buffer[MAX_PATH * 2];
  snprintf(buffer, sizeof buffer, "%s\\%s", folder, name);
  StrCopyN(out, sizeof out, buffer);
}

// Everything from the last "." of the file name goes.
void CutExtension(char *name) {
  char *dot = NULL;
  for (char *p = name; *p; p = CharNextA(p))
    if (*p == '.') dot = p;
  if (dot) *dot = '\0';
}

HFONT MakeFont(int height, int weight, const char *face) {
  return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_NATURAL_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

void CreateFonts(AppContext *c) {
  c->fontB = MakeFont(12, 600, "Arial");
  if (!c->fontB) c->fontB = MakeFont(12, 600, "MS UI Gothic");
  c->fontC = MakeFont(16, 400, "メイリオ");
  if (!c->fontC) c->fontC = MakeFont(11, 400, "MS UI Gothic");
  c->fontD = MakeFont(16, 400, "メイリオ");
  if (!c->fontD) c->fontD = MakeFont(11, 400, "MS UI Gothic");
  c->fontE = MakeFont(12, 400, "ＭＳ ゴシック");
  if (!c->fontD) {
    c->fontD = (HFONT)GetStockObject(SYSTEM_FIXED_FONT);
    c->fontDIsStock = 1;
  }
}

void ReleaseJobRecord(intptr_t job) { JobRecordDestroy((JobRecord *)job); }

void DeleteFont(HFONT *font) {
  if (*font) DeleteObject(*font);
  *font = NULL;
}

// The spooler learns where its port-settings file lies; nothing depends on
// the answer.
void HandSpoolerPortFile(const AppContext *c) {
  char portFile[260];
  BuildPath(portFile, c->printerFolder, "DEVICE.rgs");
  jSplSaveDevicePort(portFile);
}

AppContext *Create(HINSTANCE instance, const char *title, const char *programPath) {
  AppContext *c = (AppContext *)jMemAlloc(sizeof(AppContext));
  if (!c) return NULL;
  InitializeCriticalSection(&c->logLock);  // first, so that every partial context can be destroyed
  InitializeCriticalSection(&c->listLock);
  StrCopyTrunc(c->caption, title, sizeof c->caption);
  c->instance = instance;
  c->currentList = -1;

  char name[MAX_PATH] = "";
  jFilesSplitPath(programPath, c->programFolder, name);
  CutExtension(name);
  StrCopyN(c->programName, sizeof c->programName, name);

  BuildPath(c->printerFolder, c->programFolder, "Printer");
  BuildPath(c->jobFolder, c->programFolder, "Job");
  BuildPath(c->storageFolder, c->programFolder, "Storage");
  BuildPath(c->templateFolder, c->programFolder, "Template");
  BuildPath(c->backupFolder, c->programFolder, "Backup");
  char settingsName[MAX_PATH + 8];
  snprintf(settingsName, sizeof settingsName, "%s.rgs", c->programName);
  BuildPath(c->settingsPath, c->programFolder, settingsName);

  if (instance) c->icon = (HICON)LoadImageA(instance, "IDI_APP", IMAGE_ICON, 32, 32, 0);
  BuildPath(c->designPath, c->programFolder, APP_DESIGN_FILE);
  AppContextReadDesign(c);
  CreateFonts(c);

  for (int i = 0; i < JOB_LIST_COUNT; ++i) c->jobLists[i] = jChainelOpen();
  c->releaseJob = ReleaseJobRecord;
  c->users = UserTableCreate(100);
  if (!c->users || !c->jobLists[0] || !c->jobLists[1] || !c->jobLists[2]) {
    AppContextDestroy(c);
    return NULL;
  }
  HandSpoolerPortFile(c);
  c->templates = TemplateListOpen();
  c->templateIds = TemplateIdTableCreate();
  if (!c->templates || !c->templateIds) {
    AppContextDestroy(c);
    return NULL;
  }
  c->conversionMutex = CreateMutexA(NULL, FALSE, APP_CONVERSION_MUTEX);
  return c;
}

void ReleaseJobList(AppContext *c, JobList *list) {
  if (!list) return;
  while (ExtElem *elem = jChainelRemoveElem(list, 0)) {
    intptr_t job = jExtElemGetData(elem);
    if (job && c->releaseJob) c->releaseJob(job);
    jExtElemDestroy(elem);
  }
  jChainelClose(list);
}

}  // namespace

extern "C" AppContext *AppContextCreateFor(HINSTANCE instance, const char *title, const char *programPath) {
  if (!title || !programPath || !*programPath) return NULL;
  return NoThrowAt(__func__, (AppContext *)NULL, [&] { return Create(instance, title, programPath); });
}

extern "C" AppContext *AppContextCreate(HINSTANCE instance, const char *title) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
  if (n == 0 || n >= sizeof path) return NULL;
  return AppContextCreateFor(instance, title, path);
}

namespace {

// The context whose universal log takes the guards' reports; any thread
// reads it.
std::atomic<AppContext *> gReportContext{nullptr};

void ReportToUnivLog(const char *site, const char *what) {
  AppContext *c = gReportContext.load();
  if (!c) return;
  char line[512];
  snprintf(line, sizeof line, "exception stopped in %s: %s", site, what);
  UnivLogAdd(&c->univLog, LOG_ERROR, "EXCEPTION", line);
}

}  // namespace

extern "C" void AppContextReportFailures(AppContext *c) {
  gReportContext.store(c);
  NoThrowSetReporter(c ? ReportToUnivLog : NULL);
}

extern "C" AppContext *AppContextReporting(void) { return gReportContext.load(); }

extern "C" int AppContextDestroy(AppContext *c) {
  if (!c) return 0;
  AppContext *reporting = c;
  if (gReportContext.compare_exchange_strong(reporting, nullptr)) NoThrowSetReporter(NULL);
  DeleteFont(&c->fontE);
  if (c->fontDIsStock)
    c->fontD = NULL;
  else
    DeleteFont(&c->fontD);
  DeleteFont(&c->fontB);
  DeleteFont(&c->fontC);
  if (c->icon) DestroyIcon(c->icon);
  UserTableFree(c->users);
  AppContextForgetLanguage(c);
  if (c->language) jRegsLangRelease(c->language);
  for (int i = 0; i < JOB_LIST_COUNT; ++i) ReleaseJobList(c, c->jobLists[i]);
  if (c->design) jRegsClose(c->design);
  TemplateListClose(c->templates);
  TemplateIdTableFree(c->templateIds);
  if (c->conversionMutex) CloseHandle(c->conversionMutex);
  // A worker that has just freed its slot may still be leaving the lock.
  EnterCriticalSection(&c->listLock);
  LeaveCriticalSection(&c->listLock);
  DeleteCriticalSection(&c->listLock);
  DeleteCriticalSection(&c->logLock);
  jMemFree(c);
  return 1;
}

void JobRunningSlots(AppContext *c, ExtElem **print, ExtElem **preRip) {
  JobListLock lock(c);
  if (print) *print = c->runningPrintJob;
  if (preRip) *preRip = c->runningPreRipJob;
}

int JobIsRunningElem(AppContext *c, const ExtElem *e) {
  if (!c || !e) return 0;
  ExtElem *print = NULL, *preRip = NULL;
  JobRunningSlots(c, &print, &preRip);
  return (print && jExtElemIsEqual(print->id, e->id)) || (preRip && jExtElemIsEqual(preRip->id, e->id)) ? 1 : 0;
}

void JobWorkerEnvTake(AppContext *c, JobWorkerEnv *env) {
  JobListLock lock(c);
  env->spoolerDocNameType = c->env.spoolerDocNameType;
  env->preRipDiscard = c->env.preRipDiscard;
  memcpy(env->hotFolder, c->env.hotFolder, sizeof env->hotFolder);
  memcpy(env->user, c->env.loginUser.name, sizeof env->user);
}

void AppEnvStore(AppContext *c, const EnvSettings *settings) {
  if (!c || !settings || settings == &c->env) return;
  JobListLock lock(c);
  c->env = *settings;
}

extern "C" int AppContextAttach(HWND window, AppContext *context) {
  if (!window || !context) return 0;
  return WindowStateSet(window, WindowSlot::Property(APP_CONTEXT_PROP), context) ? 1 : 0;
}

extern "C" int AppContextDetach(HWND window) {
  if (!window) return 0;
  return WindowStateTake(window, WindowSlot::Property(APP_CONTEXT_PROP)) ? 1 : 0;
}

extern "C" AppContext *AppContextGet(HWND window) {
  if (!window) return NULL;
  return WindowState<AppContext>(window, APP_CONTEXT_PROP);
}

extern "C" HWND AppContextGetListView(HWND window, int index) {
  AppContext *c = AppContextGet(window);
  return c && index >= 0 && index < JOB_LIST_COUNT ? c->parts.listViews[index] : NULL;
}

extern "C" HWND AppContextGetStatusBar(HWND window) {
  AppContext *c = AppContextGet(window);
  return c ? c->parts.statusBar : NULL;
}

extern "C" int AppContextGetCurrentList(HWND window) {
  AppContext *c = AppContextGet(window);
  return c ? c->currentList : -1;
}

extern "C" JobList *AppContextGetJobList(HWND window, int index) {
  AppContext *c = AppContextGet(window);
  return c && index >= 0 && index < JOB_LIST_COUNT ? c->jobLists[index] : NULL;
}
