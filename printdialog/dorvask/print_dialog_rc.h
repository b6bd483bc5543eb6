// Resource ids of the print dialog: the frame's controls and commands, the
// pages' controls (each page is a dialog of its own, so ids repeat between
// pages), the bitmap strips and the template names.
#ifndef PRINT_DIALOG_RC_H
#define PRINT_DIALOG_RC_H

// Frame: navigation buttons (also the frame commands they send), the
// preview's place, its scroll bars, the tab control and the range note.
#define IDC_PD_FIT_PAGE 304
#define IDC_PD_FIT_WIDTH 303
#define IDC_PD_ZOOM_IN 117
#define IDC_PD_ZOOM_OUT 118
#define IDC_PD_TOP 123
#define IDC_PD_BOTTOM 124
#define IDC_PD_PREVIEW_PLACE 1023
#define IDC_PD_VSCROLL 1063
#define IDC_PD_HSCROLL 1064
#define IDC_PD_TABS 1147
#define IDC_PD_RANGE_NOTE 1300
#define IDC_PD_PREVIEW 100

// Bitmap strips of square cells (res/make_images.py draws them).
#define IDB_PD_TOOLS 126     // 16 px: fit page, fit width, zoom in, zoom out, top, bottom
#define IDB_PD_LABELS 103    // 16 px: width, height, X, Y
#define IDB_PD_TYPES 295     // 24 px: normal, division, imposition
#define IDB_PD_BUTTONS 102   // 16 px: the image buttons of the single and pagination pages

// Labels that show an image of IDB_PD_LABELS in place of their text.
#define IDC_LBL_WIDTH 1033
#define IDC_LBL_HEIGHT 1034

// Output page.
#define IDC_MCN_PRINT 1028
#define IDC_MCN_CUT 1027
#define IDC_MCN_LIST 1011
#define IDC_MCN_SETUP 1012
#define IDC_MCN_DEVICE 1127
#define IDC_MCN_PORT 1128
#define IDC_MCN_DEVICE_LABEL 1253
#define IDC_MCN_PORT_LABEL 1254
#define IDC_MCN_NORMAL 1225
#define IDC_MCN_PARTITION 1227
#define IDC_MCN_PAGINATION 1226
#define IDC_MCN_CROPMARK 1228
#define IDC_MCN_TITLE 1025
#define IDC_MCN_DW 1220
#define IDC_MCN_DH 1221
#define IDC_MCN_REVERSE 1017
#define IDC_MCN_ROTATE 1009

// Single page.
#define IDC_SGL_JW 1039
#define IDC_SGL_JH 1040
#define IDC_SGL_PW 1022
#define IDC_SGL_PH 1023
#define IDC_SGL_SCFLG 1234
#define IDC_SGL_SCALE 1016
#define IDC_SGL_SCALE_SPIN 1235
#define IDC_SGL_OFSX 1017
#define IDC_SGL_OFSY 1018
#define IDC_SGL_CENTRE 1067
#define IDC_SGL_FIT_IMAGE 1076
#define IDC_SGL_FIT_SHEET 1078
#define IDC_SGL_PW_LABEL 1051
#define IDC_SGL_PH_LABEL 1052
#define IDC_SGL_OFSX_LABEL 1037
#define IDC_SGL_OFSY_LABEL 1038

// Pagination page.
#define IDC_TILE_STEPREP 1270
#define IDC_TILE_SW 1022
#define IDC_TILE_SH 1023
#define IDC_TILE_SH_FROM_COPIES 1049
#define IDC_TILE_DISX 1025
#define IDC_TILE_DISY 1026
#define IDC_TILE_LAPX 1032
#define IDC_TILE_LAPY 1041
#define IDC_TILE_LEFT 1027
#define IDC_TILE_RIGHT 1028
#define IDC_TILE_TOP 1029
#define IDC_TILE_BOTTOM 1030
#define IDC_TILE_NUM 1237
#define IDC_TILE_NUM_SPIN 1238
#define IDC_TILE_INVERT 1271
#define IDC_TILE_PRERAST 1269
#define IDC_TILE_DISX_LABEL 1035
#define IDC_TILE_DISY_LABEL 1036
#define IDC_TILE_LAPX_LABEL 1037
#define IDC_TILE_LAPY_LABEL 1040

// Partition page.
#define IDC_DIV_W 1242
#define IDC_DIV_H 1243
#define IDC_DIV_OVERLAP 1239
#define IDC_DIV_RESET 1247
#define IDC_DIV_COUNTS 1250
#define IDC_DIV_SELECTED 1251

// Option page.
#define IDC_PRN_REPEAT 1024
#define IDC_PRN_REPEAT_SPIN 1105
#define IDC_PRN_TOMBO 1093
#define IDC_PRN_PRINT_INFO 1095
#define IDC_PRN_STRIPE 1066
#define IDC_PRN_STRIPE_W 1025
#define IDC_PRN_STRIPE_DIS 1026
#define IDC_PRN_STRIPE_DEN 1027
#define IDC_PRN_FOLLOW 1096
#define IDC_PRN_STRIPE_W_LABEL 1174
#define IDC_PRN_STRIPE_W_UNIT 1175
#define IDC_PRN_STRIPE_DIS_LABEL 1176
#define IDC_PRN_STRIPE_DIS_UNIT 1177
#define IDC_PRN_STRIPE_DEN_LABEL 1178
#define IDC_PRN_STRIPE_DEN_UNIT 1179

#endif
