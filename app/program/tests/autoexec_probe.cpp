// A program of the start-up list in the tests: leaves "<its own path>.ran"
// holding its command line, and waits a moment so that the order of two
// runs shows in the files' times.
#include <stdio.h>
#include <windows.h>

int main() {
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, self, sizeof self - 8);
  if (n == 0 || n >= sizeof self - 8) return 1;
  Sleep(300);
  char marker[MAX_PATH];
  snprintf(marker, sizeof marker, "%s.ran", self);
  FILE *f = fopen(marker, "ab");
  if (!f) return 1;
  fprintf(f, "%lu %s\n", (unsigned long)GetTickCount(), GetCommandLineA());
  fclose(f);
  return 0;
}
