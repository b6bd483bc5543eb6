/*
 * Device presets: the operator picks an output machine and the device
 * layer manages that machine's presets in its own window. The dialog only
 * chooses the machine, installs the log callback and tells the device
 * layer whether the logged-in user is an administrator. User-interface
 * thread only.
 */
#ifndef DEVICE_PRESET_DIALOG_H
#define DEVICE_PRESET_DIALOG_H

#include <windows.h>

#include "app_context.h"

#ifdef __cplusplus
extern "C" {
#endif

#define IDM_DEVICE_PRESETS_COMMAND 40071
#define IDC_PRESET_MACHINE 150
#define IDC_PRESET_SETUP 166

typedef struct DevicePresetRecord {
  AppContext *context;
  char machine[260];        /* the choice; starts as MCNNAME, never written back */
  int32_t administrator;    /* 1: the logged-in user is of level 0 or 1 */
} DevicePresetRecord;

/* 1 when closed; 0 for a missing argument, no machine list or no machine
 * of the kinds the print server drives (nothing is shown then). */
int DevicePresetDialog(HINSTANCE instance, HWND owner, DevicePresetRecord *record);
/* IDM_DEVICE_PRESETS: the dialog for the environment's machine, in the
 * design bracket; the keyboard focus is given back afterwards. */
int DevicePresetCommand(AppContext *context, HWND mainWindow);

#ifdef __cplusplus
}
#endif

#endif /* DEVICE_PRESET_DIALOG_H */
