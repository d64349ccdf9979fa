// The trainer's commands against the simulator's own server started in coach
// mode: the init is accepted, every command of TCore gets the server's "ok"
// reply, and the parser reads the replies into the world state. Two stand-in
// players (one per team) give the moves something to move. Skipped when the
// test peers are not there.
#include <arpa/inet.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/core.h"
#include "parser/parser.h"
#include "stand_in.h"

namespace {

// The server program and its configuration folder from the test peers'
// env.sh ($PEERS_ENV, else what ../shared/peers/build.sh prints).
struct Peers {
  std::string server;
  std::string conf_dir;
  std::string missing;  // why there are none
};

Peers find_peers() {
  static const char* const script =
      "e=${PEERS_ENV:-}\n"
      "if [ -z \"$e\" ]; then\n"
      "  b=\"$0/../shared/peers/build.sh\"\n"
      "  [ -f \"$b\" ] || exit 77\n"
      "  e=$(bash \"$b\" 2>/dev/null | tail -n 1)\n"
      "fi\n"
      "[ -f \"$e\" ] || exit 1\n"
      ". \"$e\" && printf '%s\\n%s\\n' \"$RCSSSERVER\" \"$RCSS_CONF_DIR\"\n";
  Peers peers;
  int out[2];
  if (pipe(out) != 0) {
    peers.missing = "pipe failed";
    return peers;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl("/bin/bash", "bash", "-c", script, COACH_SOURCE_DIR, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const size_t line = text.find('\n');
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    peers.missing = "no test peers: neither ../shared/peers beside the project nor PEERS_ENV=path/to/env.sh";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || line == std::string::npos) {
    peers.missing = "FAILED";
  } else {
    peers.server = text.substr(0, line);
    peers.conf_dir = text.substr(line + 1, text.find('\n', line + 1) - line - 1);
  }
  return peers;
}

// True when UDP port on any address can be bound now.
bool port_free(int port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(static_cast<unsigned short>(port));
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
  close(fd);
  return ok;
}

// The server in coach mode on a free port triple, stopped by its pid.
class Coach_Mode_Server {
 public:
  // extra: further server::KEY=VALUE settings.
  explicit Coach_Mode_Server(const Peers& peers, const std::vector<std::string>& extra = {}) {
    char pattern[] = "/tmp/coach-real-trainer-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    if (!peers.conf_dir.empty()) setenv("RCSS_CONF_DIR", peers.conf_dir.c_str(), 1);
    std::mt19937 random(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(now_seconds() * 1000));
    for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
      // Below the ephemeral ports (32768 and up), which any socket may take.
      const int base = 20000 + static_cast<int>(random() % 4000) * 3;
      if (!port_free(base) || !port_free(base + 1) || !port_free(base + 2)) continue;
      std::vector<std::string> argv = {peers.server,
                                       "server::coach=true",
                                       "server::port=" + std::to_string(base),
                                       "server::coach_port=" + std::to_string(base + 1),
                                       "server::olcoach_port=" + std::to_string(base + 2),
                                       "server::game_logging=false",
                                       "server::text_logging=false",
                                       "server::keepaway_logging=false"};
      argv.insert(argv.end(), extra.begin(), extra.end());
      pid_ = spawn_in_dir(dir_, argv);
      // Ready once it holds the trainer's port; gone when another took one.
      for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        if (!port_free(base + 1)) {
          port_ = base;
          break;
        }
        usleep(50000);
      }
    }
  }
  ~Coach_Mode_Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      const double end = now_seconds() + 5.0;
      while (waitpid(pid_, nullptr, WNOHANG) != pid_) {
        if (now_seconds() > end) {
          kill(pid_, SIGKILL);
          waitpid(pid_, nullptr, 0);
          break;
        }
        usleep(10000);
      }
    }
    if (!dir_.empty() && std::getenv("COACH_KEEP_TEST_DIRS") == nullptr) {
      const std::string command = "rm -rf '" + dir_ + "'";
      if (std::system(command.c_str()) != 0) {
      }
    }
  }
  Coach_Mode_Server(const Coach_Mode_Server&) = delete;
  Coach_Mode_Server& operator=(const Coach_Mode_Server&) = delete;

  int port() const { return port_; }  // players; the trainer is on port() + 1
  std::string output() const { return read_file(dir_ + "/stdout.txt") + read_file(dir_ + "/stderr.txt"); }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A player that only joins: "(init TEAM (version 8))" to the players' port.
