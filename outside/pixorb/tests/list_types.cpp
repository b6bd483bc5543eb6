// pixorb_list_types <output file>: writes the host's file types, one
// "NAME|FILTER" line each. The host tests run it from a folder of its own
// with its own Base.oem.
#include <stdio.h>

#include <vector>

#include "pixorb.h"

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  int count = jPixorb_GetFtype(NULL);
  std::vector<FileTypeRecord> types((size_t)(count > 0 ? count : 0) + 1);
  count = jPixorb_GetFtype(types.data());
  FILE *out = fopen(argv[1], "wb");
  if (!out) return 1;
  for (int i = 0; i < count; ++i) fprintf(out, "%s|%s\n", types[i].NAME, types[i].FILTER);
  return fclose(out) == 0 ? 0 : 1;
}
