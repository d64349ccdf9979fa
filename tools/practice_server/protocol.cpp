// The practice server's sockets and the replies to every command.
#include "practice_server/protocol.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "practice_server/replay.h"
#include "practice_server/wire.h"

namespace practice {

namespace {

// Longest accepted team name. coach_init() reads a longer word first and then checks it against
// this, so a name of 16 characters gets the team name error, not the form error.
const size_t kTeamNameMax = 15;
// Valid types run from 0 to 17.
const int kPlayerTypeCount = 18;
const double kVersionMin = 5.0;
const double kVersionMax = 19.0;

// Plain comparisons, so a byte above 127 in a signed char is simply not a blank; std::isspace
// would need a cast to unsigned char first.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A bounded cursor over one command's text.
class Cursor {
 public:
  // Keeps pointers into the string and copies nothing, so the string must outlive the cursor and
  // stay unchanged while it is in use.
  explicit Cursor(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {}

  void skip_space() {
    while (p_ < end_ && is_space(*p_)) ++p_;
  }
  // Skips blanks, then consumes the text on an exact match. On a mismatch the cursor moves past
  // the blanks at most, so callers can test for an optional part such as "(version" and carry on
  // from the same place.
  bool literal(const char* text) {
    skip_space();
    const size_t n = std::strlen(text);
    if (static_cast<size_t>(end_ - p_) < n || std::strncmp(p_, text, n) != 0) return false;
    p_ += n;
    return true;
  }
  // A word up to a blank or a parenthesis, at most max characters.
  bool token(std::string* out, size_t max) {
    skip_space();
    const char* begin = p_;
    while (p_ < end_ && !is_space(*p_) && *p_ != '(' && *p_ != ')') ++p_;
    // Nothing before the next blank or parenthesis counts as no word, so in "()" or at the end of
    // the text this returns false and leaves out untouched.
    if (p_ == begin || static_cast<size_t>(p_ - begin) > max) return false;
    out->assign(begin, p_);
    return true;
  }
  // Reads a decimal that must fill the whole word: "1.5" is accepted, "1.5x" is not. At a ")" it
  // returns false with the cursor still on the parenthesis, which is how move() detects that
  // optional numbers were left out.
  bool number(double* value) {
    const char* save = p_;
    std::string text;
    if (!token(&text, 40)) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan" and returns infinity on overflow; the finite test keeps
    // all of these out of the game's positions and speeds.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) {
      p_ = save;
      return false;
    }
    *value = v;
    return true;
  }
  bool integer(int* value) {
    const char* save = p_;
    std::string text;
    if (!token(&text, 12)) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The limits make the cast to int lossless. They also cover overflow, because strtol then
    // returns the largest or smallest long, which lies outside them.
    if (end == text.c_str() || *end != '\0' || v < -1000000 || v > 1000000) {
      p_ = save;
      return false;
    }
    *value = static_cast<int>(v);
    return true;
  }
  bool peek(char c) {
    skip_space();
    return p_ < end_ && *p_ == c;
  }
  bool at_end() {
    skip_space();
    return p_ == end_;
  }

