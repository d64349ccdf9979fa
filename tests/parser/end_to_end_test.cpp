// The real coach program fed by the stand-in server: the init reply, the
// messages that follow it, referee words and global views, then silence.
// The world summary line the coach logs at the end shows what it read.
#include <gtest/gtest.h>

#include <string>

#include "parser_fixture.h"
#include "stand_in.h"

namespace {

// A match after a newline is tried first, and the very start of the text only when there is none.
// The line comes back without its newline, or as "" when no line begins with the prefix.
std::string line_starting(const std::string& text, const std::string& prefix) {
  const size_t at = text.find("\n" + prefix);
  if (at == std::string::npos) return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(0, text.find('\n')) : "";
  // If the line is the last one and has no newline, find gives npos and the count comes out huge;
  // substr then cuts it at the end of the text.
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(CoachRun, WorldStateAfterRefereeWordsAndViews) {
  StandInServer server;
  const std::string conf = conf_for(server.port(), "print_on_screen on\n");
  CoachProcess coach(conf.c_str());
  coach.start();
  ASSERT_TRUE(server.await_init(nullptr, "(init r ok)", 15.0));
  Datagram eye;
  ASSERT_TRUE(server.receive_until("(eye", &eye, 15.0));

  const char* const goals = "((g r) 52.5 0) ((g l) -52.5 0)";
  const std::string messages[] = {
      "(ok eye on)",
      "(server_param (audio_cut_dist 50)(back_dash_rate 0.7)(ball_accel_max 2.7)(ball_decay 0.94))",
      "(player_param (allow_mult_default_type 0)(player_types 18)(subs_max 3))",
      "(player_type (id 0)(player_speed_max 1.05)(stamina_inc_max 45)(player_decay 0.4))",
      "(clang (ver (p \"Kolvado\" 1 goalie) 7 8))",
      "(hear 0 referee before_kick_off)",
      std::string("(see_global 0 ") + goals + " ((b) 0 0 0 0) ((p \"Kolvado\" 1 goalie) -50 0 0 0 0 0))",
      "(hear 0 referee kick_off_r)",
      "(hear 1 referee play_on)",
      std::string("(see_global 1 ") + goals + " ((b) 0.5 0 0.5 0) ((p \"Opponent\" 9) 1 1 0 0 0 0))",
      "(hear 1180 referee goal_l_1)",
      "(error unknown_command)",
      "(hear 1180 referee kick_off_r)",
      "(hear 1181 (p \"Opponent\" 6) \"R*n?46h(9O\")",
      "(hear 1370 referee foul_charge_l)",
      "(hear 1370 referee yellow_card_l_4)",
      "(hear 1370 referee play_on)",
      recorded_view(),
  };
  // The order matters: the referee words build the score and play mode step by step, and the
  // recorded view comes last, so its cycle, 1371, is the one logged.
  for (const std::string& message : messages) server.send(message);
  server.drain(0.3);

  EXPECT_EQ(0, coach.wait(20.0));
  const std::string out = coach.stdout_text();
  // The init reply gave the coach the right side, so the left side's goal_l_1 counts for the
  // opponents: 0:1.
  EXPECT_EQ(
      "world: cycle 1371 play_mode 11 side r score 0:1 ball (-12.05,4.33) players 11:11 goalies 1:11 "
      "teams \"Kolvado\":\"Opponent\"",
      line_starting(out, "world: "))
      << out.substr(0, 2000);
  // The error reply is reported but does not stop the reading, since the goal's kick-off and the
  // last view come after it.
  EXPECT_NE(std::string::npos, coach.stderr_text().find("coach: server replied: (error unknown_command)\n"))
      << coach.stderr_text();
}

}  // namespace
