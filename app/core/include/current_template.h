/*
 * The logged-in user's current import template: the OPTION of the user's
 * copy in EnvSettings, which imports use. The template menu lists the
 * templates that the user may see (its own, those of the users below it,
 * the shared ones) by the TemplateIdTable of the context.
 */
#ifndef CURRENT_TEMPLATE_H
#define CURRENT_TEMPLATE_H

#include <windows.h>

#include "app_context.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Rebuilds the context's TemplateIdTable for the logged-in user; a current
 * template that is not in it becomes TMPL_ENVMCN. 1, or 0 when memory ran
 * out. */
int TemplateIdsRebuild(AppContext *context);
/* A template menu command: IDM_TEMPLATE_FIRST + i chooses entry i (also
 * stored in the user's record of the user table, so that it is saved with
 * the user list); IDM_TEMPLATE_ENV chooses TMPL_ENVMCN for this run only.
 * 1 when the command chose a template. */
int TemplateChoose(AppContext *context, UINT command);
/* 1 when the menu item of the command stands for the current template. */
int TemplateIsChosen(const AppContext *context, UINT command);
/* The template of the current ID, whoever owns it; NULL when none. */
ImportTemplate *TemplateCurrent(AppContext *context);
/* The text shown for the current template: its title, or the environment
 * machine's caption. */
int TemplateCurrentCaption(AppContext *context, char *text, int size);

#ifdef __cplusplus
}
#endif

#endif /* CURRENT_TEMPLATE_H */
