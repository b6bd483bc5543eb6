// The main window's commands on the marked jobs of the list shown: delete,
// reorder, move to the waiting or printed list, store under a group,
// export the source files, duplicate, discard pre-RIP data. Each refuses
// a first selected job that a worker holds, skips the other held jobs, and
// names the jobs it could not do.
#include <stdio.h>
#include <string.h>

#include <string>

#include "app_helpers.h"
#include "folder_browse.h"
#include "job_commands.h"
#include "job_commands_internal.h"
#include "job_commands_ui.h"
#include "job_list.h"
#include "job_list_lock.h"
#include "job_list_view.h"
#include "job_state.h"
#include "progress.h"
#include "settings_dialogs.h"
#include "varnic.h"

namespace {

// JobCommandSetDialogs(NULL) goes back to these defaults; gDialogs starts as a copy of them, so
// changing it leaves the defaults intact.
const JobCommandDialogs kSettingsDialogs = {RipSetupDialog, GroupSelectDialog};
JobCommandDialogs gDialogs = kSettingsDialogs;  // user-interface thread

// Elements are compared by id, not by address. A NULL on either side gives false, so an idle
// worker's empty slot never matches the selected job.
bool SameElem(const ExtElem *a, const ExtElem *b) { return a && b && jExtElemIsEqual(a->id, b->id); }

// The language's text of a format with one number.
std::string Counted(const char *format, int count) {
  // The format is looked up in the language table first, so each translation must keep exactly one
  // %d. Text beyond 511 bytes is cut.
  char text[512];
  snprintf(text, sizeof text, AppLangConv(format), count);
  return text;
}

// The text, and when jobs were left undone the note and their names.
std::string WithFailures(const std::string &text, const char *note, const JobFailureList &failed) {
  // Without failures the text comes back unchanged. An empty text puts the note at the very start,
  // without the blank line; Delete, MoveReport and DiscardPreRip use it that way.
  if (failed.count == 0) return text;
  std::string all = text;
  if (!all.empty()) all += "\n\n";
  return all + AppLangConv(note) + "\n" + failed.names;
}

// The failures to the log at WARN, one line a job.
void LogFailures(AppContext *c, const char *text, const JobFailureList &failed) {
  if (failed.count == 0) return;
  std::string names = failed.names;
  // Line breaks between names become ", " and one at the very end is dropped: "A\nB\n" turns into
  // "A, B". The search resumes at the replaced position, which no longer holds a line break, so
  // the loop ends.
  for (size_t at = 0; (at = names.find('\n', at)) != std::string::npos;) names.replace(at, 1, at + 1 < names.size() ? ", " : "");
  CommandLog(c, NULL, LOG_WARN, (std::string(AppLangConv(text)) + ": " + names).c_str());
}

// Refilling puts the combo box back on its first entry, "show all". Without a combo box nothing
// happens and the result is 0.
int RefreshGroupFilter(HWND window, AppContext *c) {
  return c->parts.groupFilter ? StorageGroupComboFill(window, c->parts.groupFilter, 1) : 0;
}

void RepaintPanel(AppContext *c) {
  if (c->parts.jobPanel) InvalidateRect(c->parts.jobPanel, NULL, TRUE);
}

void LogDeleted(ExtElem *job, intptr_t user) {
  CommandLogJob((AppContext *)user, job, LOG_INFO, AppLangConv("ジョブを削除しました"));
}

// Looking up the first selected job also copies the view's selection into the jobs' marks, and
// JobsDeleteMarked then works on those marks. The result is 1 only when every folder went; 0 can
// still mean that some jobs were deleted.
int Delete(HWND window, AppContext *c) {
  ExtElem *first = JobListGetFirstSelected(window, c->currentList);
  if (!first) return 0;
  ExtElem *print = NULL, *preRip = NULL;
  JobRunningSlots(c, &print, &preRip);
  const char *refusal = SameElem(first, print)    ? "印刷中のジョブは削除できません。"
                        : SameElem(first, preRip) ? "プレRIP中のジョブは削除できません。"
                                                               : NULL;
  if (refusal) {
    CommandMessage(window, c, AppLangConv(refusal), AppLangConv("削除エラー"), MB_OK | MB_ICONERROR);
    return 0;
  }
  // "No" is the default button, so a stray Enter does not delete anything.
  if (CommandMessage(window, c, AppLangConv("選択されたジョブを削除しますか？"), AppLangConv("削除確認"),
                     MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
    return 0;
  JobFailureList failed;
  // The list number is read once, after the question was answered, so the deletion and the group
  // refill below concern the same list.
  const int list = c->currentList;
  JobsDeleteMarked(window, list, LogDeleted, (intptr_t)c, &failed);
  RepaintPanel(c);
  if (list == JOB_LIST_STORAGE) RefreshGroupFilter(window, c);
  // Sent before the failures are reported, so the commands' state is already up to date while the
  // message box is open.
  SendMessageA(window, WM_COMMAND, IDM_REFRESH_STATE, 0);
  if (failed.count == 0) return 1;
  LogFailures(c, "ジョブフォルダを削除できませんでした", failed);
  CommandMessage(window, c, WithFailures("", "次のジョブのフォルダを削除できませんでした。", failed).c_str(),
                 AppLangConv("削除エラー"), MB_OK | MB_ICONERROR);
  return 0;
}

// Up and down give a direction of -1 or 1 and no anchor. Top and bottom give 0 and an anchor
// element, with the last argument choosing the side: before the first element, or after the last
// one. A row drop in the view uses the same anchored form.
int Reorder(HWND window, AppContext *c, UINT id) {
  JobList *list = c->jobLists[c->currentList];
  switch (id) {
    case IDM_UP:
      return JobsReorder(window, -1, NULL, 0);
    case IDM_DOWN:
      return JobsReorder(window, 1, NULL, 0);
    case IDM_TOP:
      return JobsReorder(window, 0, jChainelGetFirst(list), 0);
    default:
      return JobsReorder(window, 0, jChainelGetLast(list), 1);
  }
}

// Reports the jobs a move left where they were; 1 when there were none.
int MoveReport(HWND window, AppContext *c, const JobFailureList &failed) {
  if (failed.count == 0) return 1;
  LogFailures(c, "ジョブを移動できませんでした", failed);
  CommandMessage(window, c, WithFailures("", "次のジョブを移動できませんでした。", failed).c_str(), c->caption,
                 MB_OK | MB_ICONERROR);
  return 0;
}

// Leaving the stored list can take the last job out of a group, and the group combo box is built
// from the stored jobs, so it is filled again.
int Move(HWND window, AppContext *c, int to) {
  const int from = c->currentList;
  JobFailureList failed;
  JobsMoveMarked(window, JOB_STATE_IDLE, from, to, NULL, &failed);
  if (from == JOB_LIST_STORAGE) RefreshGroupFilter(window, c);
  return MoveReport(window, c, failed);
}

// Jobs from another list are moved into storage and given the group on the way. Jobs already in
// storage stay there and only their groupName changes.
int Store(HWND window, AppContext *c) {
  if (!JobListGetFirstSelected(window, c->currentList)) return 0;
  if (!gDialogs.groupSelect) return CommandNotAvailable(window, c);
  char group[JOBLIST_GROUP_SIZE] = "";
  int chosen;
  {
    // The inner block ends the design bracket as soon as the dialog has closed, before any job is
    // touched or a message shown.
    DesignBracket bracket(window, c);
    chosen = gDialogs.groupSelect(window, c, group);
  }
  if (chosen != 1) return 0;
  if (c->currentList != JOB_LIST_STORAGE) {
    JobFailureList failed;
    JobsMoveMarked(window, JOB_STATE_STORED, c->currentList, JOB_LIST_STORAGE, group, &failed);
    return MoveReport(window, c, failed);
  }
  JobsSetProperty(window, JOB_LIST_STORAGE, "groupName", group, 0, 1);
  RefreshGroupFilter(window, c);
  // The refill has just set the combo box to "show all", so the view's filter is emptied to agree
  // with it. The filter only takes effect on a refill, hence the refresh after it.
  JobListViewSetGroupFilter(c->parts.listViews[JOB_LIST_STORAGE], "");
  JobListRefreshView(window, JOB_LIST_STORAGE, 0);
  return 1;
}

int Export(HWND window, AppContext *c) {
  char folder[MAX_PATH] = "";
  int chosen;
  {
    DesignBracket bracket(window, c);
    chosen = FolderBrowseDialog(window, NULL, folder, sizeof folder, 0, AppLangConv("保存先フォルダを選択して下さい。"));
  }
  if (!chosen) return 0;
  const DWORD a = GetFileAttributesA(folder);
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it has to be ruled out
  // before that bit is tested.
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) {
    CommandMessage(window, c, AppLangConv("無効なフォルダです。"), AppLangConv("エクスポートエラー"), MB_OK | MB_ICONERROR);
    return 0;
  }
  JobFailureList failed;
  const int copied = JobsExportMarked(window, folder, &failed);
  const std::string text =
      WithFailures(Counted("%d個のファイルをコピーしました。", copied), "次のジョブのファイルはコピーできませんでした。", failed);
  LogFailures(c, "ファイルをコピーできませんでした", failed);
  CommandMessage(window, c, text.c_str(), AppLangConv("エクスポート結果"),
                 MB_OK | (failed.count ? MB_ICONWARNING : MB_ICONINFORMATION));
  // One failure is enough for 0: with three files copied and one job failed, the operator sees the
  // count with a warning icon and the caller gets 0.
  return failed.count ? 0 : 1;
}

// Returns 0 only when refused because a progress is active; once the duplication has been tried
// the result is 1, whatever came of it.
int CopyJobs(HWND window, AppContext *c) {
  if (jPgs_GetActive()) {
    CommandMessage(window, c, AppLangConv("他の処理中はコピーできません。"), c->caption, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  JobFailureList failed;
  int count = 0;
  const int list = c->currentList;
  // A nonzero result can still come with failures, for instance two jobs copied and one not. The
  // lists are therefore refreshed and saved first, and the message gives both the count and the
  // names left out.
  if (JobsDuplicateMarked(window, list, &count, &failed)) {
    JobListRefreshView(window, list, 0);
    JobListsSave(window);
    CommandLog(c, NULL, LOG_INFO, Counted("%d個のジョブをコピーしました", count).c_str());
    LogFailures(c, "ジョブのコピーに失敗しました", failed);
    CommandMessage(window, c,
                   WithFailures(Counted("%d個のジョブをコピーしました。", count), "次のジョブはコピーされませんでした。", failed)
                       .c_str(),
                   c->caption, MB_OK | (failed.count ? MB_ICONWARNING : MB_ICONINFORMATION));
  } else {
    CommandLog(c, NULL, LOG_WARN, AppLangConv("ジョブのコピーに失敗しました"));
  }
  return 1;
}

// Follows the same order as Delete: the lookup sets the marks, a first job held by a worker is
// refused, then the question is asked.
int DiscardPreRip(HWND window, AppContext *c) {
  ExtElem *first = JobListGetFirstSelected(window, c->currentList);
  if (!first) return 0;
  ExtElem *print = NULL, *preRip = NULL;
  JobRunningSlots(c, &print, &preRip);
  const char *refusal = SameElem(first, print) ? "印刷中ジョブのプレRIP済みデータは破棄できません。"
                        : SameElem(first, preRip)
                            ? "プレRIP中ジョブのプレRIP済みデータは破棄できません。"
                            : NULL;
  if (refusal) {
    CommandMessage(window, c, AppLangConv(refusal), AppLangConv("プレRIP済みデータ破棄エラー"), MB_OK | MB_ICONERROR);
    return 0;
  }
  if (CommandMessage(window, c, AppLangConv("選択されたジョブのプレRIP済みデータを破棄しますか？"),
                     AppLangConv("プレRIP済みデータ破棄確認"), MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
    return 0;
  JobFailureList failed;
  JobsDiscardPreRipMarked(window, c->currentList, &failed);
  if (failed.count == 0) return 1;
  LogFailures(c, "プレRIP済みデータを破棄できませんでした", failed);
  CommandMessage(window, c, WithFailures("", "次のジョブのプレRIP済みデータを破棄できませんでした。", failed).c_str(),
                 AppLangConv("プレRIP済みデータ破棄エラー"), MB_OK | MB_ICONERROR);
  return 0;
}

}  // namespace

// The result is 0 each time, so a command can return this call directly as its own refusal.
int CommandNotAvailable(HWND window, AppContext *c) {
  CommandMessage(window, c, AppLangConv("この機能はこのバージョンでは使用できません。"), c->caption,
                 MB_OK | MB_ICONINFORMATION);
  return 0;
}

// The reference is to the live record, so a later JobCommandSetDialogs shows through it.
const JobCommandDialogs &CommandDialogs() { return gDialogs; }

extern "C" int JobCommandSetDialogs(const JobCommandDialogs *dialogs) {
  // The record is copied, so the caller's may go away afterwards. A record with a NULL groupSelect
  // makes Store show the not-available notice.
  gDialogs = dialogs ? *dialogs : kSettingsDialogs;
  return 1;
}

// -1 means that the id is no job command or that there is no usable context; the commands handled
// here answer with their own results.
extern "C" LRESULT JobCommandRun(HWND window, UINT id, UINT code, LPARAM lParam) {
  (void)code;
  (void)lParam;
  AppContext *c = AppContextGet(window);
  if (!c) return -1;
  // Checked once for all commands below, which index jobLists and listViews with currentList
  // without testing it again.
  if (c->currentList < 0 || c->currentList >= JOB_LIST_COUNT) return -1;
  switch (id) {
    case IDM_DELETE:
      return Delete(window, c);
    case IDM_UP:
    case IDM_DOWN:
    case IDM_TOP:
    case IDM_BOTTOM:
      return Reorder(window, c, id);
    case IDM_READY:
      return Move(window, c, JOB_LIST_READY);
    case IDM_FINISH:
      return Move(window, c, JOB_LIST_FINISH);
    case IDM_STORE:
      return Store(window, c);
    case IDM_EXPORT:
      return Export(window, c);
    case IDM_COPY_JOBS:
      return CopyJobs(window, c);
    case IDM_DISCARD_PRERIP:
      return DiscardPreRip(window, c);
    case IDM_SETPRINT:
      return JobSetPrintCommand(window, c);
    case IDM_SETUP_MCN:
      return JobSetupMachineCommand(window, c);
    case IDM_SETRIP:
      return JobSetRipCommand(window, c);
    case IDM_IMPORT:
      return JobImportCommand(window, c);
  }
  return -1;
}
