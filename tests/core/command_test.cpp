// The commands of the coach protocol, caught as datagrams by a socket on
// 127.0.0.1 acting as the server: exact text plus one zero byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/core.h"
#include "stand_in.h"

namespace {

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(link_.host, sizeof link_.host, "%s", "127.0.0.1");
    link_.port = server_.port();
    link_.init_connection();
    ASSERT_GE(link_.sock, 0);
  }

  // The bytes of the next datagram the stand-in gets.
  std::string next() {
    // The wait is bounded, so a command that was never sent shows up as a text mismatch instead of
    // a hang.
    Datagram d;
    if (!server_.receive(&d, 2.0)) return "<nothing>";
    return d.bytes;
  }

  // The order of these members matters: core_ is built with the address of link_, so link_ must be
  // declared before it and is destroyed after it.
  StandInServer server_;
  TTransfer link_;
  TCore core_{&link_};
};

// The length is given explicitly so that the terminating zero becomes part of the string: "(look)"
// gives 7 bytes, and a datagram without its zero compares unequal.
std::string with_zero(const char* text) { return std::string(text, std::strlen(text) + 1); }

struct CommandCase {
  const char* name;
  std::function<int(TCore&)> send;
  const char* expected;
};

// Both team names are set first because the move commands write the name of the chosen side.
// Numbers go out with two decimals, so 1.234 is expected as 1.23.
TEST_F(Commands, EveryCommandIsOneDatagramWithItsZeroByte) {
  std::snprintf(core_.info->our_team_name, sizeof core_.info->our_team_name, "%s", "Kolvado");
  std::snprintf(core_.info->their_team_name, sizeof core_.info->their_team_name, "%s", "Opponent");
  const CommandCase cases[] = {
      {"init", [](TCore& c) { return c.init(); }, "(init Kolvado (version 14))"},
      {"eye on", [](TCore& c) { return c.switch_eye(eye_on); }, "(eye on)"},
      {"eye off", [](TCore& c) { return c.switch_eye(eye_off); }, "(eye off)"},
      {"look", [](TCore& c) { return c.look(); }, "(look)"},
      {"check_ball", [](TCore& c) { return c.check_ball(); }, "(check_ball)"},
      {"say", [](TCore& c) { return c.say("(delete all)"); }, "(say (delete all))"},
      {"say empty", [](TCore& c) { return c.say(""); }, "(say )"},
      {"change_player_type", [](TCore& c) { return c.change_player_type(7, 3); }, "(change_player_type 7 3)"},
      {"move ours", [](TCore& c) { return c.move_player(our_team, 3, 1.0f, -2.5f); },
       "(move (player Kolvado 3) 1.00 -2.50)"},
      {"move theirs 3", [](TCore& c) { return c.move_player(their_team, 11, 0.0f, 0.0f, 90.0f); },
       "(move (player Opponent 11) 0.00 0.00 90.00)"},
      {"move 5", [](TCore& c) { return c.move_player(our_team, 1, -50.0f, 1.234f, 45.0f, 0.5f, -0.5f); },
       "(move (player Kolvado 1) -50.00 1.23 45.00 0.50 -0.50)"},
      {"ball 2", [](TCore& c) { return c.move_ball(0.0f, 0.0f); }, "(move (ball) 0.00 0.00)"},
      {"ball 3", [](TCore& c) { return c.move_ball(1.5f, 2.0f, 3.0f); }, "(move (ball) 1.50 2.00 3.00)"},
      {"ball 5", [](TCore& c) { return c.move_ball(1.0f, 2.0f, 3.0f, 4.0f, 5.0f); },
       "(move (ball) 1.00 2.00 3.00 4.00 5.00)"},
      {"mode play_on", [](TCore& c) { return c.change_mode(play_on); }, "(change_mode play_on)"},
      {"mode before", [](TCore& c) { return c.change_mode(before_kick_off); }, "(change_mode before_kick_off)"},
      {"mode time_over", [](TCore& c) { return c.change_mode(time_over); }, "(change_mode time_over)"},
      {"mode kick_in_r", [](TCore& c) { return c.change_mode(kick_in_r); }, "(change_mode kick_in_r)"},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each datagram is taken right after its command, so a missing or extra one fails at or just
    // after the case that caused it.
    EXPECT_EQ(0, c.send(core_));
    EXPECT_EQ(with_zero(c.expected), next());
  }
}

TEST_F(Commands, OfflineInitCarriesNoTeamName) {
  core_.offline = true;
  EXPECT_EQ(0, core_.init());
  EXPECT_EQ(with_zero("(init (version 14))"), next());
}

