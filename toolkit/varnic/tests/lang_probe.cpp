// Writes the texts of a skinned frame's system menu, one per line, to the
// file named on the command line; run from a folder with its own Base.oem.
#include <windows.h>
#include <stdio.h>
#include "frame_internal.h"

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  HREGS design = jRegsOpen("@lang_probe_scratch");
  HWND frame = jCreateWindowEx(0, "STATIC", "probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL,
                               NULL, NULL, NULL, design);
  FrameState *s = frame ? (FrameState *)GetPropA(frame, VRC_WINDOW_PROP) : NULL;
  FILE *out = fopen(argv[1], "wb");
  if (!s || !out) return 1;
  const UINT commands[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};
  for (UINT command : commands) {
    char text[64] = "";
    GetMenuStringA(s->sysMenu, command, text, sizeof text, MF_BYCOMMAND);
    fprintf(out, "%s\n", text);
  }
  fclose(out);
  DestroyWindow(frame);
  jRegsClose(design);
  return 0;
}
