// Our players' types: the worth model, the roles read from the players'
// places, the choices of each rule, the server's rules as the coach keeps
// them, and the online step fed with the server's messages.
#include "coach/type_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "coach/stamina_watch.h"
#include "config/config.h"
#include "parser/parser.h"
#include "parser/types.h"

namespace {

using Coach2002::Type_Rules;
using Coach2002::Type_Worths;

// A type whose real top speed is speed (player_decay 0.4, effort_max 1, so
// dash_power_rate = speed * 0.6 / 100) and whose other values are the
// default type's unless given.
Player_Type_Info type_of_speed(float speed) {
  Player_Type_Info t;
  t.known = true;
  t.dash_power_rate = speed * 0.6f / 100.0f;
  return t;
}

// 18 types: type t has real top speed 0.80 + 0.01 * t, except the ones
// listed, so higher ids are faster.
void announce_types(TInfo* info, std::vector<std::pair<int, float>> speeds = {}) {
  info->server_params.received = true;
  info->player_params_received = true;
  info->player_type_count = 18;
  for (int t = 0; t < 18; ++t) info->player_types[t] = type_of_speed(0.80f + 0.01f * static_cast<float>(t));
  for (const auto& s : speeds) info->player_types[s.first] = type_of_speed(s.second);
}

// Our eleven standing at the given places (goalie: unum 1).
void place_team(TInfo* info, Team_Side side, const std::vector<TPoint>& places) {
  info->side = side;
  for (int u = 1; u <= 11; ++u) {
    World_Player_Info& p = info->teammates[u];
    p.clear();
    if (u > static_cast<int>(places.size())) continue;
    p.seen = true;
    p.goalie = u == 1;
    p.pos = places[static_cast<size_t>(u - 1)];
  }
}

std::vector<TPoint> mirrored(std::vector<TPoint> places) {
  for (TPoint& p : places) p = TPoint(-p.x, -p.y);
  return places;
}

// Formations of the left team, goalie first.
const std::vector<TPoint> kSampleGrid = {{-49, 0},  {-25, -5}, {-25, 5},  {-25, -10}, {-25, 10}, {-25, 0},
                                         {-15, -5}, {-15, 5},  {-15, -10}, {-15, 10}, {-15, 0}};
const std::vector<TPoint> k442 = {{-50, 0},   {-36, -20}, {-37, -7}, {-37, 7}, {-36, 20}, {-22, -20},
                                  {-23, -7},  {-23, 7},   {-22, 20}, {-8, -5}, {-9, 5}};
// Players 2 to 4 defend, 5 to 9 the midfield, 10 and 11 up front; the
// midfield is staggered by up to 2.5 m (one line).
const std::vector<TPoint> k352 = {{-50, 0},  {-38, -10}, {-39, 0}, {-38, 10}, {-25, -25}, {-24, -8},
                                  {-22, 0},  {-24, 8},   {-25, 25}, {-6, -6}, {-5, 6}};

std::string roles_text(const TInfo& info) {
  Type_Role roles[Coach2002::kTeamSlots];
  float depth[Coach2002::kTeamSlots];
  if (!Coach2002::read_roles(info, roles, depth)) return "none";
  std::string out;
  for (int u = 1; u <= 11; ++u) out += "GDMF"[roles[u]];
  return out;
}

TEST(TypeModel, RealTopSpeedAndFeatures) {
  Player_Type_Info t;  // the default type: 100 * 0.006 * 1 / 0.6 = 1.0
  EXPECT_FLOAT_EQ(Coach2002::real_top_speed(t, 100.0f), 1.0f);
  t.dash_power_rate = 0.008f;  // 1.333 beyond player_speed_max 1.05
  EXPECT_FLOAT_EQ(Coach2002::real_top_speed(t, 100.0f), 1.05f);
  t.dash_power_rate = 0.006f;
  t.effort_max = 0.9f;
  t.player_decay = 0.5f;  // 100 * 0.006 * 0.9 / 0.5
  EXPECT_NEAR(Coach2002::real_top_speed(t, 100.0f), 1.05f, 1e-6);
  t.player_decay = 0.4f;
  EXPECT_NEAR(Coach2002::real_top_speed(t, 100.0f), 0.9f, 1e-6);

  Server_Param_Info sp;
  float f[kTypeFeatures];
  Coach2002::type_features(Player_Type_Info(), sp, f);
  EXPECT_FLOAT_EQ(f[feature_speed], 1.0f);
  EXPECT_FLOAT_EQ(f[feature_accel], 0.6f);
  // Full power holds the top speed: drain 100 - 45 per cycle from a reserve
  // of 8000 * 0.7 + 50.
  EXPECT_NEAR(f[feature_stamina], 5650.0f / 55.0f, 1e-3);
  EXPECT_FLOAT_EQ(f[feature_kick_area], 1.085f);
  EXPECT_FLOAT_EQ(f[feature_kick_noise], -0.1f);
  EXPECT_FLOAT_EQ(f[feature_turn], -5.0f);
  // A type capped at 1.05 holds it with less than full power, and a
  // recovery above that power never tires.
  Player_Type_Info fast = type_of_speed(1.4f);
  Coach2002::type_features(fast, sp, f);
  EXPECT_NEAR(f[feature_stamina], 5650.0f / (100.0f * 1.05f / 1.4f - 45.0f), 1e-2);
  fast.stamina_inc_max = 90.0f;
  Coach2002::type_features(fast, sp, f);
  EXPECT_FLOAT_EQ(f[feature_stamina], Coach2002::kStaminaCyclesCap);
}

TEST(TypeModel, WorthsScaleEachFeatureOverTheAnnouncedTypes) {
  TInfo info;
  announce_types(&info);
  float weights[kTypeRoles][kTypeFeatures] = {};
  weights[role_forward][feature_speed] = 2.0f;
  weights[role_defender][feature_kick_area] = 1.0f;  // the same for every type
  const Type_Worths w = Coach2002::type_worths(info, weights);
  EXPECT_EQ(w.type_count, 18);
  EXPECT_FLOAT_EQ(w.worth[role_forward][0], 0.0f);
  EXPECT_FLOAT_EQ(w.worth[role_forward][17], 2.0f);
  EXPECT_NEAR(w.worth[role_forward][10], 2.0f * 10.0f / 17.0f, 1e-4);
  for (int t = 0; t < 18; ++t) EXPECT_FLOAT_EQ(w.worth[role_defender][t], 0.0f) << t;
  // A type not announced has no worth and is not known.
  info.player_types[5].known = false;
  EXPECT_FALSE(Coach2002::type_worths(info, weights).known[5]);
}

TEST(TypeRoles, FromWhereThePlayersStand) {
  struct Case {
    const char* name;
    std::vector<TPoint> places;
    Team_Side side;
    const char* roles;  // by uniform number: Goalie, Defender, Midfielder, Forward
  };
  const std::vector<TPoint> few = {{-50, 0}, {-20, 0}};
  const Case cases[] = {
      {"sample team before the kick-off", kSampleGrid, side_left, "GDDDDDFFFFF"},
      {"4-4-2", k442, side_left, "GDDDDMMMMFF"},
      {"3-5-2", k352, side_left, "GDDDMMMMMFF"},
      {"3-5-2 on the right side", mirrored(k352), side_right, "GDDDMMMMMFF"},
      {"4-4-2 on the right side", mirrored(k442), side_right, "GDDDDMMMMFF"},
      // Read on the wrong side the formation turns round.
      {"3-5-2 mirrored but taken for the left side", mirrored(k352), side_left, "GFFFMMMMMDD"},
      {"one line", {{-50, 0}, {-20, -20}, {-20, -10}, {-21, 0}, {-20, 10}, {-20, 20}}, side_left, "GMMMMMMMMMM"},
      {"one field player", few, side_left, "none"},
  };
  for (const Case& c : cases) {
    TInfo info;
    place_team(&info, c.side, c.places);
    std::string want = c.roles;
    // Players missing from the view keep the midfield default.
    EXPECT_EQ(roles_text(info), want) << c.name;
  }
}

// The choice of each rule for the sample grid: 2 to 6 defend, 7 to 11 attack.
struct Choice {
  int types[Coach2002::kTeamSlots];
  bool made;
};
Choice choose(int rule, const TInfo& info, const TConfig& config, unsigned seed = 1, int pt_max = 1,
              bool mult_default = false) {
  Type_Rules rules;
  rules.set_limits(18, 3, pt_max, mult_default, info.server_params);
  Type_Role roles[Coach2002::kTeamSlots];
  float depth[Coach2002::kTeamSlots];
  Coach2002::read_roles(info, roles, depth);
  bool present[Coach2002::kTeamSlots] = {};
  for (int u = 1; u <= 11; ++u) present[u] = info.teammates[u].seen;
  Choice c;
  c.made = Coach2002::choose_types(rule, Coach2002::type_worths(info, config.type_weights), rules, present, roles,
                                   depth, seed, c.types);
  return c;
}

TEST(TypeChoice, ModelGivesTheMostWorthToTheRolesThatWeighItMost) {
  TInfo info;
  announce_types(&info);
  place_team(&info, side_left, kSampleGrid);
  TConfig config;
  for (auto& row : config.type_weights)
    for (float& w : row) w = 0.0f;
  config.type_weights[role_forward][feature_speed] = 2.0f;
  config.type_weights[role_defender][feature_speed] = 1.0f;
  config.type_weights[role_goalie][feature_kick_noise] = 1.0f;
  // Type 3 kicks most precisely and is slow: the goalie's.
  info.player_types[3].kick_rand = 0.0f;
  const Choice c = choose(assign_types_model, info, config);
  ASSERT_TRUE(c.made);
  EXPECT_EQ(c.types[1], 3);
  std::set<int> forwards(c.types + 7, c.types + 12);
  std::set<int> defenders(c.types + 2, c.types + 7);
  EXPECT_EQ(forwards, (std::set<int>{13, 14, 15, 16, 17}));
  EXPECT_EQ(defenders, (std::set<int>{8, 9, 10, 11, 12}));

  // With the default weights every player gets a distinct type, also when
  // the speeds are all equal.
  announce_types(&info, {{0, 1.0f}});
  for (int t = 0; t < 18; ++t) info.player_types[t].dash_power_rate = 0.006f;
  const Choice d = choose(assign_types_model, info, TConfig());
  ASSERT_TRUE(d.made);
  EXPECT_EQ(std::set<int>(d.types + 1, d.types + 12).size(), 11u);
}

TEST(TypeChoice, ModelKeepsTheLimitsOfUses) {
  TInfo info;
  announce_types(&info);
  place_team(&info, side_left, kSampleGrid);
  TConfig config;
  for (auto& row : config.type_weights)
    for (float& w : row) w = 0.0f;
  for (int r = 0; r < kTypeRoles; ++r) config.type_weights[r][feature_speed] = 1.0f;
  // pt_max 2: the fastest types twice each.
  Choice c = choose(assign_types_model, info, config, 1, 2);
  ASSERT_TRUE(c.made);
  std::vector<int> got(c.types + 1, c.types + 12);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int>{12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17}));
  // Type 0, the fastest now, for everybody when the server allows it.
  announce_types(&info, {{0, 1.05f}});
  c = choose(assign_types_model, info, config, 1, 1, true);
  ASSERT_TRUE(c.made);
  for (int u = 1; u <= 11; ++u) EXPECT_EQ(c.types[u], 0) << u;
  // Fewer types than players: no choice.
  info.player_type_count = 10;
  EXPECT_FALSE(choose(assign_types_model, info, config).made);
}

