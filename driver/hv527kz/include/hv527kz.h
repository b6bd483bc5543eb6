/*
 * HV527KZ: the laser-printer driver plug-in of the device layer. Device
 * loads it by path, lists its three models and calls these exports with the
 * machine's MachineEntry (device.h).
 *
 * Contract: 1 on success, 0 on failure; an export that works on an open
 * machine fails with 0 when the entry has no driver context; every pointer
 * argument is tested first; no exception crosses an export.
 */
#ifndef HV527KZ_H
#define HV527KZ_H

#include <stdint.h>

#include "device.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t jPrintEnumMachine(MachineEnumCallback callback);      /* number of models */
int32_t jPrintOpenMachine(MachineEntry *entry);
int32_t jPrintCloseMachine(MachineEntry *entry);
int32_t jPrintGetMcnClassName(MachineEntry *entry, char *name);  /* 64 bytes */
int32_t jPrintIsManageableMachine(int32_t flag);
int32_t jPrintGetPort(MachineEntry *entry, char *device, char *port);  /* 260 bytes each */
int32_t jPrintSetPort(MachineEntry *entry, const char *device, const char *port);
/* model: an index below 65536, or the address of an int32 holding it. */
int32_t jPrintGetCpfPath(intptr_t model, char *path);              /* 260 bytes */
void *jPrintGetCpf(void *profile);
int32_t jPrintSetCpf(void);
int32_t jPrintSetRendColSpaceEx(MachineEntry *entry, int32_t space);
int32_t jPrintSetLogHandler(MachineEntry *entry, DeviceLogHandler handler, intptr_t context);

int32_t jPrintSetupParam(MachineEntry *entry, HREGS store);
int32_t jPrintGetParam(MachineEntry *entry, HREGS store);
int32_t jPrintNotifyParam(MachineEntry *entry, HREGS store, int32_t flag);
int32_t jPrintReceiveParam(MachineEntry *entry, HREGS store, int32_t a, int32_t b);
int32_t jPrintSaveMachine(MachineEntry *entry);
int32_t jPrintLoadMachine(MachineEntry *entry);
int32_t jPrintGetSetupText(MachineEntry *entry, char *text);   /* length; text may be NULL */

/* Colour callbacks of the links: four values in place on 0 ... 4080. */
int32_t RgbToCmykFunc16(int32_t *values);
int32_t RgbToCmykFunc16_80(int32_t *values);
int32_t RgbToCmyFunc16(int32_t *values);

#ifdef __cplusplus
}
#endif

#endif /* HV527KZ_H */
