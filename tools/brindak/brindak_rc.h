// Resource ids of the calibration wizard: its five pages (templates
// CALIB_STEP1 ... CALIB_STEP5) share one block of control ids.
#ifndef BRINDAK_RC_H
#define BRINDAK_RC_H


// Commands the pages post to the main window; 101 shows the current page.
#define IDC_CALIB_NEXT 1001
#define IDC_CALIB_BACK 1003
#define IDC_CALIB_ABORT 1006
#define IDC_CALIB_FINISH 1022
#define IDM_CALIB_SHOW 101

#define IDC_CALIB_HEADING 1005

// Page 1: machine and port.
#define IDC_CALIB_MACHINE 1002
#define IDC_CALIB_PORT 1004
#define IDC_CALIB_PORT_SETUP 1007

// Page 2: chart.
#define IDC_CALIB_MIRROR 1008
#define IDC_CALIB_PRINT 1009
#define IDC_CALIB_PREVIEW 1010
#define IDC_CALIB_SAVE_LAYOUT 1011

// Page 3: measurement files and density limit.
#define IDC_CALIB_TARGET 1011
#define IDC_CALIB_CURRENT 1012
#define IDC_CALIB_TARGET_BROWSE 1013
#define IDC_CALIB_CURRENT_BROWSE 1014
#define IDC_CALIB_LIMIT 1023
#define IDC_CALIB_LIMIT_SPIN 1024

// Page 4: curves.
#define IDC_CALIB_GRAPH 1014
#define IDC_CALIB_CHANNEL 1015
#define IDC_CALIB_SMOOTH 1016
#define IDC_CALIB_UNDO 1017
#define IDC_CALIB_REDO 1018
#define IDC_CALIB_TITLE 1019

// Page 5: apply (1002 machine, 1004 port, 1011 and 1012 files, 1019 title).
#define IDC_CALIB_APPLY 1021
#define IDC_CALIB_APPLIED 1026

#endif
