// The commands of the stored jobs' backup and restore, and the download of
// the log folder. A backup that reached only some of its jobs says so, as
// "n of m", and logs it as a warning.
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "app_helpers.h"
#include "job_commands_ui.h"
#include "folder_browse.h"
#include "job_list.h"
#include "job_list_view.h"
#include "no_throw.h"
#include "storage_backup.h"
#include "storage_commands.h"

namespace {

// Carries out backup and restore of the stored jobs and copies the log folder, asking the user for
// each choice first. Backup counts the jobs that take part, confirms, picks a local or cloud
// target and hands over to the storage functions; restore picks a source, runs, then refreshes and
// saves the job lists. Cancelling a question ends the command with 0 before any copying starts.
// The exported commands check their pointers and run the work inside NoThrowAt, because the
// helpers use std::string, which can throw.
const char kBackupTitle[] = "保管ジョブのバックアップ";
const char kNoJobs[] = "バックアップするジョブが見つかりません。";

// Looks up both strings in the language table, so it takes fixed texts; messages with numbers
// filled in go to CommandMessage directly.
int Say(HWND window, AppContext *c, const char *text, const char *title, UINT type) {
  return CommandMessage(window, c, AppLangConv(text), AppLangConv(title), type);
}

// Gives an empty string when there is no combo, when nothing or the first entry is selected, or
// when the name would not fit.
std::string ChosenGroup(AppContext *c) {
  char group[JOB_PATH_SIZE] = "";
  HWND combo = c->parts.groupFilter;
  if (!combo) return "";
  const int index = (int)SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // The length excludes the terminator, hence the strict comparison: a name of exactly sizeof
  // group characters would overrun the buffer by one.
  if (index > 0 && SendMessageA(combo, CB_GETLBTEXTLEN, index, 0) < (LRESULT)sizeof group)
    SendMessageA(combo, CB_GETLBTEXT, index, (LPARAM)group);
  return group;
}

std::string ProposedName() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[64];
  StorageBackupName(&now, name, sizeof name);
  return name;
}

