// Operations on the selected jobs of the lists: move between lists,
// reorder, duplicate, set a property, export the source files.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "app_helpers.h"
#include "job_folder.h"
#include "job_list.h"
#include "job_list_internal.h"
#include "job_queue.h"
#include "job_road_internal.h"
#include "job_state.h"
#include "no_throw.h"

namespace {

// The exported operations share one course: find the context from the window, check the list
// number, then, inside a no-throw wrapper and under the list lock, call the view's mark hook
// before reading job->selected. They then walk the elements of the list and act on the jobs whose
// mark is 1. Moves and reorders end by refreshing the view and saving the lists, and setting a
// property saves only on request. Duplicating and exporting do neither. A job's folder on disk and
// its list element have to stay in step, so folder work comes before any relinking.
bool ValidList(int list) { return list >= 0 && list < JOB_LIST_COUNT; }

void SyncMarks(AppContext *c, int list) {
  if (c->views.syncMarks) c->views.syncMarks(c->mainWindow, list);
}

void RefreshList(AppContext *c, int list) {
  if (c->views.refreshList) c->views.refreshList(c->mainWindow, list);
}

void RepaintPanel(AppContext *c) {
  if (c->views.repaintPanel) c->views.repaintPanel(c->mainWindow);
}

// Elements are matched by ID, not by pointer. A null on either side gives false, so an empty
// worker slot matches no element.
bool SameElem(const ExtElem *a, const ExtElem *b) { return a && b && jExtElemIsEqual(a->id, b->id); }

// The elements the workers own stay where they are.
bool IsRunning(const AppContext *c, const ExtElem *e) {
  return SameElem(e, c->runningPrintJob) || SameElem(e, c->runningPreRipJob);
}

// Only the value 1 counts as selected; any other number in the field leaves the job out.
bool IsSelected(ExtElem *e) {
  JobRecord *job = JobOfElem(e);
  return job && job->selected == 1;
}

// The context of the main window, with the window remembered for the
// view hooks.
AppContext *ContextOf(HWND mainWindow) {
  AppContext *c = AppContextGet(mainWindow);
  if (c && !c->mainWindow) c->mainWindow = mainWindow;
  return c;
}

// The job's folder moved to a free name of the target list's folder.
bool MoveFolderFor(AppContext *c, JobRecord *job, int from, int to) {
  // A new folder name is needed only when the storage list is one end of the move. Between the
  // other lists the folder stays where it is and the answer is true at once. On false, JobsMove
  // leaves the job in its source list.
  char name[JOB_ID_SIZE];
  if (to == JOB_LIST_STORAGE)
    return NewStorageFolderName(c->storageFolder, name) && JobFolderMove(job, c->storageFolder, name);
  if (from == JOB_LIST_STORAGE)
    return NewJobFolderName(c->jobFolder, name) && JobFolderMove(job, c->jobFolder, name);
  return true;
}

// Only the sign of step counts, so -3 moves a job one place, as -1 does. The walk starts at the
// end the jobs move towards, which keeps a selected block together: moving B and C up in A B C
// gives B A C, then B C A.
void ReorderByStep(JobList *list, int step) {
  const bool up = step < 0;
  ExtElem *e = up ? jChainelGetFirst(list) : jChainelGetLast(list);
  while (e) {
    // Taken before the element is relinked; afterwards its links would lead from the new position
    // and the walk would visit jobs twice or skip them.
    ExtElem *following = up ? jExtElemGetNext(e) : jExtElemGetPrev(e);
    ExtElem *neighbour = up ? jExtElemGetPrev(e) : jExtElemGetNext(e);
    if (IsSelected(e) && !IsSelected(neighbour)) {
      const int index = jChainelIndexOf(list, e->id);
      if (index >= 0 && jChainelDetachElem(list, e->id) >= 0) {
        // Counted after the detach, so it is also the highest valid insert position. Moving the
        // last of three jobs down has index 2 and left 2, and the target 3 is cut back to 2.
        const int left = jChainelGetNum(list);
        const int target = std::max(0, std::min(up ? index - 1 : index + 1, left));
        jChainelInsertElem(list, target, e);
      }
    }
    e = following;
  }
}

// Detaches the selected jobs, then inserts them together beside the drop element. With B and D
// selected in A B C D, dropped after C, the list shrinks to A C and the index becomes 2; inserting
// D and then B there gives A C B D.
void ReorderToDrop(JobList *list, ExtElem *drop, int after) {
  std::vector<ExtElem *> taken;  // last first
  for (ExtElem *e = jChainelGetLast(list); e;) {
    ExtElem *previous = jExtElemGetPrev(e);
    if (IsSelected(e)) {
      // A drop element that is itself being moved cannot serve as the anchor, so the one before it
      // takes over. As the walk runs backwards, a selected predecessor is replaced in its turn.
      if (e == drop) drop = previous;
      if (jChainelDetachElem(list, e->id) >= 0) taken.push_back(e);
    }
    e = previous;
  }
  int index = drop ? jChainelIndexOf(list, drop->id) : -1;
  // Without an anchor the jobs go to the head of the list.
  index = index < 0 ? 0 : index + (after == 1 ? 1 : 0);
  // Using one index for a last-first sequence restores the original order. An element that cannot
  // be inserted belongs to no list any more, so it is destroyed here.
  for (ExtElem *e : taken)
    if (jChainelInsertElem(list, index, e) < 0) jExtElemDestroy(e);
}

// A new job folder and record made as a copy of the job; false leaves no
// trace of it.
bool Duplicate(AppContext *c, JobList *list, int listIndex, JobRecord *old, bool *stop) {
  const char *parent = listIndex == JOB_LIST_STORAGE ? c->storageFolder : c->jobFolder;
  char name[JOB_ID_SIZE];
  const bool named = listIndex == JOB_LIST_STORAGE ? NewStorageFolderName(parent, name) : NewJobFolderName(parent, name);
  // Failures up to here leave stop unset, and the caller goes on with the next job. A failure
  // after this point sets it and ends the whole run.
  if (!named) return false;
  JobRecord *job = JobRecordCreate();
  if (!job) return false;
  if (JobFolderCreate(job, parent, name) && JobCopy(job, old, c->env.preRipCopy == 1) && JobListAppend(list, job))
    return true;
  // Reached when creating the folder, copying or appending failed. The contents go first because
  // RemoveDirectoryA removes only an empty directory.
  char folder[MAX_PATH];
  snprintf(folder, sizeof folder, "%s\\%s", parent, name);
  FolderDeleteContents(folder);
  RemoveDirectoryA(folder);
  JobRecordDestroy(job);
  *stop = true;
  return false;
}

}  // namespace

