// The coach binary end to end against the stand-in server: the handshake,
// the end by silence, foreign datagrams, bursts, stop signals, and where
// the texts go.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "config/config.h"
#include "stand_in.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string with_zero(const std::string& text) { return text + std::string(1, '\0'); }

// The smallest global view: a run that saw one has followed a game.
const char kView[] = "(see_global 0 ((b) 0 0 0 0))";

// Runs the coach against server until the handshake is done and the first
// view is sent.
void handshake(StandInServer& server, CoachProcess& coach, const std::vector<std::string>& args = {},
               const std::string& reply = "(init l ok)") {
  coach.start(args);
  ASSERT_TRUE(server.await_init(nullptr, reply));
  ASSERT_TRUE(server.receive_until("(eye on)", nullptr, 5.0));
  server.send(kView);
}

TEST(CoachRun, HandshakeGoesToTheNewPortAndEndsBySilence) {
  StandInServer server;
  const std::string conf = conf_for(server.port());
  CoachProcess coach(conf.c_str());
  coach.start();
  Datagram init;
  ASSERT_TRUE(server.await_init(&init));
  EXPECT_EQ(with_zero("(init Kolvado (version 14))"), init.bytes);
  EXPECT_EQ(server.port(), init.local_port);
  Datagram eye;
  ASSERT_TRUE(server.receive_until("(eye", &eye, 5.0));
  EXPECT_EQ(with_zero("(eye on)"), eye.bytes);
  EXPECT_EQ(server.reply_port(), eye.local_port);

  // Keep it alive for a while, then fall silent.
  server.send(kView);
  for (int i = 0; i < 20; ++i) {
    server.send("(hear 0 referee before_kick_off)");
    usleep(20000);
  }
  const double silent_from = now_seconds();
  double elapsed = 0;
  EXPECT_EQ(0, coach.wait(10.0, &elapsed));
  const double silence = now_seconds() - silent_from;
  EXPECT_GT(silence, 0.9);
  EXPECT_LT(silence, 3.0);

  const std::string out = coach.stdout_text();
  EXPECT_TRUE(contains(out, "trying to open default configuration file. . .\n")) << out;
  EXPECT_TRUE(contains(out, "file coach.conf opened :\n")) << out;
  EXPECT_TRUE(contains(out, "server died!\nShutting down the Coach...\n")) << out;
  // With the default log settings nothing else is written.
  EXPECT_FALSE(contains(out, "(hear")) << out;
  EXPECT_EQ("", coach.stderr_text());
  // The online coach hears from the start: it never switches an ear.
  server.drain(0.1, 1.0);
  for (const Datagram& d : server.received) EXPECT_NE("(ear on)", d.text());
}

TEST(CoachRun, ThinkIsAnsweredWithDone) {
  StandInServer server;
  const std::string conf = conf_for(server.port());
  CoachProcess coach(conf.c_str());
  handshake(server, coach);
  for (int step = 0; step < 3; ++step) {
    server.send("(think)");
    Datagram done;
    ASSERT_TRUE(server.receive_until("(done)", &done, 2.0)) << "step " << step;
    EXPECT_EQ(with_zero("(done)"), done.bytes);
    EXPECT_EQ(server.reply_port(), done.local_port);
  }
  EXPECT_EQ(0, coach.wait(10.0));
}

TEST(CoachRun, OfflineInitCarriesNoTeamName) {
  StandInServer server;
  const std::string conf = conf_for(server.port());
  CoachProcess coach(conf.c_str());
  coach.start({"-offline"});
  Datagram init;
  ASSERT_TRUE(server.await_init(&init, "(init ok)"));
  EXPECT_EQ(with_zero("(init (version 14))"), init.bytes);
  EXPECT_EQ(0, coach.wait(10.0));
}

