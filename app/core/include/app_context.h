/*
 * AppContext: the one record of the print server that everything reaches:
 * folders and settings paths, the environment settings, the three job
 * lists, the running job workers' slots, the conversion mutex, the look of
 * the main window (design store, colours, fonts, image paths read from
 * CwTrnw6.rgs), the language table and captions, the user and template
 * tables, the universal-log code, the message log and the log lock.
 *
 * One per process, created on the user-interface thread before the main
 * window and destroyed after the message loop; attached to the main window
 * as the property "ZQ_TRNW6_PROP". Allocated with jMemAlloc.
 *
 * Worker threads use the job lists, the running slots, the status bar, the
 * conversion mutex and the log lock while the main window exists. The log
 * lock guards the message log; nothing that holds it may wait for the
 * user-interface thread (see message_log.h).
 */
#ifndef APP_CONTEXT_H
#define APP_CONTEXT_H

#include <windows.h>
#include <stdint.h>

#include "base.h"
#include "chainel.h"
#include "env_settings.h"
#include "import_template.h"
#include "message_log.h"
#include "user_table.h"

#ifdef __cplusplus
extern "C" {
#endif

#define APP_CONTEXT_PROP "ZQ_TRNW6_PROP"
#define APP_CONVERSION_MUTEX "TRNW6_MUTEX_GS"
#define APP_DESIGN_FILE "CwTrnw6.rgs"

#define JOB_LIST_READY 0
#define JOB_LIST_FINISH 1
#define JOB_LIST_STORAGE 2
#define JOB_LIST_COUNT 3

typedef ChainelList JobList;

/* Frees the data word of one job list element (a JobRecord); set by the
 * code that fills the lists. */
typedef void (*JobRecordReleaseFunc)(intptr_t job);

/* What the list views do for the job-list operations; each may be NULL
 * (no views yet). list -1: all three. */
typedef struct JobViewHooks {
  void (*syncMarks)(HWND mainWindow, int list);     /* selection into the jobs' marks */
  void (*refreshList)(HWND mainWindow, int list);
  void (*repaintPanel)(HWND mainWindow);
} JobViewHooks;

typedef struct MainWindowParts {
  HWND menuBar;
  HWND tabs;
  HWND toolbar;
  HWND statusBar;
  HWND autoOutputButton;
  HWND listViews[JOB_LIST_COUNT];
  HWND groupFilter;
  HWND jobPanel;
  HWND logPanel;
  HWND linkBar;
} MainWindowParts;

typedef struct AppContext {
  char caption[256];
  char aboutText[256];
  char versionText[256];
  HINSTANCE instance;
  HWND mainWindow;
  char programFolder[260];
  char programName[260];
  EnvSettings env;
  int32_t edition;
  LangTable *language;
  char printerFolder[260];
  char jobFolder[260];
  char storageFolder[260];
  char templateFolder[260];
  char backupFolder[260];
  char settingsPath[260];
  char designPath[260];
  int32_t currentList;
  HREGS design;
  JobList *jobLists[JOB_LIST_COUNT];
  JobRecordReleaseFunc releaseJob;
  JobViewHooks views;
  CRITICAL_SECTION listLock;        /* every list operation and the workers' end-of-run updates */
  ExtElem *runningPrintJob;
  HANDLE printThread;
  DWORD printThreadId;
  ExtElem *runningPreRipJob;
  HANDLE preRipThread;
  DWORD preRipThreadId;
  volatile LONG queueAbortPending;  /* a worker's queue abort posted to the window, not yet run */
  volatile LONG viewsPending;       /* JOB_VIEW_* flags of a WM_JOB_VIEWS posted, not yet run */
  RECT workerStatusPart;            /* the status bar's fifth part, read on the window's thread as a worker starts */
  HANDLE conversionMutex;
  COLORREF windowBackground;        /* \WINDOW_DESIGN\BACKGROUND CM_COLOR */
  COLORREF jobPanelText;            /* \JOBPANEL_DESIGN TEXT_COLOR */
  COLORREF jobPanelBackground;      /* \JOBPANEL_DESIGN BG_COLOR */
  COLORREF jobPanelPanel;           /* \JOBPANEL_DESIGN PANEL_COLOR */
  COLORREF jobPanelPreview;         /* \JOBPANEL_DESIGN PREVIEW_COLOR */
  COLORREF jobListBackground;       /* \JOBLIST_DESIGN BG_COLOR */
  COLORREF templateText;            /* \MCNTMPL_DESIGN TEXT_COLOR */
  COLORREF linkBarBackground1;      /* \NETLINK_DESIGN BG_COLOR1 */
  COLORREF linkBarBackground2;      /* \NETLINK_DESIGN BG_COLOR2 */
  COLORREF linkBarText;             /* \NETLINK_DESIGN TEXT_COLOR */
  COLORREF linkBarHot;              /* \NETLINK_DESIGN HOT_COLOR */
  COLORREF logPanelBackground;      /* \LOGPANEL_DESIGN BG_COLOR */
  MainWindowParts parts;
  HFONT fontB, fontC, fontD, fontE;
  int32_t fontDIsStock;             /* font D is the stock fixed font: never deleted */
  HICON icon;
  char jobPanelTitleImage[260];
  char jobPanelSetupImage[260];
  char jobPanelCloseImage[260];
  char jobPanelOpenImage[260];
  char logPanelTitleImage[260];
  char logPanelDownloadImage[260];
  char logPanelCloseImage[260];
  char logPanelOpenImage[260];
  char autoPrintImage[260];
  UserTable *users;
  TemplateList *templates;
  TemplateIdTable *templateIds;
  UnivLogCode univLog;
  MessageLog *messageLog;
  CRITICAL_SECTION logLock;
} AppContext;

AppContext *AppContextCreate(HINSTANCE instance, const char *title);
/* The same for a given program path (the program file's full path);
 * AppContextCreate passes the running program's. */
AppContext *AppContextCreateFor(HINSTANCE instance, const char *title, const char *programPath);
int AppContextDestroy(AppContext *context);
/* Every exception a reporting guard stops (NoThrowAt) goes to the
 * context's universal log from now on, with its site, and so does what a
 * job's state change without a context of its own logs (JobSetState);
 * NULL, or the context's destruction, hands them back to the debugger's
 * output. */
void AppContextReportFailures(AppContext *context);
/* The context AppContextReportFailures named, or NULL; any thread. */
AppContext *AppContextReporting(void);
int AppContextSetupLanguage(AppContext *context);
/* The language table of the context's module for the named language
 * ("english"), whatever Base.oem says; 1 when there is one (always for
 * "japanese", which needs none). */
int AppContextUseLanguage(AppContext *context, const char *language);

int AppContextAttach(HWND window, AppContext *context);
int AppContextDetach(HWND window);
AppContext *AppContextGet(HWND window);
HWND AppContextGetListView(HWND window, int index);
HWND AppContextGetStatusBar(HWND window);
int AppContextGetCurrentList(HWND window);
JobList *AppContextGetJobList(HWND window, int index);

/* The text in the language of the running print server: the language table
 * of the context that AppContextSetupLanguage set up last, or the text
 * itself while there is none. */
const char *AppLangConv(const char *text);

/* A DesignColor "r,g,b": 1 and the colour; 0 (colour unchanged) for fewer
 * than three numbers. */
int DesignColorParse(const char *text, COLORREF *colour);

/* The four edition codes of OEM text line 0, in edition order. */
extern const char *const kAppEditionCodes[4];

#ifdef __cplusplus
}
#endif

#endif /* APP_CONTEXT_H */
