/*
 * The job workers: the pre-RIP worker rasterises a job ahead of printing
 * into <job folder>\prerip; the print worker rasterises first when there
 * is no pre-RIP data, then composes every page of every copy in the output
 * machine's drawing context and sends it to the device layer as one
 * document. The job queue (job_queue.h) starts one worker at a time on a
 * thread of its own with the AppContext as parameter.
 *
 * A worker owns its job's record until it clears its running slot. It
 * holds the conversion mutex for the whole pass when the job's source
 * needs the interpreter or is a layout; after every pass that held it the
 * parked files return to the hot folder. The worker's end-of-run updates
 * hold the list lock; the views are refreshed by messages posted to the
 * main window.
 */
#ifndef JOB_WORKERS_H
#define JOB_WORKERS_H

#include <windows.h>
#include <stdint.h>

#include "device.h"
#include "job_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Rasterisation (shared by both workers)
 * ------------------------------------------------------------------- */

typedef struct RasterRequest {
  JobRecord *job;
  HWND owner;                           /* the progress window's owner (the status bar) */
  DeviceProgressStart start;
  DeviceProgressEnd end;
  DeviceProgressGetStatus getStatus;    /* 0: cancelled */
  DeviceProgressSet set;
  DeviceProgressPeek peek;
} RasterRequest;

/* NULL without a job or memory. */
RasterRequest *RasterRequestCreate(JobRecord *job);
void RasterRequestFree(RasterRequest *request);   /* NULL allowed */
/* 0 without a request or when all five callbacks are missing. */
int RasterRequestSetProgress(RasterRequest *request, HWND owner, DeviceProgressStart start, DeviceProgressEnd end,
                             DeviceProgressGetStatus getStatus, DeviceProgressSet set, DeviceProgressPeek peek);
/* The job's source into <job folder>\prerip (.kxb, or a simplified .shf /
 * .maf) and its PreRipParam; 1 at once when pre-RIP data is present. */
int JobRasterize(RasterRequest *request);

/* ---------------------------------------------------------------------
 * Workers
 * ------------------------------------------------------------------- */

/* One pre-RIP pass of the running pre-RIP job: 1 when it was rasterised
 * or had pre-RIP data. */
int JobPreRip(HWND mainWindow);
/* One print pass of the running print job: 1 when every page of every
 * copy was accepted by the device. */
int JobPrint(HWND mainWindow);

/* Thread procedures; the parameter is the AppContext. Exit code 1. */
DWORD WINAPI PreRipThreadProc(LPVOID context);
DWORD WINAPI PrintThreadProc(LPVOID context);

#ifdef __cplusplus
}
#endif

#endif /* JOB_WORKERS_H */
