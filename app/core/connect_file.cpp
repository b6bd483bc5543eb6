// Reading a connection file into the cloud connection.
#include "connect_file.h"

#include <stdlib.h>

#include "app_helpers.h"
#include "no_throw.h"

// Reads a connection from a store file into a local record and copies it out only when host,
// account and phrase are all filled, so an incomplete file leaves the caller's connection
// unchanged. The phrase is taken as it stands, without PassPhraseUnprotect.
extern "C" int FtpConnectInfoImport(const char *path, FtpConnectInfo *info) {
  if (!path || !*path || !info || !jFilesTestFile(path)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    HREGS store = jRegsOpen(path);
    if (!store) return 0;
    FtpConnectInfo read = {};
    char value[REGS_VALUE_BUFFER];
    int complete = 0;
    if (jRegsOpenDirectory(store, "\\FTP_CONNECT_INFO")) {
      if (jRegsGetKey(store, "FTP_DOMAIN", value)) StrCopyN(read.host, sizeof read.host, value);
      if (jRegsGetKey(store, "FTP_ACCOUNT", value)) StrCopyN(read.account, sizeof read.account, value);
      if (jRegsGetKey(store, "FTP_PHRASE", value)) StrCopyN(read.phrase, sizeof read.phrase, value);
      if (jRegsGetKey(store, "FTP_LOCKED", value)) read.locked = (int32_t)strtol(value, NULL, 10);
      complete = read.host[0] && read.account[0] && read.phrase[0];
    }
    jRegsClose(store);  // never written back
    if (complete) *info = read;
    // SecureZeroMemory because a plain memset of locals that are not read again may be optimised
    // away.
    SecureZeroMemory(&read, sizeof read);
    SecureZeroMemory(value, sizeof value);
    return complete;
  });
}
