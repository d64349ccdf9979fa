// Passes and dribbles: how a pass opened by a kick ends (at a teammate, back
// at the sender, at an opponent, contested, or when play stops), the team and
// player counters it moves, and the pass log lines it writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sbe_fixture.h"

namespace {

// Cycles 10 and 11 of every pass case: the sender has the ball at (0, 0) and
// kicks it away along x at 1 m per cycle; the row of cycle 12 decides.
std::vector<View_Row> kick_by(View_Player sender) {
  View_Player at_ball = sender;
  at_ball.x = 0;
  at_ball.y = 0.5f;
  return {{10, "play_on", 0, 0, 0, 0, {at_ball}}, {11, nullptr, 1, 0, 1, 0, {at_ball}}};
}

struct Pass_Case {
  const char* name;
  View_Player sender;
  View_Row end;  // cycle 12
  // Expected: team counters of the sender's team and the other one.
  int pass, success, dribble, other_pass;
  int sent, success_list, dribbles;  // the sender's lists
  int outcome;                       // of the sender's first sent pass; -2 when it is gone
  const char* log;
};

const int kGone = -2;

TEST(Passes, HowAPassEnds) {
  const Pass_Case cases[] = {
      {"ours 4 to 9", O(4, 0, 0), {12, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0)}},
       1, 1, 0, 0, 1, 1, 0, pass_to_ours, "10 1\n"},
      {"ours 4 back to 4: a dribble", O(4, 0, 0), {12, nullptr, 1.94f, 0, 0.94f, 0, {O(4, 2.0f, 0.5f)}},
       0, 0, 1, 0, 0, 0, 1, kGone, ""},
      {"ours intercepted by their 2", O(4, 0, 0), {12, nullptr, 1.94f, 0, 0.94f, 0, {T(2, 2.5f, 0)}},
       1, 0, 0, 0, 1, 0, 0, pass_to_theirs, "10 0\n"},
      {"theirs to theirs", T(5, 0, 0), {12, nullptr, 1.94f, 0, 0.94f, 0, {T(7, 2.5f, 0)}},
       1, 1, 0, 0, 1, 1, 0, pass_to_theirs, ""},
      {"theirs back to their sender", T(5, 0, 0), {12, nullptr, 1.94f, 0, 0.94f, 0, {T(5, 2.5f, 0)}},
       0, 0, 1, 0, 0, 0, 1, kGone, ""},
      {"theirs intercepted by our 3", T(5, 0, 0), {12, nullptr, 1.94f, 0, 0.94f, 0, {O(3, 2.5f, 0)}},
       1, 0, 0, 0, 1, 0, 0, pass_to_ours, ""},
      {"ours, offside called", O(4, 0, 0), {12, "offside_r", 1.94f, 0, 0.94f, 0, {}},
       1, 0, 0, 0, 1, 0, 0, pass_offside, ""},
      {"ours, kick-in", O(4, 0, 0), {12, "kick_in_l", 1.94f, 0, 0.94f, 0, {}},
       1, 0, 0, 0, 1, 0, 0, pass_stopped, ""},
      {"ours, goalie catch", O(4, 0, 0), {12, "goalie_catch_ball_r", 1.94f, 0, 0.94f, 0, {}},
       1, 0, 0, 0, 1, 0, 0, pass_caught, ""},
      {"ours, at a teammate outside play_on", O(4, 0, 0), {12, "free_kick_l", 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0)}},
       1, 0, 0, 0, 1, 0, 0, pass_stopped, ""},
      {"ours, contested ball", O(4, 0, 0), {12, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0), T(2, 2.0f, 0.3f)}},
       0, 0, 0, 0, 0, 0, 0, kGone, "10 0\n"},
      {"theirs, contested ball", T(5, 0, 0), {12, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0), T(2, 2.0f, 0.3f)}},
       0, 0, 0, 0, 0, 0, 0, kGone, "10 0\n"},
      {"ours, still rolling", O(4, 0, 0), {12, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 20, 0)}},
       0, 0, 0, 0, 1, 0, 0, pass_unfinished, ""},
  };
  for (const Pass_Case& c : cases) {
    Sbe_Scenario s;
    s.feed(kick_by(c.sender));
    ASSERT_TRUE(s.sbe->pass_pending) << c.name;
    s.feed(c.end);
    const bool ours = c.sender.ours;
    const Team_Info& team = ours ? s.sbe->our_stats : s.sbe->their_stats;
    const Team_Info& other = ours ? s.sbe->their_stats : s.sbe->our_stats;
    const Player_Info& sender = ours ? s.sbe->our_players[c.sender.unum] : s.sbe->their_players[c.sender.unum];
    EXPECT_EQ(team.pass_count(), c.pass) << c.name;
    EXPECT_EQ(team.success_pass_count(), c.success) << c.name;
    EXPECT_EQ(team.dribble_count(), c.dribble) << c.name;
    EXPECT_EQ(other.pass_count(), c.other_pass) << c.name;
    EXPECT_EQ(other.success_pass_count(), 0) << c.name;
    EXPECT_EQ(sender.get_sent_passes_count(), c.sent) << c.name;
    EXPECT_EQ(sender.sent_passes.count, c.sent) << c.name;
    EXPECT_EQ(sender.get_success_passes_count(), c.success_list) << c.name;
    EXPECT_EQ(sender.success_passes.count, c.success_list) << c.name;
    EXPECT_EQ(sender.get_dribble_count(), c.dribbles) << c.name;
    const Pass_Info* pass = sender.get_sent_pass(0);
    EXPECT_EQ(pass == nullptr ? kGone : pass->outcome, c.outcome) << c.name;
    EXPECT_EQ(s.sbe->pass_pending, c.outcome == pass_unfinished) << c.name;
    EXPECT_EQ(s.pass_log(), c.log) << c.name;
  }
}

