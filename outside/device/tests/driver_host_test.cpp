#include <gtest/gtest.h>

#include "device_testing.h"

namespace {

// A folder with a DLL that is no printer-driver plug-in lists no machine,
// and the DLL is never loaded.
TEST(DriverHost, OtherDllsAreNotLoaded) {
  char program[MAX_PATH];
  GetModuleFileNameA(NULL, program, sizeof program);
  std::string folder = program;
  folder = folder.substr(0, folder.find_last_of('\\')) + "\\device_scan";
  CreateDirectoryA(folder.c_str(), NULL);
  std::string other = folder + "\\Other.dll";
  ASSERT_TRUE(CopyFileA("Pigmara.dll", other.c_str(), FALSE));
  EXPECT_EQ(0, jPdeviceGetDirMachine(folder.c_str(), nullptr));
  EXPECT_EQ(nullptr, GetModuleHandleA(other.c_str()));
  MachineEntry e = {};
  strcpy(e.driverPath, other.c_str());
  EXPECT_EQ(0, jPdeviceOpenMachine(&e));  // loaded, but it is no plug-in
  DeleteFileA(other.c_str());
  RemoveDirectoryA(folder.c_str());
  EXPECT_EQ(0, jPdeviceGetDirMachine((folder + "\\missing").c_str(), nullptr));
  EXPECT_EQ(-1, jPdeviceGetDirMachine(nullptr, nullptr));
  strcpy(e.driverPath, "");
  EXPECT_EQ(0, jPdeviceOpenMachine(&e));
  EXPECT_EQ(0, jPdeviceOpenMachine(nullptr));
}

}  // namespace