TEST(TypeChoice, NaiveGivesTheTenFastestToTheFieldPlayersFastestForward) {
  TInfo info;
  // By speed: 0, 4, 9, then 17 down to 11.
  announce_types(&info, {{0, 1.05f}, {4, 0.995f}, {9, 0.975f}});
  place_team(&info, side_left, k442);
  const Choice c = choose(assign_types_naive, info, TConfig());
  ASSERT_TRUE(c.made);
  EXPECT_EQ(c.types[1], -1);  // the goalie is left to the server
  // By depth: 10 (-8), 11 (-9), then 9 and 6 (-22), 8 and 7 (-23), 5 and 2
  // (-36), 4 and 3 (-37); at equal depth the higher uniform number first.
  const int expected[12] = {-1, -1, 13, 11, 12, 14, 17, 15, 16, 9, 0, 4};
  for (int u = 1; u <= 11; ++u) EXPECT_EQ(c.types[u], expected[u]) << u;
  // The same on the right side.
  place_team(&info, side_right, mirrored(k442));
  const Choice r = choose(assign_types_naive, info, TConfig());
  for (int u = 1; u <= 11; ++u) EXPECT_EQ(r.types[u], expected[u]) << u;
}

TEST(TypeChoice, RandomDrawsDistinctTypesForAllElevenBySeed) {
  TInfo info;
  announce_types(&info);
  place_team(&info, side_left, kSampleGrid);
  const Choice a = choose(assign_types_random, info, TConfig(), 7);
  const Choice b = choose(assign_types_random, info, TConfig(), 7);
  ASSERT_TRUE(a.made);
  EXPECT_EQ(std::set<int>(a.types + 1, a.types + 12).size(), 11u);
  EXPECT_TRUE(std::equal(a.types + 1, a.types + 12, b.types + 1));
  for (int u = 1; u <= 11; ++u) {
    EXPECT_GE(a.types[u], 0);
    EXPECT_LT(a.types[u], 18);
  }
  bool differs = false;
  for (unsigned seed = 8; seed < 12 && !differs; ++seed) {
    const Choice other = choose(assign_types_random, info, TConfig(), seed);
    differs = !std::equal(a.types + 1, a.types + 12, other.types + 1);
  }
  EXPECT_TRUE(differs);
}

