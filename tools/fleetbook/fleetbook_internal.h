// The output-device manager: installs devices of the catalogue
// (ini\mcn_edition.rgs) into the device list (Printer\printers.rgs), orders
// and removes them. The routines below are shared by the program and its
// tests.
#ifndef FLEETBOOK_INTERNAL_H
#define FLEETBOOK_INTERNAL_H

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#define FLEETBOOK_CLASS "ZQ_FLEETBOOK20"
#define FLEETBOOK_TITLE "出力デバイス管理"

// Commands the dialog posts to its frame.
#define FLEETBOOK_CMD_CLOSE 102
#define FLEETBOOK_CMD_MINIMISE 103

// What the dialog works with: the program folder, the device folder (the
// folder of the device list, where the printer drivers keep each device's
// settings files), the two stores' paths and the numbers that select the
// catalogue's packages.
struct FleetbookSelection {
  char programFolder[MAX_PATH];
  char deviceFolder[MAX_PATH];
  char cataloguePath[MAX_PATH];
  char deviceListPath[MAX_PATH];
  int32_t vendor;
  int32_t product;
  int32_t edition;
};

// A vendor:product:edition triple of the command line.
struct FleetbookTriple {
  int32_t vendor;
  int32_t product;
  int32_t edition;
};

// Cuts text in place at any of the delimiters (double-byte aware; runs of
// delimiters count as one) and points parts at the pieces. The number of
// parts, at most max - 1.
int TextSplit(const char *delimiters, char **parts, int max, char *text);

// 1 when one of the comma-separated items of text reads as number.
int NumberListContains(const char *text, int number);

// 1 when name may name a device whose settings files live in folder.
int DeviceNameValid(const char *folder, const char *name);

// Deletes the files "_<name>.*" of folder whose base name is exactly
// "_<name>" (any case).
void DeviceFilesDelete(const char *folder, const char *name);

// The triples of the arguments after the program: a count, then that many
// "vendor:product:edition" arguments (malformed ones skipped).
std::vector<FleetbookTriple> FleetbookParseArguments(const std::vector<std::string> &args);

// The selection for a program folder and the first triple (all 0 without).
void FleetbookSelectionInit(FleetbookSelection *selection, const char *programFolder,
                            const std::vector<FleetbookTriple> &triples);

// The device name's directory name: upper case, double-byte aware.
std::string DeviceDirectoryName(const char *name);

// The dialog IDDC_INSTALLMCN as a child of parent (modeless, shown); it
// posts FLEETBOOK_CMD_CLOSE to the parent when it ends. NULL on failure.
HWND InstallDialogCreate(HINSTANCE instance, HWND parent, const FleetbookSelection *selection);

#endif