// A pass opened by a kick is examined in the same cycle: when the ball is
// already at another player it ends there at once.
TEST(Passes, ArrivesInTheCycleOfTheKick) {
  Sbe_Scenario s;
  s.feed({{10, "play_on", 0, 0, 0, 0, {O(4, 0, 0.5f), O(9, 2.5f, 0)}},
          {11, nullptr, 1.5f, 0, 1.5f, 0, {O(4, 0, 0.5f), O(9, 2.5f, 0)}}});
  EXPECT_FALSE(s.sbe->pass_pending);
  EXPECT_EQ(s.sbe->our_stats.pass_count(), 1);
  EXPECT_EQ(s.sbe->our_stats.success_pass_count(), 1);
  ASSERT_EQ(s.sbe->our_players[4].get_success_passes_count(), 1);
  EXPECT_EQ(s.sbe->our_players[4].get_success_pass(0)->get_receiver_uniform(), 9);
  EXPECT_EQ(s.sbe->our_players[4].get_success_pass(0)->cycle, 11);
  EXPECT_EQ(s.pass_log(), "10 1\n");
}

TEST(Passes, RecordsOfASuccessfulPass) {
  Sbe_Scenario s;
  s.feed(kick_by(O(4, 0, 0)));
  s.feed({12, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0)}});
  const Pass_Info* sent = s.sbe->our_players[4].get_sent_pass(0);
  const Pass_Info* copy = s.sbe->our_players[4].get_success_pass(0);
  ASSERT_NE(sent, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(sent, copy);
  for (const Pass_Info* p : {sent, copy}) {
    EXPECT_EQ(p->cycle, 11);  // the kick was seen in cycle 11
    EXPECT_EQ(p->get_sender_uniform(), 4);
    EXPECT_EQ(p->get_receiver_uniform(), 9);
    EXPECT_EQ(p->get_sender(), &s.sbe->our_players[4]);
    EXPECT_EQ(p->get_start_point(), TPoint(0, 0));  // where the ball was at the kicker's feet
    EXPECT_EQ(p->get_end_point(), TPoint(1.94f, 0));
    EXPECT_EQ(p->get_start_grid().get_grid_index(), 59);
    EXPECT_EQ(p->get_end_grid().get_grid_index(), 59);
    EXPECT_EQ(p->index(), 1);
  }
  // Nobody fills the received lists.
  EXPECT_EQ(s.sbe->our_players[9].get_received_passes_count(), 0);
}

