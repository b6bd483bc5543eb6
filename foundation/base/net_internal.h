// Private helpers of Base's network calls: WinINet handles held by RAII,
// the host:port form and the FTP connection of the file calls and sessions.
#ifndef BASE_NET_INTERNAL_H
#define BASE_NET_INTERNAL_H

#include "base_internal.h"
#include <wininet.h>
#include "scoped_handle.h"

// A WinINet handle, closed when it goes out of scope.
using InetHandle = Scoped<HINTERNET, CloseWith<HINTERNET, BOOL, InternetCloseHandle>>;

// Cuts a ":port" suffix off the host and returns the port; without one (or
// with one that is not a number from 1 to 65535) the default.
INTERNET_PORT CutHostPort(char *host, INTERNET_PORT defaultPort);

// Opens an internet session with the agent name and an FTP connection
// (active mode) to host[:port]; empty user name and password log in as
// the server's anonymous user. False when either cannot be opened.
bool OpenFtpConnection(const char *agent, const char *host, const char *user, const char *password,
                       InetHandle *session, InetHandle *connection);

// Every FTP transfer and listing reads from the server and leaves no copy
// in the system's internet cache (a downloaded file stays only where the
// caller put it).
const DWORD kFtpUncached = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

// Closes a remote file's handle. Some WinINet versions keep a copy of what
// a read handle received in the cache's folder even without a cache write;
// that file goes with the handle.
BOOL WINAPI CloseRemoteFile(HINTERNET remote);
using RemoteFile = Scoped<HINTERNET, CloseWith<HINTERNET, BOOL, CloseRemoteFile>>;

// Lists one remote name, bypassing any cache. False when it is not found.
bool ListRemoteEntry(HINTERNET connection, const char *name, WIN32_FIND_DATAA *entry);

// Remote files are held in memory: sizes past 4 GiB are refused.
inline uint64_t ListedSize(const WIN32_FIND_DATAA &entry) {
  return ((uint64_t)entry.nFileSizeHigh << 32) | entry.nFileSizeLow;
}

#endif
