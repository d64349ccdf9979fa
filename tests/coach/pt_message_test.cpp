// The coach program against the stand-in server, with opponents who move as
// the server moves players of their types: the "(pt ...)" freeform message
// goes out only with assign_types on (and tell_types on); with the defaults
// nothing new is sent and the report has no part on the opponents' types.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "stand_in.h"

namespace {

const int kTypes = 18;
double decay_of(int type) { return 0.3 + 0.0113 * type; }
// Opponent u plays type kTheirTypes[u].
const int kTheirTypes[12] = {-1, 4, 0, 17, 9, 12, 3, 6, 15, 1, 10, 7};

std::string player_type(int id) {
  char text[200];
  std::snprintf(text, sizeof text,
                "(player_type (id %d)(player_speed_max 1.05)(stamina_inc_max 45)(player_decay %.6g)"
                "(inertia_moment 5)(dash_power_rate 0.006)(player_size 0.3)(kickable_margin 0.7))",
                id, decay_of(id));
  return text;
}

// Views of open play: our goalie standing, the opponents running in circles
// of their own sizes, each step moved by his velocity and then decayed.
struct Field {
  double x[12], y[12], vx[12], vy[12];
  Field() {
    for (int u = 1; u <= 11; ++u) {
      x[u] = 5.0 + 3.0 * u;
      y[u] = -25.0 + 4.0 * u;
      vx[u] = vy[u] = 0.0;
    }
  }
  std::string view(int time) {
    std::string text = "(see_global " + std::to_string(time) +
                       " ((g r) 52.5 0) ((g l) -52.5 0) ((b) 0 0 0 0) ((p \"Kolvado\" 1 goalie) -50 0 0 0 0 0)";
    for (int u = 1; u <= 11; ++u) {
      const double turn = 0.3 * time + u;
      vx[u] += 0.3 * std::cos(turn);
      vy[u] += 0.3 * std::sin(turn);
      x[u] += vx[u];
      y[u] += vy[u];
      vx[u] *= decay_of(kTheirTypes[u]);
      vy[u] *= decay_of(kTheirTypes[u]);
      char p[160];
      std::snprintf(p, sizeof p, " ((p \"Opponent\" %d%s) %.6g %.6g %.6g %.6g 0 0)", u, u == 1 ? " goalie" : "", x[u],
                    y[u], vx[u], vy[u]);
      text += p;
    }
    return text + ")";
  }
};

struct Coach_Run {
  std::vector<std::string> says;
  std::string out;
  std::string err;
};

Coach_Run play(const std::string& extra) {
  StandInServer server;
  CoachProcess coach(conf_for(server.port(), extra).c_str());
  coach.start();
  Coach_Run run;
  if (!server.await_init(nullptr, "(init l ok)") || !server.receive_until("(eye on)", nullptr, 5.0)) {
    ADD_FAILURE() << "no init or eye";
    return run;
  }
  server.send("(server_param (freeform_send_period 20)(freeform_wait_period 600)(say_coach_cnt_max 128))");
  server.send("(player_param (allow_mult_default_type 0)(player_types 18)(pt_max 1)(subs_max 3))");
  for (int id = 0; id < kTypes; ++id) server.send(player_type(id));
  Field field;
  server.send(field.view(0));
  server.send("(hear 0 referee kick_off_l)");
  for (int u = 1; u <= 11; ++u) server.send("(change_player_type " + std::to_string(u) + ")");
  for (int t = 0; t < 40; ++t) {
    server.send(field.view(0));
    usleep(1000);
  }
  server.drain(0.5, 3.0);
  EXPECT_EQ(0, coach.wait(20.0)) << coach.stderr_text();
  for (const Datagram& d : server.received)
    if (d.text().compare(0, 5, "(say ") == 0) run.says.push_back(d.text());
  run.out = coach.stdout_text();
  run.err = coach.stderr_text();
  return run;
}

std::string expected_pt() {
  std::string pt;
  for (int u = 1; u <= 11; ++u) pt += static_cast<char>('A' + kTheirTypes[u]);
  return "(say (freeform \"(pt " + pt + ")\"))";
}

TEST(PtMessage, SentOnlyWithAssignTypesAndTellTypes) {
  const Coach_Run quiet = play("");
  EXPECT_TRUE(quiet.says.empty()) << quiet.says.size();
  EXPECT_EQ(std::string::npos, quiet.out.find("Opponents' types")) << quiet.out;
  EXPECT_EQ(std::string::npos, quiet.err.find("coach: opponent")) << quiet.err;

  const Coach_Run told = play("assign_types on\n");
  ASSERT_FALSE(told.says.empty()) << told.err;
  EXPECT_EQ(expected_pt(), told.says.back());
  for (const std::string& say : told.says) EXPECT_EQ(0u, say.find("(say (freeform \"(pt ")) << say;
  EXPECT_NE(std::string::npos, told.out.find("Known: 11 of 11")) << told.out;
  EXPECT_NE(std::string::npos, told.err.find("coach: opponent 3 is of type 17 (cycle 0)")) << told.err;

  // Found and reported, but not told.
  for (const char* extra : {"assign_types on\ntell_types off\n", "identify_types on\n"}) {
    SCOPED_TRACE(extra);
    const Coach_Run silent = play(extra);
    EXPECT_TRUE(silent.says.empty());
    EXPECT_NE(std::string::npos, silent.out.find("Known: 11 of 11")) << silent.out;
    EXPECT_EQ(std::string::npos, silent.out.find("pt messages")) << silent.out;
  }
}

}  // namespace