extern "C" int JobsMove(HWND mainWindow, int32_t newState, int from, int to, const char *group) {
  AppContext *c = ContextOf(mainWindow);
  if (!c || c->currentList != from || to == from || !ValidList(from) || !ValidList(to)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    JobListLock lock(c);
    SyncMarks(c, from);
    SyncMarks(c, to);
    JobList *source = c->jobLists[from], *target = c->jobLists[to];
    for (ExtElem *e = jChainelGetFirst(source); e;) {
      // Read before the element is appended to the other list, which changes its links.
      ExtElem *next = jExtElemGetNext(e);
      JobRecord *job = JobOfElem(e);
      if (job && job->selected == 1 && !IsRunning(c, e) && MoveFolderFor(c, job, from, to)) {
        if (to == JOB_LIST_STORAGE) StrCopyN(job->group, sizeof job->group, group ? group : "");
        if (jChainelDetachElem(source, e->id) >= 0) {
          // If the target list refuses the element, it returns to the end of the source list so
          // that it is not lost.
          if (jChainelAppendElem(target, e) < 1) jChainelAppendElem(source, e);
          job->selected = 0;
          if (newState != -1) {
            // A job with pre-RIP data that enters the ready list becomes JOB_STATE_PRERIP_DONE
            // instead of the requested state, unless it is being queued for printing. A newState
            // of -1 skips the state change altogether.
            const bool keepsPreRip =
                job->preRip.present && newState != JOB_STATE_PRINT_QUEUED && to == JOB_LIST_READY;
            JobSetState(c, job, keepsPreRip ? JOB_STATE_PRERIP_DONE : newState, JOB_STATE_BY_MOVE,
                        keepsPreRip ? "moved with its pre-RIP data" : "moved");
          }
        }
      }
      e = next;
    }
    RefreshList(c, -1);
    JobListsSaveContext(c);
    RepaintPanel(c);
    JobViewsRequest(c, JOB_VIEW_COMMANDS);
    return 1;
  });
}

extern "C" int JobsReorder(HWND mainWindow, int step, ExtElem *drop, int after) {
  AppContext *c = ContextOf(mainWindow);
  if (!c || !ValidList(c->currentList)) return 1;
  NoThrowVoidAt(__func__, [&] {
    JobListLock lock(c);
    const int shown = c->currentList;
    JobList *list = c->jobLists[shown];
    SyncMarks(c, shown);
    if (drop) {
      ReorderToDrop(list, drop, after);
    } else {
      // Leaves only the lambda: nothing is refreshed or saved, and the function still returns 1.
      if (step == 0) return;
      ReorderByStep(list, step);
    }
    RefreshList(c, shown);
    JobListsSaveContext(c);
  });
  return 1;
}

