/*
 * The output machines registered in the device folder, asked of the device
 * layer on every use and freed right after: nothing is cached, so a machine
 * added or removed by the device manager is seen at the next use.
 */
#ifndef OUTPUT_MACHINES_H
#define OUTPUT_MACHINES_H

#include <stdint.h>

#include "device.h"
#include "machine_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The kinds the print server drives. */
#define MACHINE_KIND_MASK 0x11

/* An empty list of capacity zero-filled slots; NULL below 1. */
MachineList *MachineListAlloc(int32_t capacity);
/* The machines of the folder in the device layer's order; NULL for an
 * unusable folder, no machine, or no memory. Never more entries than the
 * slots it allocated, whatever the folder holds by the time they are
 * filled. */
MachineList *MachineListLoad(const char *folder);
/* 1 when an entry has exactly that name; its record copied to out. */
int MachineListFind(const MachineList *list, const char *name, MachineEntry *out);
/* Keeps the entries whose kind flags share a bit with mask, in order. */
int MachineListFilter(MachineList *list, uint32_t mask);

#ifdef __cplusplus
}
#endif

#endif /* OUTPUT_MACHINES_H */
