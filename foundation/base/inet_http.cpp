// One HTTP or HTTPS request whose reply comes back in the caller's buffer.
// The URL and the caller's parameter text are joined with "&" and split
// again into scheme, credentials, host, port, object path and parameters.
#include "net_internal.h"
#include <stdlib.h>
#include <string>

namespace {

// The caller's buffer works both ways: it brings the parameter text in and is overwritten with the
// reply once the request has been sent. jInetRequestHttp checks the arguments and runs Request,
// which lets ParseUrl take the joined text apart, decides whether the parameters travel in the
// path or the body, opens session, connection and request in that order, and reads the reply in
// blocks. The result is the number of bytes stored; 0 stands for a failure as well as for an empty
// reply.
const char kAgent[] = "Ostrel Application";
const char kFormHeader[] = "Content-type: application/x-www-form-urlencoded";
const DWORD kBlock = 1024;

struct HttpTarget {
  bool secure = false;
  INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
  std::string user, password, host, object, parameters;
  bool hasUser = false;
};

HttpTarget ParseUrl(const std::string &text) {
  HttpTarget t;
  size_t at = 0;
  if (jStrCmpNI(text.c_str(), "http://", 7) == 0) {
    at = 7;
  } else if (jStrCmpNI(text.c_str(), "https://", 8) == 0) {
    at = 8;
    t.secure = true;
    t.port = INTERNET_DEFAULT_HTTPS_PORT;
  }
  size_t slash = text.find('/', at);
  size_t hostEnd = slash == std::string::npos ? text.size() : slash;
  // 0x40 ('@') can be the trail byte of a double-byte character.
  size_t sign = std::string::npos;
  // The search stops at the first slash, so an '@' in the path or parameters is not taken for the
  // end of credentials.
  for (size_t i = at; i < hostEnd && sign == std::string::npos; ++i) {
    if (text[i] == '@') sign = i;
    if (IsDBCSLeadByte((BYTE)text[i]) && i + 1 < hostEnd) ++i;
  }
  if (sign != std::string::npos) {
    std::string userPart = text.substr(at, sign - at);
    // Only the first colon separates, so "u:a:b" gives user "u" and password "a:b".
    size_t colon = userPart.find(':');
    t.user = userPart.substr(0, colon);
    if (colon != std::string::npos) t.password = userPart.substr(colon + 1);
    t.hasUser = true;
    at = sign + 1;
  }
  t.host = text.substr(at, hostEnd - at);
  size_t colon = t.host.find(':');
  if (colon != std::string::npos) {
    long port = strtol(t.host.c_str() + colon + 1, NULL, 10);
    // A port outside 1 to 65535 leaves the scheme's default in place: "h:99999" under http stays
    // at 80. The suffix is cut off the host either way.
    if (port > 0 && port <= 65535) t.port = (INTERNET_PORT)port;
    t.host.resize(colon);
  }
  if (slash == std::string::npos) return t;
  size_t mark = text.find_first_of("?&", slash + 1);
  if (mark == std::string::npos) {
    t.object = text.substr(slash + 1);
  } else {
    t.object = text.substr(slash + 1, mark - slash - 1);
    t.parameters = text.substr(mark + 1);
  }
  return t;
}

int Request(const char *url, const char *method, char *buffer, int size) {
  size_t parameterLength = strnlen(buffer, (size_t)size);
  if (parameterLength == (size_t)size) return 0;  // no terminated parameter text
  // The joined text in a Base block, as the suite's callers expect of it.
  size_t urlLength = strlen(url);
  // The join needs two bytes beyond both lengths, for the '&' and the NUL.
  char *joined = (char *)jMemAlloc((DWORD)(urlLength + parameterLength + 16));
  if (!joined) return 0;
  memcpy(joined, url, urlLength);
  joined[urlLength] = '&';
  memcpy(joined + urlLength + 1, buffer, parameterLength + 1);
  std::string text = joined;
  jMemFree(joined);
  HttpTarget t = ParseUrl(text);

  std::string object = t.object, body;
  const char *header = NULL;
  if (jStrCmpNI(method, "POST", 4) == 0) {
    header = kFormHeader;
    body = t.parameters;
  } else if (!t.object.empty() && !t.parameters.empty()) {
    object += "?" + t.parameters;
  } else {
    // Without an object path there is nothing to append a query to, so the parameters go into the
    // body whatever the method.
    body = t.parameters;
  }

  InetHandle session(InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, NULL, NULL, 0));
  if (!session) return 0;
  InetHandle connection(InternetConnectA(session.get(), t.host.c_str(), t.port,
                                         t.hasUser ? t.user.c_str() : NULL, t.hasUser ? t.password.c_str() : NULL,
                                         INTERNET_SERVICE_HTTP, 0, 0));
  // Stands before the check so that a failed connection passes through it too.
  SecureZeroMemory(&t.password[0], t.password.size());
  if (!connection) return 0;
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;
  if (t.secure) flags |= INTERNET_FLAG_SECURE;
  InetHandle request(HttpOpenRequestA(connection.get(), method, object.c_str(), NULL, NULL, NULL, flags, 0));
  if (!request) return 0;
  if (!HttpSendRequestA(request.get(), header, header ? (DWORD)-1L : 0, body.empty() ? NULL : &body[0],
                        (DWORD)body.size()))
    return 0;

  // Every read is bounded by the room left before the terminating NUL.
  DWORD stored = 0, room = (DWORD)size - 1;
  // A size of 3000 leaves room for 2999 bytes, asked for as at most 1024, 1024 and 951 if each
  // read is full; a size of 1 reads nothing and stores just the NUL.
  while (stored < room) {
    DWORD got = 0;
    DWORD want = room - stored < kBlock ? room - stored : kBlock;
    if (!InternetReadFile(request.get(), buffer + stored, want, &got) || got == 0) break;
    stored += got;
  }
  buffer[stored] = '\0';
  return (int)stored;
}

}  // namespace

extern "C" int jInetRequestHttp(const char *url, const char *method, char *buffer, int size) {
  if (!url || !method || !buffer || size <= 0) return 0;
  return NoThrow(0, [&] { return Request(url, method, buffer, size); });
}
