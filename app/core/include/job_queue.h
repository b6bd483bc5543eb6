/*
 * The job queue: which job of the waiting list runs next, one worker at a
 * time (print or pre-RIP). A job is queued by its state; the queue's order
 * is the waiting list's order.
 *
 * The workers never touch the list views: every view request of the road
 * (a state change, a list change) is one posted WM_JOB_VIEWS to the main
 * window, the requests made before it is handled riding on it, and a cancel posts WM_JOB_QUEUE_ABORT, so views, the
 * auto-output setting and its button change only on the user-interface
 * thread. The window procedure hands these messages (and the hot-folder
 * notice) to JobRoadMessage; without a window or views they are harmless.
 *
 * Every list walk and every end-of-run update of a worker holds the
 * context's list lock.
 */
#ifndef JOB_QUEUE_H
#define JOB_QUEUE_H

#include <windows.h>
#include <stdint.h>

#include "app_context.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TIMER_AUTORUN 2
#define TIMER_AUTORUN_PERIOD 3000

/* wParam: JOB_VIEW_* flags. */
#define WM_JOB_VIEWS (WM_APP + 0x40)
#define WM_JOB_QUEUE_ABORT (WM_APP + 0x41)

#define JOB_VIEW_REDRAW_READY 0x1     /* the waiting list's row texts */
#define JOB_VIEW_REFRESH_READY 0x2    /* the waiting list refilled */
#define JOB_VIEW_REFRESH_FINISH 0x4   /* the printed list refilled */
#define JOB_VIEW_PANEL 0x8            /* the job panel repainted */
#define JOB_VIEW_REFRESH_STORAGE 0x10 /* the stored list refilled */
#define JOB_VIEW_COMMANDS 0x20        /* IDM_REFRESH_STATE: menus and buttons follow */

/* 0 always; starts the next queued job when nothing runs (force 0: only
 * when the previous request started a worker). */
int JobQueueStartNext(HWND mainWindow, int force);
/* The number of idle waiting jobs queued for print (AUTO_OUTPUT on). */
int JobQueueAutoRun(HWND mainWindow);
int JobQueuePrintSelected(HWND mainWindow);
int JobQueuePreRipSelected(HWND mainWindow);
/* Cancels the running job, returns the queued jobs to idle and switches
 * auto-output off. Called on another thread than the window's, it posts
 * WM_JOB_QUEUE_ABORT and nothing starts until that is handled. */
void JobQueueAbort(HWND mainWindow);
/* The TIMER_AUTORUN tick: the auto-output step, then a start without
 * force when it queued nothing; a nested tick does nothing. A job queued
 * behind a running one starts on the first tick after the worker ended. */
int JobQueueTimer(HWND mainWindow);

/* The road's messages of the main window (WM_HOTFOLDER_NOTIFY,
 * WM_JOB_VIEWS, WM_JOB_QUEUE_ABORT, WM_TIMER of TIMER_AUTORUN): 1 and the result when handled, else 0. */
int JobRoadMessage(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);

#ifdef __cplusplus
}
#endif

#endif /* JOB_QUEUE_H */
