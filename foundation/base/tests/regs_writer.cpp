// Test helper: rewrites one settings file again and again.
// Usage: base_regs_writer <path> <tag> <rounds>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include "base.h"

int main(int argc, char **argv) {
  if (argc != 4) return 2;
  int rounds = atoi(argv[3]);
  for (int r = 0; r < rounds; ++r) {
    HREGS s = jRegsOpen(argv[1]);
    if (!s) return 3;
    jRegsClear(s);
    jRegsOpenDirectory(s, "\\DATA");
    int n = 100 + (r * 37 + argv[2][1] * 11) % 500;
    for (int i = 0; i < n; ++i) jRegsSetKey(s, ("K" + std::to_string(i)).c_str(), argv[2]);
    jRegsSetKey(s, "COUNT", std::to_string(n).c_str());
    jRegsSetKey(s, "WRITER", argv[2]);
    if (!jRegsFlush(s)) return 4;
    jRegsClose(s);
  }
  return 0;
}