TEST(Passes, DribbleRestoresTheSentList) {
  Sbe_Scenario s;
  // 4 passes to 9, 9 passes back to 4, then 4 kicks the ball ahead and gets
  // it again himself.
  s.feed(kick_by(O(4, 0, 0)));
  s.feed({{12, nullptr, 1.94f, 0, 0.94f, 0, {O(4, 0, 0.5f), O(9, 2.5f, 0)}},
          {13, nullptr, 1.94f, 0, 0, 0, {O(4, 0, 0.5f), O(9, 2.5f, 0)}},      // 9 stops it
          {14, nullptr, 1.0f, 0, -1, 0, {O(4, 0, 0.5f), O(9, 2.5f, 0)}},      // and plays it back
          {15, nullptr, 0, 0, -0.94f, 0, {O(4, 0, 0.5f), O(9, 2.5f, 0)}},     // to 4
          {16, nullptr, 0, 0, 0, 0, {O(4, 0, 0.5f)}},                          // who stops it
          {17, nullptr, 1, 0, 1, 0, {O(4, 0, 0.5f)}},                          // kicks it ahead
          {18, nullptr, 1.94f, 0, 0.94f, 0, {O(4, 2.0f, 0.5f)}}});             // and has it again
  const Player_Info& four = s.sbe->our_players[4];
  EXPECT_EQ(four.get_sent_passes_count(), 1);
  EXPECT_EQ(four.sent_passes.count, 1);
  EXPECT_EQ(four.sent_passes.tail, four.get_sent_pass(0));
  EXPECT_EQ(four.get_sent_pass(0)->get_receiver_uniform(), 9);
  EXPECT_EQ(four.get_dribble_count(), 1);
  const Dribble_Info* dribble = four.get_dribble(0);
  ASSERT_NE(dribble, nullptr);
  EXPECT_EQ(dribble->cycle, 18);
  EXPECT_EQ(dribble->get_dribbler_uniform(), 4);
  EXPECT_EQ(dribble->get_sender(), &four);
  EXPECT_EQ(dribble->get_start_point(), TPoint(0, 0));
  EXPECT_EQ(dribble->get_end_point(), TPoint(1.94f, 0));
  EXPECT_EQ(s.sbe->our_stats.pass_count(), 2);
  EXPECT_EQ(s.sbe->our_stats.success_pass_count(), 2);
  EXPECT_EQ(s.sbe->our_stats.dribble_count(), 1);
  EXPECT_EQ(s.pass_log(), "10 1\n13 1\n");
}

struct Log_Cycle_Case {
  int kick_cycle;  // the cycle in which the kick is seen (the pass's cycle)
  const char* log;
};

TEST(PassLog, OnlyPassesOpenedUpToCycle6000) {
  const Log_Cycle_Case cases[] = {
      {1, "0 1\n"}, {1203, "1202 1\n"}, {6000, "5999 1\n"}, {6001, ""}, {9000, ""},
  };
  for (const Log_Cycle_Case& c : cases) {
    Sbe_Scenario s;
    const int k = c.kick_cycle;
    s.feed({{k - 1, "play_on", 0, 0, 0, 0, {O(4, 0, 0.5f)}},
            {k, nullptr, 1, 0, 1, 0, {O(4, 0, 0.5f)}},
            {k + 1, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0)}}});
    EXPECT_EQ(s.sbe->our_stats.success_pass_count(), 1) << k;
    EXPECT_EQ(s.pass_log(), c.log) << k;
  }
}

TEST(PassLog, NoLineWhileTheCycleIsZero) {
  Sbe_Scenario s;
  s.feed({{0, "play_on", 0, 0, 0, 0, {O(4, 0, 0.5f)}},
          {0, nullptr, 1, 0, 1, 0, {O(4, 0, 0.5f)}},
          {0, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0)}}});
  EXPECT_EQ(s.sbe->our_stats.success_pass_count(), 1);
  EXPECT_EQ(s.pass_log(), "");
}