// The server's checks, in its order.
TEST(TypeRules, RefusalsInTheServersOrder) {
  Server_Param_Info sp;
  sp.half_time = 300.0f;  // 3000 cycles a half, 6000 in all
  sp.nr_extra_halfs = 0.0f;
  Type_Rules rules;
  rules.set_limits(18, 3, 1, false, sp);
  struct Case {
    int unum;
    bool present;
    int type;
    Play_Mode mode;
    int time;
    const char* refusal;  // null: accepted
  };
  // Before the kick-off every change is free: a player may change again
  // and again, and the default type counts as any other.
  const Case before[] = {
      {3, true, 5, before_kick_off, 0, nullptr},
      {3, true, 5, play_on, 0, "cannot_sub_while_playon"},
      {12, false, 99, play_on, 0, "cannot_sub_while_playon"},
      {3, true, 18, before_kick_off, 0, "out_of_range_player_type"},
      {12, false, 18, before_kick_off, 0, "out_of_range_player_type"},
      {12, false, 4, before_kick_off, 0, "no_such_player"},
      {7, false, 4, before_kick_off, 0, "no_such_player"},
  };
  for (const Case& k : before) {
    const char* got = rules.refusal(k.unum, k.present, k.type, k.mode, k.time);
    EXPECT_STREQ(got, k.refusal) << k.unum << " " << k.type;
  }
  rules.changed(3, 5, 0);
  rules.changed(4, 0, 0);
  EXPECT_STREQ(rules.refusal(6, true, 5, before_kick_off, 0), "max_of_that_type_on_field");
  EXPECT_STREQ(rules.refusal(6, true, 0, before_kick_off, 0), "max_of_that_type_on_field");
  EXPECT_EQ(rules.refusal(3, true, 5, before_kick_off, 0), nullptr);  // his own type again
  rules.changed(3, 6, 0);
  EXPECT_EQ(rules.refusal(6, true, 5, before_kick_off, 0), nullptr);  // 5 is free again
  EXPECT_EQ(rules.subs_used(), 0);

  // The kick-off: types 0 to 10 on the field, each used once.
  int types[Coach2002::kTeamSlots] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  rules.kicked_off(types);
  const Case after[] = {
      {2, true, 1, free_kick_l, 100, "no_left_of_that_type"},  // his own type, used
      {2, true, 3, free_kick_l, 100, "no_left_of_that_type"},
      {2, true, 11, free_kick_l, 100, nullptr},
      {2, true, 11, play_on, 100, "cannot_sub_while_playon"},
      {2, true, 11, before_kick_off, 6000, "cannot_sub_while_penalty_shootouts"},
      {12, true, 11, free_kick_l, 100, "no_such_player"},
  };
  for (const Case& k : after) {
    const char* got = rules.refusal(k.unum, k.present, k.type, k.mode, k.time);
    EXPECT_STREQ(got, k.refusal) << k.unum << " " << k.type << " " << k.time;
  }
  rules.changed(2, 11, 100);
  EXPECT_STREQ(rules.refusal(3, true, 11, free_kick_l, 100), "no_left_of_that_type");
  rules.changed(3, 12, 200);
  rules.changed(4, 13, 300);
  EXPECT_EQ(rules.subs_used(), 3);
  EXPECT_STREQ(rules.refusal(5, true, 14, free_kick_l, 400), "no_subs_left");
  EXPECT_STREQ(rules.refusal(5, true, 18, free_kick_l, 400), "no_subs_left");
  EXPECT_FALSE(rules.free_uses(11));
  EXPECT_TRUE(rules.free_uses(14));

  // Type 0 without limit when the server allows it.
  Type_Rules many;
  many.set_limits(18, 3, 1, true, sp);
  many.changed(2, 0, 0);
  EXPECT_EQ(many.refusal(3, true, 0, before_kick_off, 0), nullptr);
  many.kicked_off(types);
  EXPECT_EQ(many.refusal(3, true, 0, free_kick_l, 10), nullptr);
}

