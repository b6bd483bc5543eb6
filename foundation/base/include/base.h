/*
 * Base: the foundation library of the suite.
 *
 * Contract of every export: operations return 1 (or a handle, pointer or
 * count) on success and 0 or NULL on failure; those that return an index
 * give -1 on failure. Every pointer argument is tested first. Memory that
 * crosses a library boundary is allocated with jMemAlloc and freed with
 * jMemFree. Texts are ANSI in the system code page (932 on the target).
 */
#ifndef BASE_H
#define BASE_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Memory, strings, time and system queries
 * ------------------------------------------------------------------- */

void *jMemAlloc(DWORD size);             /* fixed, zero-filled; NULL when out of memory */
int jMemFree(void *block);               /* 1; NULL shows "NULL pointer error." and returns 0 */
int jMemCheck(void);                     /* 0 when nothing is live, else the message box result */
DWORD jMemGetMemorySize(int selector);   /* non-zero: live blocks; 0: live bytes */
int jMemSetMemLogTitle(const char *title);

int jWindowsOS(void);                    /* 95, 98, 99, 40, 2000, 2001, 60, 61, 62 or 0 */
int jStrCmpNI(const char *a, const char *b, int n);
char *jStrStr(const char *text, const char *pattern);
void jStrCorrect(char *text);
int32_t jGetLocalTime(char *format);     /* seconds since 1970-01-01 on the local calendar */
void jMinMaxJudge(float *box, float x, float y);
void jMinMaxiJudge(int32_t *box, int32_t x, int32_t y);

/* ---------------------------------------------------------------------
 * Files. Paths are at most 259 characters; listings fill 260-byte slots.
 * ------------------------------------------------------------------- */

#define FILES_SLOT 260

int jFilesGetFileTime(const char *path, char *format);
DWORD jFilesGetFileSize(const char *path);
int jFilesTestFile(const char *path);
int jFilesTestFolder(const char *folder);
int jFilesGets(HANDLE file, char *buffer, int size);
int jFilesPuts(HANDLE file, const char *text);
int jFilesGetsEx(HANDLE file, char *buffer, int size);  /* nibble-swapped line form */
int jFilesPutsEx(HANDLE file, const char *text);
int jFilesGetFileList(char *buffer, int maxCount);      /* in: pattern; out: slots */
int jFilesGetDirList(char *buffer, int maxCount);
int jFilesSplitPath(const char *path, char *folder, char *name);

/* ---------------------------------------------------------------------
 * Settings store
 *
 * A store is an ordered list of text lines describing a tree of
 * directories and keys, read from and written back to one .rgs file.
 * The handle's first bytes are the text "REGS". In place of a store every
 * operation also takes REGS_EVENT_LOG, the event log store of Base.
 * ------------------------------------------------------------------- */

typedef struct RegsStore *HREGS;

#define REGS_EVENT_LOG_NAME "_BASE_EVENT_LOG_"
#define REGS_EVENT_LOG ((HREGS)(void *)REGS_EVENT_LOG_NAME)
#define REGS_LINE_MAX 1023      /* characters of one line, indentation included */
#define REGS_VALUE_BUFFER 1024  /* size of the buffers that values are read into */
#define REGS_NAME_SLOT 64       /* slot size of the listing operations */
#define REGS_FORM_PLAIN 0
#define REGS_FORM_OBSCURED 1

HREGS jRegsOpen(const char *name);
int jRegsClear(HREGS store);
int jRegsFlush(HREGS store);
int jRegsFlash(HREGS store);
int jRegsFlushEx(HREGS store, int form);
int jRegsFlashEx(HREGS store, int form);
int jRegsClose(HREGS store);

int jRegsOpenDirectory(HREGS store, const char *path);
int jRegsGetKey(HREGS store, const char *name, char *value);
int jRegsSetKey(HREGS store, const char *name, const char *value);
int jRegsDeleteKey(HREGS store, const char *name);
int jRegsEnumKey(HREGS store, char *slots);
int jRegsEnumDirectory(HREGS store, char *slots);
int jRegsGetDirectoryNameByIndex(HREGS store, char *name, int index);
int jRegsGetDirectoryIndex(HREGS store, const char *name);
int jRegsSetDirectoryIndex(HREGS store, const char *name, int index);
int jRegsDeleteDirectory(HREGS store, const char *path);
int jRegsGetDirectoryState(HREGS store, const char *path);
int jRegsSetDirectoryState(HREGS store, const char *path, int state);
int jRegsCopyRegs(HREGS destination, HREGS source);

