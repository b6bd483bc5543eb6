// The marked jobs of a list worked on as a whole, with the jobs left undone
// named: delete, discard pre-RIP data, move, export, duplicate.
#include "job_commands.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "job_folder.h"
#include "job_list.h"
#include "job_list_lock.h"
#include "no_throw.h"

namespace {

bool ListInRange(int list) { return list >= 0 && list < JOB_LIST_COUNT; }

// A context that has no window yet takes mainWindow here, since the view callbacks below are
// handed c->mainWindow. The result can be NULL, so each command tests it before use.
AppContext *MainContext(HWND mainWindow) {
  AppContext *c = AppContextGet(mainWindow);
  if (c && !c->mainWindow) c->mainWindow = mainWindow;
  return c;
}

// Elements are matched by id, not by address, and an empty worker slot is skipped.
bool HeldByWorker(const AppContext *c, const ExtElem *e) {
  for (const ExtElem *held : {c->runningPrintJob, c->runningPreRipJob})
    if (held && jExtElemIsEqual(held->id, e->id)) return true;
  return false;
}

// The marked elements of the list that no worker holds, in list order,
// the marks taken from the view first.
std::vector<ExtElem *> MarkedFree(AppContext *c, int list) {
  // Without a syncMarks callback the marks already in the job records are used as they stand.
  if (c->views.syncMarks) c->views.syncMarks(c->mainWindow, list);
  std::vector<ExtElem *> marked;
  for (ExtElem *e = jChainelGetFirst(c->jobLists[list]); e; e = jExtElemGetNext(e)) {
    JobRecord *job = JobOfElem(e);
    if (job && job->selected == 1 && !HeldByWorker(c, e)) marked.push_back(e);
  }
  return marked;
}

void Refresh(AppContext *c, int list) {
  if (c->views.refreshList) c->views.refreshList(c->mainWindow, list);
}

bool IsLayout(const JobRecord *job) {
  return lstrcmpiA(job->extension, ".shf") == 0 || lstrcmpiA(job->extension, ".maf") == 0;
}

// The export target of a job's source in folder, or "" when it does not fit.
std::string ExportTarget(const char *folder, const JobRecord *job) {
  // CharNextA steps over whole characters, so a double-byte character whose second byte equals a
  // backslash is not taken for a closing separator. "C:\out" and "a.pdf" give "C:\out\a.pdf",
  // while "C:\" gives "C:\a.pdf" without a doubled backslash.
  const char *last = folder;
  for (const char *p = folder; *p; p = CharNextA(p)) last = p;
  std::string target = std::string(folder) + (*last == '\\' ? "" : "\\") + job->sourceFile;
  // The longest path let through has MAX_PATH - 1 = 259 characters, which leaves room for the
  // terminating zero.
  return target.size() < MAX_PATH ? target : std::string();
}

// An empty path, ExportTarget's answer for one that does not fit, counts as not there, so such a
// job ends up among the failures.
bool FileThere(const std::string &path) {
  return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

extern "C" int JobFailureListClear(JobFailureList *failed) {
  if (!failed) return 0;
  failed->count = 0;
  failed->names[0] = '\0';
  return 1;
}

extern "C" int JobFailureListAdd(JobFailureList *failed, const JobRecord *job) {
  if (!failed || !job) return 0;
  // The count goes up even when the name no longer fits, so it can exceed the number of names
  // listed.
  ++failed->count;
  const size_t used = strlen(failed->names);
  const size_t need = strlen(job->sourceFile) + 1;
  const char *kMore = "...\n";
  if (strstr(failed->names, kMore)) return 1;
  // Room for the "...\n" marker is held back with each name: "a.pdf" needs 6 bytes with its line
  // end, plus 4 for the marker and one for the zero. Once the marker is in, later names are only
  // counted.
  if (used + need + strlen(kMore) < sizeof failed->names) {
    StrCatN(failed->names, sizeof failed->names, job->sourceFile);
    StrCatN(failed->names, sizeof failed->names, "\n");
  } else {
    StrCatN(failed->names, sizeof failed->names, kMore);
  }
  return 1;
}

// Returns how many jobs left the list, including those whose folder could not be deleted; these
// are also named in failed.
extern "C" int JobsDeleteMarked(HWND mainWindow, int list, JobDeletedFunc deleted, intptr_t user,
                                JobFailureList *failed) {
  AppContext *c = MainContext(mainWindow);
  JobFailureListClear(failed);
  if (!c || !ListInRange(list)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    std::vector<ExtElem *> taken;
    {
      JobListLock lock(c);
      for (ExtElem *e : MarkedFree(c, list)) {
        // An element that could not be detached still belongs to the list, so it must not reach
        // the destroy loop below.
        if (jChainelDetachElem(c->jobLists[list], e->id) < 0) continue;
        taken.push_back(e);
        // Called with the list lock held and the record still alive; the element is destroyed
        // further down, so the callback must not keep the pointer.
        if (deleted) deleted(e, user);
      }
      Refresh(c, list);
      JobListsSaveContext(c);
    }
    // The saved lists no longer name these folders: only now are they
    // deleted.
    for (ExtElem *e : taken) {
      JobRecord *job = JobOfElem(e);
      // A folder that is already gone is no failure. The name is added before the record is
      // destroyed, because it is read from the record.
      if (job && !JobFolderDelete(job, 1) && GetFileAttributesA(job->folder) != INVALID_FILE_ATTRIBUTES)
        JobFailureListAdd(failed, job);
      JobRecordDestroy(job);
      jExtElemDestroy(e);
    }
    return (int)taken.size();
  });
}

extern "C" int JobsDiscardPreRipMarked(HWND mainWindow, int list, JobFailureList *failed) {
  AppContext *c = MainContext(mainWindow);
  JobFailureListClear(failed);
  if (!c || !ListInRange(list)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    JobListLock lock(c);
    int done = 0;
    for (ExtElem *e : MarkedFree(c, list)) {
      JobRecord *job = JobOfElem(e);
      char folder[JOB_PATH_SIZE];
      // Asked before the discard, so that a job that had no pre-RIP folder counts as done even
      // when JobPreRipDiscard returns 0.
      const bool hasFolder = JobPreRipFolderPath(job, folder) && GetFileAttributesA(folder) != INVALID_FILE_ATTRIBUTES;
      if (!JobPreRipDiscard(job) && hasFolder)
        JobFailureListAdd(failed, job);
      else
        ++done;
    }
    Refresh(c, list);
    JobListsSaveContext(c);
    return done;
  });
}

