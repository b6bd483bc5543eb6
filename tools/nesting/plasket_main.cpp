// Plasket.exe: the nesting editor, started by the print server with one
// quoted path (an image list or a layout file).
#include "nest_program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return PlasketRun(instance, NULL); }