// The trainer switches its ear on right after its eye, on the reply port
// (the server tells a trainer nothing it hears until then); the reply is
// taken quietly. An unknown word gets its line and changes nothing.
TEST(CoachRun, TrainerSwitchesItsEarOnWithItsEye) {
  StandInServer server;
  const std::string conf = conf_for(server.port());
  CoachProcess coach(conf.c_str());
  coach.start({"-offline", "-verbose"});
  ASSERT_TRUE(server.await_init(nullptr, "(init ok)"));
  Datagram eye;
  ASSERT_TRUE(server.receive_until("(eye", &eye, 5.0));
  EXPECT_EQ(with_zero("(eye on)"), eye.bytes);
  Datagram ear;
  ASSERT_TRUE(server.receive(&ear, 2.0));
  EXPECT_EQ(with_zero("(ear on)"), ear.bytes);
  EXPECT_EQ(server.reply_port(), ear.local_port);
  server.send("(ok eye on)");
  server.send("(ok ear on)");
  server.send("(hear 0 referee play_on)");
  EXPECT_EQ(0, coach.wait(10.0));
  EXPECT_EQ("coach: unknown word \"-verbose\" ignored (coach --help lists the words)\n", coach.stderr_text());
}

// A mistyped option of two dashes ends the run with the usage and status 2
// before anything is sent, online coach and trainer alike.
TEST(CoachRun, UnknownOptionOfTwoDashesSendsNothing) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--lgo", "match.rcg"}, {"-offline", "--verbose"}}) {
    SCOPED_TRACE(args.front());
    StandInServer server;
    const std::string conf = conf_for(server.port());
    CoachProcess coach(conf.c_str());
    coach.start(args);
    EXPECT_EQ(2, coach.wait(10.0));
    EXPECT_NE(coach.stderr_text().find("coach: unknown option --"), std::string::npos) << coach.stderr_text();
    EXPECT_NE(coach.stderr_text().find("usage: coach"), std::string::npos) << coach.stderr_text();
    EXPECT_FALSE(server.await_init(nullptr, "(init l ok)", 0.3));
  }
}

// --help and -h, wherever they stand, print the usage and end the run before
// anything is sent.
TEST(CoachRun, HelpPrintsTheUsageAndSendsNothing) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"-offline", "-file", "coach.conf", "-h"}, {"--log", "none.rcg", "--help"}}) {
    SCOPED_TRACE(args.back() + " after " + std::to_string(args.size() - 1) + " words");
    StandInServer server;
    const std::string conf = conf_for(server.port());
    CoachProcess coach(conf.c_str());
    coach.start(args);
    EXPECT_EQ(0, coach.wait(10.0));
    EXPECT_EQ(kCoachUsage, coach.stdout_text());
    EXPECT_EQ("", coach.stderr_text());
    Datagram any;
    EXPECT_FALSE(server.receive(&any, 0.3)) << any.text();
  }
}

TEST(CoachRun, PortAndTeamNameFromTheConfigurationFile) {
  std::unique_ptr<StandInServer> server;
  try {
    server.reset(new StandInServer("127.0.0.1", 6010));
  } catch (const std::exception&) {
    GTEST_SKIP() << "port 6010 is taken on this machine";
  }
  CoachProcess coach("port 6010\nteam_name MyTeam\nserver 127.0.0.1\n");
  coach.start();
  Datagram init;
  ASSERT_TRUE(server->await_init(&init));
  EXPECT_EQ(with_zero("(init MyTeam (version 14))"), init.bytes);
  EXPECT_EQ(6010, init.local_port);
  ASSERT_TRUE(server->receive_until("(eye on)", nullptr, 5.0));
  server->send(kView);
  EXPECT_EQ(0, coach.wait(10.0));
}

TEST(CoachRun, DatagramsFromAnotherAddressAreDiscarded) {
  ForeignSender foreign("127.0.0.2");
  if (!foreign.ok()) GTEST_SKIP() << "127.0.0.2 is not usable here";
  StandInServer server;
  const std::string conf = conf_for(server.port());
  CoachProcess coach(conf.c_str());
  handshake(server, coach);
  const sockaddr_in target = server.client();
  // The server falls silent; the foreign sender goes on for 4 s. The coach
  // must still end after about one second.
  const double start = now_seconds();
  int status = -2;
  while (now_seconds() - start < 4.0) {
    foreign.send_to(target, "(hear 10 referee play_on)");
    usleep(5000);
    status = coach.try_wait();
    if (!coach.running()) break;
  }
  const double ended = now_seconds() - start;
  if (coach.running()) status = coach.wait(5.0);
  EXPECT_EQ(0, status);
  EXPECT_LT(ended, 3.0);
}

