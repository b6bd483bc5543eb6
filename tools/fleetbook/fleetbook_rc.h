// Resource ids of the output-device manager.
#ifndef FLEETBOOK_RC_H
#define FLEETBOOK_RC_H

#define IDC_DEVICE_LIST 1000
#define IDC_POS_TOP 1001
#define IDC_POS_BOTTOM 1002
#define IDC_POS_DOWN 1003
#define IDC_POS_UP 1004
#define IDC_DELETE 1005
#define IDC_INSTALL 1006
#define IDC_COUNT 1010
#define IDC_NAME 1011
#define IDC_DEVICE 1012
#define IDC_PACKAGE 1013

// Dialog commands: refill the list (lParam: the row to select), show the
// count.
#define IDC_REFILL 114
#define IDC_SHOW_COUNT 115

#endif