 private:
  const char* p_;
  const char* end_;
};

// Letters, digits, '-' and '_' exclude blanks and parentheses, so an accepted name is a single
// word to Cursor and can stand unquoted in a reply.
bool valid_team_name(const std::string& name) {
  if (name.empty() || name.size() > kTeamNameMax) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Both fields are in network byte order on both sides, so they compare without conversion. The
// port matters too: two programs on one machine share the address.
bool same_peer(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Opens a non-blocking IPv4 UDP socket. It returns the descriptor, which the caller then owns, or
// -1 with error filled in and nothing left open. Port 0 lets the system choose a free port, and
// bound_port receives the actual one either way.
int bind_udp(const std::string& host, int port, int* bound_port, std::string* error) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) {
    *error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<unsigned short>(port));
  if (inet_pton(AF_INET, host.c_str(), &local.sin_addr) != 1) {
    close(fd);
    *error = "not a dotted IPv4 address: " + host;
    return -1;
  }
  // The message is built before close(), which may overwrite errno.
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
    *error = "cannot bind " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  // Reads the address back, since with port 0 the number is known to the system alone until now.
  socklen_t length = sizeof local;
  getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  *bound_port = ntohs(local.sin_port);
  // Non-blocking mode is what ends the loop in drain(): once the queue is empty, recvfrom fails at
  // once instead of waiting.
  const int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  // Asks for 2 MiB (2097152 bytes) each way to ride out bursts. The system may grant less, and the
  // results are not checked because the socket works with any size.
  int size = 1 << 21;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  return fd;
}

// The commands clients may send, by name.
enum Command_Id {
  cmd_eye,
  cmd_ear,
  cmd_look,
  cmd_check_ball,
  cmd_team_names,
  cmd_say,
  cmd_change_player_type,
  cmd_move,
  cmd_change_mode,
  cmd_start,
  cmd_recover,
  cmd_done,
  cmd_bye
};

// One row per command, with a flag for each kind of client that may use it. command() looks the
// name up here and then switches on id, so a new command needs both a row and a case.
struct Command_Entry {
  const char* name;
  Command_Id id;
  bool online_coach;
  bool trainer;
};

const Command_Entry kCommands[] = {
    {"eye", cmd_eye, true, true},
    {"ear", cmd_ear, true, true},
    {"look", cmd_look, true, true},
    {"check_ball", cmd_check_ball, true, true},
    {"team_names", cmd_team_names, true, true},
    {"say", cmd_say, true, true},
    {"change_player_type", cmd_change_player_type, true, true},
    {"move", cmd_move, false, true},
    {"change_mode", cmd_change_mode, false, true},
    {"start", cmd_start, false, true},
    {"recover", cmd_recover, false, true},
    {"done", cmd_done, true, true},
    {"bye", cmd_bye, true, true},
};

}  // namespace

// A negative descriptor marks a socket that is not open, so this also works after open() has
// failed half way.
Protocol::~Protocol() {
  if (coach_fd_ >= 0) close(coach_fd_);
  if (trainer_fd_ >= 0) close(trainer_fd_);
  for (Client& c : coaches_) {
    if (c.fd >= 0) close(c.fd);
  }
  if (trainer_.fd >= 0) close(trainer_.fd);
}

// Binds both listening ports. The host is kept because open_client() binds each client's own
// socket to it. The trainer's port is bound without coach mode as well, so that trainer_init() can
// answer with the refusal. On failure error is set, and a coach socket already opened is left to
// the destructor.
bool Protocol::open(const char* host, int coach_port, int trainer_port, bool coach_mode, std::string* error) {
  host_ = host;
  coach_mode_ = coach_mode;
  coach_fd_ = bind_udp(host_, coach_port, &coach_port_, error);
  if (coach_fd_ < 0) return false;
  trainer_fd_ = bind_udp(host_, trainer_port, &trainer_port_, error);
  return trainer_fd_ >= 0;
}

// Keeps the pointers as given; either may be null, which turns that direction off. The team name
// is compared when a coach connects, so a coach already connected is not affected.
void Protocol::set_recorders(Recorder* out, Recorder* in, const std::string& team) {
  record_out_ = out;
  record_in_ = in;
  record_team_ = team;
}

// Waits up to timeout_us for datagrams, then handles what has arrived. The client list is fixed
// before the wait, so a client that connects during this call has its own socket read from the
// next call on.
void Protocol::wait(int64_t timeout_us) {
  // Five slots: the two listening sockets, two coaches and the trainer. The first two are fixed,
  // and the loop below recognises them by index.
  pollfd fds[5];
  Client* owners[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  int n = 0;
  fds[n++] = pollfd{coach_fd_, POLLIN, 0};
  fds[n++] = pollfd{trainer_fd_, POLLIN, 0};
  for (Client& c : coaches_) {
    if (c.connected) {
      owners[n] = &c;
      fds[n++] = pollfd{c.fd, POLLIN, 0};
    }
  }
  if (trainer_.connected) {
    owners[n] = &trainer_;
    fds[n++] = pollfd{trainer_.fd, POLLIN, 0};
  }
  if (timeout_us < 0) timeout_us = 0;
  // Splits microseconds into seconds and nanoseconds: 1500000 becomes 1 s and 500000000 ns. The
  // clamp above matters because ppoll rejects a negative time.
  timespec timeout{static_cast<time_t>(timeout_us / 1000000), static_cast<long>((timeout_us % 1000000) * 1000)};
  const int ready = ppoll(fds, static_cast<nfds_t>(n), &timeout, nullptr);
  // Zero means the time ran out; a negative result includes a signal interrupting the wait. In
  // both cases there is nothing to read.
  if (ready <= 0) return;
  for (int i = 0; i < n; ++i) {
    if ((fds[i].revents & POLLIN) == 0) continue;
    drain(fds[i].fd, owners[i], i == 0, i == 1);
  }
}

// Reads one socket until it is empty or 256 passes are used up; the rest stays queued for the next
// wait(). The client is null for the two listening ports.
void Protocol::drain(int fd, Client* client, bool coach_port, bool trainer_port) {
  char buffer[kDatagramSize + 1];
  // Bounded: a flood cannot keep the server here forever.
  for (int count = 0; count < 256; ++count) {
    // Checked on every pass because a "(bye)" handled in the last one has closed this descriptor,
    // and fd must not be used after that.
    if (client != nullptr && !client->connected) return;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t size = recvfrom(fd, buffer, kDatagramSize, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (size < 0) {
      if (errno == EINTR) continue;
      return;  // nothing more waiting
    }
    // Counted before handle() looks at the sender, so datagrams it ignores are included.
    ++received_;
    handle(fd, client, coach_port, trainer_port, from, buffer, static_cast<size_t>(size));
  }
}

// Sends the text with a closing zero byte, the same ending that handle() expects from clients.
// Only an interrupted call is repeated; any other failure is let go, like a datagram lost on the
// way, and sent_ counts it too.
void Protocol::reply_from(int fd, const sockaddr_in& to, const std::string& text) {
  std::string bytes = text;
  bytes.push_back('\0');
  for (;;) {
    const ssize_t sent = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0 && errno == EINTR) continue;
    break;
  }
  ++sent_;
}

// Does nothing for a slot without a client, so the group senders below need not test for one. The
// recording gets the text without the zero byte, stamped before the datagram leaves.
void Protocol::send(Client* client, const std::string& text) {
  if (!client->connected) return;
  if (client->recorded && record_out_ != nullptr) record_out_->write(monotonic_us(), text.data(), text.size());
  reply_from(client->fd, client->peer, text);
}

void Protocol::send_all(const std::string& text) {
  for (Client& c : coaches_) send(&c, text);
  send(&trainer_, text);
}

void Protocol::send_viewers(const std::string& text) {
  for (Client& c : coaches_) {
    if (c.eye) send(&c, text);
  }
  if (trainer_.eye) send(&trainer_, text);
}

// With hearing_only, a coach that has turned its ear off is skipped; otherwise both coaches get
// the text. The trainer is not included.
void Protocol::send_coaches(const std::string& text, bool hearing_only) {
  for (Client& c : coaches_) {
    if (!hearing_only || c.ear) send(&c, text);
  }
}

bool Protocol::any_viewer() const {
  if (trainer_.connected && trainer_.eye) return true;
  for (const Client& c : coaches_) {
    if (c.connected && c.eye) return true;
  }
  return false;
}

// Starts a round: each connected client with its eye on is asked once and owes one more "(done)".
// The debt is thinks minus dones, so 3 thinks and 2 dones leave one answer open.
void Protocol::send_thinks() {
  Client* all[3] = {&coaches_[0], &coaches_[1], &trainer_};
  for (Client* c : all) {
    if (!c->connected || !c->eye) continue;
    send(c, "(think)");
    ++c->thinks;
  }
}

// True when no connected viewer owes an answer, which includes having no viewers. A client that
// turns its eye off stops holding up the round, whatever it still owes.
bool Protocol::thinks_answered() const {
  const Client* all[3] = {&coaches_[0], &coaches_[1], &trainer_};
  for (const Client* c : all) {
    if (c->connected && c->eye && c->dones < c->thinks) return false;
  }
  return true;
}

// Narrower than thinks_answered(): it counts just the clients whose answers flag is set. The flag
// is set by a "(done)" and cleared by give_up_thinks(), so a client that never replies does not
// make this true.
bool Protocol::waiting_for_answering_client() const {
  const Client* all[3] = {&coaches_[0], &coaches_[1], &trainer_};
  for (const Client* c : all) {
    if (c->connected && c->eye && c->dones < c->thinks && c->answers) return true;
  }
  return false;
}

// Writes off the open answers and marks those clients as not answering. The next "(done)" from
// such a client sets the mark again in command().
void Protocol::give_up_thinks() {
  Client* all[3] = {&coaches_[0], &coaches_[1], &trainer_};
  for (Client* c : all) {
    if (c->dones < c->thinks) {
      c->dones = c->thinks;
      c->answers = false;
    }
  }
}

// Every datagram: the text ends at its first zero byte; one without any
// is warned about first:
//   (warning message_not_null_terminated)
void Protocol::handle(int fd, Client* client, bool coach_port, bool trainer_port, const sockaddr_in& from,
                      const char* data, size_t size) {
  // A client's socket is open to any sender, so the address and port must match those that sent
  // the init.
  if (client != nullptr && !same_peer(from, client->peer)) return;  // not this client's
  const void* zero = std::memchr(data, '\0', size);
  const size_t text_size = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - data) : size;
  if (client != nullptr && client->recorded && record_in_ != nullptr) {
    // Drops just a final zero byte, so "(look)" sent as 7 bytes is recorded as 6. Zero bytes
    // further in are kept, although the command text ends at the first one.
    const size_t recorded = size > 0 && data[size - 1] == '\0' ? size - 1 : size;
    record_in_->write(monotonic_us(), data, recorded);
  }
  if (zero == nullptr) {
    if (client != nullptr)
      send(client, "(warning message_not_null_terminated)");
    else
      reply_from(fd, from, "(warning message_not_null_terminated)");
  }
  // Trailing blanks are removed because command() requires ")" as the last character; "(eye on)"
  // followed by a newline would otherwise be refused.
  std::string text(data, text_size);
  while (!text.empty() && is_space(text.back())) text.pop_back();
  if (coach_port) {
    coach_init(from, text);
  } else if (trainer_port) {
    trainer_init(from, text);
  } else if (client != nullptr) {
    command(client, text);
  }
}

// Gives a client its own socket on a port chosen by the system. The slot is reset only after the
// bind succeeds, so a failure leaves it as it was. The reset also means callers must set kind,
// side, version and the like afterwards.
bool Protocol::open_client(Client* client, const sockaddr_in& peer) {
  std::string error;
  int port = 0;
  const int fd = bind_udp(host_, 0, &port, &error);
  if (fd < 0) return false;
  *client = Client();
  client->connected = true;
  client->fd = fd;
  client->port = port;
  client->peer = peer;
  return true;
}

// "(init TEAM (version V))" on the online coaches' port. Replies, the
// success from the client's new socket:
//   (init l ok)  (init r ok)  (error no_such_team)  (error already_have_coach)
//   (error illegal_client_version)  (error illegal_teamname)
//   (error illegal_command_form)
void Protocol::coach_init(const sockaddr_in& from, const std::string& text) {
  Cursor c(text);
  std::string team;
  double version = 8.0;
  // The wide limit of 256 lets an overlong name through the parser, so that it is refused below as
  // a team name and not as a bad form.
  if (!c.literal("(init") || !c.token(&team, 256)) {
    reply_from(coach_fd_, from, "(error illegal_command_form)");
    return;
  }
  if (c.literal("(version")) {
    if (!c.number(&version) || !c.literal(")")) {
      reply_from(coach_fd_, from, "(error illegal_command_form)");
      return;
    }
  }
  if (!c.literal(")") || !c.at_end()) {
    reply_from(coach_fd_, from, "(error illegal_command_form)");
    return;
  }
  if (!valid_team_name(team)) {
    reply_from(coach_fd_, from, "(error illegal_teamname)");
    return;
  }
  if (version < kVersionMin || version > kVersionMax) {
    reply_from(coach_fd_, from, "(error illegal_client_version)");
    return;
  }
  const int side = game_->game_team_side(team);
  if (side < 0) {
    reply_from(coach_fd_, from, "(error no_such_team)");
    return;
  }
  // The side is the slot: 0 is the left team's coach and 1 the right's, as the replies below show.
  Client* client = &coaches_[side];
  if (client->connected) {
    reply_from(coach_fd_, from, "(error already_have_coach)");
    return;
  }
  if (!open_client(client, from)) {
    reply_from(coach_fd_, from, "(error illegal_command_form)");
    return;
  }
  client->kind = client_online_coach;
  client->side = side;
  client->version = version;
  client->recorded = team == record_team_;
  // handle() has no client for datagrams on the listening port and does not record them, so the
  // init is written here, ahead of the reply that send() records.
  if (client->recorded && record_in_ != nullptr) record_in_->write(monotonic_us(), text.data(), text.size());
  // Goes out from the new socket, so the client learns from the sender's address where to send its
  // commands.
  send(client, side == 0 ? "(init l ok)" : "(init r ok)");
  // Called after the reply, so whatever the game sends this client here follows its "(init ...
  // ok)".
  game_->game_after_init(client);
}

// "(init (version V))" on the trainer's port:
//   (init ok)  (error already_have_offline_coach)  (error illegal_command_form)
//   (error connected_offline_coach_without_coach_mode)
void Protocol::trainer_init(const sockaddr_in& from, const std::string& text) {
  if (!coach_mode_) {
    reply_from(trainer_fd_, from, "(error connected_offline_coach_without_coach_mode)");
    return;
  }
  Cursor c(text);
  double version = 8.0;
  if (!c.literal("(init")) {
    reply_from(trainer_fd_, from, "(error illegal_command_form)");
    return;
  }
  // Without a version part the first test fails, the others are skipped and 8.0 stands. Once
  // "(version" has been read, both the number and its closing parenthesis are required.
  if (c.literal("(version") && (!c.number(&version) || !c.literal(")"))) {
    reply_from(trainer_fd_, from, "(error illegal_command_form)");
    return;
  }
  if (!c.literal(")") || !c.at_end()) {
    reply_from(trainer_fd_, from, "(error illegal_command_form)");
    return;
  }
  if (version < kVersionMin || version > kVersionMax) {
    reply_from(trainer_fd_, from, "(error illegal_client_version)");
    return;
  }
  if (trainer_.connected) {
    reply_from(trainer_fd_, from, "(error already_have_offline_coach)");
    return;
  }
  if (!open_client(&trainer_, from)) {
    reply_from(trainer_fd_, from, "(error illegal_command_form)");
    return;
  }
  trainer_.kind = client_trainer;
  trainer_.ear = false;
  trainer_.version = version;
  send(&trainer_, "(init ok)");
  game_->game_after_init(&trainer_);
}

// Closes the socket and clears the slot, so that another client can take it. The caller's pointer
// stays usable, since the slot itself remains.
void Protocol::drop(Client* client) {
  if (client->fd >= 0) close(client->fd);
  *client = Client();
}

// One command of a connected client:
//   (eye on|off)        -> (ok eye on|off)
//   (ear on|off)        -> (ok ear on|off)
//   (look)              -> (ok look T OBJECTS)
//   (check_ball)        -> (ok check_ball T in_field|goal_l|goal_r|out_of_field)
//   (team_names)        -> (ok team_names (team l NAME) (team r NAME))
//   (say MSG)           -> (ok say) or an error (see say)
//   (change_player_type ...), (move ...): see there
//   (change_mode MODE)  -> (ok change_mode) | (error illegal_mode)       trainer
//   (start)             -> (ok start)   (recover) -> (ok recover)        trainer
//   (done)              the answer to (think); no reply
//   (bye)               the client leaves; no reply
// Anything else: (error unknown_command); a text that is no command at
// all: (error illegal_command_form).
void Protocol::command(Client* client, const std::string& text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
    send(client, "(error illegal_command_form)");
    return;
  }
  Cursor c(text);
  // Cannot fail, as the first character was checked above; it just moves the cursor to the name.
  c.literal("(");
  std::string name;
  if (!c.token(&name, 64)) {
    send(client, "(error illegal_command_form)");
    return;
  }
  const Command_Entry* entry = nullptr;
  for (const Command_Entry& e : kCommands) {
    if (name == e.name) entry = &e;
  }
  const bool trainer = client->kind == client_trainer;
  // A command the client's kind may not use gets the same answer as one that does not exist, so an
  // online coach sending "(start)" sees "(error unknown_command)".
  if (entry == nullptr || (trainer ? !entry->trainer : !entry->online_coach)) {
    send(client, "(error unknown_command)");
    return;
  }
  std::string word;
  switch (entry->id) {
    case cmd_eye:
    case cmd_ear: {
      if (!c.token(&word, 8) || (word != "on" && word != "off") || !c.literal(")") || !c.at_end()) {
        send(client, "(error illegal_command_form)");
        return;
      }
      (entry->id == cmd_eye ? client->eye : client->ear) = word == "on";
      send(client, "(ok " + name + " " + word + ")");
      return;
    }
    case cmd_look:
      if (!c.literal(")") || !c.at_end()) {
        send(client, "(error illegal_command_form)");
        return;
      }
      send(client, game_->game_look(client->version));
      return;
    case cmd_check_ball:
      if (!c.literal(")") || !c.at_end()) {
        send(client, "(error illegal_command_form)");
        return;
      }
      send(client, "(ok check_ball " + std::to_string(game_->game_time()) + " " + game_->game_ball_state() + ")");
      return;
    case cmd_team_names:
      send(client, "(ok team_names (team l " + game_->game_team_name(0) + ") (team r " + game_->game_team_name(1) +
                       "))");
      return;
    case cmd_say:
      // This and the next two cases pass on the whole text, not the cursor; those methods parse it
      // again from the opening parenthesis.
      say(client, text);
      return;
    case cmd_change_player_type:
      change_player_type(client, text);
      return;
    case cmd_move:
      move(client, text);
      return;
    case cmd_change_mode:
      if (!c.token(&word, 64) || !c.literal(")") || !c.at_end()) {
        send(client, "(error illegal_command_form)");
        return;
      }
      send(client, game_->game_change_mode(word) ? "(ok change_mode)" : "(error illegal_mode)");
      return;
    case cmd_start:
      // Sent before game_start(), so the trainer hears "ok" ahead of anything the start causes to
      // be sent.
      send(client, "(ok start)");
      game_->game_start();
      return;
    case cmd_recover:
      send(client, "(ok recover)");
      return;
    case cmd_done:
      // The cap keeps dones from passing thinks; surplus answers would otherwise count towards
      // later rounds.
      if (client->dones < client->thinks) ++client->dones;
      client->answers = true;
      return;
    case cmd_bye:
      drop(client);
      return;
  }
}