TEST(CoachRun, BurstIsDrainedAndTheRunStillEndsBySilence) {
  StandInServer server;
  const std::string conf = conf_for(server.port(), "print_on_screen on\n");
  CoachProcess coach(conf.c_str());
  handshake(server, coach);
  for (int i = 0; i < 300; ++i) server.send("(hear " + std::to_string(i) + " referee play_on)");
  double elapsed = 0;
  EXPECT_EQ(0, coach.wait(10.0, &elapsed));
  const std::string out = coach.stdout_text();
  EXPECT_TRUE(contains(out, "(hear 299 referee play_on)")) << "the last datagram of the burst was not read";
}

TEST(CoachRun, StopSignalsEndTheRunWithTheClosingLines) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    StandInServer server;
    const std::string conf = conf_for(server.port());
    CoachProcess coach(conf.c_str());
    handshake(server, coach);
    server.send("(hear 0 referee before_kick_off)");
    usleep(50000);
    coach.signal(sig);
    EXPECT_EQ(0, coach.wait(5.0));
    EXPECT_TRUE(contains(coach.stdout_text(), "server died!\nShutting down the Coach...\n"));
  }
}

TEST(CoachRun, LogTextsGoToScreenOrFileAsConfigured) {
  {
    StandInServer server;
    const std::string conf = conf_for(server.port(), "print_on_screen on\n");
    CoachProcess coach(conf.c_str());
    handshake(server, coach);
    server.send("(hear 0 referee before_kick_off)");
    EXPECT_EQ(0, coach.wait(10.0));
    const std::string out = coach.stdout_text();
    EXPECT_TRUE(contains(out, "(init l ok)\n")) << out;
    EXPECT_TRUE(contains(out, "(hear 0 referee before_kick_off)\n")) << out;
  }
  {
    StandInServer server;
    const std::string conf = conf_for(server.port(), "save_log on\nrlog_file coach.log\nflush_freq 1\n");
    CoachProcess coach(conf.c_str());
    handshake(server, coach);
    server.send("(hear 0 referee before_kick_off)");
    EXPECT_EQ(0, coach.wait(10.0));
    const std::string out = coach.stdout_text();
    EXPECT_FALSE(contains(out, "(hear 0 referee")) << out;
    EXPECT_TRUE(contains(out, "server died!\n")) << out;
    const std::string log = coach.file_text("coach.log");
    EXPECT_TRUE(contains(log, "(init l ok)\n")) << log;
    EXPECT_TRUE(contains(log, "(hear 0 referee before_kick_off)\n")) << log;
    EXPECT_TRUE(contains(log, "server died!\n")) << log;
  }
}

struct NoAnswerCase {
  const char* name;
  std::string conf;
  const char* expected_where;
};

TEST(CoachRun, NoAnswerToTheInitEndsWithStatusOne) {
  // A port where nothing listens: take a free one and close it again.
  int closed_port = 0;
  {
    StandInServer probe;
    closed_port = probe.port();
  }
  const NoAnswerCase cases[] = {
      {"nothing listening", conf_for(closed_port), "127.0.0.1"},
      {"unknown host", "server bad..name\nport 6002\n", "bad..name:6002"},
  };
  for (const NoAnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    CoachProcess coach(c.conf.c_str());
    coach.start();
    double elapsed = 0;
    EXPECT_EQ(1, coach.wait(10.0, &elapsed));
    EXPECT_GT(elapsed, 0.9);
    EXPECT_LT(elapsed, 3.0);
    const std::string err = coach.stderr_text();
    EXPECT_TRUE(contains(err, "never answered the init")) << err;
    EXPECT_TRUE(contains(err, c.expected_where)) << err;
    EXPECT_TRUE(contains(coach.stdout_text(), "Shutting down the Coach...\n"));
  }
}

TEST(CoachRun, RefusedInitIsNotAnAnswer) {
  StandInServer server;
  const std::string conf = conf_for(server.port());
  CoachProcess coach(conf.c_str());
  coach.start();
  ASSERT_TRUE(server.await_init(nullptr, "(error no_such_team)"));
  EXPECT_EQ(1, coach.wait(10.0));
  EXPECT_TRUE(contains(coach.stderr_text(), "never answered the init"));
}

