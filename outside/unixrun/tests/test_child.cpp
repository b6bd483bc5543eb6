// A caller of the tests: starts a long program in the folder given (it
// writes its process number to group.txt there) and waits for ever, to be
// ended from outside.
#include "unixrun.h"

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  UnixRunOptions options;
  options.folder = argv[1];
  // Never stopped by this process: it is ended from outside.
  UnixProcess *program = new UnixProcess();
  if (!program->Start({"sh", "-c", "echo $$ >group.txt; exec sleep 600"}, options)) return 1;
  Sleep(INFINITE);
  return 0;
}