// "(say MSG)". An online coach's MSG must parse as CLang (clang.h):
//   (ok say)  (error could_not_parse_say)
// During play_on each message type is allowed once per 300 cycles:
//   (error said_too_many_define_messages), ..._rule_, ..._del_,
//   ..._advice_, ..._info_, ..._meta_, ..._freeform_
// and freeform only in the first 20 cycles of every 600:
//   (error cannot_say_freeform_while_playon)
// A trainer's say is free text: (ok say).
void Protocol::say(Client* client, const std::string& text) {
  if (client->kind == client_trainer) {
    send(client, "(ok say)");
    return;
  }
  Clang_Result result;
  if (!parse_say_command(text.data(), text.size(), &result)) {
    send(client, "(error could_not_parse_say)");
    return;
  }
  if (game_->game_play_on()) {
    const int time = game_->game_time();
    // Windows are fixed stretches of game time, not counted from the last message. With 300
    // cycles, time 299 is in window 0 and 300 in window 1, so two messages of one type may follow
    // each other across the edge.
    const int window = time / kClangWindow;
    if (client->say_window != window) {
      client->say_window = window;
      for (int& n : client->says) n = 0;
    }
    // With the 600 and 20 given above, time 610 leaves 10 and passes, while 620 leaves 20 and is
    // refused. A refusal here does not use up the type's allowance, which is counted further down.
    if (result.type == clang_freeform && time % kFreeformWaitPeriod >= kFreeformSendPeriod) {
      send(client, "(error cannot_say_freeform_while_playon)");
      return;
    }
    if (client->says[result.type] >= 1) {
      send(client, std::string("(error said_too_many_") + clang_budget_word(result.type) + "_messages)");
      return;
    }
    ++client->says[result.type];
  }
  // Relayed first, so the players' log holds it when the coach hears "ok".
  game_->game_relay_clang(client->side, result.one_line);
  send(client, "(ok say)");
}

