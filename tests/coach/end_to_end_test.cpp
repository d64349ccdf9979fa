// The coach program against the stand-in server: a short game in real server
// format (kick-off, open play, a goal of the opponents, the kick-off after
// it) must bring the defensive batch to the server, one say datagram per
// text, in order, and the coach must end by itself once the server is silent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "coach_fixture.h"
#include "stand_in.h"

namespace {

// Our field players 2 to 11 from our goal out; theirs 3, 2, 4, ..., 11 from
// their goal out, so that the snapshot holds the lists of the left-side
// example.
const int kTheirOrder[10] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 11};

std::string player(const char* team, int unum, bool goalie, float x, float y) {
  char text[160];
  std::snprintf(text, sizeof text, " ((p \"%s\" %d%s) %g %g 0.1 -0.02 %d 0)", team, unum, goalie ? " goalie" : "",
                static_cast<double>(x), static_cast<double>(y), unum * 10 - 90);
  return text;
}

// "(see_global T ((g r) 52.5 0) ((g l) -52.5 0) ((b) x y vx vy) ((p "TEAM" N[ goalie]) x y vx vy body neck) ...)"
std::string global_view(int time, float ball_x) {
  char head[160];
  std::snprintf(head, sizeof head, "(see_global %d ((g r) 52.5 0) ((g l) -52.5 0) ((b) %g 4.3307 0.812339 -0.0520158)",
                time, static_cast<double>(ball_x));
  std::string view = head;
  view += player("Kolvado", 1, true, -49.9f, 0.21f);
  for (int u = 2; u <= 11; ++u) view += player("Kolvado", u, false, -40.0f + 4.0f * static_cast<float>(u - 2), 3.0f * static_cast<float>(u) - 20.0f);
  view += player("Opponent", 1, true, 50.02f, -0.3f);
  for (int k = 0; k < 10; ++k)
    view += player("Opponent", kTheirOrder[k], false, 40.0f - 4.0f * static_cast<float>(k), 18.0f - 3.5f * static_cast<float>(k));
  return view + ")";
}

void send_paced(StandInServer* server, const std::string& text) {
  server->send(text);
  usleep(2000);
}

TEST(CoachEndToEnd, GoalAgainstBringsTheDefensiveBatch) {
  StandInServer server;
  const std::string conf = conf_for(server.port());
  CoachProcess coach(conf.c_str());
  coach.start();
  ASSERT_TRUE(server.await_init(nullptr, "(init l ok)"));
  ASSERT_TRUE(server.receive_until("(eye on)", nullptr, 5.0));

  send_paced(&server, global_view(0, 0.0f));
  send_paced(&server, "(hear 0 referee kick_off_l)");
  send_paced(&server, global_view(0, 0.0f));
  send_paced(&server, "(hear 0 referee play_on)");
  // Open play with the ball in our half: the snapshot is taken at cycle 31.
  for (int t = 1; t <= 45; ++t) send_paced(&server, global_view(t, -5.0f + 0.1f * static_cast<float>(t)));
  send_paced(&server, "(hear 45 referee goal_r_1)");
  send_paced(&server, "(hear 45 referee kick_off_l)");
  send_paced(&server, global_view(45, 0.0f));
  send_paced(&server, global_view(45, 0.0f));

  const std::vector<std::string> expected = golden_texts("end_to_end_defensive_left.txt");
  ASSERT_EQ(7u, expected.size());
  std::vector<Datagram> says;
  const double end = now_seconds() + 10.0;
  Datagram d;
  while (says.size() < expected.size() && now_seconds() < end)
    if (server.receive(&d, end - now_seconds()) && d.text().compare(0, 5, "(say ") == 0) says.push_back(d);
  // Then the server falls silent; nothing more may come.
  server.drain(0.5, 3.0);
  int say_count = 0;
  for (const Datagram& r : server.received) say_count += r.text().compare(0, 5, "(say ") == 0 ? 1 : 0;
  EXPECT_EQ(static_cast<int>(expected.size()), say_count) << "no other advice during the game";

  ASSERT_EQ(expected.size(), says.size()) << coach.stdout_text() << coach.stderr_text();
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ("(say " + expected[i] + ")" + std::string(1, '\0'), says[i].bytes) << "datagram " << i;
    EXPECT_EQ(server.reply_port(), says[i].local_port);
  }
  EXPECT_EQ(0, coach.wait(20.0)) << coach.stderr_text();
}

}  // namespace
