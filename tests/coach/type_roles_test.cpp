// The roles of our players from where they played (the mean depth over the
// play_on cycles of recorded matches), the role_N settings, and the choice
// of types they give on the types of a real match.
#include "coach/type_roles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "coach/type_choice.h"
#include "config/config.h"
#include "parser/parser.h"
#include "parser/types.h"

namespace {

using Coach2002::kTeamSlots;
using Coach2002::Role_Tally;

// A tally of 100 cycles a player at the given mean depths (by uniform
// number from 1; NAN: never in the view), goalie the one flagged goalie.
Role_Tally tally_of(const std::vector<double>& depths, int goalie = 1) {
  Role_Tally t;
  for (size_t i = 0; i < depths.size(); ++i) {
    const int u = static_cast<int>(i) + 1;
    if (depths[i] != depths[i]) continue;
    t.cycles[u] = 100;
    t.depth_sum[u] = depths[i] * 100.0;
    t.goalie_cycles[u] = u == goalie ? 100 : 0;
  }
  return t;
}

// "GDDDDMMMFFF": each number's role, '.' for one without.
std::string roles_text(const Role_Tally& tally) {
  Type_Role roles[kTeamSlots];
  bool has[kTeamSlots];
  Coach2002::roles_from_play(tally, roles, has);
  std::string out;
  for (int u = 1; u <= 11; ++u) out += has[u] ? "GDMF"[roles[u]] : '.';
  return out;
}

const double kNone = NAN;

TEST(RolesFromPlay, ThreeLinesWhereTheyAreTightest) {
  struct Case {
    const char* what;
    std::vector<double> depths;
    int goalie;
    const char* roles;
  } cases[] = {
      // The sample team's mean depths in two real matches, on either side:
      // its 4-3-3 (2 and 3 central defenders, 4 and 5 wide, 6 holding, 7
      // and 8 midfield, 9 to 11 the front three).
      {"sample, left", {-50.1, -19.7, -19.7, -17.2, -16.4, -10.4, -4.3, -4.7, 8.3, 7.2, 7.2}, 1, "GDDDDMMMFFF"},
      // 2, 3 and 4, 5 stand 3.3 m apart: a gap rule of 3 m would cut them.
      {"sample, right", {-49.7, -16.2, -16.1, -12.1, -12.8, -3.7, 3.7, 1.9, 13.3, 13.4, 12.7}, 1, "GDDDDMMMFFF"},
      {"4-4-2", {-50, -30, -31, -30, -29, -12, -10, -11, -12, 8, 9}, 1, "GDDDDMMMMFF"},
      {"3-5-2 numbered freely", {-50, 10, -32, -31, -12, -13, -10, -33, -11, 11, -12}, 1, "GFDDMMMDMFM"},
      {"the goalie by his flag", {-20, -20, -50, -8, -8, -7, -21, 6, 5, -9, 7}, 3, "DDGMMMDFFMF"},
      {"no goalie flagged", {-40, -20, -20, 0, 0, 1, 20, 21, 20, -1, 0}, 0, "DDDMMMFFFMM"},
      {"numbers never seen get no role", {-50, -20, kNone, -20, 0, kNone, 1, 20, 20}, 1, "GD.DM.MFF.."},
      {"two field players", {-50, -3, 4}, 1, "GDF........"},
      {"one field player", {-50, -3}, 1, "GM........."},
      {"nobody", {}, 0, "..........."},
  };
  for (const Case& c : cases) EXPECT_EQ(roles_text(tally_of(c.depths, c.goalie)), c.roles) << c.what;
}

// The goalie is the player flagged goalie in the most cycles (a view may
// flag another for a while).
TEST(RolesFromPlay, TheGoalieIsFlaggedMost) {
  Role_Tally t = tally_of({-50, -20, -20, -20, -20, 0, 0, 0, 20, 20, 20});
  t.goalie_cycles[2] = 30;
  EXPECT_EQ(roles_text(t), "GDDDDMMMFFF");
  t.goalie_cycles[2] = 100;
  t.goalie_cycles[1] = 0;
  t.depth_sum[1] = -20.0 * 100;
  EXPECT_EQ(roles_text(t), "DGDDDMMMFFF");
}

TEST(RolesFromPlay, TheTallyCountsEachPlayOnCycleOnce) {
  TInfo info;
  info.side = side_right;
  info.play_mode = play_on;
  for (int u = 1; u <= 3; ++u) {
    info.teammates[u].seen = true;
    info.teammates[u].pos = TPoint(10.0f * static_cast<float>(u), 4.0f);
  }
  info.teammates[1].goalie = true;
  Role_Tally t;
  t.observe(info, 5);
  t.observe(info, 5);  // the same cycle again (a second view)
  info.play_mode = free_kick_l;
  info.teammates[2].pos = TPoint(99.0f, 0.0f);
  t.observe(info, 6);  // out of play_on
  info.play_mode = play_on;
  info.teammates[3].seen = false;
  info.teammates[2].pos = TPoint(30.0f, -2.0f);
  t.observe(info, 7);
  EXPECT_EQ(t.cycles[1], 2);
  EXPECT_EQ(t.goalie_cycles[1], 2);
  EXPECT_EQ(t.cycles[2], 2);
  EXPECT_EQ(t.cycles[3], 1);
  EXPECT_EQ(t.cycles[4], 0);
  // The right side plays towards -x: depth and width mirrored.
  EXPECT_DOUBLE_EQ(t.depth_sum[2], -50.0);
  EXPECT_DOUBLE_EQ(t.width_sum[2], -2.0);
  EXPECT_DOUBLE_EQ(t.depth_sum[3], -30.0);

  // The runner hands it on as a line of numbers and pools it.
  Role_Tally back;
  ASSERT_TRUE(back.decode(t.encode()));
  back.add(t);
  EXPECT_EQ(back.cycles[2], 4);
  EXPECT_DOUBLE_EQ(back.depth_sum[2], -100.0);
  for (const std::string& bad : {std::string(""), std::string("1 0 2"), t.encode() + " 7", std::string("x") + t.encode()})
    EXPECT_FALSE(back.decode(bad)) << bad;
  EXPECT_EQ(back.cycles[2], 4);  // a line refused leaves the tally as it was
}

// The roles file's lines go into the settings as they are.
TEST(RoleSettings, ReadFromTheSettingsAndTheRolesFile) {
  TConfig config;
  for (int u = 0; u <= 11; ++u) EXPECT_EQ(config.role_settings[u], TConfig::kNoRoleSetting);
  struct Line {
    const char* text;
    bool accepted;
    int unum;
    int role;
  } lines[] = {
      {"role_2 defender\n", true, 2, role_defender},
      {"role_11 : forward\n", true, 11, role_forward},
      {"role_1 goalie", true, 1, role_goalie},
      {"role_6 midfielder   trailing words\n", true, 6, role_midfielder},
      {"role_7 striker\n", false, 7, TConfig::kNoRoleSetting},
      {"role_7\n", false, 7, TConfig::kNoRoleSetting},
      {"role_0 defender\n", false, 0, TConfig::kNoRoleSetting},
      {"role_12 defender\n", false, 0, TConfig::kNoRoleSetting},
      {"role_03 defender\n", false, 3, TConfig::kNoRoleSetting},
      {"role_3x defender\n", false, 3, TConfig::kNoRoleSetting},
      {"role_ defender\n", false, 0, TConfig::kNoRoleSetting},
  };
  for (const Line& l : lines) {
    char text[100];
    std::snprintf(text, sizeof text, "%s", l.text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(config.apply_config_line(text), l.accepted) << l.text;
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(config.role_settings[l.unum], l.role) << l.text;
    if (!l.accepted) {
      EXPECT_NE(said.find("(role_N takes goalie, defender, midfielder or forward"), std::string::npos) << said;
    }
  }

  // The file coach --log writes, read back: its roles, its comments no
  // problem.
  Role_Tally t = tally_of({-50, -20, -20, -20, -20, -8, 0, 0, 20, 20, 20});
  const std::string file = Coach2002::roles_file_text(t, "Home", 3);
  EXPECT_NE(file.find("of 3 matches"), std::string::npos) << file;
  EXPECT_NE(file.find("# player 6: depth -8.0 width 0.0, 100 cycles\n"), std::string::npos) << file;
  TConfig fresh;
  std::FILE* stream = fmemopen(const_cast<char*>(file.data()), file.size(), "r");
  ASSERT_NE(stream, nullptr);
  testing::internal::CaptureStdout();
  fresh.read_config_stream(stream, "roles.conf");
  testing::internal::GetCapturedStdout();
  std::fclose(stream);
  EXPECT_TRUE(fresh.config_problems.empty()) << fresh.config_problems_text();
  std::string roles;
  for (int u = 1; u <= 11; ++u) roles += "GDMF"[fresh.role_settings[u]];
  EXPECT_EQ(roles, "GDDDDMMMFFF");
  EXPECT_EQ(Coach2002::roles_file_text(Role_Tally(), "Home", 1), "");
}

// ---- The choice with the learned roles against the grid's, on the types
// announced in a real match (rcssserver 19.0.0).

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Our eleven as the sample team stands before the kick-off (left side).
void stand_on_the_grid(TInfo* info) {
  const float grid[11][2] = {{-49, 0},  {-25, -5}, {-25, 5},  {-25, -10}, {-25, 10}, {-25, 0},
                             {-15, -5}, {-15, 5},  {-15, -10}, {-15, 10}, {-15, 0}};
  info->side = side_left;
  for (int u = 1; u <= 11; ++u) {
    World_Player_Info& p = info->teammates[u];
    p.clear();
    p.seen = true;
    p.goalie = u == 1;
    p.pos = TPoint(grid[u - 1][0], grid[u - 1][1]);
  }
}

std::string choice_text(const Type_Role roles[kTeamSlots], const int types[kTeamSlots]) {
  std::string out;
  for (int u = 1; u <= 11; ++u)
    out += (u > 1 ? " " : "") + std::to_string(u) + "(" + kTypeRoleNames[roles[u]] + ")->" + std::to_string(types[u]);
  return out;
}

TEST(RolesFromPlay, TheSampleTeamsRolesChangeTheModelsChoice) {
  TConfig config;
  TInfo info;
  int cycle = 0;
  TCoach_Parser parser(&config, &info, &cycle);
  const std::vector<std::string> messages = read_lines(std::string(COACH_ADVICE_DATA) + "/types_of_a_real_match.txt");
  ASSERT_EQ(messages.size(), 20u);
  for (const std::string& m : messages) parser.parse_message(m.c_str());
  ASSERT_EQ(info.player_type_count, 18);
  ASSERT_TRUE(config.read_config_file(COACH_ROLES_FILE));
  EXPECT_TRUE(config.config_problems.empty()) << config.config_problems_text();

  stand_on_the_grid(&info);
  Coach2002::Type_Rules rules;
  rules.set_limits(18, 3, 1, false, info.server_params);
  const Coach2002::Type_Worths worths = Coach2002::type_worths(info, config.type_weights);
  bool present[kTeamSlots] = {};
  for (int u = 1; u <= 11; ++u) present[u] = true;

  Type_Role grid[kTeamSlots];
  float depth[kTeamSlots];
  ASSERT_TRUE(Coach2002::read_roles(info, grid, depth));
  Type_Role learned[kTeamSlots];
  for (int u = 0; u < kTeamSlots; ++u) learned[u] = grid[u];
  EXPECT_EQ(Coach2002::apply_role_settings(config, info, learned), 10);  // the goalie by his flag
  int by_grid[kTeamSlots];
  int by_learned[kTeamSlots];
  ASSERT_TRUE(Coach2002::choose_types(assign_types_model, worths, rules, present, grid, depth, 1, by_grid));
  ASSERT_TRUE(Coach2002::choose_types(assign_types_model, worths, rules, present, learned, depth, 1, by_learned));
  std::cout << "grid roles:    " << choice_text(grid, by_grid) << "\n"
            << "learned roles: " << choice_text(learned, by_learned) << "\n";

  std::string roles;
  for (int u = 1; u <= 11; ++u) roles += "GDMF"[learned[u]];
  EXPECT_EQ(roles, "GDDDDMMMFFF");
  // Both give eleven distinct types (pt_max 1); the learned roles move
  // types between the players whose roles changed (6 to defence on the
  // grid, 7 and 8 forwards there) and the total worth for the roles they
  // hold in play is larger.
  double worth_grid = 0.0;
  double worth_learned = 0.0;
  std::set<int> distinct;
  bool moved = false;
  for (int u = 1; u <= 11; ++u) {
    distinct.insert(by_learned[u]);
    worth_grid += static_cast<double>(worths.worth[learned[u]][by_grid[u]]);
    worth_learned += static_cast<double>(worths.worth[learned[u]][by_learned[u]]);
    moved = moved || by_grid[u] != by_learned[u];
  }
  EXPECT_EQ(distinct.size(), 11u);
  EXPECT_TRUE(moved);
  EXPECT_GT(worth_learned, worth_grid);
  std::cout << "worth for the roles in play: grid's choice " << worth_grid << ", learned roles' choice "
            << worth_learned << "\n";
}

}  // namespace