// ---- The online step, fed with the server's messages through the parser.

struct Sent {
  int unum;
  int type;
};

int record_change(void* context, int unum, int type) {
  static_cast<std::vector<Sent>*>(context)->push_back(Sent{unum, type});
  return 0;
}

// The online step with its parser and the changes it sent.
struct Online {
  Online() {
    config.assign_types = assign_types_model;
    parser = std::make_unique<TCoach_Parser>(&config, &info, &cycle);
    choice.attach(&config, &info, &cycle, &record_change, &sent);
    watch.attach(&info, "Kolvado", false);
    choice.set_stamina(&watch.estimator());
  }
  // As the chain passes a message on: the stamina, then the type choice.
  void message(const std::string& text) {
    parser->parse_message(text.c_str());
    watch.on_message();
    if (info.type_news.kind == type_news_accepted) watch.note_type(info.type_news.unum, info.type_news.type, cycle);
    choice.on_message(text.c_str());
  }
  void step() {
    watch.on_view(cycle);
    choice.process();
  }
  // The server's parameters; any part may be left out or replaced.
  struct Parameters {
    bool server_param = true;
    const char* player_param = "(player_param (allow_mult_default_type 0)(player_types 18)(pt_max 1)(subs_max 3))";
    int types = 18;
    const char* type_head = "(id %d)";  // the start of each player_type
  };
  void parameters() { parameters(Parameters()); }
  void parameters(const Parameters& with) {
    if (with.server_param)
      message("(server_param (maxpower 100)(half_time 300)(nr_normal_halfs 2)(nr_extra_halfs 0)(simulator_step 100)"
              "(stamina_max 8000))");
    if (with.player_param != nullptr) message(with.player_param);
    for (int t = 0; t < with.types; ++t) {
      char head[32];
      std::snprintf(head, sizeof head, with.type_head, t);
      char text[300];
      std::snprintf(text, sizeof text,
                    "(player_type %s(player_speed_max 1.05)(stamina_inc_max 45)(player_decay 0.4)"
                    "(inertia_moment 5)(dash_power_rate %g)(player_size 0.3)(kickable_margin 0.7)(kick_rand 0.1)"
                    "(extra_stamina 50)(effort_max 1)(effort_min 0.6))",
                    head, static_cast<double>((0.80f + 0.01f * static_cast<float>(t)) * 0.6f / 100.0f));
      message(text);
    }
  }
  // A view of cycle time with our first players (eleven by default) at the
  // sample grid, shifted by dx.
  void view(int time, float dx = 0.0f, float vx = 0.0f, int players = 11) {
    std::string text = "(see_global " + std::to_string(time) + " ((g r) 52.5 0) ((g l) -52.5 0) ((b) 0 0 0 0)";
    for (int u = 1; u <= players; ++u) {
      char p[160];
      const TPoint& at = kSampleGrid[static_cast<size_t>(u - 1)];
      std::snprintf(p, sizeof p, " ((p \"Kolvado\" %d%s) %g %g %g 0 0 0)", u, u == 1 ? " goalie" : "",
                    static_cast<double>(at.x + dx), static_cast<double>(at.y), static_cast<double>(vx));
      text += p;
    }
    text += ")";
    message(text);
    step();
  }
  // Answers every change sent so far as the server does.
  void answer_all() {
    for (size_t i = answered; i < sent.size(); ++i) {
      const std::string numbers = std::to_string(sent[i].unum) + " " + std::to_string(sent[i].type);
      message("(change_player_type " + numbers + ")");
      message("(ok change_player_type " + numbers + ")");
    }
    answered = sent.size();
  }

