/*
 * The import template dialogs: the registration of a machine's set-up as a
 * new template, the template editor, and the main window's commands that
 * run them. The editor acts on the very templates of the main list and
 * their folders; the folders of the templates deleted in it are removed
 * together with the writing of table.rgs when it closes. User-interface
 * thread only.
 */
#ifndef TEMPLATE_DIALOGS_H
#define TEMPLATE_DIALOGS_H

#include <windows.h>

#include "app_context.h"
#include "machine_list.h"
#include "trnw6_commands.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Controls of the registration dialog. */
#define IDC_TMPL_NAME 1001
#define IDC_TMPL_DEFAULT 1012
#define IDC_TMPL_SHARE 1013

/* Controls of the editor: the private list and its buttons, the shared
 * list and its buttons. */
#define IDC_TMPL_OWNER_LABEL 1028
#define IDC_TMPL_OWNER 1009
#define IDC_TMPL_PRIVATE 1010
#define IDC_TMPL_P_SETUP 1015
#define IDC_TMPL_P_RENAME 1026
#define IDC_TMPL_P_COPY 1011
#define IDC_TMPL_P_DELETE 1012
#define IDC_TMPL_P_UP 1013
#define IDC_TMPL_P_DOWN 1014
#define IDC_TMPL_TO_SHARED 1022
#define IDC_TMPL_TO_PRIVATE 1023
#define IDC_TMPL_SHARED 1016
#define IDC_TMPL_S_SETUP 1017
#define IDC_TMPL_S_RENAME 1027
#define IDC_TMPL_S_COPY 1018
#define IDC_TMPL_S_DELETE 1019
#define IDC_TMPL_S_UP 1020
#define IDC_TMPL_S_DOWN 1021
#define IDC_TMPL_EXPORT 1025
#define IDC_TMPL_IMPORT 1024

typedef struct TemplateRegisterRequest {
  char name[64];
  int32_t makeDefault;  /* -1 disables the check box */
  int32_t share;        /* -1 disables the check box */
} TemplateRegisterRequest;

/* 1 when closed with "登録" (the request then holds the entries). */
int TemplateRegisterDialog(HWND owner, TemplateRegisterRequest *request);

/* Takes the shared templates and each owner's out of list, runs the
 * editor and merges them back; table.rgs of templateFolder is written when
 * it closes, and only then are the deleted templates' folders removed.
 * 1 when the editor ran. log may be NULL. */
int TemplateEditDialog(HWND owner, TemplateList *list, const char (*owners)[32], int ownerCount,
                       const MachineList *machines, const char *templateFolder, LogHandlerFunc log,
                       intptr_t logContext);

/* The window procedures put in front of the editor's two list views and
 * of its in-place name editor. */
LRESULT CALLBACK TemplateListViewSubclassProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TemplateNameEditSubclassProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

/* IDM_REGISTER_TEMPLATE (the machine of the first selected job) and
 * IDM_EDIT_TEMPLATES, in the design bracket. 1 when they did their work. */
int TemplateRegisterCommand(AppContext *context, HWND mainWindow);
int TemplateEditCommand(AppContext *context, HWND mainWindow);

#ifdef __cplusplus
}
#endif

#endif /* TEMPLATE_DIALOGS_H */
