/*
 * Progress: the progress window of a running job, shown over the print
 * server's status bar, with the job's cancel.
 *
 * One progress window per process. It lives on a thread of its own, so it
 * paints and takes the cancel click while the job's thread works, and every
 * call is safe from any thread: none waits for the thread that owns the
 * status bar. The status is process-wide: 1 while the job may go on, 0 once
 * the operator pressed the window's cancel button or jPgs_Abort was called;
 * jPgs_Start begins a new job with status 1.
 *
 * The five jPgs_Dev* calls are the progress callbacks that the rasterizer
 * and the device layer take by address. jPgs_DevStart joins the open window
 * (or opens one on its owner) and returns a non-zero handle; a handle that
 * is not the current one is ignored.
 *
 * Contract: 1 (or a handle) on success, 0 on failure; every pointer
 * argument is tested first; no exception leaves an export.
 */
#ifndef PROGRESS_H
#define PROGRESS_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PGS_SET_POSITION 1   /* jPgs_Set flags: value is the bar position 0..100 */
#define PGS_SET_TEXT 2       /* text is shown */

#define PGS_WINDOW_CLASS "JPgsProgressWindow"
#define PGS_ID_BAR 101
#define PGS_ID_CANCEL IDCANCEL
#define PGS_ID_TEXT 103

int jPgs_GetActive(void);
/* Opens the window as a child of the status bar; bar is in the status
 * bar's client coordinates. 0 when one is open already. */
int jPgs_Start(HWND statusBar, const RECT *bar);
/* Index 0: the area of the status bar the window may cover; index 1: the
 * area its text may use (right edges as widths from the status bar's left). */
int jPgs_SetRect(const RECT *rect, int index);
int jPgs_Set(int value, const char *text, int flags);
int jPgs_Peek(void);          /* lets the caller's pending messages through; the status */
int jPgs_End(void);
int jPgs_GetStatus(void);     /* 0 once cancelled */
int jPgs_Abort(void);

intptr_t jPgs_DevStart(HWND owner);
void jPgs_DevEnd(intptr_t handle);
int32_t jPgs_DevGetStatus(intptr_t handle);
void jPgs_DevSet(intptr_t handle, int32_t value, const char *text);   /* value < 0: text only */
int32_t jPgs_DevPeek(intptr_t handle);

#ifdef __cplusplus
}
#endif

#endif /* PROGRESS_H */
