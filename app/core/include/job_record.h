/*
 * JobRecord: one job of the print server in memory: its state, folder and
 * source, what is known of the source, the operator's texts, the output
 * machine, the print layout, the RIP and pre-RIP settings, the driver's
 * setup text and the 80 x 80 list thumbnail.
 *
 * A record is about 230 KB: it lives on the heap (jMemAlloc), never on a
 * stack. The thumbnail is a plain pixel array inside the record, not a GDI
 * object, so a thousand jobs hold no bitmap or device context; it is drawn
 * with JobThumbnailDraw when a view needs it.
 *
 * A record belongs to the user-interface thread, except while a worker
 * owns it (JOB_STATE_PRINTING or JOB_STATE_PRERIP_RUNNING).
 */
#ifndef JOB_RECORD_H
#define JOB_RECORD_H

#include <windows.h>
#include <stdint.h>

#include "base.h"
#include "dorvask.h"
#include "rip_param.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A job holds exactly one of these. The state is never stored. */
typedef enum JobState {
  JOB_STATE_IDLE = 0,
  JOB_STATE_PRINT_QUEUED = 1,
  JOB_STATE_PRINTING = 2,
  JOB_STATE_PRINTED = 4,
  JOB_STATE_ERROR = 8,
  JOB_STATE_PRERIP_QUEUED = 16,
  JOB_STATE_PRERIP_RUNNING = 32,
  JOB_STATE_PRERIP_DONE = 64
} JobState;

/* Page layouts of JobLayoutKind. */
#define PAGE_LAYOUT_SINGLE 0
#define PAGE_LAYOUT_TILE 1
#define PAGE_LAYOUT_STEP_REPEAT 2
#define PAGE_LAYOUT_DIVISION 3

#define JOB_ID_SIZE 32
#define JOB_PATH_SIZE 260
#define JOB_EXTENSION_SIZE 256
#define JOB_TIME_SIZE 20
#define JOB_TITLE_SIZE 32
#define JOB_THUMBNAIL_SIZE 80

/* What the list thumbnail shows. A loaded list leaves the thumbnails
 * pending: each is read from sys\thumbnail.bmp when it is first drawn. */
#define JOB_THUMBNAIL_BLANK 0     /* white; nothing loaded */
#define JOB_THUMBNAIL_LOADED 1
#define JOB_THUMBNAIL_PENDING 2   /* the file is there, not read yet */
#define JOB_THUMBNAIL_MISSING 3   /* no file, or one that cannot be read: white */

/* The pre-RIP result and the settings it was made with (section PRERIP). */
typedef struct PreRipParam {
  int32_t present;            /* PRERIPFLG */
  char file[JOB_PATH_SIZE];   /* PRERIPFILE, inside the job's prerip folder */
  float dpiX, dpiY;           /* DPI_X, DPI_Y ("%f") */
  int32_t colorSpace;         /* COLORSPACE: 0 RGB, 1 CMYK, -1 none */
  int32_t rotate;             /* ROTATE */
  int32_t mirror;             /* REV */
  int32_t printType;          /* PRINTTYPE */
  int32_t printScale;         /* PRINTSCALE, percent */
} PreRipParam;

typedef struct JobRecord {
  int32_t state;                         /* JobState */
  char id[JOB_ID_SIZE];                  /* DIR: the job folder's name */
  char folder[JOB_PATH_SIZE];            /* full path of the job folder */
  char sourceFile[JOB_PATH_SIZE];        /* JOBFILE */
  char extension[JOB_EXTENSION_SIZE];    /* ".jpg": lower case, with its dot; "" when none */
  char group[JOB_PATH_SIZE];             /* GROUP */
  uint32_t fileSize;                     /* FILE_SIZE */
  int32_t pixelsX, pixelsY;              /* PIXELS_X, PIXELS_Y */
  float realWidth, realHeight;           /* REALSIZE_X, REALSIZE_Y, millimetres */
  float dpiX, dpiY;                      /* DPI_X, DPI_Y; below 1 when the source has none */
  char importTime[JOB_TIME_SIZE];        /* IMPORT_TIME, "%Y-%m-%d %H:%M" */
  int32_t copies;                        /* REPEAT, at least 1 */
  int32_t selected;                      /* selection mark of the list view; never stored */
  char title[JOB_TITLE_SIZE];            /* TITLE */
  char machine[JOB_PATH_SIZE];           /* MCN */
  char port[JOB_PATH_SIZE];              /* PORT */
  char device[JOB_PATH_SIZE];            /* DEVICE */
  PrintLayoutParam layout;               /* in the job's sys\setting.rgs */
  RipParam rip;                          /* section RIP */
  PreRipParam preRip;                    /* section PRERIP */
  int32_t colorSpace;                    /* COLORSPACE: ImageColorSpace code, 0 unknown */
  /* PrintLayoutFingerprint of the layout as sys\setting.rgs holds it, kept
   * by its last read or write; 0 when not known. */
  uint64_t layoutOnDisk;
  uint32_t setupTextLength;
  char *setupText;                       /* jMemAlloc'ed, zero-terminated; NULL when none */
  int32_t thumbnailState;                /* JOB_THUMBNAIL_* */
  /* The list thumbnail: 80 x 80 pixels of 0x00RRGGBB, top row first. */
  uint32_t thumbnail[JOB_THUMBNAIL_SIZE * JOB_THUMBNAIL_SIZE];
} JobRecord;

JobRecord *JobRecordCreate(void);
int JobRecordReset(JobRecord *job);
void JobRecordDestroy(JobRecord *job);   /* NULL allowed */

int JobSetCopies(JobRecord *job, int32_t copies);
int32_t JobGetCopies(const JobRecord *job);
int JobSetSourceFile(JobRecord *job, const char *fileName);
int32_t JobGetColorMode(const JobRecord *job);
int32_t JobLayoutKind(const JobRecord *job);
int JobHasPreRip(const JobRecord *job);
int JobNeedsInterpreter(const JobRecord *job);
int32_t JobPreRipRenderSpace(const JobRecord *job);
int JobRipResolutionFit(JobRecord *job);

int PreRipParamInit(PreRipParam *preRip);
int PreRipParamWrite(HREGS store, const PreRipParam *preRip);
/* 1 only when PRERIPFLG was present. */
int PreRipParamRead(HREGS store, PreRipParam *preRip);
/* The defaults of a new job's print layout (the title through AppLangConv). */
int PrintLayoutParamInit(PrintLayoutParam *layout);

/* Reads a pending thumbnail; 1 when the thumbnail is loaded. */
int JobThumbnailEnsure(JobRecord *job);
/* The thumbnail (read first when pending) stretched into (x, y, width,
 * height) of a device context; 1 when drawn. */
int JobThumbnailDraw(JobRecord *job, HDC dc, int x, int y, int width, int height);
/* A new 80 x 80 DIB section holding the thumbnail (the caller deletes it),
 * or NULL. */
HBITMAP JobThumbnailBitmap(JobRecord *job);

#ifdef __cplusplus
}
#endif

#endif /* JOB_RECORD_H */
