/*
 * The template menu of the main window (the fourth popup of the menu bar's
 * menu, 取込テンプレート(&T)): the environment machine, the templates the
 * logged-in user may see grouped by owner, and the template editor.
 * User-interface thread only.
 */
#ifndef TEMPLATE_MENU_H
#define TEMPLATE_MENU_H

#include <windows.h>

#include "app_context.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Rebuilds the popup from the table: IDM_TEMPLATE_ENV, then the table's
 * templates with a separator before each owner's run (item i carries
 * IDM_TEMPLATE_FIRST + i), a separator and IDM_EDIT_TEMPLATES. 0 when the
 * popup or either fixed item is missing. */
int TemplateMenuBuild(TemplateIdTable *table, TemplateList *list, HMENU menuBar);
/* IDM_REBUILD_TEMPLATES: the IDs and the menu for the logged-in user; a
 * current template that is not offered becomes TMPL_ENVMCN; IDM_RELAYOUT
 * is posted to the main window. */
int TemplateMenuRebuild(AppContext *context, HMENU menuBar, HWND mainWindow);
/* A template menu command (IDM_TEMPLATE_ENV, IDM_TEMPLATE_FIRST + i):
 * chooses the template and sends IDM_UPDATE_CHECKS and IDM_RELAYOUT. 1
 * when it chose one. */
int TemplateMenuChoose(AppContext *context, HWND mainWindow, UINT command);

#ifdef __cplusplus
}
#endif

#endif /* TEMPLATE_MENU_H */
