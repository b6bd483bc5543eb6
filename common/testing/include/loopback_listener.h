// A one-connection TCP listener on 127.0.0.1 for tests: it takes one
// connection on a free port, reads until the peer closes and keeps the bytes.
#ifndef LOOPBACK_LISTENER_H
#define LOOPBACK_LISTENER_H

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <stdio.h>
#include <string>
#include <thread>
#include <vector>

class LoopbackListener {
 public:
  LoopbackListener() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listen_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (bind(listen_, (sockaddr *)&a, sizeof a) != 0 || listen(listen_, 1) != 0) return;
    int len = sizeof a;
    getsockname(listen_, (sockaddr *)&a, &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackListener() { Stop(); WSACleanup(); }

  // "127.0.0.1:<port>"
  std::string Address() const {
    char text[32];
    snprintf(text, sizeof text, "127.0.0.1:%u", port_);
    return text;
  }
  // Waits for the peer to close and gives what arrived.
  const std::vector<unsigned char> &Received() {
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }
  void Stop() {
    if (listen_ != INVALID_SOCKET) {
      closesocket(listen_);
      listen_ = INVALID_SOCKET;
    }
    if (thread_.joinable()) thread_.join();
  }
  bool Ready() const { return port_ != 0; }

 private:
  void Run() {
    SOCKET s = accept(listen_, NULL, NULL);
    if (s == INVALID_SOCKET) return;
    char chunk[65536];
    for (;;) {
      int got = recv(s, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      bytes_.insert(bytes_.end(), chunk, chunk + got);
    }
    closesocket(s);
  }

  SOCKET listen_ = INVALID_SOCKET;
  unsigned short port_ = 0;
  std::thread thread_;
  std::vector<unsigned char> bytes_;
};

#endif
