// The practice server's side of the simulator protocol: the online
// coaches' port and the trainer's port, one dedicated socket per client
// (the "new port" the init answer comes from), and every command's reply
// as the simulator gives it.
#ifndef KOLVADO_PRACTICE_SERVER_PROTOCOL_H
#define KOLVADO_PRACTICE_SERVER_PROTOCOL_H

#include <netinet/in.h>

#include <cstdint>
#include <string>

#include "practice_server/clang.h"

namespace practice {

class Recorder;

enum Client_Kind { client_online_coach, client_trainer };

struct Client {
  bool connected = false;
  Client_Kind kind = client_online_coach;
  int fd = -1;      // the dedicated socket
  int port = 0;     // its local port
  sockaddr_in peer{};
  int side = 0;     // an online coach's team side
  bool eye = false;
  bool ear = true;  // hears the players (online coaches do from the start)
  int thinks = 0;   // "(think)" sent
  int dones = 0;    // of them answered (or given up on)
  bool answers = false;  // answered a think since the last one it missed
  int say_window = -1;   // the play_on window the say budget counts in
  int says[clang_type_count] = {};
  int subs = 0;     // player type changes after the kick-off
  bool recorded = false;
  double version = 8.0;  // the client version of its init
};

// What the protocol needs from the match (or the replay) behind it.
class Game_Link {
 public:
  virtual int game_time() const = 0;
  virtual bool game_play_on() const = 0;
  virtual bool game_kicked_off() const = 0;
  // Side of a team name, -1 for none.
  virtual int game_team_side(const std::string& name) const = 0;
  virtual std::string game_team_name(int side) const = 0;
  // "(ok look 1371 ...)" in the layout of the client's version
  virtual std::string game_look(double client_version) const = 0;
  // in_field, goal_l, goal_r or out_of_field
  virtual const char* game_ball_state() const = 0;
  // Sends what follows an init reply (parameters, player types, clang).
  virtual void game_after_init(Client* client) = 0;
  virtual bool game_move_ball(double x, double y, bool has_vel, double vx, double vy) = 0;
  virtual bool game_move_player(int side, int unum, double x, double y, bool has_body, double body, bool has_vel,
                                double vx, double vy) = 0;
  // Sets the play mode named by a referee word; false for an unknown one.
  virtual bool game_change_mode(const std::string& word) = 0;
  virtual int game_player_type(int side, int unum) const = 0;
  virtual bool game_type_in_use(int side, int type, int except_unum) const = 0;
  virtual int game_type_uses(int side, int type) const = 0;
  // The match's time is up: no more changes.
  virtual bool game_time_up() const = 0;
  virtual void game_set_player_type(int side, int unum, int type) = 0;
  // An accepted CLang message of the coach of side, on one line.
  virtual void game_relay_clang(int side, const std::string& one_line) = 0;
  // A trainer's "(start)".
  virtual void game_start() = 0;

 protected:
  ~Game_Link() = default;
};

// The simulator's limits on say and player types.
const int kClangWindow = 300;         // clang_win_size
const int kFreeformWaitPeriod = 600;  // freeform_wait_period
const int kFreeformSendPeriod = 20;   // freeform_send_period
const int kSubsMax = 3;               // subs_max
const int kPtMax = 1;                 // pt_max

class Protocol {
 public:
  explicit Protocol(Game_Link* game) : game_(game) {}
  ~Protocol();
  Protocol(const Protocol&) = delete;
  Protocol& operator=(const Protocol&) = delete;

  // Binds the online coaches' port and the trainer's port on host (0 picks a
  // free port). Without coach mode every trainer datagram is refused.
  bool open(const char* host, int coach_port, int trainer_port, bool coach_mode, std::string* error);
  int coach_port() const { return coach_port_; }
  int trainer_port() const { return trainer_port_; }

  // Datagrams sent to the online coach of this team are recorded in out,
  // those received from it in in (either may be null).
  void set_recorders(Recorder* out, Recorder* in, const std::string& team);

  // Waits up to timeout_us for datagrams and handles every one that came.
  void wait(int64_t timeout_us);

  // Sends text and its zero byte to the client from its own socket.
  void send(Client* client, const std::string& text);
  // To every client; to every client with eye on; to the online coaches.
  void send_all(const std::string& text);
  void send_viewers(const std::string& text);
  // To every client with eye on, the text for its client version.
  template <typename View_For_Version>
  void send_viewers_by_version(View_For_Version view_for) {
    for (Client& c : coaches_) {
      if (c.eye) send(&c, view_for(c.version));
    }
    if (trainer_.eye) send(&trainer_, view_for(trainer_.version));
  }
  void send_coaches(const std::string& text, bool hearing_only);

  Client* coach(int side) { return &coaches_[side]; }
  Client* trainer() { return &trainer_; }
  // Whether any client has its eye on.
  bool any_viewer() const;

  // For fast mode: sends "(think)" to every viewer; then whether every one
  // has answered.
  void send_thinks();
  bool thinks_answered() const;
  // Gives up on the viewers that have not answered; a viewer that answered
  // before counts as answering no more until its next "(done)".
  void give_up_thinks();
  // Whether a viewer still to answer has answered before (the long wait applies).
  bool waiting_for_answering_client() const;

  // Count of datagrams received and sent, for the closing summary.
  long received_count() const { return received_; }
  long sent_count() const { return sent_; }

 private:
  Game_Link* game_;
  int coach_fd_ = -1;
  int trainer_fd_ = -1;
  int coach_port_ = 0;
  int trainer_port_ = 0;
  bool coach_mode_ = true;
  std::string host_;
  Client coaches_[2];
  Client trainer_;
  Recorder* record_out_ = nullptr;
  Recorder* record_in_ = nullptr;
  std::string record_team_;
  long received_ = 0;
  long sent_ = 0;

  void drain(int fd, Client* client, bool coach_port, bool trainer_port);
  void handle(int fd, Client* client, bool coach_port, bool trainer_port, const sockaddr_in& from, const char* data,
              size_t size);
  void reply_from(int fd, const sockaddr_in& to, const std::string& text);
  void coach_init(const sockaddr_in& from, const std::string& text);
  void trainer_init(const sockaddr_in& from, const std::string& text);
  bool open_client(Client* client, const sockaddr_in& peer);
  void command(Client* client, const std::string& text);
  void say(Client* client, const std::string& text);
  void change_player_type(Client* client, const std::string& text);
  void move(Client* client, const std::string& text);
  void drop(Client* client);
};

}  // namespace practice

#endif
