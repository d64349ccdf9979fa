// The opponents' types found from the decay of their velocities, and the
// "(pt ...)" freeform message: the views are made as the server makes them
// (move by the velocity, then decay; six significant digits printed), with
// collisions and placements in between.
#include "coach/opponent_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "config/config.h"
#include "parser/types.h"

namespace {

using Coach2002::TOpponent_Types;
using Coach2002::TType_Teller;

// A number as the server prints it in its views (decimals 0) or in its
// game log (four decimals), as the parser reads it back.
float printed(double value, int decimals = 0) {
  char text[32];
  if (decimals > 0)
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
  else
    std::snprintf(text, sizeof text, "%.6g", value);
  return std::strtof(text, nullptr);
}

// One opponent moving as the server moves him.
struct Mover {
  double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0;
  double decay = 0.4;
  double accel_max = 0.35;
  double speed_max = 1.05;
  // One step: a dash's acceleration and the noise added to the velocity,
  // the move, the decay.
  void step(std::mt19937* rng) {
    std::uniform_real_distribution<double> accel(-accel_max, accel_max);
    vx += accel(*rng);
    vy += accel(*rng);
    const double speed = std::hypot(vx, vy);
    if (speed > speed_max) {
      vx *= speed_max / speed;
      vy *= speed_max / speed;
    }
    x += vx;
    y += vy;
    vx *= decay;
    vy *= decay;
    // Stay on the field.
    if (std::fabs(x) > 50.0) vx = -vx;
    if (std::fabs(y) > 32.0) vy = -vy;
  }
  // A collision: pushed back, the velocity reversed and cut.
  void collide() {
    x -= 0.3 * vx;
    y -= 0.3 * vy;
    vx *= -0.1;
    vy *= -0.1;
  }
};

struct Types_Bench {
  TConfig config;
  std::unique_ptr<TInfo> info{new TInfo};
  TOpponent_Types types;
  Mover movers[12];
  std::mt19937 rng{7};
  int cycle = 0;
  int decimals = 0;  // how the views print positions and velocities

  // Types 0..count-1 with the given decays; with pt_max 1 as the server's
  // default player_param says.
  Team_Value team = their_team;  // whose types the bench finds