  TConfig config;
  TInfo info;
  int cycle = 0;
  std::unique_ptr<TCoach_Parser> parser;
  Coach2002::TType_Choice choice;
  Coach2002::TStamina_Watch watch;
  std::vector<Sent> sent;
  size_t answered = 0;
};

class OnlineStep : public ::testing::Test, public Online {};

TEST_F(OnlineStep, WaitsForStillPlayersThenSendsOneChangeEach) {
  parameters();
  // Moving players: nothing yet.
  for (int i = 0; i < 8; ++i) view(0, static_cast<float>(i));
  EXPECT_TRUE(sent.empty());
  for (int i = 0; i < 4; ++i) view(0, 7.0f);
  EXPECT_TRUE(sent.empty());
  view(0, 7.0f);
  ASSERT_EQ(sent.size(), 11u);
  std::set<int> types;
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].unum, static_cast<int>(i) + 1);
    types.insert(sent[i].type);
  }
  EXPECT_EQ(types.size(), 11u);
  // The forwards (7 to 11, one line) hold the five fastest types, the
  // fastest for the highest number; so do the defenders the next five.
  for (int u = 7; u <= 11; ++u) EXPECT_EQ(sent[static_cast<size_t>(u - 1)].type, 6 + u) << u;
  for (int u = 2; u <= 6; ++u) EXPECT_EQ(sent[static_cast<size_t>(u - 1)].type, 6 + u) << u;
  answer_all();
  view(0, 7.0f);
  EXPECT_EQ(sent.size(), 11u);  // once only
  view(1, 7.0f);
  for (const auto& e : choice.events()) EXPECT_EQ(e.result, "ok");
  for (int u = 1; u <= 11; ++u) EXPECT_EQ(choice.rules().type_of(u), sent[static_cast<size_t>(u - 1)].type);
  const std::string json = choice.json();
  EXPECT_NE(json.find("\"outcome\": \"chosen\""), std::string::npos) << json;
  EXPECT_NE(json.find("{\"unum\": 7, \"role\": \"forward\", \"type\": "), std::string::npos) << json;
}

// The roles the settings give (role_N, as coach --log writes them from the
// team's matches) take the place of the ones read from the grid; numbers
// they do not name, and the player flagged goalie, keep theirs.
TEST_F(OnlineStep, TheRoleSettingsOverTheKickOffPlaces) {
  // Speed only, heavier for midfielders: the midfielders get the fastest.
  for (auto& row : config.type_weights)
    for (float& w : row) w = 0.0f;
  config.type_weights[role_defender][feature_speed] = 1.0f;
  config.type_weights[role_midfielder][feature_speed] = 2.0f;
  config.type_weights[role_forward][feature_speed] = 1.0f;
  config.type_weights[role_goalie][feature_speed] = 0.5f;
  for (const char* line : {"role_6 midfielder", "role_7 midfielder", "role_8 midfielder", "role_1 forward"}) {
    char text[100];
    std::snprintf(text, sizeof text, "%s", line);
    ASSERT_TRUE(config.apply_config_line(text)) << line;
  }
  parameters();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 6; ++i) view(0);  // still from the second view
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(sent.size(), 11u) << said;
  EXPECT_NE(said.find("the roles of 3 players from the settings (role_N), the rest from where they stand"),
            std::string::npos)
      << said;
  // 6, 7 and 8 the three fastest (17, 16, 15; within the role the more
  // advanced first: 7 and 8 stand in front of 6, 8 the higher number).
  EXPECT_EQ(sent[5].type, 15);
  EXPECT_EQ(sent[6].type, 16);
  EXPECT_EQ(sent[7].type, 17);
  EXPECT_EQ(choice.role_of(1), role_goalie);
  EXPECT_EQ(choice.role_of(2), role_defender);
  EXPECT_EQ(choice.role_of(6), role_midfielder);
  EXPECT_EQ(choice.role_of(9), role_forward);
  answer_all();
  view(1);
  EXPECT_NE(choice.json().find("{\"unum\": 7, \"role\": \"midfielder\", \"type\": 16}"), std::string::npos)
      << choice.json();
}