// The trainer names the team of the player whose type changes: the name as
// seen in the views, before any view the configured one; a name too long
// for the command buffer is refused, not cut.
TEST_F(Commands, TrainerTypeChangeNamesTheTeam) {
  core_.offline = true;
  std::snprintf(core_.team_name, sizeof core_.team_name, "%s", "Home");
  EXPECT_EQ(0, core_.change_player_type(2, 5));
  EXPECT_EQ(with_zero("(change_player_type Home 2 5)"), next());
  std::snprintf(core_.info->our_team_name, sizeof core_.info->our_team_name, "%s", "Kolvado");
  EXPECT_EQ(0, core_.change_player_type(11, 17));
  EXPECT_EQ(with_zero("(change_player_type Kolvado 11 17)"), next());
  // The command would be 20 characters up to the name, 8180 of name and 7 for " 11 17)", 8207 in
  // all.
  const std::string name(8180, 'T');
  std::snprintf(core_.info->our_team_name, sizeof core_.info->our_team_name, "%s", name.c_str());
  EXPECT_EQ(-1, core_.change_player_type(11, 17));
  // Absence can only be shown by waiting, so a passing test spends this whole time; it is kept
  // short for that reason.
  Datagram d;
  EXPECT_FALSE(server_.receive(&d, 0.2));
}

