// Stands in for Papyrate in the document loader's tests. DOC_FAKE_CONVERTER
// says what it does: "hang" starts the EPS and never ends, "nothing" ends at
// once without writing it, anything else writes a small EPS.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  const char *mode = getenv("DOC_FAKE_CONVERTER");
  if (mode && strcmp(mode, "nothing") == 0) return 0;
  FILE *eps = fopen(argv[2], "wb");
  if (!eps) return 6;
  fputs("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n", eps);
  fflush(eps);
  if (mode && strcmp(mode, "hang") == 0) {
    Sleep(120000);
  }
  fputs("0 0 10 10 rectfill showpage\n", eps);
  fclose(eps);
  return 0;
}