extern "C" int JobsMoveMarked(HWND mainWindow, int32_t newState, int from, int to, const char *group,
                              JobFailureList *failed) {
  AppContext *c = MainContext(mainWindow);
  JobFailureListClear(failed);
  if (!c || !ListInRange(from) || !ListInRange(to)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    JobListLock lock(c);
    // Ids are copied as strings and looked up again after the move, so no element pointer has to
    // outlive JobsMove. The snapshot is taken only when from is the current list and differs from
    // to; otherwise no job is named in failed.
    std::vector<std::string> ids;
    if (c->currentList == from && from != to)
      for (ExtElem *e : MarkedFree(c, from)) ids.push_back(e->id);
    const int moved = JobsMove(mainWindow, newState, from, to, group);
    // A job whose folder could not be moved stays in its list.
    for (const std::string &id : ids) {
      // A negative index means that the job has left the source list, hence was moved.
      const int index = jChainelIndexOf(c->jobLists[from], id.c_str());
      if (index >= 0) JobFailureListAdd(failed, JobOfElem(jChainelGetElem(c->jobLists[from], index)));
    }
    return moved;
  });
}

extern "C" int JobsExportMarked(HWND mainWindow, const char *folder, JobFailureList *failed) {
  AppContext *c = MainContext(mainWindow);
  JobFailureListClear(failed);
  if (!c || !folder || !*folder || !ListInRange(c->currentList)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    JobListLock lock(c);
    struct Wanted {
      const JobRecord *job;
      std::string target;
      bool there;
    };
    std::vector<Wanted> wanted;
    for (ExtElem *e : MarkedFree(c, c->currentList)) {
      const JobRecord *job = JobOfElem(e);
      // Layout jobs are left out of the check, so they are never named as failed here.
      if (IsLayout(job)) continue;
      const std::string target = ExportTarget(folder, job);
      wanted.push_back({job, target, FileThere(target)});
    }
    const int copied = JobsExportFiles(mainWindow, folder);
    // A file found afterwards shows a fresh copy only if it was absent before, so a job whose
    // target already existed is named as well.
    for (const Wanted &w : wanted)
      if (w.there || !FileThere(w.target)) JobFailureListAdd(failed, w.job);
    return copied;
  });
}

extern "C" int JobsDuplicateMarked(HWND mainWindow, int list, int *count, JobFailureList *failed) {
  AppContext *c = MainContext(mainWindow);
  JobFailureListClear(failed);
  // Cleared before the argument checks, so the caller reads 0 after an early return too.
  if (count) *count = 0;
  if (!c || !ListInRange(list)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    JobListLock lock(c);
    // Taken before the run, so the list holds the originals in the order in which they are copied.
    const std::vector<ExtElem *> marked = MarkedFree(c, list);
    // With 5 marked jobs and made = 3, the entries at 3 and 4 are named as failed; a negative made
    // is treated as 0 and names all of them.
    int made = 0;
    const int result = JobsDuplicate(mainWindow, list, &made);
    if (count) *count = made;
    // The run copies the marked jobs in order and stops at a failure or a
    // cancel: the ones after the last copy were not duplicated.
    for (size_t i = made < 0 ? 0 : (size_t)made; i < marked.size(); ++i) JobFailureListAdd(failed, JobOfElem(marked[i]));
    return result;
  });
}