// An init reply that comes after the start-up waits (a loaded machine, a
// server on another host or still starting): "(eye on)" still goes to the
// port the reply came from, and the run follows the game.
TEST(CoachRun, LateInitReplyStillGetsTheEyeOnItsPort) {
  for (const bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "trainer" : "online coach");
    StandInServer server;
    const std::string conf = conf_for(server.port());
    CoachProcess coach(conf.c_str());
    coach.start(offline ? std::vector<std::string>{"-offline"} : std::vector<std::string>{});
    ASSERT_TRUE(server.await_init(nullptr, ""));
    usleep(300000);
    server.send(offline ? "(init ok)" : "(init l ok)");
    Datagram eye;
    ASSERT_TRUE(server.receive_until("(eye", &eye, 5.0));
    EXPECT_EQ(with_zero("(eye on)"), eye.bytes);
    EXPECT_EQ(server.reply_port(), eye.local_port);
    // Sent once, not again with every later datagram.
    server.send(kView);
    server.send("(hear 0 referee before_kick_off)");
    EXPECT_EQ(0, coach.wait(10.0));
    server.drain(0.2, 2.0);
    int eyes = 0;
    for (const Datagram& d : server.received) eyes += d.text() == "(eye on)" ? 1 : 0;
    EXPECT_EQ(1, eyes);
    EXPECT_EQ("", coach.stderr_text());
  }
}

// An online run whose init was answered but that never got a view has
// followed no game: it says so and ends with status 1. The trainer is not
// bound to views.
TEST(CoachRun, AnsweredInitWithoutAnyViewEndsWithStatusOne) {
  StandInServer server;
  const std::string conf = conf_for(server.port());
  CoachProcess coach(conf.c_str());
  coach.start();
  ASSERT_TRUE(server.await_init(nullptr, "(init l ok)"));
  ASSERT_TRUE(server.receive_until("(eye on)", nullptr, 5.0));
  server.send("(hear 0 referee before_kick_off)");
  EXPECT_EQ(1, coach.wait(10.0));
  const std::string err = coach.stderr_text();
  EXPECT_EQ("coach: the server at 127.0.0.1:" + std::to_string(server.port()) +
                " answered the init but sent no view\n",
            err);
  EXPECT_TRUE(contains(coach.stdout_text(), "Shutting down the Coach...\n"));
}

// With world_dump on, one line per view: the ball, then the players by
// field side (ours on the right here) and number, "-" for those not seen.
// Off by default: no file.
TEST(CoachRun, WorldDumpWritesEachViewByFieldSide) {
  const std::string view =
      "(see_global 12 ((g r) 52.5 0) ((g l) -52.5 0) ((b) -12.0513 4.3307 0.812339 -0.0520158) "
      "((p \"Kolvado\" 1 goalie) -49.9 0.21 -1.2e-09 3.4e-10 91 -40) "
      "((p \"Opponent\" 4) -20.1 -14.6 -0.139 -0.0019 -180 35 t))";
  // The handshake's empty view first.
  std::string empty = "0 b 0 0 0 0";
  std::string expected = "12 b -12.0513 4.3307 0.812339 -0.0520158";
  for (int unum = 1; unum <= 11; ++unum) {
    empty += " l" + std::to_string(unum) + " -";
    expected += unum == 4 ? " l4 -20.1 -14.6 -0.139 -0.0019 -180 35" : " l" + std::to_string(unum) + " -";
  }
  for (int unum = 1; unum <= 11; ++unum) {
    empty += " r" + std::to_string(unum) + " -";
    expected += unum == 1 ? " r1 -49.9 0.21 -1.2e-09 3.4e-10 91 -40" : " r" + std::to_string(unum) + " -";
  }
  empty += "\n";
  expected += "\n";
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    StandInServer server;
    const std::string conf = conf_for(server.port(), on ? "world_dump on\n" : "");
    CoachProcess coach(conf.c_str());
    handshake(server, coach, {}, "(init r ok)");
    server.send(view);
    EXPECT_EQ(0, coach.wait(10.0));
    EXPECT_EQ(on ? empty + expected : "", coach.file_text("datacomp/world.txt"));
    EXPECT_EQ(on, access((coach.dir() + "/datacomp/world.txt").c_str(), F_OK) == 0);
  }
}

}  // namespace