// The local backup folder <parent>\<name>, made and emptied (after asking)
// when it holds anything; false stops the backup.
bool LocalDestination(HWND window, AppContext *c, std::string *destination) {
  char parent[MAX_PATH] = "";
  // Starts at the folder remembered from the last backup, or passes NULL if there is none.
  if (!FolderBrowseDialog(window, c->env.backupFolder[0] ? c->env.backupFolder : NULL, parent, sizeof parent,
                          BIF_RETURNONLYFSDIRS, AppLangConv("バックアップ先の親フォルダを選択して下さい。")))
    return false;
  char name[STORAGE_NAME_SIZE];
  StrCopyN(name, sizeof name, ProposedName().c_str());
  if (!BackupDirNameDialog(name, window)) return false;
  // Remembered only once both dialogs are confirmed, so a cancelled name leaves the old folder in
  // the settings.
  StrCopyN(c->env.backupFolder, sizeof c->env.backupFolder, parent);
  std::string folder = parent;
  // A drive root such as "D:\" already ends in a backslash, while "D:\jobs" does not; the test
  // avoids doubling it.
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  folder += name;
  // MAX_PATH is 260 and counts the terminator, so 259 characters is the longest path accepted.
  if (folder.size() >= MAX_PATH) return false;
  // An existing path is used as it is. CreateDirectoryA makes only the last level, so the parent
  // must be there already.
  if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryA(folder.c_str(), NULL))
    return false;
  if (FolderCountEntries(folder.c_str(), 1, NULL, NULL) > 0) {
    // The second button, No, is the default, because Yes deletes what the folder holds.
    if (Say(window, c, "指定されたフォルダは空ではありません。\nフォルダを空にしてよろしいですか？", kBackupTitle,
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      return false;
    FolderDeleteContents(folder.c_str());
  }
  *destination = folder;
  return true;
}

int Backup(HWND window, AppContext *c) {
  JobList *list = c->jobLists[JOB_LIST_STORAGE];
  if (!list || jChainelGetNum(list) <= 0) {
    Say(window, c, kNoJobs, kBackupTitle, MB_OK | MB_ICONSTOP);
    return 0;
  }
  // Must come before the loop below, which reads job->selected to decide what the backup covers.
  if (c->parts.listViews[JOB_LIST_STORAGE]) JobListViewSyncMarks(c->parts.listViews[JOB_LIST_STORAGE]);
  const std::string group = ChosenGroup(c);
  int shown = 0, selected = 0;
  for (ExtElem *e = jChainelGetFirst(list); e; e = jExtElemGetNext(e)) {
    JobRecord *job = JobOfElem(e);
    // The 0 counts jobs whether selected or not, within the chosen group. With five jobs shown and
    // two selected, the backup is limited to the two; with none selected, it covers all five.
    if (!StorageJobTakesPart(job, 0, group.c_str())) continue;
    ++shown;
    if (job->selected == 1) ++selected;
  }
  const char *question =
      selected ? "選択されたジョブを対象にバックアップをおこないます。\nバックアップを開始してよろしいですか？\n\n"
                 "※バックアップには時間がかかります。"
      : shown  ? "表示中のジョブを対象にバックアップをおこないます。\nバックアップを開始してよろしいですか？\n\n"
                 "※バックアップには時間がかかります。"
               : NULL;
  // Reached when the list has jobs but none takes part, for example under the chosen group.
  if (!question) {
    Say(window, c, kNoJobs, kBackupTitle, MB_OK | MB_ICONSTOP);
    return 0;
  }
  if (Say(window, c, question, kBackupTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  int type = 0;
  if (!BackupTypeDialog(&type, window)) return 0;
  std::string destination;
  char name[STORAGE_NAME_SIZE];
  if (type == 0) {
    if (!LocalDestination(window, c, &destination)) return 0;
    // Takes the part after the last backslash, "D:\jobs\B1" giving "B1", so that the closing log
    // line can use name for both kinds of target.
    StrCopyN(name, sizeof name, destination.substr(destination.rfind('\\') + 1).c_str());
  } else {
    StrCopyN(name, sizeof name, ProposedName().c_str());
    if (!BackupDirNameDialog(name, window)) return 0;
  }
  // Logged only after the last question, so cancelled backups leave no start entry.
  CommandLog(c, NULL, LOG_INFO, AppLangConv("ジョブのバックアップを開始します"));
  int copied = 0, total = 0;
  // ok alone does not mean complete: copied and total are compared afterwards to tell a full
  // backup from a partial one. selected > 0 says whether to restrict the run to selected jobs.
  const int ok = type == 0 ? StorageBackupToFolder(c, window, list, destination.c_str(), selected > 0,
                                                   group.c_str(), &copied, &total)
                           : StorageBackupToCloud(c, window, list, &c->env.ftp, name, selected > 0, group.c_str(),
                                                  &copied, &total);
  char text[512];
  if (ok && copied == total) {
    Say(window, c, "バックアップが完了しました。", "ジョブのバックアップ", MB_OK | MB_ICONINFORMATION);
    snprintf(text, sizeof text, AppLangConv("ジョブのバックアップが完了しました(%d個)"), copied);
    CommandLog(c, NULL, LOG_INFO, text);
  } else if (ok) {
    // The total comes first and the copied count second, following the Japanese word order; a
    // translation must keep the two %d in that order. With 3 of 5 copied, the arguments are 5, 3.
    snprintf(text, sizeof text, AppLangConv("バックアップできたジョブは%d個中%d個です。\n残りのジョブはバックアップされていません。"),
             total, copied);
    CommandMessage(window, c, text, AppLangConv("ジョブのバックアップ"), MB_OK | MB_ICONEXCLAMATION);
    snprintf(text, sizeof text, AppLangConv("ジョブのバックアップは一部のみ完了しました(%d個中%d個)"), total, copied);
    CommandLog(c, NULL, LOG_WARN, text);
  } else {
    Say(window, c, "バックアップに失敗しました。", "ジョブのバックアップ", MB_OK | MB_ICONEXCLAMATION);
    CommandLog(c, NULL, LOG_WARN, AppLangConv("ジョブのバックアップに失敗しました"));
    return 0;
  }
  snprintf(text, sizeof text, AppLangConv("バックアップ先フォルダ名: %s"), name);
  CommandLog(c, NULL, LOG_INFO, text);
  // A partial backup also returns 1; the difference shows only in the message and the log level.
  return 1;
}

int Restore(HWND window, AppContext *c) {
  int type = 0;
  if (!RestoreTypeDialog(&type, window)) return 0;
  char source[MAX_PATH] = "";
  if (type == 0) {
    if (!FolderBrowseDialog(window, c->env.backupFolder[0] ? c->env.backupFolder : NULL, source, sizeof source,
                            BIF_RETURNONLYFSDIRS, AppLangConv("リストア対象となるフォルダを選択して下さい。")))
      return 0;
  } else if (!CloudFolderSelectDialog(window, &c->env.ftp, "/", source)) {
    return 0;
  }
  CommandLog(c, NULL, LOG_INFO, AppLangConv("ジョブのリストアを開始します"));
  JobList *stored = c->jobLists[JOB_LIST_STORAGE];
  int restored = 0;
  const int ok = type == 0 ? StorageRestoreFromFolder(c, window, c->storageFolder, stored, source, &restored)
                           : StorageRestoreFromCloud(c, window, c->storageFolder, stored, &c->env.ftp, source, &restored);
  if (ok) {
    Say(window, c, "リストアが完了しました。", "ジョブのリストア", MB_OK | MB_ICONINFORMATION);
    char text[256];
    snprintf(text, sizeof text, AppLangConv("ジョブのリストアが完了しました(%d個)"), restored);
    CommandLog(c, NULL, LOG_INFO, text);
  } else {
    Say(window, c, "リストアに失敗しました。", "ジョブのリストア", MB_OK | MB_ICONEXCLAMATION);
    CommandLog(c, NULL, LOG_WARN, AppLangConv("ジョブのリストアに失敗しました"));
  }
  // Runs after a failed restore as well, so that the view, the saved lists and the window state
  // follow whatever the list now holds. Only a cancelled choice skips it.
  JobListRefreshView(window, JOB_LIST_STORAGE, 1);
  JobListsSave(window);
  if (c->parts.jobPanel) InvalidateRect(c->parts.jobPanel, NULL, TRUE);
  SendMessageA(window, WM_COMMAND, IDM_REFRESH_STATE, 0);
  return ok;
}

int LogDownload(HWND window, AppContext *c) {
  const std::string logs = std::string(c->programFolder) + "\\log";
  // Without a log folder the command ends before asking for a target.
  DWORD a = GetFileAttributesA(logs.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  char destination[MAX_PATH] = "";
  // Passes no BIF_RETURNONLYFSDIRS, so an item outside the file system can be picked; the folder
  // test below is what turns it down.
  if (!FolderBrowseDialog(window, NULL, destination, sizeof destination, 0,
                          AppLangConv("保存先フォルダを選択して下さい。")))
    return 0;
  if (!jFilesTestFolder(destination)) {
    Say(window, c, "無効なフォルダです。", "ログのダウンロード", MB_OK | MB_ICONSTOP);
    return 0;
  }
  // The destination is the first argument and the source the second.
  if (!FolderCopy(destination, logs.c_str(), NULL)) return 0;
  Say(window, c, "ログファイルをコピーしました。", "ログのダウンロード", MB_OK | MB_ICONINFORMATION);
  return 1;
}

}  // namespace

extern "C" int StorageBackupCommand(HWND mainWindow, AppContext *c) {
  if (!mainWindow || !c) return 0;
  return NoThrowAt(__func__, 0, [&] { return Backup(mainWindow, c); });
}

extern "C" int StorageRestoreCommand(HWND mainWindow, AppContext *c) {
  if (!mainWindow || !c) return 0;
  return NoThrowAt(__func__, 0, [&] { return Restore(mainWindow, c); });
}

extern "C" int LogDownloadCommand(HWND mainWindow, AppContext *c) {
  if (!mainWindow || !c) return 0;
  return NoThrowAt(__func__, 0, [&] { return LogDownload(mainWindow, c); });
}
