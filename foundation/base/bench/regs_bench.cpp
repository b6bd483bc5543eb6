// Settings-store benchmark: open, look up and write back stores of 10,000
// and 100,000 lines. Prints milliseconds per step.
#include <stdio.h>
#include <string>
#include "base.h"

namespace {

double Now() {
  static LARGE_INTEGER frequency = {};
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

// A file of `lines` lines: directories of 20 keys each.
void MakeFile(const std::string &path, int lines) {
  HREGS s = jRegsOpen(path.c_str());
  jRegsClear(s);
  std::string text;
  int dirs = lines / 22;
  for (int d = 0; d < dirs; ++d) {
    text += "<JOB_" + std::to_string(d) + ">\r\n";
    for (int k = 0; k < 20; ++k)
      text += "    KEY_" + std::to_string(k) + " = value of key " + std::to_string(k) + "\r\n";
    text += "</JOB_" + std::to_string(d) + ">\r\n";
  }
  jRegsClose(s);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  DWORD n;
  WriteFile(h, text.data(), (DWORD)text.size(), &n, NULL);
  CloseHandle(h);
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::string path = std::string(temp) + "regs_bench.rgs";
  for (int lines : {10000, 100000}) {
    MakeFile(path, lines);
    const int rounds = 5, lookups = 1000;
    double open = 0, lookup = 0, flush = 0;
    for (int r = 0; r < rounds; ++r) {
      double t0 = Now();
      HREGS s = jRegsOpen(path.c_str());
      double t1 = Now();
      char value[REGS_VALUE_BUFFER];
      int dirs = lines / 22;
      for (int i = 0; i < lookups; ++i) {
        int d = (int)((i * 7919LL) % dirs);
        jRegsOpenDirectory(s, ("\\JOB_" + std::to_string(d)).c_str());
        jRegsGetKey(s, ("KEY_" + std::to_string(i % 20)).c_str(), value);
      }
      double t2 = Now();
      jRegsFlush(s);
      double t3 = Now();
      jRegsClose(s);
      open += t1 - t0;
      lookup += t2 - t1;
      flush += t3 - t2;
    }
    printf("%7d lines: open %8.2f ms, %d lookups %8.2f ms (%.1f us each), write back %8.2f ms\n", lines,
           open / rounds, lookups, lookup / rounds, lookup / rounds * 1000 / lookups, flush / rounds);
  }
  DeleteFileA(path.c_str());
  return 0;
}
