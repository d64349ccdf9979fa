// The server link.
#include "core/transfer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

TTransfer::TTransfer() : port(6002), sock(-1), empty_datagram(false), cut_reported(false) {
  std::snprintf(host, sizeof host, "%s", "localhost");
  std::memset(&server_addr, 0, sizeof server_addr);
}

void TTransfer::init_connection() {
  sock = -1;
  // Only IPv4 lookups: the first address of the host, as dotted decimal.
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) == 0 && found != nullptr) {
    const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    inet_ntop(AF_INET, &address->sin_addr, host, sizeof host);
    freeaddrinfo(found);
  } else {
    if (found != nullptr) freeaddrinfo(found);
    in_addr probe;
    if (inet_pton(AF_INET, host, &probe) != 1) return;
  }

  sigset_t sigio;
  sigemptyset(&sigio);
  sigaddset(&sigio, SIGIO);
  sigprocmask(SIG_BLOCK, &sigio, nullptr);

  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return;
  if (fcntl(s, F_SETOWN, getpid()) < 0) {
    close(s);
    return;
  }
  const int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK | O_ASYNC) < 0) {
    close(s);
    return;
  }
  // Room for the bursts of a fast match (a view, the players' says and the
  // referee in one step); the system caps it at its own limit.
  int receive_size = 1 << 21;
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receive_size, sizeof receive_size);
  sockaddr_in local;
  std::memset(&local, 0, sizeof local);
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(0);
  if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
    close(s);
    return;
  }
  sock = s;
  std::memset(&server_addr, 0, sizeof server_addr);
  server_addr.sin_family = AF_INET;
  inet_pton(AF_INET, host, &server_addr.sin_addr);
  server_addr.sin_port = htons(static_cast<unsigned short>(port));
}

int TTransfer::send_message(const char* text) {
  if (sock < 0) return -1;
  const size_t length = std::strlen(text) + 1;
  ssize_t sent;
  do {
    sent = sendto(sock, text, length, 0, reinterpret_cast<const sockaddr*>(&server_addr), sizeof server_addr);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(length) ? 0 : -1;
}

int TTransfer::receive_message(char* buffer, int size) {
  buffer[0] = '\0';
  empty_datagram = false;
  if (sock < 0) return -1;
  for (;;) {
    sockaddr_in from;
    socklen_t from_length = sizeof from;
    // MSG_TRUNC: the datagram's whole length, to tell a cut one.
    ssize_t got = recvfrom(sock, buffer, static_cast<size_t>(size), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                           &from_length);
    if (got < 0) {
      if (errno == EINTR) continue;
      buffer[0] = '\0';
      return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
    if (from.sin_addr.s_addr != server_addr.sin_addr.s_addr) continue;  // not the server: discarded
    server_addr.sin_port = from.sin_port;
    if (got > size) {
      // The coach reads the first size bytes; a view loses the players
      // after them. Said for the first such datagram only.
      if (!cut_reported) {
        cut_reported = true;
        std::fprintf(stderr,
                     "coach: a message of %zd bytes from the server is longer than the %d the coach reads: cut "
                     "there (a view loses its players after the cut; said once)\n",
                     got, size);
      }
      got = size;
    }
    buffer[got] = '\0';
    empty_datagram = got == 0;
    return got > 0 ? 1 : 0;
  }
}

void TTransfer::close_connection() {
  if (sock >= 0) close(sock);
  sock = -1;
}

void TTransfer::send_to_monitor(const dispinfo_t& disp) {
  if (sock < 0) return;
  sendto(sock, &disp, sizeof disp, 0, reinterpret_cast<const sockaddr*>(&server_addr), sizeof server_addr);
}