int jRegsExportDirectoryStream(HREGS store, char *buffer);
int jRegsImportDirectoryStream(HREGS store, const char *text);
int jRegsSetXmlStream(HREGS store, const char *text, int length);

int jRegsSheetGetText(HREGS store, int row, int column, char *buffer);
int jRegsSheetSetText(HREGS store, int row, int column, const char *text);
int jRegsSheetDeleteText(HREGS store, int row, int column);
int jRegsSheetDeleteRow(HREGS store, int row, int shift);
int jRegsSheetDeleteColumn(HREGS store, int column, int shift);
int jRegsSheetGetRowNum(HREGS store);
int jRegsSheetGetColumnNum(HREGS store, int row);
int jRegsSheetGetMaxRowNum(HREGS store);
int jRegsSheetGetMaxColumnNum(HREGS store, int row);
int jRegsSheetSearchText(HREGS store, const char *text, int *row, int *column);

/* ---------------------------------------------------------------------
 * OEM texts and language tables
 *
 * Base.oem beside Base.dll holds up to ten lines; line 1 names the
 * user-interface language ("japanese", "english" or "chinese"). A language
 * table maps a module's Japanese texts to the current language's texts;
 * it is built from the module's TEXT_JAPANESE resource and the target
 * language's resource (type 23, lines "    key = text").
 * ------------------------------------------------------------------- */

typedef struct LangTable LangTable;

const char *jOemText(int line);   /* NULL outside 0..9; belongs to Base */
LangTable *jRegsLangLoad(const char *japanese, const char *target);
const char *jRegsLangConv(const LangTable *table, const char *text);
void jRegsLangRelease(LangTable *table);
const char *jRegsLangGetDstLanguage(const LangTable *table);

/* ---------------------------------------------------------------------
 * Event log (entries LOG_00000..LOG_99999 of the store REGS_EVENT_LOG)
 * and the universal log of the main program.
 * ------------------------------------------------------------------- */

int jRegsLogSetText(int32_t number, const char *text1, const char *text2);
int jRegsLogGetText(int32_t entry, char *dateTime, int32_t *number, char *text1, char *text2);
int jRegsLogClear(void);

typedef struct UnivLogCode {
  char bytes[64];
} UnivLogCode;

int jUnivLogGenerateCode(const char *folder, const char *name, UnivLogCode *code);
int jUnivLogAddStringIndirect(const UnivLogCode *code, const char *level, const char *text);
int jUnivLogReleaseCode(UnivLogCode *code);

/* ---------------------------------------------------------------------
 * Plane geometry and curve conversion
 *
 * Point arrays are consecutive (x, y) pairs of floats; the conversions work
 * in place and return the new point count, the caller giving room for the
 * output. A curve segment in shaped form is four points P0, S1, S2, P3: the
 * cubic Bezier curve with control points P0 + 4/3 (S1 - P0) and
 * P3 + 4/3 (S2 - P3). An arc is three points: start, a point on it, end.
 * ------------------------------------------------------------------- */

int jMathVCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                float *point);                   /* 0 for parallel lines */
double jMathVAtan(double dy, double dx);
double jMathVCos(float ax, float ay, float bx, float by, float cx, float cy);
double jMathVLR(float px, float py, float ax, float ay, float bx, float by);
double jMathVLen(float x1, float y1, float x2, float y2);
double jMathVLen2(float x1, float y1, float x2, float y2);
double jMathVDis(float x1, float y1, float x2, float y2, float px, float py);
/* Arc direction: 0 increasing angle, 1 decreasing, -1 no arc. */
int jMathVCycOxOy(float x1, float y1, float x2, float y2, float x3, float y3, float *centre, float *radius);
int jMathVArcToLine(float *points, float degrees);   /* 3: not converted */
int jMathVBezToLine(float *points, int n);
int jMathVArcToBez(float *points);                   /* 1 + 3k; 3: not converted */
double jMathVBezierDis(const float *segment, int n, float px, float py);  /* -1 for n <= 0 */
double jMathVLineToBezier(float *points, int *count);
int jMathVLineToArc(void);

/* ---------------------------------------------------------------------
 * Drawing primitives, colour clamps and bitmap files
 *
 * The drawing calls leave the caller's device context as it was and
 * return 1. A bitmap file image is the whole .bmp file in one jMemAlloc
 * block, as long as its file header records.
 * ------------------------------------------------------------------- */

int jRectangle(HDC dc, int left, int top, int right, int bottom, COLORREF penColour, COLORREF brushColour,
               int brushStyle);          /* right column and bottom row included */
int jLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int penStyle);
int jBezier(HDC dc, POINT *points, int count, COLORREF colour);   /* shaped points become control points */
int jSpline(HDC dc, const POINT *points, int count, COLORREF colour);
uint32_t jCMYKcorrect(int32_t *c, int32_t *m, int32_t *y, int32_t *k);  /* C << 24 | M << 16 | Y << 8 | K */
COLORREF jRGBcorrect(int32_t *r, int32_t *g, int32_t *b);
void *jDrawLoadBMP(const char *path);    /* NULL for a missing or damaged file */
void jDrawDeleteBMP(void *image);
void jDrawStretchBMP(HWND window, const void *image, int mode);   /* mode 1: fit; else 1:1 from the top left */

/* ---------------------------------------------------------------------
 * Owner-drawn menus with icons
 *
 * jMenuInit makes a window's command items owner-drawn; the window hands
 * WM_MEASUREITEM and WM_DRAWITEM to jMenuMeasureItem and jMenuDrawItem.
 * Icons are cut from 16 x 16 cells of a strip bitmap that the caller
 * keeps; the context owns the icons. End the context before the window.
 * ------------------------------------------------------------------- */

typedef struct MenuIconItem {
  HICON icon;                 /* NULL: no icon */
  MENUITEMINFOA info;         /* as read at init, owner-draw flag added */
  char text[300];             /* at most 127 characters, tab and shortcut included */
} MenuIconItem;

typedef struct MenuIconContext {
  HWND window;
  HMENU menu;
  int32_t itemCount;
  MenuIconItem *items;        /* one per menu position, depth first */
  NONCLIENTMETRICSA metrics;  /* the menu font is measured with */
  int32_t iconWidth;          /* 16 */
  int32_t iconHeight;         /* 15 */
  int32_t itemHeight;         /* 18 */
} MenuIconContext;

MenuIconContext *jMenuInit(HWND window);
int jMenuEnd(MenuIconContext *context);
MenuIconItem *jMenuFindInfo(MenuIconContext *context, UINT id);
int jMenuSetIcon(MenuIconContext *context, UINT id, HBITMAP strip, int index);
HICON jMenuBmptoIcon(HWND window, HBITMAP bitmap, int x, int y);  /* top-left pixel's colour is transparent */
int jMenuMeasureItem(MenuIconContext *context, HWND window, MEASUREITEMSTRUCT *measure);
int jMenuDrawItem(MenuIconContext *context, const DRAWITEMSTRUCT *draw);

/* ---------------------------------------------------------------------
 * Progress dialogs
 *
 * A modeless dialog with a text line, a bar (0..100) and Cancel over a
 * disabled owner. A long operation calls Set and Peek between its steps and
 * stops when they return 0 (cancelled, or a quit message arrived; the quit
 * message is posted again for the caller's loop). jLibProgress* drives one
 * process-wide dialog without a handle.
 * ------------------------------------------------------------------- */

typedef struct ProgressDlgRecord {
  HWND owner;                 /* disabled while the dialog is up; may be NULL */
  HWND dialog;
  HWND bar;
  HWND text;
  int32_t status;             /* 1 running, 0 cancelled */
} ProgressDlgRecord;

ProgressDlgRecord *jProgressStart(HWND owner);
void jProgressEnd(ProgressDlgRecord *record);
int jProgressStatus(ProgressDlgRecord *record);
int jProgressSet(ProgressDlgRecord *record, int position, const char *text);  /* position < 0 keeps the bar */
int jProgressPeek(ProgressDlgRecord *record);
void jLibProgressStart(HWND owner);
void jLibProgressEnd(HWND owner);
int jLibProgressStatus(void);
int jLibProgressSet(int position, const char *text);
int jLibProgressPeek(void);

/* ---------------------------------------------------------------------
 * FTP file access
 *
 * The jFtp* calls take the arguments of the platform's file calls. A path
 * "ftp://[user[:password]@]host[:port]/path" (backslashes count as
 * slashes, the marker in any case) is served over FTP, any other path by
 * the platform. A remote file is held whole in memory: read lazily, or
 * collected and uploaded when it is closed. Handles are FtpFile records;
 * creates and finds return FTP_INVALID_FILE (-1) on failure. Every call
 * given NULL or FTP_INVALID_FILE returns 0.
 * ------------------------------------------------------------------- */

#define FTP_MODE_LOCAL 0
#define FTP_MODE_READ 1     /* also a remote search */
#define FTP_MODE_WRITE 2