// The trainer has no team of its own: it chooses no types, whatever the
// settings say.
TEST(Settings, TheTrainerChoosesNoTypes) {
  // mkstemp() writes the chosen name over the X's, so this must be a writable array.
  char path[] = "/tmp/coach-types-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const char text[] = "assign_types model\n";
  ASSERT_EQ(write(fd, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
  close(fd);
  // Both passes read the same file and differ only in the word -offline, so a different result can
  // only come from that word.
  for (const bool offline : {false, true}) {
    TTransfer link;
    TCore core(&link);
    std::vector<std::string> words = {"coach", "-file", path};
    if (offline) words.push_back("-offline");
    // The pointers go into the strings of words, so they are collected after the last push_back; a
    // later one could move the strings and leave them dangling.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    core.get_config(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(core.assign_types, offline ? assign_types_off : assign_types_model) << offline;
  }
  unlink(path);
}

TEST_F(Commands, MoveBeforeAnyViewHasAnEmptyTeamName) {
  EXPECT_EQ(0, core_.move_player(our_team, 3, 1.0f, -2.5f));
  // The empty name leaves two spaces between "player" and the number.
  EXPECT_EQ(with_zero("(move (player  3) 1.00 -2.50)"), next());
}

TEST_F(Commands, ChangeModeWithoutAWordSendsNothing) {
  EXPECT_EQ(-1, core_.change_mode(other_mode));
  Datagram d;
  EXPECT_FALSE(server_.receive(&d, 0.2));
}

TEST_F(Commands, SayTakesAtMost8185Characters) {
  // "(say " and ")" add 6 characters, which makes 8191, and the zero byte brings the datagram to
  // 8192.
  const std::string longest(8185, 'a');
  EXPECT_EQ(0, core_.say(longest.c_str()));
  EXPECT_EQ(with_zero(("(say " + longest + ")").c_str()), next());
  // One more would not fit the command buffer: refused, not cut.
  const std::string too_long(8186, 'a');
  EXPECT_EQ(-1, core_.say(too_long.c_str()));
  Datagram d;
  EXPECT_FALSE(server_.receive(&d, 0.2));
}

// The team names come from the views and may be almost a whole message
// long; a move command that does not fit its buffer is refused, never cut.
TEST_F(Commands, MoveThatDoesNotFitIsRefusedNotCut) {
  struct Case {
    size_t name_length;
    bool sent;
  };
  // "(move (player " NAME " 3) 1.00 -2.50)" is 8191 characters at 8162.
  const Case cases[] = {{8162, true}, {8163, false}, {8185, false}, {8191, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name_length);
    const std::string name(c.name_length, 'T');
    std::snprintf(core_.info->our_team_name, sizeof core_.info->our_team_name, "%s", name.c_str());
    const int result = core_.move_player(our_team, 3, 1.0f, -2.5f);
    Datagram d;
    if (c.sent) {
      EXPECT_EQ(0, result);
      EXPECT_EQ(with_zero(("(move (player " + name + " 3) 1.00 -2.50)").c_str()), next());
    } else {
      EXPECT_EQ(-1, result);
      // The longer forms are tried with the same name, since each has its own text to fit. The one
      // wait afterwards covers all three refusals.
      EXPECT_EQ(-1, core_.move_player(our_team, 3, 1.0f, -2.5f, 90.0f));
      EXPECT_EQ(-1, core_.move_player(our_team, 3, 1.0f, -2.5f, 90.0f, 0.5f, 0.5f));
      EXPECT_FALSE(server_.receive(&d, 0.2));
    }
  }
}

TEST(Link, RepliesFromANewPortRedirectCommandsThere) {
  StandInServer server;
  TTransfer link;
  std::snprintf(link.host, sizeof link.host, "%s", "127.0.0.1");
  link.port = server.port();
  link.init_connection();
  ASSERT_GE(link.sock, 0);
  EXPECT_EQ(0, link.send_message("(look)"));
  Datagram d;
  ASSERT_TRUE(server.receive(&d, 2.0));
  EXPECT_EQ(7u, d.bytes.size());
  EXPECT_EQ(server.port(), d.local_port);

  // The extra byte holds the terminating zero after a message of full length.
  char buffer[kMessageSize + 1];
  EXPECT_EQ(0, link.receive_message(buffer, kMessageSize));  // nothing waiting
  EXPECT_STREQ("", buffer);

  server.send("(init l ok)");
  int got = 0;
  // receive_message() returns 0 while nothing has arrived, so it is polled, 200 times at 5 ms,
  // about one second at most.
  for (int i = 0; i < 200 && got == 0; ++i) {
    got = link.receive_message(buffer, kMessageSize);
    if (got == 0) usleep(5000);
  }
  ASSERT_EQ(1, got);
  EXPECT_STREQ("(init l ok)", buffer);
  EXPECT_EQ(0, link.send_message("(eye on)"));
  ASSERT_TRUE(server.receive(&d, 2.0));
  EXPECT_EQ(server.reply_port(), d.local_port);
}

TEST(Link, LongDatagramIsCutAtTheBufferSize) {
  StandInServer server;
  TTransfer link;
  std::snprintf(link.host, sizeof link.host, "%s", "127.0.0.1");
  link.port = server.port();
  link.init_connection();
  ASSERT_GE(link.sock, 0);
  link.send_message("(init Kolvado (version 14))");
  Datagram d;
  ASSERT_TRUE(server.receive(&d, 2.0));
  // Two long ones: each is cut, the first one cut is said on standard
  // error, once; one that fits exactly is not cut.
  testing::internal::CaptureStderr();
  char buffer[kMessageSize + 1];
  for (size_t length : {size_t(9000), size_t(kMessageSize), size_t(12000)}) {
    server.send_raw(std::string(length, 'x'));
    int got = 0;
    for (int i = 0; i < 200 && got == 0; ++i) {
      got = link.receive_message(buffer, kMessageSize);
      if (got == 0) usleep(5000);
    }
    ASSERT_EQ(1, got) << length;
    // A length of exactly kMessageSize also shows that the zero was put in the last byte of the
    // buffer.
    EXPECT_EQ(static_cast<size_t>(kMessageSize), std::strlen(buffer)) << length;
  }
  const std::string said = testing::internal::GetCapturedStderr();
  // The whole text is compared, so a second line for the 12000-byte message, or one for the
  // message that fits, would fail here.
  EXPECT_EQ(said,
            "coach: a message of 9000 bytes from the server is longer than the 8192 the coach reads: cut there (a "
            "view loses its players after the cut; said once)\n");
}

// No datagram is sent, so nothing has to listen at this address; the host text must come through
// the set-up unchanged.
TEST(Link, DottedAddressWithoutNameSetsUp) {
  TTransfer link;
  std::snprintf(link.host, sizeof link.host, "%s", "127.0.0.9");
  link.init_connection();
  EXPECT_GE(link.sock, 0);
  EXPECT_STREQ("127.0.0.9", link.host);
  link.close_connection();
}

TEST(Link, UnknownHostLeavesTheLinkDownSilently) {
  TTransfer link;
  // An empty label is refused by the resolver itself, so no lookup leaves
  // the machine.
  std::snprintf(link.host, sizeof link.host, "%s", "bad..name");
  testing::internal::CaptureStdout();
  link.init_connection();
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ(-1, link.sock);
  // With the link down a send reports failure through its result, so callers can go on without
  // checking the socket first.
  EXPECT_EQ(-1, link.send_message("(look)"));
}

}  // namespace

// No view name is set here, so the name in the first init is the core's own. The same core then
// sends a second init, where only the offline flag has changed.
TEST_F(Commands, ExactStatisticsModeInitsWithVersion14) {
  core_.statistics_mode = statistics_exact;
  EXPECT_EQ(0, core_.init());
  EXPECT_EQ(with_zero("(init Kolvado (version 14))"), next());
  core_.offline = true;
  EXPECT_EQ(0, core_.init());
  EXPECT_EQ(with_zero("(init (version 14))"), next());
}
