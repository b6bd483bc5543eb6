// The settings of an open machine of the device layer kept beside a job or
// a template: a settings store for its parameters, a colattr folder for its
// colour attributes, and a raw file for its private driver data (kept from
// 50 bytes on). The owner chooses the store and the paths.
#ifndef MACHINE_EXCHANGE_H
#define MACHINE_EXCHANGE_H

#include <functional>
#include <string>

#include "device.h"

// Gives the machine its device and port, then the parameters of store
// (current directory) with folder; once it took them, the driver data file
// when it holds at least 50 bytes and exactly as many as the machine
// reports. 1 when the parameters were taken; 0 also without a store.
int MachineSendSettings(MachineEntry *machine, const char *device, const char *port, HREGS store,
                        const char *folder, const char *driverDataPath);

// Takes the machine's settings through the scratch folder temp (made with
// temp\colattr, removed again): when colattr exists, openStore gives the
// emptied store and the machine writes its parameters into it and its
// colour attributes below temp. Once the store is written, colattr takes
// the new colour attributes and the driver data file the machine's private
// data (from 50 bytes on; a smaller one leaves the file). device and port
// are the machine's, read first. 1 when the store was written.
int MachineCaptureSettings(MachineEntry *machine, const std::function<HREGS()> &openStore, const char *temp,
                           const char *colattr, const char *driverDataPath, std::string *device,
                           std::string *port);

#endif
