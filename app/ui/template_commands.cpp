// The main window's template commands: registering the machine of a job
// (or of the environment) as a new template, and the template editor.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "app_helpers.h"
#include "current_template.h"
#include "dialog_common.h"
#include "job_folder.h"
#include "job_list.h"
#include "job_list_view.h"
#include "no_throw.h"
#include "output_machines.h"
#include "template_dialogs_internal.h"

namespace {

const char kRegisterCaption[] = "取込テンプレートの登録";


// name must hold 64 bytes. The stamp, like " (2024-05-01 09:08:07)", takes 22 bytes, so a machine
// name of up to 41 bytes keeps it whole within 63; with a longer one the last copy cuts the end of
// the stamp.
void ProposedName(char *name, const char *machine) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[128], stamp[64];
  StrCopyN(text, 64, machine);
  snprintf(stamp, sizeof stamp, " (%04d-%02d-%02d %02d:%02d:%02d)", now.wYear, now.wMonth, now.wDay, now.wHour,
           now.wMinute, now.wSecond);
  StrCatN(text, sizeof text, stamp);
  StrCopyN(name, 64, text);
}

}  // namespace

// Opening is tried only when loading fails. After a true result the callers here end with
// jPdeviceCloseMachine on the same entry.
bool MachineReadyForSetup(MachineEntry *entry) { return jPdeviceLoadMachine(entry) || jPdeviceOpenMachine(entry); }

// The caller owns the list and frees it with MachineListFree. NULL stands for a failed load as
// well as for a filter that returned 0, in which case the list is freed here.
MachineList *FilteredMachines(const AppContext *c) {
  MachineList *machines = MachineListLoad(c->printerFolder);
  if (machines && !MachineListFilter(machines, MACHINE_KIND_MASK)) {
    MachineListFree(machines);
    return NULL;
  }
  return machines;
}

// Writes the whole list to the table file in the template folder and passes on TemplateListSave's
// result.
int TemplateTableSave(AppContext *c) {
  char path[MAX_PATH * 2];
  snprintf(path, sizeof path, "%s\\%s", c->templateFolder, TEMPLATE_TABLE_FILE);
  return TemplateListSave(c->templates, path);
}

// Asks for name and options, then builds the template: new ID, folder, captured machine set-up,
// owner and title, insertion into the list. job may be NULL; from is then the text naming the
// source in the log. Returns 1 only when the template is in the list, and a cancelled dialog gives
// 0 without a log entry.
int TemplateRegisterMachine(HWND owner, AppContext *c, const MachineEntry *entry, JobRecord *job, const char *from) {
  TemplateRegisterRequest request = {};
  ProposedName(request.name, entry->machineName);
  if (!TemplateRegisterDialog(owner, &request)) return 0;
  LogHandlerContext log = UserLogContext(c);
  char text[512];
  ImportTemplate *t = TemplateCreate();
  if (!t) {
    snprintf(text, sizeof text, job ? "%s <ID: %s>" : "%s <%s>", AppLangConv("取込テンプレートへの登録に失敗"),
             job ? job->id : AppLangConv(from));
    LogHandler((intptr_t)&log, LOG_WARN, text);
    return 0;
  }
  char id[TEMPLATE_ID_SIZE];
  bool done = false;
  // The steps are nested so that each runs only if the one before succeeded; done is set solely by
  // the insertion, and a failure anywhere above it ends in the clean-up below.
  if (TemplateIdNew(id, c->templates, TEMPLATE_LIMIT) && TemplateFolderCreate(t, c->templateFolder, id)) {
    MachineEntry e = *entry;
    if (MachineReadyForSetup(&e)) {
      // The job's settings have to reach the machine before the capture, because the capture reads
      // the template's contents from e. Without a job the machine is captured as it was opened.
      if (job) JobSendToMachine(job, &e);
      if (TemplateCaptureMachine(t, &e)) {
        TemplateSetOwner(t, request.share == 1 ? "" : c->env.loginUser.id);
        TemplateSetTitle(t, request.name);
        done = TemplateListInsertSorted(c->templates, t) != 0;
      }
      jPdeviceCloseMachine(&e);
    }
  }
  if (!done) {
    // The template is not in the list on this path, so it is still owned here; its folder is
    // deleted through it before it is freed. After success the list keeps it.
    TemplateFolderDelete(t, 1);
    TemplateFree(t);
    Notice(owner, "取込テンプレートへの登録は正しく行われませんでした。", kRegisterCaption, MB_OK | MB_ICONEXCLAMATION);
    snprintf(text, sizeof text, job ? "%s <ID: %s>" : "%s <%s>", AppLangConv("取込テンプレートへの登録に失敗"),
             job ? job->id : AppLangConv(from));
    LogHandler((intptr_t)&log, LOG_WARN, text);
    return 0;
  }
  // Done only after the insertion, so the user's default cannot name a template whose registration
  // failed.
  if (request.makeDefault == 1) StrCopyN(c->env.loginUser.option, sizeof c->env.loginUser.option, t->id);
  TemplateTableSave(c);
  Notice(owner, "取込テンプレートへの登録が完了しました。", kRegisterCaption, MB_OK);
  if (job)
    snprintf(text, sizeof text, "%s <NAME: %s by ID: %s>", AppLangConv("取込テンプレートへの登録に成功"), t->title,
             job->id);
  else
    snprintf(text, sizeof text, "%s <NAME: %s, FROM: %s>", AppLangConv("取込テンプレートへの登録に成功"), t->title,
             AppLangConv(from));
  LogHandler((intptr_t)&log, LOG_INFO, text);
  return 1;
}

