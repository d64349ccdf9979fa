// The server link: one non-blocking UDP/IPv4 socket that raises SIGIO when a
// datagram arrives. Every command leaves through send_message, every server
// message arrives through receive_message.
#ifndef KOLVADO_CORE_TRANSFER_H
#define KOLVADO_CORE_TRANSFER_H

#include <netinet/in.h>

// The simulator's monitor display record (2052 bytes on the wire).
struct dispinfo_t {
  short mode;
  char body[2050];
};

class TTransfer {
 public:
  char host[30];  // server host; dotted-decimal after a successful lookup
  int port;       // server port
  int sock;       // -1 while the link is not set up
  sockaddr_in server_addr;
  // The latest receive_message read an empty datagram from the server (its
  // result 0 then does not mean that nothing is waiting).
  bool empty_datagram;
  // A datagram longer than the buffer was cut (one line on standard error
  // said so).
  bool cut_reported;

  TTransfer();
  TTransfer(const TTransfer&) = delete;
  TTransfer& operator=(const TTransfer&) = delete;

  // Looks the host up, blocks SIGIO, creates, owns and binds the socket.
  // Silent on failure: sock stays -1.
  void init_connection();
  // Sends text and its terminating zero byte as one datagram; 0 or -1.
  int send_message(const char* text);
  // Reads one waiting datagram from the server into buffer (size + 1
  // bytes): 1 read, 0 nothing waiting or empty, -1 receive error.
  // Datagrams from any other address are discarded. The source port of
  // each accepted datagram becomes the port commands go to. A longer
  // datagram is cut at size bytes; the first one cut gets a line on
  // standard error.
  int receive_message(char* buffer, int size);
  void close_connection();
  void send_to_monitor(const dispinfo_t& disp);
};

#endif