TEST_F(OnlineStep, RecordsRefusalsAndTheServersOwnChanges) {
  config.assign_types = assign_types_naive;
  parameters();
  for (int i = 0; i < 6; ++i) view(0);  // the first view is the first place seen
  ASSERT_EQ(sent.size(), 10u);  // not the goalie
  // The first is refused, the others accepted.
  message("(warning max_of_that_type_on_field)");
  answered = 1;
  answer_all();
  // At the kick-off the server gives the goalie a type.
  message("(change_player_type 1 0)");
  view(1);
  const auto& events = choice.events();
  ASSERT_EQ(events.size(), 11u);
  EXPECT_EQ(events[0].result, "refused: max_of_that_type_on_field");
  EXPECT_EQ(events[1].result, "ok");
  EXPECT_TRUE(events[10].by_server);
  EXPECT_EQ(events[10].unum, 1);
  EXPECT_EQ(events[10].type, 0);
  EXPECT_EQ(choice.rules().type_of(1), 0);
  EXPECT_NE(choice.report_text().find("refused: max_of_that_type_on_field"), std::string::npos);
  // A refusal with no change waiting is someone else's.
  message("(error could_not_parse_say)");
  EXPECT_EQ(choice.events().size(), 11u);
}

TEST_F(OnlineStep, TooLateWhenTheKickOffCameFirst) {
  parameters();
  view(0, 0.0f);
  message("(hear 0 referee kick_off_l)");
  view(1);
  view(2);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(std::string(choice.outcome()).rfind("too late", 0), 0u) << choice.outcome();
}

