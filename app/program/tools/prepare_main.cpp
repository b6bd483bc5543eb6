// trnw6_prepare FOLDER: makes FOLDER a program folder of the print server
// that prints to FOLDER\output\printed.prn (see program_folder.h), with the
// device catalogue of the build; Trnw6.exe, the DLLs and the design are
// copied by the caller.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "program_folder.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: trnw6_prepare FOLDER\n");
    return 2;
  }
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, self, sizeof self);
  if (n == 0 || n >= sizeof self) return 1;
  char *slash = strrchr(self, '\\');
  if (slash) *slash = '\0';
  PreparedFolder p;
  p.folder = argv[1];
  p.driverDll = std::string(self) + "\\HV527KZ.dll";
  const std::string catalogue = std::string(self) + "\\ini\\mcn_edition.rgs";
  if (GetFileAttributesA(catalogue.c_str()) != INVALID_FILE_ATTRIBUTES)
    p.catalogue = catalogue;
  else
    fprintf(stderr, "trnw6_prepare: no device catalogue %s (the device manager will not start)\n", catalogue.c_str());
  CreateDirectoryA((p.folder + "\\output").c_str(), NULL);
  p.outputFile = p.folder + "\\output\\printed.prn";
  std::string error;
  if (!PrepareProgramFolder(p, &error)) {
    fprintf(stderr, "trnw6_prepare: %s\n", error.c_str());
    return 1;
  }
  printf("prepared %s\n", argv[1]);
  return 0;
}
