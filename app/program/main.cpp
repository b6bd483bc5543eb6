// Trnw6.exe: the print server.
#include <windows.h>

#include "trnw6.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) { return Trnw6Run(instance, showCommand); }
