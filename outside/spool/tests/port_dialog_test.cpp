// The port check and the port dialogs: a typed port is checked before it
// is taken; a good one becomes the current port, is written into the
// port-settings file and receives the next job; a bad one is refused with
// a message and changes nothing.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "loopback_listener.h"
#include "base.h"
#include "dialog_driver.h"
#include "spool.h"
#include "suite_testing.h"

namespace {

std::string CurrentPort() {
  char vrdev[SPL_PATH_SIZE], port[SPL_PATH_SIZE];
  if (!jSplGetPort(vrdev, port)) return "<failed>";
  return std::string(vrdev) + "|" + port;
}

std::string PortKey(const std::string &file) {
  HREGS store = jRegsOpen(file.c_str());
  char value[REGS_VALUE_BUFFER] = "<missing>";
  if (!store || !jRegsOpenDirectory(store, "\\DEVICE_PORT") || !jRegsGetKey(store, "PORT", value))
    strcpy(value, "<missing>");
  if (store) jRegsClose(store);
  return value;
}

TEST(SpoolPortCheck, TypedPortsAreCheckedBeforeTheyAreTaken) {
  TempDir dir;
  struct Case {
    const char *what;
    std::string vrdev, port;
    int ok;
    const char *said;  // a piece of the reason
  };
  const Case cases[] = {
      {"host and port", "", "127.0.0.1:9100", 1, ""},
      {"host name", "", "localhost:9100", 1, ""},
      {"port 0", "", "127.0.0.1:0", 0, "127.0.0.1:0"},
      {"port too large", "", "127.0.0.1:65536", 0, "65536"},
      {"unknown host", "", "no-such-host.invalid:9100", 0, "no-such-host.invalid"},
      {"file in a folder", "", dir / "out.prn", 1, ""},
      {"file in a missing folder", "", dir / "missing\\out.prn", 0, "missing"},
      {"a folder, no file", "", dir.path() + "\\", 0, ""},
      {"no form", "", "printer", 0, "printer"},
      {"nothing", "", "", 0, ""},
      {"missing queue", "No Such Queue 7", "", 0, "No Such Queue 7"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    char message[256] = "x";
    EXPECT_EQ(c.ok, jSplCheckPort(c.vrdev.c_str(), c.port.c_str(), message));
    if (c.ok) {
      EXPECT_STREQ("", message);
    } else {
      EXPECT_NE('\0', message[0]);
      EXPECT_NE(nullptr, strstr(message, c.said));
    }
  }
  EXPECT_EQ(0, jSplCheckPort(NULL, "127.0.0.1:9100", NULL));
  EXPECT_EQ(1, jSplCheckPort("", "127.0.0.1:9100", NULL));
}

// A job whose port is a file writes its bytes there.
TEST(SpoolPortCheck, FilePortReceivesTheJob) {
  TempDir dir;
  SplOpenRecord r = {};
  strcpy(r.name, "job");
  snprintf(r.port, sizeof r.port, "%s", (dir / "job.prn").c_str());
  r.flag = 1;
  HSPL job = jSplOpen(&r);
  ASSERT_NE(nullptr, job);
  ASSERT_EQ(1, jSplWrite_s(job, "hello"));
  ASSERT_EQ(1, jSplClose(job));
  EXPECT_EQ("hello", ReadBytes(dir / "job.prn"));
}

// The dialog: bad ports get a message and keep the old port; a good one is
// taken, made current and written into the port-settings file; Cancel
// changes nothing.
TEST(SpoolPortDialog, OkTakesAGoodPortOnly) {
  TempDir dir;
  const std::string file = dir / "DEVICE.rgs";
  ASSERT_EQ(1, jSplSaveDevicePort(file.c_str()));  // the file the dialog writes to
  const std::string before = CurrentPort();
  LoopbackListener listener;
  ASSERT_TRUE(listener.Ready());

  char vrdev[SPL_PATH_SIZE] = "", port[SPL_PATH_SIZE] = "old:1";
  int messages = 0;
  int result = dialog_driver::Run(
      [&](HWND d) {
        EXPECT_EQ("old:1", dialog_driver::Text(GetDlgItem(d, 101)));
        SetDlgItemTextA(d, 101, "127.0.0.1:70000");
        dialog_driver::Run(
            [&](HWND box) {
              ++messages;
              dialog_driver::Press(box, IDOK);
            },
            [&] { return SendMessageA(d, WM_COMMAND, IDOK, 0); });
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_EQ(before, CurrentPort());  // still the old port
        SetDlgItemTextA(d, 101, listener.Address().c_str());
        dialog_driver::Press(d, IDOK);
      },
      [&] { return jSplGetDevicePortDlg(NULL, vrdev, port); });
  EXPECT_EQ(1, result);
  EXPECT_EQ(1, messages);
  EXPECT_EQ(listener.Address(), port);
  EXPECT_EQ("|" + listener.Address(), CurrentPort());
  EXPECT_EQ(listener.Address(), PortKey(file));

  // The next job goes to the port.
  SplOpenRecord r = {};
  strcpy(r.name, "job");
  strcpy(r.port, port);
  r.flag = 1;
  HSPL job = jSplOpen(&r);
  ASSERT_NE(nullptr, job);
  jSplWrite_s(job, "bytes");
  jSplClose(job);
  EXPECT_EQ("bytes", std::string(listener.Received().begin(), listener.Received().end()));

  // Cancel keeps everything; the network form writes into its own file.
  char keep[SPL_PATH_SIZE];
  strcpy(keep, port);
  EXPECT_EQ(0, dialog_driver::Run(
                   [](HWND d) {
                     SetDlgItemTextA(d, 101, "127.0.0.1:9");
                     dialog_driver::Press(d, IDCANCEL);
                   },
                   [&] { return jSplGetDevicePortDlg(NULL, vrdev, port); }));
  EXPECT_STREQ(keep, port);
  const std::string network = dir / "NET.rgs";
  const std::string target = dir / "net.prn";
  EXPECT_EQ(1, dialog_driver::Run(
                   [&](HWND d) {
                     SetDlgItemTextA(d, 101, target.c_str());
                     dialog_driver::Press(d, IDOK);
                   },
                   [&] { return jSplGetDevicePortNetworkDlg(NULL, vrdev, port, network.c_str()); }));
  EXPECT_EQ(target, PortKey(network));
  EXPECT_EQ(0, jSplGetDevicePortDlg(NULL, NULL, port));
  EXPECT_EQ(0, jSplGetDevicePortNetworkDlg(NULL, vrdev, port, NULL));
}

}  // namespace