// When nothing is chosen before the first kick-off the outcome says the true
// reason: the first condition of the choice that was not met.
TEST(OnlineStepReasons, NoChoiceSaysWhy) {
  using Parameters = Online::Parameters;
  Parameters no_server;
  no_server.server_param = false;
  Parameters no_player_param;
  no_player_param.player_param = nullptr;
  Parameters no_types;
  no_types.types = 0;
  Parameters no_ids;
  no_ids.type_head = "(type %d)";
  Parameters no_uses;
  no_uses.player_param = "(player_param (allow_mult_default_type 0)(player_types 18)(pt_max 0)(subs_max 3))";
  Parameters few_types;
  few_types.types = 6;
  const struct {
    const char* name;
    Parameters with;
    int players;     // in each view of cycle 0
    bool moving;     // the players never stand still
    int views;       // views of cycle 0 before the kick-off
    const char* outcome;
  } cases[] = {
      {"no server_param", no_server, 11, false, 8, "too late: the first kick-off came before the server's server_param"},
      {"no player_param", no_player_param, 11, false, 8,
       "too late: the first kick-off came before the server's player_param"},
      {"no types", no_types, 11, false, 8, "too late: the first kick-off came before any player_type was announced"},
      {"types without (id N)", no_ids, 11, false, 8,
       "no choice: the server's player_type messages named no type id (no (id N))"},
      {"ten players in the view", Parameters(), 10, false, 8,
       "too late: the first kick-off came while only 10 of our 11 players were in the view"},
      {"players moving", Parameters(), 11, true, 8, "too late: the first kick-off came before the players stood still"},
      {"no view before the kick-off", Parameters(), 11, false, 0,
       "too late: the first kick-off came before the coach's first view of cycle 0 before the kick-off"},
      {"pt_max 0", no_uses, 11, false, 8,
       "no choice: 11 players to give types but only 0 uses of the announced types (player_types 18, pt_max 0)"},
      {"six types", few_types, 11, false, 8,
       "no choice: 11 players to give types but only 6 uses of the announced types (player_types 18, pt_max 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Online o;
    o.parameters(c.with);
    for (int i = 0; i < c.views; ++i) o.view(0, c.moving ? static_cast<float>(i) : 0.0f, 0.0f, c.players);
    o.message("(hear 0 referee kick_off_l)");
    o.view(0, 0.0f, 0.0f, c.players);
    o.view(1, 0.0f, 0.0f, c.players);
    EXPECT_TRUE(o.sent.empty());
    EXPECT_STREQ(c.outcome, o.choice.outcome());
    EXPECT_NE(o.choice.json().find(std::string("\"outcome\": \"") + c.outcome + "\""), std::string::npos)
        << o.choice.json();
  }
}

// A player_param without pt_max: the server's default, 1, so no type goes to
// two players (the server would refuse the second).
TEST_F(OnlineStep, WithoutPtMaxEachTypeOnce) {
  for (const char* player_param :
       {"(player_param (allow_mult_default_type 0)(player_types 18)(subs_max 3))",
        "(player_param (allow_mult_default_type 0)(player_types 18)(pt_max 1)(subs_max 3))"}) {
    SCOPED_TRACE(player_param);
    Online o;
    o.config.type_weights[role_forward][feature_speed] = 10.0f;  // every forward wants the fastest
    Parameters with;
    with.player_param = player_param;
    o.parameters(with);
    for (int i = 0; i < 6; ++i) o.view(0);
    ASSERT_EQ(o.sent.size(), 11u);
    std::set<int> types;
    for (const Sent& s : o.sent) types.insert(s.type);
    EXPECT_EQ(types.size(), 11u);
    EXPECT_EQ(o.choice.rules().pt_max(), 1);
  }
  // A pt_max named is taken as it is.
  Parameters two;
  two.player_param = "(player_param (allow_mult_default_type 0)(player_types 18)(pt_max 2)(subs_max 3))";
  parameters(two);
  for (int i = 0; i < 6; ++i) view(0);
  EXPECT_EQ(choice.rules().pt_max(), 2);
}

// Replies that answer no change of ours and are not the server's assignment
// at the kick-off go into no record: no such player, a type never
// announced, or a change after the kick-off.
TEST_F(OnlineStep, StrayTypeChangesAreNoRecordedChanges) {
  parameters();
  for (int i = 0; i < 6; ++i) view(0);
  answer_all();
  const size_t before = choice.events().size();
  message("(change_player_type 99 3)");
  message("(ok change_player_type 99 3)");
  message("(change_player_type 0 3)");
  message("(change_player_type 4 40)");
  message("(ok change_player_type 4 5)");  // never asked for
  EXPECT_EQ(choice.events().size(), before);
  message("(hear 0 referee kick_off_l)");
  view(1);
  message("(change_player_type 5 3)");  // after the kick-off
  view(2);
  EXPECT_EQ(choice.events().size(), before);
  for (const auto& e : choice.events()) EXPECT_NE(e.unum, 99);
}

TEST_F(OnlineStep, OffSendsAndRecordsNothing) {
  config.assign_types = assign_types_off;
  config.statistics_mode = statistics_classic;
  parameters();
  for (int i = 0; i < 10; ++i) view(0);
  message("(ok change_player_type 3 4)");
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(choice.events().empty());
  EXPECT_EQ(choice.report_text(), "");
  // The parser reads no type message in the classic mode with it off.
  EXPECT_EQ(info.player_type_count, 0);
}

// Views of our eleven standing still, cycles from..to-1 in play mode
// mode; says[unum] (when given) is what that player says in cycle say_at.
struct Still_Run {
  Online* online;
  void operator()(int from, int to, Play_Mode mode) const {
    for (int t = from; t < to; ++t) {
      std::string text = "(see_global " + std::to_string(t) + " ((g r) 52.5 0) ((g l) -52.5 0) ((b) 0 0 0 0)";
      for (int u = 1; u <= 11; ++u) {
        const TPoint& at = kSampleGrid[static_cast<size_t>(u - 1)];
        char p[160];
        std::snprintf(p, sizeof p, " ((p \"Kolvado\" %d%s) %g %g 0 0 0 0)", u, u == 1 ? " goalie" : "",
                      static_cast<double>(at.x), static_cast<double>(at.y));
        text += p;
      }
      online->message(text + ")");
      online->info.play_mode = mode;
      online->step();
    }
  }
};

// What a sample player says of himself: stamina at index s of 73 steps,
// capacity at index c ('a' is 0, 'Z' 51).
std::string said(int unum, int time, char s, char c, const char* team = "Kolvado") {
  return "(hear " + std::to_string(time) + " (p \"" + team + "\" " + std::to_string(unum) + ") \"s" + s + "c" + c +
         "\")";
}

// Players who told that their capacity ran out are substituted at the first
// stoppage from substitution_from on, the one with the least stamina first,
// each with a type the team has not used; never before, never during
// play_on, and a message of the other team's player of that number counts
// for nothing.
TEST_F(OnlineStep, SubstitutesThePlayersWhoseCapacityRanOutAtTheNextStoppage) {
  config.substitutions = true;
  parameters();
  for (int i = 0; i < 6; ++i) view(0);
  answer_all();
  const std::vector<Sent> chosen = sent;
  std::set<int> used;
  for (const Sent& x : chosen) used.insert(x.type);
  const Still_Run run{this};
  run(1, 4000, play_on);
  message(said(9, 3999, 'Z', 'a'));    // capacity out, stamina about 5600
  message(said(10, 3999, 'F', 'a'));   // capacity out, stamina about 3400
  message(said(7, 3999, 'F', 'a', "Opponent"));
  run(4000, 5200, play_on);
  run(5200, 5210, free_kick_l);  // a stoppage, but before cycle 5300
  EXPECT_EQ(sent.size(), chosen.size());
  run(5210, 5400, play_on);
  EXPECT_EQ(sent.size(), chosen.size());
  run(5400, 5401, kick_in_l);
  ASSERT_EQ(sent.size(), chosen.size() + 2);
  EXPECT_EQ(sent[chosen.size()].unum, 10);
  EXPECT_EQ(sent[chosen.size() + 1].unum, 9);
  EXPECT_EQ(used.count(sent[chosen.size()].type), 0u);
  EXPECT_NE(sent[chosen.size()].type, sent[chosen.size() + 1].type);
  EXPECT_TRUE(choice.events().back().substitution);
  // The same stoppage goes on: nothing more while the replies are due.
  run(5401, 5405, kick_in_l);
  EXPECT_EQ(sent.size(), chosen.size() + 2);
  answer_all();
  EXPECT_EQ(choice.rules().subs_used(), 2);
  // Restored in full by the change: at the next stoppage nobody is tired.
  EXPECT_GT(watch.estimator().capacity(9), 100000.0);
  run(5405, 5410, play_on);
  run(5410, 5411, free_kick_r);
  EXPECT_EQ(sent.size(), chosen.size() + 2);
  EXPECT_NE(choice.json().find("\"substitutions\": 2"), std::string::npos);
}

// Which halves: a player out of capacity in the first half is substituted
// there only with substitution_halves 12, and then one of the subs at most.
TEST_F(OnlineStep, FirstHalfSubstitutionsOnlyWhenBothHalvesAreAsked) {
  for (const int halves : {2, 12}) {
    SCOPED_TRACE(halves);
    Online o;
    o.config.substitutions = true;
    o.config.substitution_halves = halves;
    o.parameters();
    for (int i = 0; i < 6; ++i) o.view(0);
    o.answer_all();
    const size_t chosen = o.sent.size();
    const Still_Run run{&o};
    run(1, 2000, play_on);
    o.message(said(9, 1999, 'F', 'a'));
    o.message(said(10, 1999, 'F', 'a'));
    run(2000, 2299, play_on);
    run(2299, 2300, free_kick_l);  // before substitution_from less a half
    EXPECT_EQ(o.sent.size(), chosen);
    run(2300, 2400, play_on);
    run(2400, 2401, free_kick_l);
    EXPECT_EQ(o.sent.size(), chosen + (halves == 12 ? 1 : 0));
    o.answer_all();
    run(2401, 2500, play_on);
    run(2500, 2501, free_kick_l);
    EXPECT_EQ(o.sent.size(), chosen + (halves == 12 ? 1 : 0));
  }
}

// No change the server would refuse goes out: the subs left, the types
// left (with pt_max 1 a type used once is gone), the play mode, the half.
TEST(OnlineStepRefusals, SubstitutionsOnlyWhereTheServerAccepts) {
  struct Case {
    const char* player_param;
    int types;
    Play_Mode mode;
    int at;
    int tired;
    size_t expected;
  } const cases[] = {
      {"(player_param (player_types 18)(pt_max 1)(subs_max 3))", 18, free_kick_l, 5400, 5, 3},  // subs_max
      {"(player_param (player_types 18)(pt_max 1)(subs_max 1))", 18, free_kick_l, 5400, 5, 1},
      {"(player_param (player_types 18)(pt_max 1)(subs_max 0))", 18, free_kick_l, 5400, 5, 0},
      {"(player_param (player_types 12)(pt_max 1)(subs_max 3))", 12, free_kick_l, 5400, 5, 1},  // one type left
      {"(player_param (player_types 11)(pt_max 1)(subs_max 3))", 11, free_kick_l, 5400, 5, 0},  // none left
      {"(player_param (player_types 11)(pt_max 2)(subs_max 3))", 11, free_kick_l, 5400, 5, 3},  // own type again
      {"(player_param (player_types 18)(pt_max 1)(subs_max 3))", 18, play_on, 5400, 5, 0},
      {"(player_param (player_types 18)(pt_max 1)(subs_max 3))", 18, time_over, 5400, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player_param + std::string(" mode ") + std::to_string(c.mode));
    Online o;
    o.config.substitutions = true;
    Online::Parameters with;
    with.player_param = c.player_param;
    with.types = c.types;
    o.parameters(with);
    for (int i = 0; i < 6; ++i) o.view(0);
    o.answer_all();
    const size_t chosen = o.sent.size();
    const Still_Run run{&o};
    run(1, 5000, play_on);
    for (int u = 11; u > 11 - c.tired; --u) o.message(said(u, 4999, 'F', 'a'));
    run(5000, c.at, play_on);
    run(c.at, c.at + 1, c.mode);
    EXPECT_EQ(o.sent.size() - chosen, c.expected);
    for (size_t i = chosen; i < o.sent.size(); ++i)
      EXPECT_EQ(o.choice.events()[o.choice.events().size() - (o.sent.size() - i)].result, "sent");
  }
}

}  // namespace
