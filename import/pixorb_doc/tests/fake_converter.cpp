// Stands in for Papyrate in the document loader's tests. DOC_FAKE_CONVERTER
// says what it does: "hang" starts the EPS and never ends, "nothing" ends at
// once without writing it, "slow" takes half a second, anything else writes
// a small EPS. With DOC_FAKE_LOG each run appends "prepare", or "start" and
// "end" around its work, to that file.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

void Log(const char *line) {
  const char *path = getenv("DOC_FAKE_LOG");
  if (!path) return;
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line, (DWORD)strlen(line), &written, NULL);
  CloseHandle(file);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && strcmp(argv[1], "/prepare") == 0) {
    Log("prepare\n");
    return 0;
  }
  if (argc != 3) return 2;
  const char *mode = getenv("DOC_FAKE_CONVERTER");
  if (mode && strcmp(mode, "nothing") == 0) return 0;
  Log("start\n");
  FILE *eps = fopen(argv[2], "wb");
  if (!eps) return 6;
  fputs("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n", eps);
  fflush(eps);
  if (mode && strcmp(mode, "hang") == 0) {
    Sleep(120000);
  }
  if (mode && strcmp(mode, "slow") == 0) Sleep(500);
  fputs("0 0 10 10 rectfill showpage\n", eps);
  fclose(eps);
  Log("end\n");
  return 0;
}