// Online coach: "(change_player_type UNUM TYPE)"; trainer:
// "(change_player_type TEAM UNUM TYPE)". Replies:
//   (ok change_player_type 3 5)   (ok change_player_type Kolvado 3 5)
// and the online coach's refusals in the simulator's order:
//   (warning cannot_sub_while_playon)  (warning cannot_sub_while_penalty_shootouts)
//   (warning no_subs_left)  (error out_of_range_player_type)
//   (warning no_left_of_that_type)  (warning no_such_player)
//   (warning max_of_that_type_on_field)
// the trainer's: (warning no_team_found)  (error out_of_range_player_type)
// (warning no_such_player); a bad form: (error illegal_command_form).
// Changes at game time 0 are free; later ones count against subs_max and
// each type's uses (pt_max, the default type too). The coaches learn of the
// change, the team's own before its "ok": "(change_player_type 3 5)", the
// other's as "(change_player_type 3)".
void Protocol::change_player_type(Client* client, const std::string& text) {
  Cursor c(text);
  c.literal("(change_player_type");
  const bool trainer = client->kind == client_trainer;
  std::string team;
  int unum = 0;
  int type = 0;
  if ((trainer && !c.token(&team, 64)) || !c.integer(&unum) || !c.integer(&type) || !c.literal(")") || !c.at_end()) {
    send(client, "(error illegal_command_form)");
    return;
  }
  int side = client->side;
  // Worked out once for both branches, each of which reports it at its own place in the order of
  // refusals.
  const bool in_range = type >= 0 && type < kPlayerTypeCount;
  if (trainer) {
    side = game_->game_team_side(team);
    // The first failing test decides the reply. A trainer may change types during play and without
    // limit; the checks on play, substitutions and type uses apply to online coaches alone.
    const char* refusal = side < 0     ? "(warning no_team_found)"
                          : !in_range  ? "(error out_of_range_player_type)"
                          : unum < 1 || unum > 11 ? "(warning no_such_player)"
                                                  : nullptr;
    if (refusal != nullptr) {
      send(client, refusal);
      return;
    }
  } else {
    // The order is also a guard: the type's range is checked before the game is asked about its
    // uses, and the player's number before it is asked whether the type is in use.
    const char* refusal = nullptr;
    if (game_->game_play_on())
      refusal = "(warning cannot_sub_while_playon)";
    else if (game_->game_time_up())
      refusal = "(warning cannot_sub_while_penalty_shootouts)";
    else if (client->subs >= kSubsMax)
      refusal = "(warning no_subs_left)";
    else if (!in_range)
      refusal = "(error out_of_range_player_type)";
    else if (game_->game_type_uses(side, type) >= kPtMax)
      refusal = "(warning no_left_of_that_type)";
    else if (unum < 1 || unum > 11)
      refusal = "(warning no_such_player)";
    else if (game_->game_type_in_use(side, type, unum))
      refusal = "(warning max_of_that_type_on_field)";
    if (refusal != nullptr) {
      send(client, refusal);
      return;
    }
    // Reached only when nothing refused the change, so failed attempts cost nothing.
    if (game_->game_time() > 0) ++client->subs;
  }
  game_->game_set_player_type(side, unum, type);
  const std::string numbers = std::to_string(unum) + " " + std::to_string(type);
  if (coaches_[side].connected) send(&coaches_[side], "(change_player_type " + numbers + ")");
  send(client, trainer ? "(ok change_player_type " + team + " " + numbers + ")" : "(ok change_player_type " + numbers + ")");
  // Sides are 0 and 1, so 1 - side is the opponent. Its coach is told which player changed but not
  // the new type.
  Client* other = &coaches_[1 - side];
  if (other->connected) send(other, "(change_player_type " + std::to_string(unum) + ")");
}

