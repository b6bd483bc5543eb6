// The private driver data of an open machine, kept as a raw file beside a
// job's or a template's settings.
#ifndef MACHINE_EXCHANGE_H
#define MACHINE_EXCHANGE_H

#include "device.h"

// Hands the file's bytes to the machine when the file holds at least 50
// bytes and exactly as many as the machine reports; 1 when handed over.
int MachineDriverDataSend(MachineEntry *machine, const char *path);
// Writes the machine's private data to the file when it has at least 50
// bytes (a failed write leaves the old file); smaller data leaves the file
// alone. 1 when written.
int MachineDriverDataReceive(MachineEntry *machine, const char *path);

#endif