TEST(PassLog, SeveralLinesInOrderEachFlushedAsWritten) {
  Sbe_Scenario s;
  s.feed(kick_by(O(4, 0, 0)));
  s.feed({12, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0)}});
  // Read while the estimator still holds the file open: the line is there.
  EXPECT_EQ(s.pass_log(), "10 1\n");
  s.feed({13, nullptr, 1.94f, 0, 0, 0, {O(9, 1.94f, 0.5f)}});
  s.feed({14, nullptr, 1.94f, 1, 0, 1, {O(9, 1.94f, -0.5f)}});  // 9 kicks
  s.feed({15, nullptr, 1.94f, 1.94f, 0, 0.94f, {T(3, 1.94f, 2.4f)}});
  EXPECT_EQ(s.pass_log(), "10 1\n13 0\n");
}

TEST(PassLog, StartsEmpty) {
  char name[] = "/tmp/sbe_passlog_XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "old 1\n", 6), 6);
  close(fd);
  {
    TConfig config;
    TInfo info;
    int cycle = 0;
    TSBE sbe(&config, &info, &cycle, name);
    EXPECT_EQ(read_file(name), "");
  }
  std::remove(name);
}

TEST(PassLog, MissingFolderDisablesTheLogWithOneLine) {
  TConfig config;
  TInfo info;
  int cycle = 0;
  TCoach_Parser parser(&config, &info, &cycle);
  testing::internal::CaptureStdout();
  TSBE sbe(&config, &info, &cycle, "/nonexistent-sbe-folder/datacomp/coachlog");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "pass log disabled: cannot open /nonexistent-sbe-folder/datacomp/coachlog: No such file or directory\n");
  EXPECT_EQ(sbe.log_file, nullptr);
  // The statistics run on without it.
  for (const View_Row& row : std::vector<View_Row>{{10, "play_on", 0, 0, 0, 0, {O(4, 0, 0.5f)}},
                                                   {11, nullptr, 1, 0, 1, 0, {O(4, 0, 0.5f)}},
                                                   {12, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0)}}}) {
    if (row.referee != nullptr) parser.parse_message(view_builder::referee(row.cycle, row.referee).c_str());
    parser.parse_message(view_builder::global_view(row).c_str());
    sbe.update_behavior_model();
  }
  EXPECT_EQ(sbe.our_stats.success_pass_count(), 1);
}

// A pass log that can no longer be written (here: a full disk) is named once
// on standard error; the lines written before stay, and the statistics go on.
TEST(PassLog, WriteFailureIsSaidOnceAndEarlierLinesStay) {
  Sbe_Scenario s;
  s.feed(kick_by(O(4, 0, 0)));
  s.feed({12, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0)}});
  ASSERT_EQ(s.pass_log(), "10 1\n");
  ASSERT_NE(s.sbe->log_file, nullptr);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  ASSERT_GE(dup2(full, fileno(s.sbe->log_file)), 0);
  close(full);
  testing::internal::CaptureStderr();
  // Two more passes of ours: 9 to 3 of theirs (13 0), then 4 to 9 again.
  s.feed({13, nullptr, 1.94f, 0, 0, 0, {O(9, 1.94f, 0.5f)}});
  s.feed({14, nullptr, 1.94f, 1, 0, 1, {O(9, 1.94f, -0.5f)}});
  s.feed({15, nullptr, 1.94f, 1.94f, 0, 0.94f, {T(3, 1.94f, 2.4f)}});
  s.feed({{29, nullptr, 0, 0, 0, 0, {O(4, 0, 0.5f)}},
          {30, nullptr, 1, 0, 1, 0, {O(4, 0, 0.5f)}},
          {31, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0)}}});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "coach: cannot write the pass log " + s.log_path +
                      ": No space left on device; the later passes are not logged\n");
  EXPECT_EQ(s.sbe->our_stats.success_pass_count(), 2);
  EXPECT_EQ(s.pass_log(), "10 1\n");
  // The run is to end with a failure status.
  EXPECT_EQ(s.config.output_failures(), std::vector<std::string>{s.log_path + ": No space left on device"});
}

}  // namespace
