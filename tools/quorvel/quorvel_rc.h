// Resource and command ids of the separation tool.
#ifndef QUORVEL_RC_H
#define QUORVEL_RC_H

// Menu and toolbar commands.
#define IDM_OPEN 40001
#define IDM_EXIT 40002
#define IDM_ZOOM_IN 40003
#define IDM_ZOOM_OUT 40004
#define IDM_VERSION 40005
#define IDM_HELP 40007
#define IDM_FIT 40008
#define IDM_ENVIRONMENT 40009
#define IDM_SEND 40010
#define IDM_SEPARATE 40011
#define IDM_PROFILE 40013
#define IDM_RELOAD 40014
#define IDM_PLATES_ALL 40015
#define IDM_PLATE_C 40016
#define IDM_PLATE_M 40017
#define IDM_PLATE_Y 40018
#define IDM_PLATE_K 40019
#define IDM_LOAD 102  // load the image path

// Environment dialog.
#define IDC_ENV_SEND 1011
#define IDC_ENV_SCREEN 1012
#define IDC_ENV_SEND_BROWSE 1014
#define IDC_ENV_SCREEN_BROWSE 1015
#define IDC_ENV_SEND_END 1040
#define IDC_ENV_DELETE 1041

// Version dialog.
#define IDC_VERSION_NAME 1023
#define IDC_VERSION_NOTICE 1024

// Send dialog: labels and check boxes of C, M, Y and K.
#define IDC_SEND_LABEL_C 1027
#define IDC_SEND_LABEL_M 1033
#define IDC_SEND_LABEL_Y 1035
#define IDC_SEND_LABEL_K 1037
#define IDC_SEND_CHECK_C 1034
#define IDC_SEND_CHECK_M 1036
#define IDC_SEND_CHECK_Y 1038
#define IDC_SEND_CHECK_K 1039

// Screening dialog.
#define IDC_SCRN_STYLE 1101
#define IDC_SCRN_DPI 1102
#define IDC_SCRN_DPI_SPIN 1103
#define IDC_SCRN_LINES 1104
#define IDC_SCRN_LINES_SPIN 1105
#define IDC_SCRN_ANGLE_C 1106
#define IDC_SCRN_ANGLE_M 1107
#define IDC_SCRN_ANGLE_Y 1108
#define IDC_SCRN_ANGLE_K 1109
#define IDC_SCRN_TONE 1110
#define IDC_SCRN_TONE_EDIT 1111
#define IDC_SCRN_ALIAS 1112
#define IDC_SCRN_1BIT 1113
#define IDC_SCRN_8BIT 1114

#endif
