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

/* The printer setup dialog (modal) on a copy of the open machine, which
 * takes the copy on OK (1); Cancel (0) leaves it untouched. */
int32_t jPrintSetupMachine(MachineEntry *entry, HWND parent);
/* Device's list-management dialog on the model's paper-profile list; the
 * lists are saved when it ends with OK. The dialog result, 0 when the
 * machine is not open. */
int32_t jPrintManageMachine(MachineEntry *entry, HWND parent, int32_t option);

/* Colour links of the print job. Without a printer profile the user is
 * asked whether to go on ("*" then) or not (failure). */
LinkProfile *jPrintCmsSetup(ColourAttributes *attributes, int32_t space);
int32_t jPrintCmsSetupEx(void *driverContext, ColourAttributes *attributes);

/* The print job, called by Device in this order: setup, start document,
 * per page start, draw and end, end document. Rectangles in millimetres. */
int32_t jPrintSetup(PrintJob *job);
int32_t jPrintStartDoc(PrintJob *job);
int32_t jPrintStartPage(PrintJob *job, float x0, float y0, float x1, float y1);
int32_t jPrintDrawPage(PrintJob *job, float x0, float y0, float x1, float y1);
int32_t jPrintEndPage(PrintJob *job, int32_t abort);  /* the spool-alive flag */
int32_t jPrintEndDoc(PrintJob *job);

/* Step-and-repeat: the state of one page drawing. Create gives a handle
 * (with or without a repeat) or NULL for a missing job or short memory;
 * GdcDraw draws like jGdcDraw, filling the repeat area from the cached
 * tile. */
typedef struct PostExtHandle PostExtHandle;
PostExtHandle *jPostExtCreate(PrintJob *job, const char *cacheFolder);
int32_t jPostExtDestroy(PostExtHandle *handle);
int32_t jPostExtGetGdcArea(PostExtHandle *handle, HGDC gdc, RECT *area);
int32_t jPostExtGdcDraw(PostExtHandle *handle, HGDC gdc, GdcPixel *out, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1, int32_t space);

/* Colour callbacks of the links: four values in place on 0 ... 4080. */
int32_t RgbToCmykFunc16(int32_t *values);
int32_t RgbToCmykFunc16_80(int32_t *values);
int32_t RgbToCmyFunc16(int32_t *values);

#ifdef __cplusplus
}
#endif

#endif /* HV527KZ_H */
