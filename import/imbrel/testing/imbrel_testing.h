// Test support for Imbrel and its callers: the test image extension
// (Imbrel_TestZmr, built into testdata\imbrel of the program folder) staged
// into the Imbx folder of the test's own staged program folder.
#ifndef IMBREL_TESTING_H
#define IMBREL_TESTING_H

#include "suite_testing.h"

#include <windows.h>

#include <string>

// The Imbx folder beside Imbrel.dll in the running test's program folder.
inline std::string ImbxFolder() { return ProgramFolder() + "\\Imbx"; }

// Copies the test extension into the Imbx folder (once); false when it
// cannot be copied.
inline bool StageTestExtension() {
  std::string target = ImbxFolder() + "\\Imbrel_TestZmr.dll";
  if (Exists(target)) return true;
  CreateDirectoryA(ImbxFolder().c_str(), NULL);
  std::string source = ProgramFolder() + "\\testdata\\imbrel\\Imbrel_TestZmr.dll";
  return CopyFileA(source.c_str(), target.c_str(), FALSE) != 0;
}

#endif  // IMBREL_TESTING_H
