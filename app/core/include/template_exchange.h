/*
 * Import templates handed between program folders and copied inside one:
 * a copy of a template with a folder of its own, the export of templates
 * into a chosen folder (table.rgs and one folder per template, all shared)
 * and the import of such a folder as shared templates.
 *
 * A template folder is always <parent>\<ID> with an ID that is a plain
 * identifier: a template whose folder would lie anywhere else (a
 * separator, "..", a drive in its ID or folder) is refused, never copied
 * from or into. User-interface thread only.
 */
#ifndef TEMPLATE_EXCHANGE_H
#define TEMPLATE_EXCHANGE_H

#include "import_template.h"
#include "machine_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the template's folder is exactly parent\ID with a plain ID. */
int TemplateFolderIsInside(const ImportTemplate *tmpl, const char *parent);

/* A new template in a new folder TMPL_%04d under parent (the first number
 * without a folder), holding a copy of the source's set-up, with the title
 * and owner given, inserted into list (owner-sorted). The new template, or
 * NULL: nothing is left behind. */
ImportTemplate *TemplateCopyInto(TemplateList *list, const ImportTemplate *source, const char *parent,
                                 const char *title, const char *owner);

/* Writes the templates into folder as shared templates with a table.rgs of
 * their own (a table already there is replaced; folders already there keep
 * their numbers). The number exported; 0 when none could be, and then no
 * folder made by the call is left. */
int TemplateExportTo(ImportTemplate *const *templates, int count, const char *folder);

/* Imports the templates of folder\table.rgs whose machine is one of
 * machines into shared (folders under templateFolder, empty owner); loaded
 * gets how many the table held. The number imported. */
int TemplateImportFrom(const char *folder, const MachineList *machines, const char *templateFolder,
                       TemplateList *shared, int *loaded);

#ifdef __cplusplus
}
#endif

#endif /* TEMPLATE_EXCHANGE_H */
