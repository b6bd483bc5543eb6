#include <gtest/gtest.h>

#include <string>

#include "base.h"
#include "spool.h"
#include "suite_testing.h"

namespace {

std::string CurrentPort() {
  char vrdev[SPL_PATH_SIZE], port[SPL_PATH_SIZE];
  if (!jSplGetPort(vrdev, port)) return "<failed>";
  return std::string(vrdev) + "|" + port;
}

bool WritePort(const std::string &path, const char *vrdev, const std::string &port) {
  HREGS store = jRegsOpen(path.c_str());
  bool ok = store && jRegsOpenDirectory(store, "\\DEVICE_PORT") && jRegsSetKey(store, "VRDEV", vrdev) &&
            jRegsSetKey(store, "PORT", port.c_str()) && jRegsFlush(store);
  if (store) jRegsClose(store);
  return ok;
}

TEST(SpoolPortFile, TheFileAndTheCurrentPort) {
  TempDir dir;
  const std::string fresh = dir / "DEVICE.rgs";
  const std::string before = CurrentPort();
  // A new file is given the current port.
  ASSERT_EQ(1, jSplSaveDevicePort(fresh.c_str()));
  HREGS store = jRegsOpen(fresh.c_str());
  ASSERT_NE(nullptr, store);
  char value[REGS_VALUE_BUFFER] = "x";
  ASSERT_TRUE(jRegsOpenDirectory(store, "\\DEVICE_PORT"));
  EXPECT_TRUE(jRegsGetKey(store, "PORT", value));
  jRegsClose(store);
  EXPECT_EQ(before, CurrentPort());

  // A file holding a port makes it the current one.
  const std::string saved = dir / "saved.rgs";
  ASSERT_TRUE(WritePort(saved, "Queue A", "127.0.0.1:9100"));
  ASSERT_EQ(1, jSplSaveDevicePort(saved.c_str()));
  EXPECT_EQ("Queue A|127.0.0.1:9100", CurrentPort());

  // A value longer than a port field is refused and changes nothing.
  const std::string bad = dir / "bad.rgs";
  ASSERT_TRUE(WritePort(bad, "Queue B", std::string(300, 'p')));
  EXPECT_EQ(0, jSplSaveDevicePort(bad.c_str()));
  EXPECT_EQ("Queue A|127.0.0.1:9100", CurrentPort());

  // The port of the process is put back for the other tests.
  const std::string empty = dir / "empty.rgs";
  ASSERT_TRUE(WritePort(empty, "", ""));
  ASSERT_EQ(1, jSplSaveDevicePort(empty.c_str()));
  EXPECT_EQ("|", CurrentPort());
}

TEST(SpoolPortFile, RefusedPaths) {
  EXPECT_EQ(0, jSplSaveDevicePort(nullptr));
  EXPECT_EQ(0, jSplSaveDevicePort(""));
  EXPECT_EQ(0, jSplSaveDevicePort(std::string(300, 'a').c_str()));
  TempDir dir;
  EXPECT_EQ(0, jSplSaveDevicePort((dir / "missing\\DEVICE.rgs").c_str()));  // cannot be written
}

}  // namespace
