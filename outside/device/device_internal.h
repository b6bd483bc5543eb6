// Private to Device: shared helpers of its parts.
#ifndef DEVICE_INTERNAL_H
#define DEVICE_INTERNAL_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "device.h"
#include "no_throw.h"
#include "settings_store.h"
#include "text_field.h"

bool DeviceGetInt(HREGS store, const char *key, int32_t *value);
bool DeviceGetText(HREGS store, const char *key, char *field, size_t size);
bool DeviceSetInt(HREGS store, const char *key, int32_t value);
// Copies every directory and key of `source`, from its root whatever
// directory is current, into the current directory of `destination`; the
// source's current directory is the same afterwards.
bool DeviceCopyWholeStore(HREGS destination, HREGS source);

// A settings store that lives in memory only (never written), empty, with
// its directory \PRIVATE open; an empty owner when it cannot be made.
ScopedStore ScratchStoreOpen();

// The private-data block of the directory \PRIVATE of the store (empty on
// failure), and the block's settings back in a scratch store at \PRIVATE
// (false for a damaged block or one whose size is not size).
std::string PrivateDataMake(HREGS store);
bool PrivateDataRead(const void *data, size_t size, HREGS scratch);

// The settings dialog of a machine without one of its own: the keys of the
// store's current directory listed and edited; on OK the edited values are
// written back into the store. 1 for OK, 0 for Cancel or a failure.
int DeviceSettingsDialog(HWND owner, const char *caption, HREGS store);

// Helpers of the list-management dialog: a copy of a list (its owner and
// callbacks shared), the entries of one list taken by another, two entries
// swapped, an entry's private data in place, a profile list's name.
HPRESETLIST PresetListClone(HPRESETLIST list);
bool PresetListTake(HPRESETLIST to, HPRESETLIST from);
bool PresetListMove(HPRESETLIST list, int32_t index, int32_t to);
void *PresetListData(HPRESETLIST list, int32_t index);
std::string ProfileListName(HPFLIST list, int32_t index);

// Calibration (calib_transfer.cpp): the kept curve file of a machine, the
// machines readied for the chart (no curves until the device printing
// the chart or the machine closes), and the
// per-ink table of the curves (GDC_TRANSFER_SIZE bytes; false when the
// machine prints without curves).
#define GDC_TRANSFER_SIZE 1024
std::string DeviceCalibPath(const MachineEntry *entry);
void DeviceCalibChartMode(const MachineEntry *entry, bool chart);
bool DeviceCalibIsChart(const MachineEntry *entry);
bool DeviceCalibTable(const MachineEntry *entry, uint8_t table[GDC_TRANSFER_SIZE]);
// Sets (table) or removes (NULL) the tables a drawing context applies to
// the CMYK pixels it renders.
bool GdcSetTransfer(HGDC gdc, const uint8_t *table);

#endif