class Stand_In_Player {
 public:
  Stand_In_Player(int port, const char* team) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<unsigned short>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    const std::string init = std::string("(init ") + team + " (version 8))";
    sendto(fd_, init.c_str(), init.size() + 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    timeval wait{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char reply[8192];
    const ssize_t got = recv(fd_, reply, sizeof reply - 1, 0);
    if (got > 0) reply_.assign(reply, static_cast<size_t>(got));
  }
  ~Stand_In_Player() { close(fd_); }
  Stand_In_Player(const Stand_In_Player&) = delete;
  Stand_In_Player& operator=(const Stand_In_Player&) = delete;
  std::string reply() const { return std::string(reply_.c_str()); }

 private:
  int fd_ = -1;
  std::string reply_;
};

class Trainer : public ::testing::Test {
 protected:
  // Reads and parses every datagram until one starts with prefix, or an
  // error or warning reply comes; returns that text ("<nothing>" on timeout).
  std::string reply(const std::string& prefix, double timeout = 5.0) {
    const double end = now_seconds() + timeout;
    static char buffer[kMessageSize + 1];
    while (now_seconds() < end) {
      const int got = link_.receive_message(buffer, kMessageSize);
      if (got <= 0) {
        usleep(1000);
        continue;
      }
      parser_.parse_message(buffer);
      const std::string text(buffer);
      if (text.compare(0, prefix.size(), prefix) == 0 || text.compare(0, 7, "(error ") == 0 ||
          text.compare(0, 9, "(warning ") == 0)
        return text;
    }
    return "<nothing>";
  }
  // A look and its reply, read as a visual message.
  void look() {
    ASSERT_EQ(0, core_.look());
    const std::string text = reply("(ok look ");
    ASSERT_EQ(0u, text.find("(ok look ")) << text;
    EXPECT_EQ(kMessageVisual, info().message_kind);
  }
  TInfo& info() { return *core_.info; }

  TTransfer link_;
  TCore core_{&link_};
  TCoach_Parser parser_{&core_, core_.info, &core_.cycle};
};

void expect_at(const TPoint& p, float x, float y) {
  EXPECT_NEAR(x, p.x, 1e-3);
  EXPECT_NEAR(y, p.y, 1e-3);
}

TEST_F(Trainer, EveryCommandIsAcceptedAndItsReplyRead) {
  const Peers peers = find_peers();
  if (peers.missing == "FAILED") FAIL() << "the test peers' build or env.sh failed";
  if (!peers.missing.empty()) GTEST_SKIP() << peers.missing;
  Coach_Mode_Server server(peers);
  ASSERT_GT(server.port(), 0) << server.output();
  Stand_In_Player home(server.port(), "Home");
  ASSERT_EQ(0u, home.reply().find("(init l 1 ")) << home.reply();
  Stand_In_Player away(server.port(), "Away");
  ASSERT_EQ(0u, away.reply().find("(init r 1 ")) << away.reply();

  core_.parser = &parser_;
  core_.offline = true;
  std::snprintf(core_.team_name, sizeof core_.team_name, "%s", "Home");
  std::snprintf(link_.host, sizeof link_.host, "%s", "127.0.0.1");
  link_.port = server.port() + 1;
  ASSERT_EQ(0, core_.init());
  ASSERT_EQ("(init ok)", reply("(init ")) << server.output();

  // The look reply carries both teams under their names.
  look();
  EXPECT_STREQ("Home", info().our_team_name);
  EXPECT_STREQ("Away", info().their_team_name);
  EXPECT_TRUE(info().teammates[1].seen);
  EXPECT_TRUE(info().opponents[1].seen);

  struct Move {
    const char* name;
    int (*send)(TCore&);
    float x, y;        // where the look finds the moved object then
    bool ball;         // the ball, else a player
    Team_Value team;   // of the player
    float body;        // his body direction, when checked (not NAN)
  };
  const Move moves[] = {
      {"ball 2", [](TCore& c) { return c.move_ball(10.0f, -5.0f); }, 10.0f, -5.0f, true, our_team, NAN},
      {"ball 3", [](TCore& c) { return c.move_ball(12.0f, 6.0f, 30.0f); }, 12.0f, 6.0f, true, our_team, NAN},
      {"ball 5", [](TCore& c) { return c.move_ball(-3.0f, 4.0f, 0.0f, 0.0f, 0.0f); }, -3.0f, 4.0f, true, our_team,
       NAN},
      {"ours 2", [](TCore& c) { return c.move_player(our_team, 1, -20.0f, 3.0f); }, -20.0f, 3.0f, false, our_team,
       NAN},
      {"ours 3", [](TCore& c) { return c.move_player(our_team, 1, -21.0f, 4.0f, 90.0f); }, -21.0f, 4.0f, false,
       our_team, 90.0f},
      {"ours 5", [](TCore& c) { return c.move_player(our_team, 1, -22.0f, 5.0f, -45.0f, 0.0f, 0.0f); }, -22.0f, 5.0f,
       false, our_team, -45.0f},
      {"theirs 2", [](TCore& c) { return c.move_player(their_team, 1, 30.0f, -7.5f); }, 30.0f, -7.5f, false,
       their_team, NAN},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    ASSERT_EQ(0, m.send(core_));
    EXPECT_EQ("(ok move)", reply("(ok move)"));
    look();
    if (m.ball) {
      expect_at(info().ball.pos, m.x, m.y);
    } else {
      const World_Player_Info& p = m.team == our_team ? info().teammates[1] : info().opponents[1];
      ASSERT_TRUE(p.seen);
      expect_at(p.pos, m.x, m.y);
      if (!std::isnan(m.body)) {
        EXPECT_NEAR(m.body, p.body_angle, 0.5);
      }
    }
  }

  // The ball's place: out of the field, then in it.
  const struct {
    float x, y;
    const char* word;
    int result;
  } balls[] = {{0.0f, 40.0f, "out_of_field", 1}, {0.0f, 0.0f, "in_field", 0}};
  for (const auto& b : balls) {
    SCOPED_TRACE(b.word);
    ASSERT_EQ(0, core_.move_ball(b.x, b.y));
    ASSERT_EQ("(ok move)", reply("(ok move)"));
    ASSERT_EQ(0, core_.check_ball());
    const std::string text = reply("(ok check_ball ");
    EXPECT_NE(std::string::npos, text.find(b.word)) << text;
    EXPECT_EQ(b.result, info().check_ball_result);
    EXPECT_EQ(info().check_ball_time, std::atoi(text.c_str() + 15));
  }

  // The other replies leave the check-ball record alone.
  info().check_ball_time = 1234;
  ASSERT_EQ(0, core_.change_mode(play_on));
  EXPECT_EQ("(ok change_mode)", reply("(ok change_mode)"));
  ASSERT_EQ(0, core_.change_player_type(1, 3));
  EXPECT_EQ("(ok change_player_type Home 1 3)", reply("(ok change_player_type "));
  EXPECT_EQ(1234, info().check_ball_time);
  EXPECT_EQ(0, info().check_ball_result);

  // The eye brings global views.
  ASSERT_EQ(0, core_.switch_eye(eye_on));
  EXPECT_EQ("(ok eye on)", reply("(ok eye on)"));
  EXPECT_EQ(eye_on, info().eye_status);
  EXPECT_EQ(0u, reply("(see_global ").find("(see_global "));
  EXPECT_EQ(kMessageVisual, info().message_kind);
  ASSERT_EQ(0, core_.switch_eye(eye_off));
  EXPECT_EQ("(ok eye off)", reply("(ok eye off)"));
  EXPECT_EQ(eye_off, info().eye_status);
}

}  // namespace

