// Outputs of a spool job: a file, a raw TCP printer port or a Windows
// printer queue taking raw data. Each is opened once, takes blocks of bytes
// and is ended once.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <winspool.h>
#include <stdlib.h>
#include <string.h>

#include "spool_internal.h"

namespace {

// Each SplOpen function acquires a handle and wraps it in an SplOutput, or returns null with
// nothing left open. Send loops until the whole block is taken, and End releases the handle once;
// the destructors call End, so a dropped output is released too. Only FileOutput counts its bytes
// and can cut them back. The other two keep the base class's count of 0, so a rewind to 0 succeeds
// without recalling anything.
bool gWinsockReady = false;  // set once on the first TCP job; WSACleanup at unload

bool ParseHostPort(const char *text, std::string *host, std::string *service) {
  // The last colon splits the text, so "::1:9100" gives host "::1" and service "9100". The outputs
  // are written only on success.
  const char *colon = strrchr(text, ':');
  if (!colon || colon == text) return false;
  const char *digits = colon + 1;
  // At most five digits keeps strtol far from overflow; "65536" passes here and fails the range
  // test below.
  if (!*digits || strspn(digits, "0123456789") != strlen(digits) || strlen(digits) > 5) return false;
  long port = strtol(digits, NULL, 10);
  if (port < 1 || port > 65535) return false;
  host->assign(text, (size_t)(colon - text));
  service->assign(digits);
  return true;
}

class FileOutput : public SplOutput {
 public:
  explicit FileOutput(HANDLE file) : file_(file) {}
  ~FileOutput() override { End(); }
  bool Send(const uint8_t *bytes, size_t length) override {
    while (length > 0) {
      // WriteFile takes a 32-bit length, so larger blocks go out in pieces of at most 1 GB.
      DWORD chunk = length > 0x40000000 ? 0x40000000 : (DWORD)length, written = 0;
      if (!WriteFile(file_, bytes, chunk, &written, NULL) || written != chunk) return false;
      // Counted only after a full write, so sent_ stays an offset Rewind can cut back to.
      sent_ += chunk;
      bytes += chunk;
      length -= chunk;
    }
    return true;
  }
  bool End() override {
    // The invalid handle marks an ended output, which lets the destructor call End again
    // harmlessly.
    if (file_ == INVALID_HANDLE_VALUE) return true;
    BOOL ok = CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    return ok != 0;
  }
  uint64_t Sent() const override { return sent_; }
  bool Rewind(uint64_t offset) override {
    LARGE_INTEGER at;
    at.QuadPart = (LONGLONG)offset;
    // An offset past sent_ is refused because SetEndOfFile would lengthen the file. With 500 bytes
    // sent, Rewind(300) leaves 300 and the next Send continues from there.
    if (file_ == INVALID_HANDLE_VALUE || offset > sent_ || !SetFilePointerEx(file_, at, NULL, FILE_BEGIN) ||
        !SetEndOfFile(file_))
      return false;
    sent_ = offset;
    return true;
  }

 private:
  HANDLE file_;
  uint64_t sent_ = 0;
};

class TcpOutput : public SplOutput {
 public:
  explicit TcpOutput(SOCKET s) : socket_(s) {}
  ~TcpOutput() override { End(); }
  bool Send(const uint8_t *bytes, size_t length) override {
    while (length > 0) {
      int chunk = length > 0x10000000 ? 0x10000000 : (int)length;
      // A socket may take only part of a block, which is no failure here: if 600 of 1000 bytes are
      // taken, the loop sends the other 400.
      int sent = send(socket_, (const char *)bytes, chunk, 0);
      if (sent <= 0) return false;
      bytes += sent;
      length -= (size_t)sent;
    }
    return true;
  }
  bool End() override {
    if (socket_ == INVALID_SOCKET) return true;
    // Tells the printer that no more data follows before the socket is closed.
    shutdown(socket_, SD_SEND);
    bool ok = closesocket(socket_) == 0;
    socket_ = INVALID_SOCKET;
    return ok;
  }

 private:
  SOCKET socket_;
};

class QueueOutput : public SplOutput {
 public:
  explicit QueueOutput(HANDLE printer) : printer_(printer) {}
  ~QueueOutput() override { End(); }
  bool Send(const uint8_t *bytes, size_t length) override {
    while (length > 0) {
      DWORD chunk = length > 0x10000000 ? 0x10000000 : (DWORD)length, written = 0;
      if (!WritePrinter(printer_, (LPVOID)bytes, chunk, &written) || written != chunk) return false;
      bytes += chunk;
      length -= chunk;
    }
    return true;
  }
  bool End() override {
    if (!printer_) return true;
    // The document is ended while the handle is still open; the handle is closed even if that
    // fails, and the result reports the failure.
    bool ok = EndDocPrinter(printer_) != 0;
    ClosePrinter(printer_);
    printer_ = NULL;
    return ok;
  }

 private:
  HANDLE printer_;
};

}  // namespace

std::unique_ptr<SplOutput> SplOpenFileOutput(const char *path) {
  // An existing file is emptied. Others may read it meanwhile, but SendSpoolFile does not share
  // writing, so it can open the file only after End has closed this handle.
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return std::unique_ptr<SplOutput>(new FileOutput(file));
}

bool SplIsTcpPort(const char *port) {
  std::string host, service;
  return ParseHostPort(port, &host, &service);
}

std::unique_ptr<SplOutput> SplOpenTcpOutput(const char *port) {
  std::string host, service;
  if (!ParseHostPort(port, &host, &service)) return nullptr;
  // A failed startup leaves the flag false, so the next TCP job tries again.
  if (!gWinsockReady) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return nullptr;
    gWinsockReady = true;
  }
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo *list = NULL;
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0) return nullptr;
  SOCKET s = INVALID_SOCKET;
  // Tries the host's addresses in turn until one connects; a failed one resets s so that the loop
  // goes on.
  for (addrinfo *a = list; a && s == INVALID_SOCKET; a = a->ai_next) {
    s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s == INVALID_SOCKET) continue;
    if (connect(s, a->ai_addr, (int)a->ai_addrlen) != 0) {
      closesocket(s);
      s = INVALID_SOCKET;
    }
  }
  freeaddrinfo(list);
  if (s == INVALID_SOCKET) return nullptr;
  return std::unique_ptr<SplOutput>(new TcpOutput(s));
}

std::unique_ptr<SplOutput> SplOpenQueueOutput(const char *queue, const char *jobName) {
  HANDLE printer = NULL;
  if (!OpenPrinterA((LPSTR)queue, &printer, NULL)) return nullptr;
  DOC_INFO_1A info = {};
  info.pDocName = (LPSTR)(*jobName ? jobName : "SPOOL");
  // RAW has the bytes passed to the printer as they are, without rendering.
  info.pDatatype = (LPSTR) "RAW";
  if (!StartDocPrinterA(printer, 1, (LPBYTE)&info)) {
    // No QueueOutput owns the handle yet, so it must be closed here.
    ClosePrinter(printer);
    return nullptr;
  }
  return std::unique_ptr<SplOutput>(new QueueOutput(printer));
}

bool SplIsFilePort(const char *port) {
  // The null test must come first, since SplIsTcpPort searches the text directly.
  if (!port || !*port || SplIsTcpPort(port)) return false;
  return strchr(port, '\\') != NULL || strchr(port, '/') != NULL;
}

void SplReleaseNetwork() {
  if (gWinsockReady) WSACleanup();
  // Clearing the flag keeps a second call from undoing a startup that was already undone.
  gWinsockReady = false;
}