extern "C" int JobsDuplicate(HWND mainWindow, int listIndex, int *countOut) {
  AppContext *c = ContextOf(mainWindow);
  if (countOut) *countOut = 0;
  if (!c || !ValidList(listIndex) || !c->jobLists[listIndex]) return 0;
  return NoThrowAt(__func__, 0, [&] {
    JobListLock lock(c);
    JobList *list = c->jobLists[listIndex];
    SyncMarks(c, listIndex);
    // The elements are listed beforehand because the copies are appended to the same list; a live
    // walk would go on into them.
    std::vector<ExtElem *> present;
    int selected = 0;
    for (ExtElem *e = jChainelGetFirst(list); e; e = jExtElemGetNext(e)) {
      present.push_back(e);
      if (IsSelected(e)) ++selected;
    }
    if (selected == 0) return 0;
    ProgressDlgRecord *progress = jProgressStart(mainWindow);
    jProgressSet(progress, 0, AppLangConv("コピー開始"));
    int count = 0;
    bool stop = false;
    for (ExtElem *e : present) {
      if (!IsSelected(e) || IsRunning(c, e)) continue;
      if (!Duplicate(c, list, listIndex, JobOfElem(e), &stop)) {
        if (stop) break;
        continue;
      }
      ++count;
      char text[256];
      snprintf(text, sizeof text, AppLangConv("コピー中 %d/%d"), count, selected);
      // Running jobs are skipped but still counted in selected, so with three selected and one
      // running the bar ends at 2 * 100 / 3 = 66.
      jProgressSet(progress, count * 100 / selected, text);
      if (progress && !jProgressPeek(progress)) break;
    }
    jProgressEnd(progress);
    if (countOut) *countOut = count;
    return count > 0 ? 1 : 0;
  });
}

extern "C" int JobsSetProperty(HWND mainWindow, int listIndex, const char *property, const char *text,
                               int32_t value, int save) {
  AppContext *c = ContextOf(mainWindow);
  if (!c || !ValidList(listIndex)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    JobListLock lock(c);
    SyncMarks(c, listIndex);
    const bool group = property && strcmp(property, "groupName") == 0;
    const bool mark = property && strcmp(property, "wflg") == 0;
    for (ExtElem *e = jChainelGetFirst(c->jobLists[listIndex]); e; e = jExtElemGetNext(e)) {
      JobRecord *job = JobOfElem(e);
      if (!job || job->selected != 1 || job->state == JOB_STATE_PRINTING) continue;
      if (group) StrCopyN(job->group, sizeof job->group, text ? text : "");
      // This writes the selection mark itself, so a value other than 1 deselects the job.
      if (mark) job->selected = value;
    }
    RefreshList(c, listIndex);
    RepaintPanel(c);
    if (save) JobListsSaveContext(c);
    return 1;
  });
}

extern "C" int JobsExportFiles(HWND mainWindow, const char *folder) {
  AppContext *c = ContextOf(mainWindow);
  if (!c || !folder || !*folder || !ValidList(c->currentList)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    JobListLock lock(c);
    SyncMarks(c, c->currentList);
    const char *last = folder;
    // Steps by whole characters, so a backslash byte that is the second half of a double-byte
    // character is not taken for a separator.
    for (const char *p = folder; *p; p = CharNextA(p)) last = p;
    const char *separator = *last == '\\' ? "" : "\\";
    int copied = 0;
    for (ExtElem *e = jChainelGetFirst(c->jobLists[c->currentList]); e; e = jExtElemGetNext(e)) {
      JobRecord *job = JobOfElem(e);
      if (!job || job->selected != 1) continue;
      if (lstrcmpiA(job->extension, ".shf") == 0 || lstrcmpiA(job->extension, ".maf") == 0) continue;
      char source[JOB_PATH_SIZE], target[MAX_PATH * 2];
      if (!JobSourcePath(job, source)) continue;
      // A path of MAX_PATH characters or more is skipped rather than cut short.
      if (snprintf(target, sizeof target, "%s%s%s", folder, separator, job->sourceFile) >= MAX_PATH) continue;
      // TRUE makes the copy fail when the target exists, so existing files are kept and not
      // counted.
      if (CopyFileA(source, target, TRUE)) ++copied;
    }
    return copied;
  });
}
