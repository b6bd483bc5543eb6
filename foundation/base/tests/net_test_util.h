// Helpers of the network tests: the loopback servers that the test fixture
// started (ports in <state>\ports.txt, the FTP root in <state>\ftp, the
// state folder named by SUITE_NET_STATE), and a leak-checked fixture.
#ifndef BASE_NET_TEST_UTIL_H
#define BASE_NET_TEST_UTIL_H

#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <map>
#include <string>
#include <vector>
#include "base.h"
#include "test_util.h"

namespace net_test {

// The one account of the test FTP server.
const char kUser[] = "suite";
const char kPassword[] = "pass:word";

// The servers' state folder, named by the test's environment.
inline std::string StateFolder() {
  char path[MAX_PATH] = "";
  DWORD n = GetEnvironmentVariableA("SUITE_NET_STATE", path, sizeof path);
  return n > 0 && n < sizeof path ? std::string(path) : ProgramFolder() + "\\net_servers";
}
inline std::string FtpRoot() { return StateFolder() + "\\ftp"; }

inline int Port(const char *service) {
  static std::map<std::string, int> ports;
  if (ports.empty()) {
    std::string text = ReadBytes(StateFolder() + "\\ports.txt");
    char name[16];
    int port, used;
    for (const char *p = text.c_str(); sscanf(p, "%15s %d%n", name, &port, &used) == 2; p += used)
      ports[name] = port;
  }
  return ports.count(service) ? ports[service] : 0;
}

// 127.0.0.1:port of the FTP server.
inline std::string FtpHost() { return "127.0.0.1:" + std::to_string(Port("ftp")); }

// An ftp:// path with the account's credentials.
inline std::string FtpPath(const std::string &remote) {
  return std::string("ftp://") + kUser + ":" + kPassword + "@" + FtpHost() + "/" + remote;
}

// A file of the FTP root, written and read through the file system.
inline std::string Remote(const std::string &name) {
  std::string path = FtpRoot() + "\\" + name;
  for (char &c : path)
    if (c == '/') c = '\\';
  return path;
}

inline std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = (char)('a' + (i * 7 + i / 251) % 26);
  return s;
}

// Checks that the servers are up and that nothing leaks.
class NetTest : public MemLeakCheck {
 protected:
  void SetUp() override {
    MemLeakCheck::SetUp();
    ASSERT_NE(Port("ftp"), 0) << "the loopback servers are not running (started by the CTest fixture)";
    CreateDirectoryA(FtpRoot().c_str(), NULL);
  }
};

}  // namespace net_test

#endif