namespace {

// The server tells a trainer nothing it hears, the referee's words included,
// until its ear is on, and then as "(hear referee TIME WORD)": the coach
// switches the ear on with its eye, and from then on the trainer's play mode
// follows the match, both the modes it sets itself and those the referee
// calls as the play goes on (a goal; the server's referee judges beside the
// trainer with coach_w_referee).
TEST_F(Trainer, PlayModeFollowsTheRefereeOnceTheEyeIsOn) {
  const Peers peers = find_peers();
  if (peers.missing == "FAILED") FAIL() << "the test peers' build or env.sh failed";
  if (!peers.missing.empty()) GTEST_SKIP() << peers.missing;
  Coach_Mode_Server server(peers, {"server::coach_w_referee=true"});
  ASSERT_GT(server.port(), 0) << server.output();
  Stand_In_Player home(server.port(), "Home");
  ASSERT_EQ(0u, home.reply().find("(init l 1 ")) << home.reply();
  Stand_In_Player away(server.port(), "Away");
  ASSERT_EQ(0u, away.reply().find("(init r 1 ")) << away.reply();

  core_.parser = &parser_;
  core_.offline = true;
  std::snprintf(link_.host, sizeof link_.host, "%s", "127.0.0.1");
  link_.port = server.port() + 1;
  ASSERT_EQ(0, core_.init());
  ASSERT_EQ("(init ok)", reply("(init ")) << server.output();
  // As the coach's start-up does once the init is answered.
  core_.init_answered = true;
  core_.eye_due = true;
  core_.switch_eye_when_answered();
  EXPECT_EQ("(ok eye on)", reply("(ok eye "));
  EXPECT_EQ("(ok ear on)", reply("(ok ear "));

  const struct {
    Play_Mode mode;
    const char* word;
  } modes[] = {{kick_off_l, "kick_off_l"}, {play_on, "play_on"}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.word);
    ASSERT_EQ(0, core_.change_mode(m.mode));
    const std::string heard = reply("(hear ");
    EXPECT_EQ(0u, heard.find("(hear referee ")) << heard;
    EXPECT_NE(std::string::npos, heard.find(std::string(" ") + m.word + ")")) << heard;
    EXPECT_EQ(m.mode, info().play_mode);
  }

  // The ball rolls into the right goal: the server calls the goal.
  ASSERT_EQ(0, core_.move_ball(51.0f, 0.0f, 0.0f, 2.5f, 0.0f));
  const std::string goal = reply("(hear ");
  EXPECT_NE(std::string::npos, goal.find(" goal_l_1)")) << goal;
  EXPECT_EQ(other_mode, info().play_mode);
  EXPECT_EQ(goal_l, info().referee_event);
  EXPECT_EQ(1, info().our_score + info().their_score);

  // The end-of-run line says so too.
  core_.print_on_screen = true;
  testing::internal::CaptureStdout();
  core_.log_world_summary();
  const std::string logged = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, logged.find("play_mode 13 ")) << logged;
}

}  // namespace
