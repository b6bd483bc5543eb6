/*
 * The print pass's device: the job's output machine opened (with its saved
 * settings) and a print device on it, as the page composition draws into
 * it. Open and close run on the print worker's thread.
 */
#ifndef JOB_PRINT_H
#define JOB_PRINT_H

#include <windows.h>

#include "device.h"
#include "job_record.h"
#include "page_compose.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The machine of the entry is opened (loaded with its saved settings, else
 * opened plain) and kept open with the device; the job's settings and its
 * render colour space are given to it. documentName NULL counts as "".
 * NULL on any failure, with nothing left open. */
PrintDevice *PrintDeviceOpen(JobRecord *job, const MachineEntry *entry, HWND owner, const char *documentName);
void PrintDeviceClose(PrintDevice *device);   /* NULL allowed */
/* Each given callback into the open device's slot of the same name; 0
 * without an open device or when all five are missing. */
int PrintDeviceSetProgress(PrintDevice *device, DeviceProgressStart start, DeviceProgressEnd end,
                           DeviceProgressGetStatus getStatus, DeviceProgressSet set, DeviceProgressPeek peek);

#ifdef __cplusplus
}
#endif

#endif /* JOB_PRINT_H */
