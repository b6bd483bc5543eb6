// imbrel_zmr_fixtures FOLDER: writes the kept drawing files of the tests
// (zmr_fixtures.h) into FOLDER, to be copied to tests/data after a change
// of their making.
#include <stdio.h>

#include "suite_testing.h"
#include "zmr_fixtures.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: imbrel_zmr_fixtures FOLDER\n");
    return 2;
  }
  for (size_t i = 0; i < kZmrFixtureCount; ++i) {
    std::string path = std::string(argv[1]) + "\\" + kZmrFixtures[i].name;
    if (!WriteBytes(path, kZmrFixtures[i].make())) {
      fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
