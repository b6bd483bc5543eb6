// A program folder of the print server ready to print: the folders it
// keeps its data in, the built-in laser printer's machine whose port is a
// file, the environment naming that machine and a hot folder. Used by the
// run command's preparation and by the program's tests.
#ifndef PROGRAM_FOLDER_H
#define PROGRAM_FOLDER_H

#include <string>

#define PREPARED_MACHINE "Morlake Laser V527"

struct PreparedFolder {
  std::string folder;      // the program folder (Trnw6.exe and the DLLs are copied in by the caller)
  std::string driverDll;   // HV527KZ.dll to register in <folder>\Printer
  std::string catalogue;   // the device catalogue copied to <folder>\ini\mcn_edition.rgs; empty: none
  std::string outputFile;  // the machine's file port
  std::string hotFolder;   // empty: <folder>\HotFolder
  int resolution = 150;    // dpi of new jobs
  int autoOutput = 0;
};

// 1 when the folders, the machine and Trnw6.rgs were made; else 0 and the
// reason in error. The machine is the device PREPARED_MACHINE of
// <folder>\Printer\printers.rgs (added after the devices already there).
int PrepareProgramFolder(const PreparedFolder &p, std::string *error);

// Gives an open machine the colour settings of the prepared machine: the
// paper profile "Plain" with colour through the driver's own link (no
// question about a missing printer profile when it prints). 1 when taken.
struct MachineEntry;
int UseDriverColour(MachineEntry *entry);

#endif