  explicit Types_Bench(const std::vector<double>& decays, Team_Value side = their_team) : team(side) {
    for (size_t t = 0; t < decays.size(); ++t) {
      info->player_types[t].known = true;
      info->player_types[t].player_decay = printed(decays[t]);
    }
    info->player_type_count = static_cast<int>(decays.size());
    config.pt_max = 1;
    types.attach(&config, info.get(), team);
    for (int u = 1; u <= 11; ++u) {
      movers[u].x = -40.0 + 7.0 * u;
      movers[u].y = 25.0 - 4.5 * u;
    }
  }
  void give(int unum, double decay) { movers[unum].decay = decay; }
  // One view: every opponent named, unless left out.
  void view(int leave_out = 0) {
    for (int u = 1; u <= 11; ++u) {
      World_Player_Info& w = team == our_team ? info->teammates[u] : info->opponents[u];
      w.seen = u != leave_out;
      w.pos = TPoint(printed(movers[u].x, decimals), printed(movers[u].y, decimals));
      w.vel = TPoint(printed(movers[u].vx, decimals), printed(movers[u].vy, decimals));
    }
    types.update(cycle);
  }
  void steps(int n, double collision_share = 0.0) {
    std::uniform_real_distribution<double> share(0.0, 1.0);
    for (int i = 0; i < n; ++i) {
      ++cycle;
      for (int u = 1; u <= 11; ++u) {
        movers[u].step(&rng);
        if (share(rng) < collision_share) movers[u].collide();
        // Now and then the referee places a player elsewhere.
        if (share(rng) < collision_share / 4) {
          movers[u].x = -movers[u].x * 0.5;
          movers[u].vx = 0.0;
          movers[u].vy = 0.0;
        }
      }
      view();
    }
  }
};

// Eighteen types, their decays spread over 0.3 to 0.5 as the server draws
// them; 6 and 7 only 3e-4 apart, 12 and 13 printed alike.
std::vector<double> eighteen_decays() {
  std::vector<double> d;
  for (int t = 0; t < 18; ++t) d.push_back(0.3 + 0.011 * t);
  d[0] = 0.4;
  d[7] = d[6] + 3e-4;
  d[13] = d[12] + 1e-7;
  return d;
}

// The views of the server, and views rebuilt from a game log, whose numbers
// have four decimals.
TEST(OpponentTypes, EveryDistinctTypeIsFoundAndNoneIsEverWrong) {
  for (int decimals : {0, 4}) {
    SCOPED_TRACE(decimals);
    const std::vector<double> decays = eighteen_decays();
    // Uniform u plays type kTypes[u]: 6 and 7 both on the field, 12 but not 13.
    const int kTypes[12] = {-1, 0, 5, 6, 7, 12, 1, 2, 3, 17, 9, 10};
    Types_Bench b(decays);
    b.decimals = decimals;
    b.types.set_decimals(decimals);
    for (int u = 1; u <= 11; ++u) b.give(u, decays[static_cast<size_t>(kTypes[u])]);
    b.view();
    for (int i = 0; i < 1000; ++i) {
      b.steps(1, 0.03);
      for (int u = 1; u <= 11; ++u) {
        const int said = b.types.type_of(u);
        if (said >= 0) {
          ASSERT_EQ(kTypes[u], said) << "opponent " << u << " at cycle " << b.cycle;
        }
      }
    }
    for (int u = 1; u <= 11; ++u) {
      SCOPED_TRACE(u);
      if (kTypes[u] == 12) {
        // 13 prints the same and no team mate has it.
        EXPECT_EQ(-1, b.types.type_of(u));
        continue;
      }
      EXPECT_EQ(kTypes[u], b.types.type_of(u));
      EXPECT_GT(b.types.opponent(u).found_cycle, 0);
      EXPECT_LT(b.types.opponent(u).found_cycle, 300);
    }
    EXPECT_EQ(10, b.types.known_count());
  }
}

// Types 3 and 4 print alike. With pt_max 1 the type known for opponent 3
// is no candidate for opponent 4; without that rule (pt_max above 1, or
// type 0 when the default type may be used more than once) 4 stays unknown.
TEST(OpponentTypes, TypesTheViewsCannotTellApartFollowTheTeamRule) {
  struct Case {
    int pt_max;
    bool allow_mult_default;
    bool fast_one_default;  // opponent 3 plays type 0 (else type 3)
    int expected;
  };
  const Case kCases[] = {
      {1, false, false, 4},
      {2, false, false, -1},
      {1, false, true, 4},
      {1, true, true, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.pt_max << c.allow_mult_default << c.fast_one_default);
    std::vector<double> decays = {0.4, 0.31, 0.33, 0.45, 0.4500001, 0.35, 0.37, 0.39, 0.42, 0.47, 0.49, 0.3};
    if (c.fast_one_default) std::swap(decays[0], decays[3]);
    Types_Bench b(decays);
    b.config.pt_max = c.pt_max;
    b.config.allow_mult_default_type = c.allow_mult_default;
    const int kTypes[12] = {-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int u = 1; u <= 11; ++u) b.give(u, decays[static_cast<size_t>(kTypes[u])]);
    const int fast_type = c.fast_one_default ? 0 : 3;
    b.give(3, decays[static_cast<size_t>(fast_type)]);
    b.types.set_type(3, fast_type, 0);
    b.view();
    b.steps(600);
    EXPECT_EQ(fast_type, b.types.type_of(3));
    EXPECT_EQ(c.expected, b.types.type_of(4));
  }
}

// Our own players: those whose type was announced are not observed, and
// with pt_max 1 their types are no candidates for the others; the
// opponents, moving otherwise, change nothing.
TEST(OpponentTypes, OurUnannouncedTypesAreFoundAndTheAnnouncedOnesTaken) {
  const std::vector<double> decays = {0.4, 0.31, 0.33, 0.45, 0.4500001, 0.35, 0.37, 0.39, 0.42, 0.47, 0.49, 0.3};
  Types_Bench b(decays, our_team);
  for (int u = 1; u <= 11; ++u) {
    b.give(u, decays[static_cast<size_t>(u)]);
    // The opponents all move as type 0 would.
    b.info->opponents[u].seen = true;
    b.info->opponents[u].pos = TPoint(static_cast<float>(u), 0.0f);
    b.info->opponents[u].vel = TPoint(0.4f, 0.0f);
  }
  b.info->teammates[3].player_type = 3;  // announced: (change_player_type 3 3)
  b.view();
  b.steps(600);
  EXPECT_EQ(-1, b.types.type_of(3));  // his type is the announced one, not sought
  EXPECT_EQ(4, b.types.type_of(4));   // alike to 3 in print, told apart by the team rule
  for (int u : {1, 2, 5, 11}) EXPECT_EQ(u, b.types.type_of(u)) << u;
}

TEST(OpponentTypes, ATypeChangeMakesTheTypeUnknownUntilFoundAgain) {
  const std::vector<double> decays = eighteen_decays();
  Types_Bench b(decays);
  for (int u = 1; u <= 11; ++u) b.give(u, decays[static_cast<size_t>(u)]);
  b.view();
  b.steps(300);
  ASSERT_EQ(5, b.types.type_of(5));
  EXPECT_TRUE(b.types.take_news());
  EXPECT_FALSE(b.types.take_news());

  // The server says opponent 5 changed; the words come before the view in
  // which he already moves as type 16.
  b.info->opponents[5].type_changes = 1;
  b.give(5, decays[16]);
  b.steps(1);
  EXPECT_EQ(-1, b.types.type_of(5));
  EXPECT_TRUE(b.types.take_news());
  b.steps(300);
  EXPECT_EQ(16, b.types.type_of(5));
  EXPECT_GT(b.types.opponent(5).found_cycle, 301);

  // Changes of the first kick-off for players whose type is still unknown.
  Types_Bench fresh(decays);
  for (int u = 1; u <= 11; ++u) fresh.give(u, decays[0]);
  fresh.view();
  fresh.steps(6);  // evidence for type 0 that the changes make void
  const int kAssigned[12] = {-1, 7, 8, 9, 10, 11, 14, 15, 16, 17, 1, 2};
  for (int u = 1; u <= 11; ++u) {
    fresh.info->opponents[u].type_changes = 1;
    fresh.give(u, decays[static_cast<size_t>(kAssigned[u])]);
  }
  fresh.steps(300);
  for (int u = 1; u <= 11; ++u) EXPECT_EQ(kAssigned[u], fresh.types.type_of(u)) << u;
}

TEST(OpponentTypes, StepsThatBoundNothingDecideNothing) {
  const std::vector<double> decays = eighteen_decays();
  // No types announced, or only the default one: nothing to tell apart.
  for (int count : {0, 1}) {
    Types_Bench b(std::vector<double>(decays.begin(), decays.begin() + count));
    b.steps(200);
    EXPECT_EQ(0, b.types.known_count());
  }
  // Players who stand still, or who are placed (no velocity), or who are
  // missing from every other view.
  Types_Bench still(decays);
  for (int i = 0; i < 200; ++i) {
    ++still.cycle;
    for (int u = 1; u <= 11; ++u) still.movers[u].x += (i % 2 == 0 ? 3.0 : -3.0);
    still.view();
  }
  EXPECT_EQ(0, still.types.known_count());
  Types_Bench gaps(decays);
  for (int u = 1; u <= 11; ++u) gaps.give(u, decays[static_cast<size_t>(u)]);
  for (int i = 0; i < 200; ++i) {
    ++gaps.cycle;
    for (int u = 1; u <= 11; ++u) gaps.movers[u].step(&gaps.rng);
    if (i % 2 == 0) {
      gaps.view();
      continue;
    }
    for (int u = 1; u <= 11; ++u) gaps.info->opponents[u].seen = false;
    gaps.types.update(gaps.cycle);
  }
  EXPECT_EQ(0, gaps.types.known_count());
}

// A player whose steps fit one type and then another (the server moves him
// otherwise than by his announced type): after enough of them he is no
// longer observed, until a type change gives him a fresh start.
TEST(OpponentTypes, NoTypeFitsAPlayerWhoseStepsDisagree) {
  const std::vector<double> decays = eighteen_decays();
  Types_Bench b(decays);
  for (int u = 1; u <= 11; ++u) b.give(u, decays[static_cast<size_t>(u)]);
  b.view();
  for (int i = 0; i < 600; ++i) {
    b.give(2, decays[static_cast<size_t>(i % 3 == 0 ? 2 : i % 3 == 1 ? 9 : 16)]);
    b.steps(1);
  }
  EXPECT_EQ(-1, b.types.type_of(2));
  EXPECT_TRUE(b.types.opponent(2).given_up);
  EXPECT_EQ(3, b.types.type_of(3));
  b.info->opponents[2].type_changes = 1;
  b.give(2, decays[2]);
  b.steps(300);
  EXPECT_EQ(2, b.types.type_of(2));
}

// The report says why the types not known are not: one reason per opponent,
// counted.
TEST(OpponentTypes, TheReportSaysWhyTypesAreUnknown) {
  const std::vector<double> decays = eighteen_decays();
  Types_Bench b(decays);
  const int kinds[] = {0, 0, 1, 2, 3, 4, 5, 8};  // opponents 1 to 7
  for (int u = 1; u <= 7; ++u) b.give(u, decays[static_cast<size_t>(kinds[u])]);
  b.movers[9].accel_max = 0.0;  // stands still
  b.give(11, decays[12]);       // prints as type 13 does
  for (int i = 0; i < 800; ++i) {
    ++b.cycle;
    // Opponent 10 moves by two decays in turn: no type explains him.
    b.give(10, i % 2 == 0 ? decays[2] : decays[15]);
    for (int u = 1; u <= 11; ++u) b.movers[u].step(&b.rng);
    b.view(8);  // opponent 8 never in the view
  }
  for (int u = 1; u <= 7; ++u) EXPECT_EQ(kinds[u], b.types.type_of(u)) << u;
  EXPECT_EQ(
      "Unknown: 4 of 11: their types could not be told from their movement (1 never seen, 1 not seen moving freely, "
      "1 moved as no announced type would, 1 between types that move alike)",
      b.types.unknown_reason());

  // Eleven known: no line; no types announced: that is the reason.
  for (int u = 8; u <= 11; ++u) b.types.set_type(u, u, b.cycle);
  EXPECT_EQ("", b.types.unknown_reason());
  Types_Bench none(std::vector<double>{});
  none.steps(20);
  EXPECT_EQ("Unknown: 11 of 11: no player types were announced, so none can be told from the movement",
            none.types.unknown_reason());
}

// ---- The pt message ----

struct Teller_Bench {
  std::unique_ptr<TInfo> info{new TInfo};
  TConfig config;
  TOpponent_Types types;
  TType_Teller teller;
  std::vector<std::string> said;
  int fail_next = 0;

