// What the environment setup shares with the template dialogs.
#ifndef TEMPLATE_DIALOGS_INTERNAL_H
#define TEMPLATE_DIALOGS_INTERNAL_H

#include "app_context.h"
#include "job_record.h"
#include "template_dialogs.h"

// Registers the machine's set-up as a new template (with the job's
// settings first when a job is given), asking for its name; from names
// where it came from in the log. 1 when registered.
int TemplateRegisterMachine(HWND owner, AppContext *c, const MachineEntry *entry, JobRecord *job, const char *from);
// Loads the machine, or opens it when it cannot be loaded.
bool MachineReadyForSetup(MachineEntry *entry);
// The machines of the printer folder of the kinds the print server drives;
// NULL when there is none.
MachineList *FilteredMachines(const AppContext *c);
// <template folder>\table.rgs written from the context's list.
int TemplateTableSave(AppContext *c);

#endif
