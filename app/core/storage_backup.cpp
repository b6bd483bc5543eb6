// Backup sets of the stored jobs, local and in the cloud, and their
// restore into Storage. A set names in its list.rgs only the jobs that
// reached it, so a backup cut short (a failed copy, a dropped connection,
// a cancel) leaves a smaller set that restores whole.
#include "storage_backup.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "base.h"
#include "cloud_folders.h"
#include "job_folder.h"
#include "job_list.h"
#include "no_throw.h"
#include "text_field.h"

namespace {

// A list of its own; with owned records, they are destroyed with it.
class TempList {
 public:
  // With ownsRecords false the list borrows records that belong elsewhere, as the cloud backup
  // does with the stored jobs. With true it holds fresh copies, or the records read from a set.
  explicit TempList(bool ownsRecords) : list_(jChainelOpen()), owns_(ownsRecords) {}
  ~TempList() {
    if (!list_) return;
    // Taking the head off until nothing is left visits each element once; a borrowed record
    // outlives the element that pointed to it.
    while (ExtElem *e = jChainelRemoveElem(list_, 0)) {
      if (owns_) JobRecordDestroy(JobOfElem(e));
      jExtElemDestroy(e);
    }
    jChainelClose(list_);
  }
  TempList(const TempList &) = delete;
  TempList &operator=(const TempList &) = delete;
  JobList *get() const { return list_; }

 private:
  JobList *list_;
  bool owns_;
};

class Progress {
 public:
  Progress(HWND owner, const char *text) : p_(jProgressStart(owner)) { Set(0, text); }
  ~Progress() { jProgressEnd(p_); }
  void Step(const char *format, int done, int total) {
    char text[256];
    snprintf(text, sizeof text, AppLangConv(format), done, total);
    // The position is a whole percentage, rounded down: 3 of 8 gives 37. A total of 0 counts as
    // finished, which also avoids dividing by zero.
    Set(total ? 100 * done / total : 100, text);
  }
  // Without a dialog nothing can be cancelled and the work runs to its end. With one, any peek
  // result other than 1 makes the calling loop stop after the job it has just handled.
  bool Cancelled() { return p_ && jProgressPeek(p_) != 1; }