// Trainer: "(move (ball) X Y [VX VY])" or
// "(move (player TEAM UNUM) X Y [BODY [VX VY]])":
//   (ok move)  (error illegal_object_form)  (error illegal_command_form)
void Protocol::move(Client* client, const std::string& text) {
  Cursor c(text);
  c.literal("(move");
  double x = 0.0;
  double y = 0.0;
  double a = 0.0;
  double b = 0.0;
  double body = 0.0;
  bool ok = false;
  if (c.literal("(ball)")) {
    if (!c.number(&x) || !c.number(&y)) {
      send(client, "(error illegal_command_form)");
      return;
    }
    // A number here starts the velocity and makes the second one compulsory: "10 5 2 0" gives
    // position (10, 5) and velocity (2, 0), while "10 5 2" is refused.
    const bool has_vel = c.number(&a);
    if (has_vel && !c.number(&b)) {
      send(client, "(error illegal_command_form)");
      return;
    }
    if (!c.literal(")") || !c.at_end()) {
      send(client, "(error illegal_command_form)");
      return;
    }
    ok = game_->game_move_ball(x, y, has_vel, a, b);
  } else if (c.literal("(player")) {
    std::string team;
    int unum = 0;
    // Faults inside the "(player ...)" part are reported as a bad object, those in the numbers
    // after it as a bad command form.
    if (!c.token(&team, 64) || !c.integer(&unum) || !c.literal(")")) {
      send(client, "(error illegal_object_form)");
      return;
    }
    if (!c.number(&x) || !c.number(&y)) {
      send(client, "(error illegal_command_form)");
      return;
    }
    const bool has_body = c.number(&body);
    // The first number after the position is taken as the body angle, so a velocity needs a body
    // before it: "-10 5 90" sets just the angle, and "-10 5 90 1 0" adds velocity (1, 0).
    const bool has_vel = has_body && c.number(&a);
    if (has_vel && !c.number(&b)) {
      send(client, "(error illegal_command_form)");
      return;
    }
    if (!c.literal(")") || !c.at_end()) {
      send(client, "(error illegal_command_form)");
      return;
    }
    const int side = game_->game_team_side(team);
    if (side < 0 || unum < 1 || unum > 11) {
      send(client, "(error illegal_object_form)");
      return;
    }
    // The two flags tell the game which optional values were given; without them, an omitted 0.0
    // would look the same as one that was sent.
    ok = game_->game_move_player(side, unum, x, y, has_body, body, has_vel, a, b);
  } else {
    send(client, "(error illegal_object_form)");
    return;
  }
  send(client, ok ? "(ok move)" : "(error illegal_object_form)");
}

}  // namespace practice