  static int record(void* context, const char* text) {
    Teller_Bench* b = static_cast<Teller_Bench*>(context);
    if (b->fail_next > 0) {
      --b->fail_next;
      return -1;
    }
    b->said.push_back(text);
    return 0;
  }
  Teller_Bench() {
    types.attach(&config, info.get());
    teller.attach(info.get(), &types, &Teller_Bench::record, this);
  }
  void know(int unum, int type) { types.set_type(unum, type, 1); }
  void at(int cycle, Play_Mode mode) {
    info->play_mode = mode;
    teller.update(cycle);
  }
};

TEST(TypeTeller, TheFreeformWindowsOfPlayOn) {
  struct Case {
    int played;  // cycles since play_on began
    bool allowed;
  };
  // Play must have run more than 600 cycles; then the first 20 of every
  // 600, two kept clear at each edge.
  const Case kCases[] = {{0, false},    {300, false},  {600, false},  {602, false}, {603, true},
                         {617, true},   {618, false},  {1202, true},  {1217, true}, {1218, false},
                         {1220, false}, {1500, false}, {1801, false}, {1802, true}, {5402, true}};
  for (const Case& c : kCases) {
    Teller_Bench b;
    b.at(1000, play_on);
    b.info->play_mode = play_on;
    EXPECT_EQ(c.allowed, b.teller.may_say(1000 + c.played)) << c.played;
  }
  // Outside play_on at any time; other periods read from server_param.
  Teller_Bench b;
  b.at(10, kick_in_l);
  EXPECT_TRUE(b.teller.may_say(11));
  b.info->server_params.freeform_wait_period = 100;
  b.info->server_params.freeform_send_period = 10;
  b.at(10, play_on);
  EXPECT_FALSE(b.teller.may_say(111));
  EXPECT_TRUE(b.teller.may_say(213));
  EXPECT_FALSE(b.teller.may_say(218));
  b.info->server_params.freeform_wait_period = 0;
  EXPECT_FALSE(b.teller.may_say(213));
}

// A short window still leaves a cycle or more (the late edge's margin kept
// longest: the server's count of play_on runs late rather than early); the
// cycles allowed are within the server's own window.
TEST(TypeTeller, ShortFreeformWindowsStillOpen) {
  const struct {
    int send;
    std::vector<int> allowed;  // into the period of 100, in the third one
  } cases[] = {
      {0, {}},     {1, {0}},    {2, {0}},
      {3, {0}},    {4, {0, 1}}, {5, {2}},
      {6, {2, 3}}, {20, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.send);
    Teller_Bench b;
    b.info->server_params.freeform_wait_period = 100;
    b.info->server_params.freeform_send_period = c.send;
    b.at(1000, play_on);
    std::vector<int> allowed;
    for (int into = 0; into < 100; ++into)
      if (b.teller.may_say(1000 + 300 + into)) allowed.push_back(into);
    EXPECT_EQ(c.allowed, allowed);
  }
}

TEST(TypeTeller, SaysTheKnownTypesWhenNewAndWithinTheRules) {
  Teller_Bench b;
  b.at(0, before_kick_off);
  EXPECT_TRUE(b.said.empty()) << "nothing known, nothing said";
  b.know(1, 10);
  b.know(5, 0);
  b.at(8, kick_off_l);
  ASSERT_EQ(1u, b.said.size());
  EXPECT_EQ("(freeform \"(pt K---A------)\")", b.said[0]);
  // More known soon after: it waits for the gap, unless all are known.
  b.know(2, 4);
  b.at(20, free_kick_l);
  EXPECT_EQ(1u, b.said.size());
  b.at(30, play_on);
  b.at(700, play_on);
  EXPECT_EQ(1u, b.said.size()) << "play_on before its first window";
  b.at(1235, play_on);
  ASSERT_EQ(2u, b.said.size());
  EXPECT_EQ("(freeform \"(pt KE--A------)\")", b.said[1]);
  // All known: at once.
  for (int u = 1; u <= 11; ++u) b.know(u, 7 + u - 1);
  b.at(1240, corner_kick_r);
  ASSERT_EQ(3u, b.said.size());
  EXPECT_EQ("(freeform \"(pt HIJKLMNOPQR)\")", b.said[2]);
  // Nothing new: nothing said; a type lost alone is not said either.
  b.know(3, -1);
  b.at(1300, corner_kick_r);
  EXPECT_EQ(3u, b.said.size());
  b.know(3, 17);
  b.at(1400, corner_kick_r);
  ASSERT_EQ(4u, b.said.size());
  EXPECT_EQ("(freeform \"(pt HIRKLMNOPQR)\")", b.said[3]);
  EXPECT_EQ(4, b.teller.sent());
  EXPECT_EQ(8, b.teller.first_cycle());
}

TEST(TypeTeller, RefusalsAndLimits) {
  // Refused in play_on: said again when allowed; a failed send is tried again.
  {
    Teller_Bench b;
    b.know(1, 1);
    b.fail_next = 1;
    b.at(5, kick_in_l);
    EXPECT_TRUE(b.said.empty());
    b.at(6, kick_in_l);
    ASSERT_EQ(1u, b.said.size());
    EXPECT_TRUE(b.teller.reply("(error cannot_say_freeform_while_playon)"));
    EXPECT_EQ(0, b.teller.sent());
    EXPECT_EQ(1, b.teller.refused());
    b.at(100, kick_in_l);
    EXPECT_EQ(2u, b.said.size());
    EXPECT_FALSE(b.teller.reply("(error could_not_parse_say)"));
    EXPECT_FALSE(b.teller.reply("(error said_too_many_rule_messages)"));
    EXPECT_EQ(1, b.teller.sent());
  }
  // The count used up: no more messages.
  {
    Teller_Bench b;
    b.know(1, 1);
    b.at(5, kick_in_l);
    EXPECT_TRUE(b.teller.reply("(error said_too_many_freeform_messages)"));
    b.know(2, 2);
    b.at(500, kick_in_l);
    EXPECT_EQ(1u, b.said.size());
  }
  // say_coach_cnt_max messages at most; none when the text is too long.
  {
    Teller_Bench b;
    b.info->server_params.say_coach_cnt_max = 2;
    for (int u = 1; u <= 4; ++u) {
      b.know(u, u);
      b.at(100 * u, kick_in_l);
    }
    EXPECT_EQ(2u, b.said.size());
  }
  // A negative count is no limit, as the server reads it; 0 allows none.
  for (const int count : {-1, 0}) {
    Teller_Bench b;
    b.info->server_params.say_coach_cnt_max = count;
    for (int u = 1; u <= 4; ++u) {
      b.know(u, u);
      b.at(100 * u, kick_in_l);
    }
    EXPECT_EQ(count < 0 ? 4u : 0u, b.said.size()) << count;
  }
  // A refusal that answers no message of ours (none sent, or its answer
  // long come) changes nothing: the next message still goes out.
  {
    Teller_Bench b;
    EXPECT_FALSE(b.teller.reply("(error said_too_many_freeform_messages)"));
    b.know(1, 1);
    b.at(5, kick_in_l);
    ASSERT_EQ(1u, b.said.size());
    b.at(6, kick_in_l);
    b.at(10, kick_in_l);
    EXPECT_FALSE(b.teller.reply("(error said_too_many_freeform_messages)"));
    EXPECT_FALSE(b.teller.reply("(error cannot_say_freeform_while_playon)"));
    EXPECT_EQ(0, b.teller.refused());
    EXPECT_EQ(1, b.teller.sent());
    b.know(2, 2);
    b.at(100, kick_in_l);
    EXPECT_EQ(2u, b.said.size());
    EXPECT_STREQ("BC---------", b.teller.told());
  }
  {
    Teller_Bench b;
    b.info->server_params.say_coach_msg_size = 15;  // "(pt ...)" has 16
    b.know(1, 1);
    b.at(5, kick_in_l);
    EXPECT_TRUE(b.said.empty());
  }
}

// ---- Substitutions: the new type found and told while play is stopped ----

// The opponents moving as the server moves them, with the teller saying what
// is known after every view.
struct Match_Bench {
  Types_Bench b{eighteen_decays()};
  TType_Teller teller;
  std::vector<std::pair<int, std::string>> said;  // cycle, text

