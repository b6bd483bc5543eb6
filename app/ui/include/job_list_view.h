/*
 * The job list views: one report-list control per job list (waiting,
 * printed, stored) whose rows are the list's jobs in list order, with
 * optional thumbnails and colour-space icons, a group filter, row dragging
 * that reorders the selected jobs, and an in-place editor of the copies.
 *
 * Threads. The views, the job lists' selection marks and the copies editor
 * belong to the user-interface thread. A worker that changed a job asks for
 * a refresh with JobListPostRefresh or JobListPostJobChanged: both only
 * post a message to the views and never wait. The views keep no job
 * pointer across messages: a posted change names the job by its list
 * element's id, and the view looks it up in its list when the message
 * arrives (a job deleted or moved in the meantime is simply not found);
 * the copies editor, too, holds the job's id and looks the job up when the
 * value is stored.
 *
 * Operations return 0 (NULL for an element) without a view, state or data.
 */
#ifndef JOB_LIST_VIEW_H
#define JOB_LIST_VIEW_H

#include <windows.h>
#include <stdint.h>

#include "app_context.h"
#include "job_record.h"
#include "trnw6_commands.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The style word of a job list view: the list index in the low 16 bits. */
#define LRS_LIST_MASK 0xFFFF
#define LRS_THUMBNAIL 0x10000
#define LRS_UPDATING 0x20000     /* a refill or rewrite runs: selection changes are not reported */
#define LRS_CLRSP_ICON 0x40000

/* Child ids of the three views in the main window. */
#define JOBLIST_VIEW_ID_FIRST 501

#define JOBLIST_GROUP_SIZE 200
#define COPIES_MIN 1
#define COPIES_MAX 100

/* Ids of the copies editor's controls. */
#define IDC_EDITNUM_EDIT 1001
#define IDC_EDITNUM_SPIN 1021

/* Opens the preview of the selected job, owned by the main window. */
typedef int (*JobPreviewFunc)(HWND mainWindow);

HWND JobListViewCreate(HWND parent, int id, HINSTANCE instance, int list, int thumbnails, int thumbnailSize,
                       int colorSpaceIcons, COLORREF background, HFONT font, const char *group);
int JobListViewSetThumbnail(HWND view, int on, int size);
int JobListViewSetColorSpaceIcon(HWND view, int on);
int JobListViewSetGroupFilter(HWND view, const char *group);
/* The preview opened by a double click on a thumbnail. */
int JobListViewSetPreview(HWND view, JobPreviewFunc preview);
/* Rows for the list's jobs (rebuild: columns made anew); 1 when every job
 * was added. Keeps the scroll position, the focused row and the focus. */
int JobListViewFill(HWND view, JobList *list, int rebuild);
int JobListViewRedrawSelected(HWND view);
/* Marks every job from its row's selection; the first row that is
 * selected and/or focused as asked, or NULL. */
ExtElem *JobListViewGetSelected(HWND view, int needSelected, int needFocused);
int JobListViewSyncMarks(HWND view);
int JobListViewHasFocus(HWND view);
/* The open copies editor of the view, or NULL. */
HWND JobListViewCopiesEditor(HWND view);
/* Opens the copies editor on the row (as a double click in the copies
 * column does). 1 when it opened; 0 for a job a worker holds. */
int JobListViewEditCopies(HWND view, int row);

/* The main window's views (window: any window carrying the AppContext;
 * list -1: all three). User-interface thread. */
int JobListRefreshView(HWND window, int list, int rebuild);
int JobListRedrawView(HWND window, int list);
ExtElem *JobListGetFirstSelected(HWND window, int list);
ExtElem *CurrentJobListGetFirstSelected(HWND window);
int StorageGroupComboFill(HWND window, HWND combo, int withAll);

/* Any thread: the views are refreshed on the user-interface thread when it
 * takes the posted message. JobListPostJobChanged names the job by its
 * list element's id; each view rewrites that job's row, or refills itself
 * when its rows no longer match its list. 1 when posted. */
int JobListPostRefresh(HWND window, int list, int rebuild);
int JobListPostJobChanged(HWND window, const char *elementId);

/* Fills the context's view hooks for the job-list operations: marks and
 * refreshes on the user-interface thread, posted refreshes from any other
 * thread. */
int JobViewHooksInstall(AppContext *context);

#ifdef __cplusplus
}
#endif

#endif /* JOB_LIST_VIEW_H */