 private:
  void Set(int position, const char *text) {
    if (p_) jProgressSet(p_, position, AppLangConv(text));
  }
  ProgressDlgRecord *p_;
};

bool IsFolder(const char *path) {
  // A null or empty path takes the same way out as a path that does not exist.
  DWORD a = path && *path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The returned pointers still belong to list, so it must keep its records while they are in use.
// Gathering them first gives the total before the first job is copied.
std::vector<JobRecord *> TakingPart(JobList *list, int selectedOnly, const char *group) {
  std::vector<JobRecord *> jobs;
  for (ExtElem *e = jChainelGetFirst(list); e; e = jExtElemGetNext(e)) {
    JobRecord *job = JobOfElem(e);
    if (job && StorageJobTakesPart(job, selectedOnly, group)) jobs.push_back(job);
  }
  return jobs;
}

// The list written into a store file whole: cleared, the section, flushed.
int WriteList(JobList *list, const std::string &path) {
  HREGS store = jRegsOpen(path.c_str());
  if (!store) return 0;
  // Clearing first drops the entries of an earlier list at the same path, so the file names just
  // the jobs of this run.
  jRegsClear(store);
  int ok = JobListSaveSection(list, STORAGE_SECTION, store);
  // The flush stands on the left of && so that it runs even after a failed section save; either
  // failure makes the result 0.
  ok = jRegsFlush(store) && ok;
  jRegsClose(store);
  return ok ? 1 : 0;
}

// Copies each chosen job into a folder named by its ID below destination, then writes the list of
// the copies. The result is 1 once at least one job was copied and the list was written, so a
// caller sees a partial backup by comparing copied with total.
int BackupToFolder(AppContext *c, HWND owner, JobList *list, const char *destination, int selectedOnly,
                   const char *group, int *copiedOut, int *totalOut) {
  std::vector<JobRecord *> jobs = TakingPart(list, selectedOnly, group);
  const int total = (int)jobs.size();
  if (totalOut) *totalOut = total;
  if (total == 0) return 0;
  TempList copies(true);
  if (!copies.get()) return 0;
  int copied = 0;
  {
    Progress progress(owner, "バックアップ開始");
    for (JobRecord *job : jobs) {
      JobRecord *copy = JobRecordCreate();
      // Running out of records ends the loop, but the jobs copied so far still get their list
      // below.
      if (!copy) break;
      // The order matters: the folder must exist before files go into it, and the job joins the
      // list after its copy has succeeded. From then on copies owns the record.
      if (JobFolderCreate(copy, destination, job->id) && JobCopy(copy, job, c->env.preRipBackup) &&
          JobListAppend(copies.get(), copy)) {
        ++copied;
      } else {
        // The folder is deleted first, while the record that describes it still exists.
        JobFolderDelete(copy, 1);
        JobRecordDestroy(copy);
      }
      // The count is of successes, not attempts: with one failure among four jobs the bar ends at
      // 75.
      progress.Step("バックアップ中 %d/%d", copied, total);
      if (progress.Cancelled()) break;
    }
  }
  if (copiedOut) *copiedOut = copied;
  // With no copies the function leaves before WriteList, so a list already in destination is not
  // replaced by an empty one.
  if (copied == 0) return 0;
  return WriteList(copies.get(), std::string(destination) + "\\" + JOB_LIST_FILE);
}

int BackupToCloud(AppContext *c, HWND owner, JobList *list, const FtpConnectInfo *ftp, const char *name,
                  int selectedOnly, const char *group, int *uploadedOut, int *totalOut) {
  std::vector<JobRecord *> jobs = TakingPart(list, selectedOnly, group);
  const int total = (int)jobs.size();
  if (totalOut) *totalOut = total;
  if (total == 0) return 0;
  // The set's list names the jobs that reached the cloud, nothing else.
  TempList uploaded(false);
  if (!uploaded.get()) return 0;
  // A set called "A" has the root "/A/", and its job "J1" goes to "/A/J1/".
  const std::string root = std::string("/") + name + "/";
  int count = 0;
  for (JobRecord *job : jobs) {
    const std::string remote = root + job->id + "/";
    // A job whose upload fails is left out and the loop goes on with the next one. The list
    // borrows the stored record, so the record's own storage ID is what the set will name.
    if (CloudTreeUpload(ftp, job->folder, "prerip", remote.c_str(), owner) && JobListAppend(uploaded.get(), job))
      ++count;
  }
  if (uploadedOut) *uploadedOut = count;
  if (count == 0) return 0;
  // The list is first written to a local file, because the upload takes a path. It goes up after
  // the jobs, so it can name exactly those that arrived.
  const std::string temp = std::string(c->storageFolder) + "\\" + STORAGE_CLOUD_LIST_TEMP;
  int ok = WriteList(uploaded.get(), temp);
  if (ok) {
    FtpSession *session = jInetFtpOpen(ftp->host, ftp->account, ftp->phrase);
    ok = session && jInetFtpFileUpload(session, owner, temp.c_str(), (root + JOB_LIST_FILE).c_str());
    jInetFtpClose(session);
  }
  // The local list is removed whether or not it was written and uploaded.
  DeleteFileA(temp.c_str());
  return ok ? 1 : 0;
}

// Reads the set's list into records of its own, then copies each job into a new folder under
// storageFolder and appends it to stored. One restored job is enough for a result of 1;
// restoredOut tells how many there were.
int RestoreFromFolder(HWND owner, const char *storageFolder, JobList *stored, const char *source, int *restoredOut) {
  const std::string listPath = std::string(source) + "\\" + JOB_LIST_FILE;
  // A folder without a list is not a backup set; it is turned away before any store is opened.
  if (GetFileAttributesA(listPath.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  TempList read(true);
  if (!read.get()) return 0;
  HREGS store = jRegsOpen(listPath.c_str());
  if (!store) return 0;
  int ok = JobListLoadSection(STORAGE_SECTION, source, store, read.get());
  jRegsClose(store);
  const int total = jChainelGetNum(read.get());
  if (!ok || total <= 0) return 0;
  int restored = 0;
  {
    Progress progress(owner, "リストア開始");
    for (ExtElem *e = jChainelGetFirst(read.get()); e; e = jExtElemGetNext(e)) {
      JobRecord *job = JobOfElem(e);
      JobRecord *copy = JobRecordCreate();
      if (!copy) break;
      char name[JOB_ID_SIZE];
      // The job gets a new folder name instead of the ID it had in the set, so that it can stand
      // beside jobs already stored.
      if (job && NewStorageFolderName(storageFolder, name) && JobFolderCreate(copy, storageFolder, name) &&
          JobCopy(copy, job, 1)) {
        // A restored job starts unselected, whatever was copied from the set.
        copy->selected = 0;
        if (JobListAppend(stored, copy)) {
          ++restored;
          // The stored list owns the record now; clearing the pointer keeps the cleanup below from
          // destroying it.
          copy = NULL;
        }
      }
      if (copy) {
        JobFolderDelete(copy, 1);
        JobRecordDestroy(copy);
      }
      progress.Step("リストア中 %d/%d", restored, total);
      if (progress.Cancelled()) break;
    }
  }
  if (restoredOut) *restoredOut = restored;
  return restored > 0 ? 1 : 0;
}

// The local folder of a cloud restore: <Backup>\<last part of the remote
// folder>, refused unless that part is a plain name (a remote "/" or ".."
// would name Backup itself or a folder outside it).
bool CloudRestoreFolder(const char *backup, const char *remoteFolder, std::string *local) {
  std::string remote = remoteFolder;
  // One trailing slash is dropped, so "/sets/A/" and "/sets/A" both give "A". A lone "/" leaves an
  // empty name.
  if (!remote.empty() && remote.back() == '/') remote.pop_back();
  size_t slash = remote.rfind('/');
  std::string last = slash == std::string::npos ? remote : remote.substr(slash + 1);
  if (!IsPlainFileName(last.c_str())) return false;
  *local = std::string(backup) + "\\" + last;
  // The bound leaves room for the terminating zero in a MAX_PATH buffer.
  return local->size() < MAX_PATH;
}

int RestoreFromCloud(AppContext *c, HWND owner, const char *storageFolder, JobList *stored, const FtpConnectInfo *ftp,
                     const char *remoteFolder, int *restored) {
  std::string local;
  if (!CloudRestoreFolder(c->backupFolder, remoteFolder, &local)) return 0;
  if (!IsFolder(c->backupFolder) && !CreateDirectoryA(c->backupFolder, NULL)) return 0;
  if (!IsFolder(local.c_str()) && !CreateDirectoryA(local.c_str(), NULL)) return 0;
  // Emptied before the download, so that files from an earlier set do not mix with this one.
  FolderDeleteContents(local.c_str());
  int ok = CloudTreeDownload(ftp, remoteFolder, NULL, local.c_str(), owner) &&
           RestoreFromFolder(owner, storageFolder, stored, local.c_str(), restored);
  // The local copy is temporary and goes after success and failure alike. The contents go first
  // because RemoveDirectoryA removes just empty folders.
  FolderDeleteContents(local.c_str());
  RemoveDirectoryA(local.c_str());
  return ok ? 1 : 0;
}

// Two names of one folder (full paths compared without regard to case).
bool SameFolder(const char *a, const char *b) {
  char fa[MAX_PATH * 2], fb[MAX_PATH * 2];
  DWORD na = GetFullPathNameA(a, sizeof fa, fa, NULL), nb = GetFullPathNameA(b, sizeof fb, fb, NULL);
  // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small; in
  // both cases the names are compared as given.
  if (!na || na >= sizeof fa || !nb || nb >= sizeof fb) return lstrcmpiA(a, b) == 0;
  for (char *f : {fa, fb}) {
    // Trailing backslashes are stripped so that "C:\Jobs\" equals "C:\Jobs"; stopping at three
    // characters keeps the root "C:\" whole.
    size_t n = strlen(f);
    while (n > 3 && f[n - 1] == '\\') f[--n] = '\0';
  }
  return lstrcmpiA(fa, fb) == 0;
}

bool UsableFtp(const FtpConnectInfo *ftp) { return ftp && ftp->host[0]; }

}  // namespace

// A null or empty group means every group; otherwise the match is exact, including case. The
// selection counts just when selectedOnly is set, and then selected must be 1.
extern "C" int StorageJobTakesPart(const JobRecord *job, int selectedOnly, const char *group) {
  if (!job) return 0;
  if (group && group[0] && strcmp(job->group, group) != 0) return 0;
  return !selectedOnly || job->selected == 1 ? 1 : 0;
}

extern "C" int StorageBackupToFolder(AppContext *context, HWND owner, JobList *list, const char *destination,
                                     int selectedOnly, const char *group, int *copied, int *total) {
  // The counts are cleared before the checks, so a refused call also leaves them defined.
  if (copied) *copied = 0;
  if (total) *total = 0;
  if (!context || !list || !IsFolder(destination)) return 0;
  return NoThrowAt(__func__, 0, [&] { return BackupToFolder(context, owner, list, destination, selectedOnly, group, copied, total); });
}

extern "C" int StorageBackupToCloud(AppContext *context, HWND owner, JobList *list, const FtpConnectInfo *ftp,
                                    const char *name, int selectedOnly, const char *group, int *uploaded, int *total) {
  if (uploaded) *uploaded = 0;
  if (total) *total = 0;
  // Unlike the folder backup, this one requires an owner window. The name must be plain because it
  // becomes one level of the remote path.
  if (!context || !owner || !list || !UsableFtp(ftp) || !name || !IsPlainFileName(name)) return 0;
  return NoThrowAt(__func__, 0, [&] { return BackupToCloud(context, owner, list, ftp, name, selectedOnly, group, uploaded, total); });
}

extern "C" int StorageRestoreFromFolder(AppContext *context, HWND owner, const char *storageFolder, JobList *stored,
                                        const char *source, int *restored) {
  if (restored) *restored = 0;
  if (!context || !stored || !IsFolder(storageFolder) || !IsFolder(source)) return 0;
  // Restoring the storage folder from itself would read its own list and add every job a second
  // time.
  if (SameFolder(storageFolder, source)) return 0;
  return NoThrowAt(__func__, 0, [&] { return RestoreFromFolder(owner, storageFolder, stored, source, restored); });
}

extern "C" int StorageRestoreFromCloud(AppContext *context, HWND owner, const char *storageFolder, JobList *stored,
                                       const FtpConnectInfo *ftp, const char *remoteFolder, int *restored) {
  if (restored) *restored = 0;
  if (!context || !owner || !stored || !IsFolder(storageFolder) || !UsableFtp(ftp) || !remoteFolder ||
      !*remoteFolder)
    return 0;
  return NoThrowAt(__func__, 0, [&] { return RestoreFromCloud(context, owner, storageFolder, stored, ftp, remoteFolder, restored); });
}

extern "C" int StorageBackupName(const SYSTEMTIME *t, char *name, int size) {
  if (!t || !name || size < 1) return 0;
  // 5 March 2024, 09:07:02.045 gives "20240305_090702_0045_JobBackup": 30 characters, so size must
  // be at least 31.
  int n = snprintf(name, (size_t)size, "%04d%02d%02d_%02d%02d%02d_%04d_JobBackup", t->wYear, t->wMonth, t->wDay,
                   t->wHour, t->wMinute, t->wSecond, t->wMilliseconds);
  // snprintf returns the full length even when it had to cut, so n >= size means the name is
  // incomplete.
  return n > 0 && n < size ? 1 : 0;
}