  static int record(void* context, const char* text) {
    Match_Bench* m = static_cast<Match_Bench*>(context);
    m->said.emplace_back(m->b.cycle, text);
    return 0;
  }
  // Opponent u plays type u - 1, opponent 6 type 12 (printed as 13 is: he is
  // known by the team rule only, here given).
  Match_Bench() {
    teller.attach(b.info.get(), &b.types, &Match_Bench::record, this);
    const std::vector<double> decays = eighteen_decays();
    for (int u = 1; u <= 11; ++u) b.give(u, decays[static_cast<size_t>(u == 6 ? 12 : u - 1)]);
    b.types.set_type(6, 12, 0);
    b.info->play_mode = play_on;
    b.view();
    teller.update(b.cycle);
  }
  void play(int n, Play_Mode mode) {
    b.info->play_mode = mode;
    for (int i = 0; i < n; ++i) {
      b.steps(1);
      teller.update(b.cycle);
    }
  }
  // The opponents' coach gives opponent unum a new type: the server's word
  // comes between two views.
  void substitute(int unum, int type) {
    ++b.info->opponents[unum].type_changes;
    b.give(unum, eighteen_decays()[static_cast<size_t>(type)]);
  }
  std::string last_pt() const { return said.empty() ? "" : said.back().second.substr(15, 11); }
};

TEST(OpponentTypes, ASubstitutedOpponentIsFoundAndToldBeforePlayResumes) {
  Match_Bench m;
  m.play(700, play_on);
  ASSERT_EQ(11, m.b.types.known_count());
  ASSERT_EQ("ABCDEMGHIJK", m.last_pt());
  const size_t before = m.said.size();

  // Two substituted at a kick-in: 6 now plays 13, which prints as his old
  // type 12 does (the server never gives a used type again, so 12 is none
  // of his candidates), and 3 plays 14.
  m.play(1, kick_in_l);
  const int stopped_at = m.b.cycle;
  m.substitute(6, 13);
  m.substitute(3, 14);
  m.play(40, kick_in_l);
  EXPECT_EQ(13, m.b.types.type_of(6));
  EXPECT_EQ(14, m.b.types.type_of(3));
  ASSERT_GT(m.said.size(), before);
  EXPECT_EQ("ABODENGHIJK", m.last_pt());
  for (size_t i = before; i < m.said.size(); ++i) EXPECT_LE(m.said[i].first, stopped_at + 40);
  ASSERT_EQ(2, m.teller.substitution_count());
  for (int i = 0; i < 2; ++i) {
    const TType_Teller::Substitution& s = m.teller.substitution(i);
    SCOPED_TRACE(s.unum);
    EXPECT_EQ(stopped_at + 1, s.cycle);
    EXPECT_EQ(s.unum == 6 ? 13 : 14, s.type);
    EXPECT_EQ(s.told_cycle, s.reach_cycle) << "said outside play_on: heard at once";
    EXPECT_EQ(s.reach_cycle - s.cycle, m.teller.wrong_cycles(i));
    EXPECT_LT(m.teller.wrong_cycles(i), 30);
  }

  // Play resumes before the next one is known: told in the first window of
  // play_on, heard 50 cycles later.
  m.play(1, free_kick_r);
  const int changed = m.b.cycle + 1;
  m.substitute(9, 15);
  m.play(1, free_kick_r);
  EXPECT_EQ(-1, m.b.types.type_of(9));
  const int resumed = m.b.cycle + 1;
  m.play(700, play_on);
  EXPECT_EQ(15, m.b.types.type_of(9));
  EXPECT_EQ("ABODENGHPJK", m.last_pt());
  ASSERT_EQ(3, m.teller.substitution_count());
  const TType_Teller::Substitution& late = m.teller.substitution(2);
  EXPECT_EQ(changed, late.cycle);
  EXPECT_GT(late.told_cycle, resumed + 600);
  EXPECT_TRUE(m.teller.may_say(late.told_cycle));
  EXPECT_EQ(late.told_cycle + TType_Teller::kPlayOnDelay, late.reach_cycle);
  EXPECT_EQ(late.reach_cycle - changed, m.teller.wrong_cycles(2));

  // Never told: wrong until the last view.
  m.play(1, free_kick_r);
  m.substitute(2, 16);
  m.play(1, free_kick_r);
  m.play(100, play_on);
  ASSERT_EQ(4, m.teller.substitution_count());
  EXPECT_EQ(-1, m.teller.substitution(3).told_cycle);
  EXPECT_EQ(m.b.cycle - m.teller.substitution(3).cycle, m.teller.wrong_cycles(3));
}

// The server's word of a change makes the players forget his type: told
// again, even when it is the one told before (pt_max above 1, or the default
// type when it may be used more than once), and refused messages tell none.
TEST(TypeTeller, ATypeChangeIsToldAgain) {
  Teller_Bench b;
  for (int u = 1; u <= 10; ++u) b.know(u, u);
  b.at(5, kick_off_l);
  ASSERT_EQ(1u, b.said.size());
  b.info->opponents[4].type_changes = 1;
  b.types.update(20);
  EXPECT_EQ(-1, b.types.type_of(4));
  b.at(20, kick_in_l);
  EXPECT_EQ(1u, b.said.size()) << "nothing new to say";
  // Within the gap and opponent 11 still unknown: a substituted player's
  // type goes out at once all the same.
  b.know(4, 4);
  b.at(22, kick_in_l);
  ASSERT_EQ(2u, b.said.size());
  EXPECT_EQ("(freeform \"(pt BCDEFGHIJK-)\")", b.said[1]);
  EXPECT_TRUE(b.teller.reply("(error cannot_say_freeform_while_playon)"));
  ASSERT_EQ(1, b.teller.substitution_count());
  EXPECT_EQ(-1, b.teller.substitution(0).told_cycle);
  b.at(23, kick_in_l);
  ASSERT_EQ(3u, b.said.size());
  EXPECT_EQ(23, b.teller.substitution(0).reach_cycle);
  EXPECT_EQ(3, b.teller.wrong_cycles(0));
  // The types found one by one still keep the gap.
  b.know(11, 11);
  b.know(10, -1);
  b.at(30, kick_in_l);
  EXPECT_EQ(3u, b.said.size());
}

}  // namespace