typedef struct FtpFile {
  int32_t mode;
  WIN32_FIND_DATAA entry;     /* the remote file as listed when opened */
  uint32_t position;
  uint32_t length;            /* reading: bytes downloaded; writing: highest position written */
  uint32_t capacity;
  uint8_t *buffer;            /* jMemAlloc block holding the file from its start */
  HANDLE local;               /* local file or search */
  void *session;              /* WinINet handles */
  void *connection;
  void *remote;
  char remotePath[260];       /* the path on the server, from the login folder */
} FtpFile;

#define FTP_INVALID_FILE ((FtpFile *)(intptr_t)-1)

int jFtpInit(const char *user, const char *password, DWORD growthStep);  /* 0: 1,000,000 bytes */
int jFtpEnd(void);
FtpFile *jFtpCreateFile(const char *path, DWORD access, DWORD share, SECURITY_ATTRIBUTES *security,
                        DWORD disposition, DWORD flags, HANDLE templateFile);
int jFtpReadFile(FtpFile *file, void *buffer, DWORD count, DWORD *read, OVERLAPPED *overlapped);
int jFtpWriteFile(FtpFile *file, const void *data, DWORD count, DWORD *written, OVERLAPPED *overlapped);
DWORD jFtpSetFilePointer(FtpFile *file, LONG distance, LONG *high, DWORD method);
DWORD jFtpGetFileSize(FtpFile *file, DWORD *high);
int jFtpGetFileTime(FtpFile *file, FILETIME *creation, FILETIME *access, FILETIME *write);
int jFtpCloseHandle(FtpFile *file);   /* 0 when the upload of a written file failed */
FtpFile *jFtpFindFirstFile(const char *pattern, WIN32_FIND_DATAA *data);
int jFtpFindNextFile(FtpFile *search, WIN32_FIND_DATAA *data);
int jFtpFindClose(FtpFile *search);

/* ---------------------------------------------------------------------
 * Network transfers
 *
 * An FtpSession is a connection to one folder of a server; remote names
 * are relative to that folder. The transfers run on the calling thread
 * under a progress dialog through the five progress operations (set to
 * jProgress* by jInetFtpOpen; with all cleared there is no dialog). A
 * download replaces the local file only once the whole file has arrived;
 * an upload replaces the remote file only once the whole file was sent.
 * ------------------------------------------------------------------- */

typedef struct FtpSession {
  char host[260];             /* host or host:port */
  char folder[260];           /* empty: the login folder */
  char user[64];
  char password[64];
  void *internet;             /* WinINet handles */
  void *connection;
  ProgressDlgRecord *progress;
  ProgressDlgRecord *(*progressStart)(HWND owner);
  void (*progressEnd)(ProgressDlgRecord *record);
  int (*progressStatus)(ProgressDlgRecord *record);
  int (*progressSet)(ProgressDlgRecord *record, int position, const char *text);
  int (*progressPeek)(ProgressDlgRecord *record);
} FtpSession;

FtpSession *jInetFtpOpen(const char *location, const char *user, const char *password);
int jInetFtpClose(FtpSession *session);
int jInetFtpGetFile(FtpSession *session, const char *localPath, const char *remoteName);
int jInetFtpPutFile(FtpSession *session, const char *localPath, const char *remoteName);
int jInetFtpFileDownload(FtpSession *session, HWND owner, const char *localPath, const char *remoteName);
int jInetFtpFileUpload(FtpSession *session, HWND owner, const char *localPath, const char *remoteName);
/* buffer: the parameter text on entry, the reply (NUL-terminated) on return.
   Returns the reply bytes stored, at most size - 1; 0 on failure. */
int jInetRequestHttp(const char *url, const char *method, char *buffer, int size);

/* ---------------------------------------------------------------------
 * File and folder dialogs, settings editor
 * ------------------------------------------------------------------- */

/* filter: "description|pattern|" pairs, changed in place (bars become NULs).
   Returns the 1-based filter index chosen; -1 when cancelled. */
int jFilesOpen(HWND owner, int save, char *path, char *filter);
/* 1 and the folder in buffer; 0 when cancelled or when it does not fit. */
int jFilesGetFolderName(HWND owner, const char *start, char *buffer, int size);

/* Edits the children of the store's current directory: order, deletion and
   the active mark (state 0) or inactive mark (state 1). 1 after OK, 0 after
   Cancel (both store the marks), -1 when the dialog cannot be shown. */
int jRegsEditDlg(HWND owner, HREGS store, const char *caption);

#ifdef __cplusplus
}
#endif

#endif /* BASE_H */
