/*
 * The command vocabulary of the print server's main window: the low words
 * of WM_COMMAND shared by the menus, the toolbar, the accelerators, the
 * job list views, the panels, the status bar's auto-output button and the
 * job workers. Plain defines, so that the resource script reads them too.
 * Every id is defined here and nowhere else: the print server's core, its
 * windows and the program include this header.
 */
#ifndef TRNW6_COMMANDS_H
#define TRNW6_COMMANDS_H

/* Main window internals (1..1001) */
#define IDM_EXIT 8
#define IDM_JOBPANEL_HIDE 108
#define IDM_JOBPANEL_SHOW 109
#define IDM_LOG_DOWNLOAD 111
#define IDM_LOGPANEL_HIDE 112
#define IDM_LOGPANEL_SHOW 113
#define IDC_AUTO_OUTPUT 114
#define IDC_GROUP_FILTER 118
#define IDM_UPDATE_CHECKS 122
#define IDM_REBUILD_TEMPLATES 126
#define IDM_RELAYOUT 127
#define IDM_COPIES_CHANGED 128   /* lParam: the JobRecord whose copies changed */
#define IDM_REFRESH_STATE 1001

/* Menu, toolbar and accelerator commands (40003..41126) */
#define IDM_SETUP_MCN 40003
#define IDM_BACKUP_STORAGE 40004
#define IDM_MALIGN 40005
#define IDM_RESTORE_STORAGE 40006
#define IDM_PRINT 40007
#define IDM_ABORT 40008
#define IDM_RESET_LINK 40010
#define IDM_IMPORT 40011
#define IDM_EXPORT 40012
#define IDM_READY 40013
#define IDM_UP 40014
#define IDM_DOWN 40015
#define IDM_TOP 40016
#define IDM_BOTTOM 40017
#define IDM_DELETE 40018
#define IDM_CHANGE_COPY 40019
#define IDM_TOGGLE_JOBPANEL 40020
#define IDM_TOGGLE_THUMBNAIL 40022
#define IDM_SETRIP 40023
#define IDM_SETPRINT 40024
#define IDM_FINISH 40025
#define IDM_STORE 40026
#define IDM_HELP_MANUAL 40027
#define IDM_SUPPORT_PAGE 40028
#define IDM_IMPORT_PROFILE 40029
#define IDM_VERSION 40030
#define IDM_SETUP_ENV 40031
#define IDM_START_SEPARATION 40032
#define IDM_USER_MANAGE 40036
#define IDM_PRERIP 40037
#define IDM_TOGGLE_LOGPANEL 40039
#define IDM_EDIT_TOOLBAR 40065
#define IDM_DEVICE_PRESETS 40071
#define IDM_USER_LOGIN 40073
#define IDM_CALIBRATION 40074
#define IDM_TEMPLATE_ENV 40076
#define IDM_EDIT_TEMPLATES 40078
#define IDM_REGISTER_TEMPLATE 40079
#define IDM_DEVICE_MANAGER 40080
#define IDM_TEMPLATE_FIRST 40081  /* + i: entry i of the TemplateIdTable */
#define IDM_TEMPLATE_LAST 41080
#define IDM_LIST_READY 41099
#define IDM_LIST_FINISH 41102
#define IDM_LIST_STORAGE 41103
#define IDM_COPY_JOBS 41104
#define IDM_OPEN_DETAIL_LOG 41107
#define IDM_THUMB_LARGER 41112
#define IDM_THUMB_SMALLER 41113
#define IDM_THUMB_STANDARD 41119
#define IDM_DISCARD_PRERIP 41123
#define IDM_TOGGLE_CLRSP_ICON 41126

/* Child ids of the main window */
#define IDC_MENUBAR 101
#define IDC_POPUP_MENUBAR 102
#define IDC_LIST_TABS 103
#define IDC_TOOLBAR 104
#define IDC_STATUSBAR 105
#define IDC_LINKBAR 184
#define IDC_JOBPANEL 201
#define IDC_LOGPANEL 202

#endif /* TRNW6_COMMANDS_H */