// Registers the machine of the first selected job; further selected jobs are ignored. The limit is
// tested before the dialog opens, so the user does not type a name in vain.
extern "C" int TemplateRegisterCommand(AppContext *c, HWND main) {
  if (!c || !c->templates) return 0;
  return NoThrowAt(__func__, 0, [&] {
    DesignBracket bracket(main, c->design);
    if (TemplateListCount(c->templates) >= TEMPLATE_LIMIT) {
      Notice(main,
             "取込テンプレートの登録数上限に達しました。\n登録済みの取込テンプレートを削除してから再度登録しなおしてください。",
             kRegisterCaption, MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
    ExtElem *first = JobListGetFirstSelected(main, c->currentList);
    JobRecord *job = first ? JobOfElem(first) : NULL;
    MachineList *machines = job ? FilteredMachines(c) : NULL;
    MachineEntry entry;
    // The entry is filled into a local variable, which lets the machine list be freed before the
    // registration begins. machines is NULL when no job is selected, and the && then skips the
    // search.
    const bool found = machines && MachineListFind(machines, job->machine, &entry);
    MachineListFree(machines);
    if (!found) return 0;
    const int done = TemplateRegisterMachine(main, c, &entry, job, NULL);
    // Both messages are sent whatever the registration returned, also after a cancel, and inside
    // the bracket's scope.
    SendMessageA(main, WM_COMMAND, IDM_REBUILD_TEMPLATES, 0);
    SendMessageA(main, WM_COMMAND, 1001, 0);  // IDM_REFRESH_STATE
    return done;
  });
}

extern "C" int TemplateEditCommand(AppContext *c, HWND main) {
  if (!c || !c->templates) return 0;
  return NoThrowAt(__func__, 0, [&] {
    MachineList *machines = FilteredMachines(c);
    if (!machines) return 0;
    // Asked twice: with NULL for the number of IDs, then with the buffer to fill it. For 3 IDs the
    // buffer is 3 * USER_ID_SIZE bytes; for 0 or less it still has one zeroed row, and the second
    // call is left out.
    const int32_t room = UserVisibleIds(c->users, &c->env.loginUser, NULL);
    std::vector<char> ids((size_t)(room > 0 ? room : 1) * USER_ID_SIZE, '\0');
    char(*owners)[USER_ID_SIZE] = (char(*)[USER_ID_SIZE])ids.data();
    const int32_t count = room > 0 ? UserVisibleIds(c->users, &c->env.loginUser, owners) : 0;
    LogHandlerContext log = UserLogContext(c);
    int result;
    {
      // This scope ends the bracket as soon as the editor closes, before the machine list is freed
      // and the menu is rebuilt. The editor's owner rows are 32 bytes wide, so USER_ID_SIZE has to
      // be 32 for the call to compile.
      DesignBracket bracket(main, c->design);
      result = TemplateEditDialog(main, c->templates, owners, count > 0 ? count : 0, machines, c->templateFolder,
                                  LogHandler, (intptr_t)&log);
    }
    MachineListFree(machines);
    SendMessageA(main, WM_COMMAND, IDM_REBUILD_TEMPLATES, 0);
    return result;
  });
}
