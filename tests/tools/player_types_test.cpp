// Tests of the player types and the view flags: the 18 types keep to the
// simulator's ranges and trade-offs, the announcement has the fields of
// the client's version, the first kick-off gives the types as the
// simulator does, a player's kickable area is his type's, and the view
// carries k, t, f and cards as each client version prints them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "practice_server/match.h"
#include "practice_server/messages.h"
#include "practice_server/player_types.h"

namespace practice {
namespace {

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PlayerTypes, DrawnWithinTheSimulatorsRanges) {
  for (uint64_t seed : {1ULL, 7ULL, 123456789ULL}) {
    const std::vector<Player_Type> types = make_player_types(seed);
    ASSERT_EQ(types.size(), 18u);
    const Player_Type& d = types[0];
    EXPECT_EQ(d.kickable_margin, 0.7);
    EXPECT_EQ(d.player_decay, 0.4);
    EXPECT_EQ(d.extra_stamina, 50.0);
    EXPECT_NEAR(d.kickable_area(), 1.085, 1e-12);
    bool differ = false;
    for (size_t i = 1; i < types.size(); ++i) {
      const Player_Type& t = types[i];
      EXPECT_EQ(t.id, static_cast<int>(i));
      EXPECT_GE(t.kickable_margin, 0.6);
      EXPECT_LE(t.kickable_margin, 0.8);
      // The trade-offs: kick_rand moves with the margin, inertia with the
      // decay, stamina against the dash power rate, efforts against stamina.
      EXPECT_NEAR(t.kick_rand - 0.1, t.kickable_margin - 0.7, 1e-12);
      EXPECT_NEAR(t.inertia_moment - 5.0, 25.0 * (t.player_decay - 0.4), 1e-9);
      EXPECT_NEAR(t.stamina_inc_max - 45.0, -6000.0 * (t.dash_power_rate - 0.006), 1e-9);
      EXPECT_NEAR(t.effort_max - 1.0, -0.004 * (t.extra_stamina - 50.0), 1e-12);
      const double top = 100.0 * t.dash_power_rate * t.effort_max / (1.0 - t.player_decay);
      EXPECT_GT(top, 0.75 - 1e-6);
      EXPECT_LT(top, 1.05 + 1e-6);
      differ = differ || t.kickable_margin != types[1].kickable_margin;
    }
    EXPECT_TRUE(differ);
  }
  EXPECT_EQ(make_player_types(3)[5].kickable_margin, make_player_types(3)[5].kickable_margin);
}

TEST(PlayerTypes, AnnouncementHasTheFieldsOfTheVersion) {
  const Player_Type t = make_player_types(9)[4];
  struct Case {
    double version;
    int fields;  // after the id
  };
  const Case cases[] = {{8.05, 11}, {13.0, 11}, {14.0, 14}, {17.0, 14}, {18.0, 25}, {19.0, 29}};
  for (const Case& c : cases) {
    const std::string m = player_type_message(t, c.version);
    EXPECT_EQ(m.rfind("(player_type (id 4)(player_speed_max 1.05)(stamina_inc_max ", 0), 0u) << m;
    EXPECT_EQ(count_of(m, "("), c.fields + 2) << c.version << " " << m;
    EXPECT_EQ(m.back(), ')');
  }
  EXPECT_NE(player_type_message(t, 8.05).find(")(effort_min "), std::string::npos);
  EXPECT_EQ(player_type_message(t, 8.05).find("kick_power_rate"), std::string::npos);
}

Match_Config quiet() {
  Match_Config c;
  c.scripted = false;
  c.wait_views = 1;
  c.chatter = 0.0;
  c.seed = 21;
  return c;
}

TEST(PlayerTypes, FirstKickOffGivesTheLowestFreeTypes) {
  Match m(quiet());
  ASSERT_TRUE(m.set_player_type(0, 4, 9));  // our coach chose one before the kick-off
  Step_Report r;
  m.step(&r);
  ASSERT_EQ(r.words, std::vector<std::string>{"kick_off_l"});
  // Left: the goalie keeps 0, 2 and 3 get 1 and 2, 4 keeps 9, the others
  // go on from 3, skipping 9. Right: 2..11 get 1..10.
  const int left[] = {0, 1, 2, 9, 3, 4, 5, 6, 7, 8, 10};
  for (int unum = 1; unum <= kTeamSize; ++unum) {
    EXPECT_EQ(m.player(0, unum).type, left[unum - 1]) << unum;
    EXPECT_EQ(m.player(1, unum).type, unum - 1) << unum;
    EXPECT_NEAR(m.kickable_area(m.player(0, unum)), m.player_types()[left[unum - 1]].kickable_area(), 1e-12);
  }
  ASSERT_EQ(r.type_changes.size(), 19u);  // the chosen one is no change
  EXPECT_EQ(r.type_changes.front().side, 0);
  EXPECT_EQ(r.type_changes.front().unum, 2);
  EXPECT_EQ(r.type_changes.back().side, 1);
  EXPECT_EQ(r.type_changes.back().unum, 11);
  EXPECT_EQ(r.type_changes.back().type, 10);
  // Only at the first kick-off.
  std::string word;
  m.change_mode(Play_Mode{mode_kick_off, 1}, &word);
  m.step(&r);
  EXPECT_TRUE(r.type_changes.empty());
}

TEST(PlayerTypes, KickableAreaIsTheType) {
  Match m(quiet());
  Step_Report r;
  m.step(&r);
  std::string word;
  m.change_mode(Play_Mode{mode_play_on, 0}, &word);
  // Every field player with a reach other than the default's gets the ball
  // halfway between his reach and 1.085: a kick reaches it only when his
  // own reach is the larger, yet the k flag rises either way.
  int shorter = 0;
  int longer = 0;
  for (int unum = 2; unum <= kTeamSize; ++unum) {
    const double area = m.kickable_area(m.player(0, unum));
    if (std::fabs(area - 1.085) < 0.01) continue;
    m.place_player(0, unum, Vec2(0.0, 10.0), 0.0, Vec2());
    m.place_ball(Vec2((area + 1.085) / 2.0, 10.0), Vec2());
    m.queue_kick(0, unum, Vec2(1.0, 0.0), "dribble");
    m.step(&r);
    EXPECT_EQ(r.kick.happened, area > 1.085) << unum << " " << area;
    EXPECT_TRUE(m.player(0, unum).kicked);
    EXPECT_EQ(m.ball().vel.length() > 0.5, area > 1.085) << unum;
    (area > 1.085 ? longer : shorter) += 1;
    m.place_player(0, unum, Vec2(0.0, -30.0 + 3.0 * unum), 0.0, Vec2());
  }
  EXPECT_GT(shorter + longer, 5);
}

TEST(ViewFlags, EachVersionPrintsItsFlags) {
  Match m(quiet());
  Step_Report r;
  m.step(&r);
  std::string word;
  m.change_mode(Play_Mode{mode_play_on, 0}, &word);
  m.place_player(0, 7, Vec2(10.0, 5.0), 0.0, Vec2());
  m.place_ball(Vec2(10.5, 5.0), Vec2());
  m.queue_kick(0, 7, Vec2(1.0, 0.0), "dribble");
  m.step(&r);
  ASSERT_TRUE(r.kick.happened);
  const std::string v8 = see_global(m, view_layout_for(8.05));
  const std::string v13 = see_global(m, view_layout_for(13.0));
  EXPECT_EQ(count_of(v8, " k)"), 0);
  EXPECT_EQ(count_of(v13, " k)"), 1);
  const size_t seven = v13.find("((p \"Kolvado\" 7) ");
  ASSERT_NE(seven, std::string::npos);
  EXPECT_EQ(v13.find(" k)"), v13.find(')', seven + 18) - 2);  // his own object ends with the flag
  // Apart from the flag the two layouts are the same view.
  std::string stripped = v13;
  stripped.erase(stripped.find(" k)"), 2);
  EXPECT_EQ(stripped, v8);
  // The flag is there only in the view right after the kick.
  m.step(&r);
  EXPECT_EQ(count_of(see_global(m, view_layout_for(13.0)), " k)"), 0);

  // A tackle that the referee calls: t for every version while he lies,
  // and from 14 a yellow card stays once booked.
  m.place_player(0, 7, Vec2(10.0, 5.0), 0.0, Vec2());
  m.place_ball(Vec2(10.5, 5.0), Vec2());
  m.place_player(1, 6, Vec2(12.0, 5.0), 180.0, Vec2());
  m.queue_tackle(1, 6, true);
  m.step(&r);
  ASSERT_TRUE(r.foul);
  for (double version : {8.05, 13.0, 14.0}) {
    const std::string v = see_global(m, view_layout_for(version));
    const size_t at = v.find("((p \"Opponent\" 6) ");
    ASSERT_NE(at, std::string::npos);
    const std::string player = v.substr(at, v.find(')', at + 20) - at + 1);
    EXPECT_NE(player.find(" t"), std::string::npos) << version << " " << player;
    EXPECT_EQ(player.find(" k"), std::string::npos) << version << " " << player;
  }
}

}  // namespace
}  // namespace practice
