// The statistics records: team counters, the linked event lists with their
// indices, the per-player lists and the grid cells.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sbe/sbe.h"

namespace {

std::vector<int> indices(const Pass_Collection& list) {
  std::vector<int> out;
  for (const Pass_Info* p = list.head; p != nullptr; p = p->next) out.push_back(p->index());
  return out;
}

TEST(TeamInfo, StartsAtZeroAndDecPassGoesBelow) {
  Team_Info team;
  const int counters[] = {team.pass_count(),       team.success_pass_count(), team.caught_shoot_count(),
                          team.goaled_shoot_count(), team.dribble_count(),      team.kickabled_w_kick(),
                          team.kickabled(),        team.cycles_have_ball()};
  for (int c : counters) EXPECT_EQ(c, 0);
  team.dec_pass();
  EXPECT_EQ(team.pass_count(), -1);
}

TEST(Collections, IndicesAreNeverRenumbered) {
  Pass_Collection list;
  EXPECT_EQ(list.get_pass(0), nullptr);
  EXPECT_EQ(list.add_pass(), 1);
  EXPECT_EQ(list.add_pass(), 2);
  EXPECT_EQ(list.add_pass(), 3);
  EXPECT_EQ(indices(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.get_pass(3), nullptr);
  EXPECT_EQ(list.get_pass(-1), nullptr);

  list.destroy_pass(2);  // the last one
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.tail, list.get_pass(1));
  EXPECT_EQ(list.tail->next, nullptr);
  list.add_pass();
  EXPECT_EQ(indices(list), (std::vector<int>{1, 2, 3}));

  list.destroy_pass(0);  // the first one
  EXPECT_EQ(indices(list), (std::vector<int>{2, 3}));
  list.add_pass();
  list.destroy_pass(1);  // one in the middle
  EXPECT_EQ(indices(list), (std::vector<int>{2, 3}));
  EXPECT_EQ(list.get_pass(1)->index(), 3);

  list.destroy_pass(7);  // no such position: nothing happens
  list.destroy_pass(-1);
  EXPECT_EQ(list.count, 2);
  list.destroy_all_passes();
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
}

TEST(Collections, RemovingTheOnlyRecordEmptiesTheList) {
  Shoot_Collection shots;
  shots.add_shoot();
  shots.destroy_shoot(0);
  EXPECT_EQ(shots.count, 0);
  EXPECT_EQ(shots.head, nullptr);
  EXPECT_EQ(shots.tail, nullptr);
  EXPECT_EQ(shots.add_shoot(), 1);
  EXPECT_EQ(shots.head, shots.tail);
  EXPECT_EQ(shots.get_shoot(0)->index(), 1);

  Dribble_Collection dribbles;
  dribbles.add_dribble();
  dribbles.add_dribble();
  dribbles.destroy_dribble(0);
  EXPECT_EQ(dribbles.head, dribbles.tail);
  EXPECT_EQ(dribbles.get_dribble(0)->index(), 2);
}

TEST(PlayerInfo, ListsAndCountersMoveTogether) {
  TConfig config;
  TInfo info;
  int cycle = 77;
  Player_Info player;
  player.attach(&config, &info, &cycle);
  player.set_uniform(4);

  Pass_Info* first = player.add_sent_pass();
  EXPECT_EQ(first->cycle, 77);
  cycle = 80;
  Pass_Info* second = player.add_sent_pass();
  EXPECT_EQ(second->cycle, 80);
  EXPECT_EQ(player.get_sent_passes_count(), 2);
  EXPECT_EQ(player.get_sent_pass(1), second);
  EXPECT_EQ(player.add_success_pass()->cycle, 80);
  player.add_shoot();
  player.add_dribble();
  player.add_received_pass();

  player.delete_last_sent_pass();
  EXPECT_EQ(player.get_sent_passes_count(), 1);
  EXPECT_EQ(player.get_sent_pass(0), first);
  player.delete_last_success_pass();
  player.delete_last_shoot();
  player.delete_last_dribble();
  player.delete_last_received_pass();
  player.delete_last_shoot();  // nothing left: the counter stays at 0
  EXPECT_EQ(player.get_success_passes_count(), 0);
  EXPECT_EQ(player.get_shoot_count(), 0);
  EXPECT_EQ(player.get_dribble_count(), 0);
  EXPECT_EQ(player.get_received_passes_count(), 0);
  EXPECT_EQ(player.shoots.count, 0);

  // Removing a record that is not the last keeps the later ones.
  Pass_Info* third = player.add_sent_pass();
  player.delete_sent_pass(first);
  EXPECT_EQ(player.get_sent_passes_count(), 1);
  EXPECT_EQ(player.get_sent_pass(0), third);
}

TEST(PlayerInfo, FieldSideFollowsOurSide) {
  TConfig config;
  TInfo info;
  int cycle = 0;
  Player_Info ours, theirs;
  ours.attach(&config, &info, &cycle);
  theirs.attach(&config, &info, &cycle);
  ours.set_side(our_team);
  theirs.set_side(their_team);
  info.side = side_left;
  EXPECT_EQ(ours.get_side2(), side_left);
  EXPECT_EQ(theirs.get_side2(), side_right);
  info.side = side_right;
  EXPECT_EQ(ours.get_side2(), side_right);
  EXPECT_EQ(theirs.get_side2(), side_left);
}

TEST(Records, PointSettersSnapTheGridsWithTheConfiguredCellSize) {
  TConfig config;
  config.SBE_grid_X = 10;
  config.SBE_grid_Y = 10;
  Pass_Info pass(&config);
  EXPECT_EQ(pass.get_start_grid().get_grid_coordinates(), TPoint(10, 10));
  pass.set_start_point(TPoint(0, 0));
  // columns: ceil(105 / 10) = 11; column ceil(52 / 10) = 6, row ceil(34 / 10) = 4.
  EXPECT_EQ(pass.get_start_grid().get_grid_index(), 3 * 11 + 6);
  pass.set_end_point(TPoint(60, 40));
  EXPECT_EQ(pass.get_end_grid().get_grid_index(), 6 * 11 + 11);  // column 11, row 7
  EXPECT_EQ(pass.get_end_grid().get_grid_point(), TPoint(60, 40));

  Shoot_Info shot(&config);
  shot.set_end_point(TPoint(0, 0));
  EXPECT_EQ(shot.get_end_grid().get_grid_index(), 39);
  Dribble_Info dribble(nullptr);  // no settings: 12 by 5
  dribble.set_start_point(TPoint(0, 0));
  EXPECT_EQ(dribble.get_start_grid().get_grid_index(), 59);

  Pass_Info copy(&config);
  pass.cycle = 12;
  pass.set_index(5);
  pass.outcome = pass_to_ours;
  copy.copy_fields(pass);
  EXPECT_EQ(copy.cycle, 12);
  EXPECT_EQ(copy.index(), 5);
  EXPECT_EQ(copy.outcome, pass_to_ours);
  EXPECT_EQ(copy.get_end_grid().get_grid_index(), 77);
  EXPECT_EQ(copy.next, nullptr);
}

struct Snap_Case {
  float x, y;
  int expected;
};

TEST(Grid, SnapsWithTheDefaultCells) {
  const Snap_Case cases[] = {
      {0.0f, 0.0f, 59},          // centre spot: column 5, row 7
      {52.5f, 34.0f, 126},       // upper right corner: column 9, row 14
      {60.0f, 40.0f, 126},       // off the pitch: clamped to the corner
      {-52.5f, 34.0f, 13 * 9},   // upper left: column 0 of row 14
      {-51.6f, 0.0f, 54},        // x < -51.5: column 0
      {-40.0f, -33.5f, -8},      // less than 1 m above the lower line: row 0
      {-60.0f, -40.0f, -9},      // clamped to the lower left corner
      {-28.5f, -29.0f, 2},       // q = (24, 5): column 2, row 1
      {-28.0f, -28.5f, 2},       // q = (24.5, 5.5) truncates to (24, 5)
      {-27.5f, -28.0f, 9 + 3},   // q = (25, 6): a started cell counts whole
  };
  for (const Snap_Case& c : cases) {
    TSBEGrid grid(12, 5);
    EXPECT_EQ(grid.snap_to_grid(TPoint(c.x, c.y)), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(grid.get_grid_index(), c.expected);
    EXPECT_EQ(grid.get_grid_point(), TPoint(c.x, c.y));
  }
}

TEST(Grid, SizesFromPointsAndNonPositiveSizes) {
  TSBEGrid from_point(TPoint(12.7f, 5.9f));
  EXPECT_EQ(from_point.get_grid_coordinates(), TPoint(12, 5));
  from_point.set_grid_coordinates(TPoint(-3.9f, 8.2f));
  EXPECT_EQ(from_point.get_grid_coordinates(), TPoint(-3, 8));
  // The width that is not positive falls back to 12 m; rows of 8 m stay.
  EXPECT_EQ(from_point.snap_to_grid(0.0, 0.0), 4 * 9 + 5);
  // Cells that are not positive never divide: the defaults stand in.
  const TSBEGrid bad[] = {TSBEGrid(0, 0), TSBEGrid(-3, 5), TSBEGrid(12, -1), TSBEGrid()};
  for (TSBEGrid grid : bad) EXPECT_EQ(grid.snap_to_grid(0.0, 0.0), 59);
  // A point that is not a number lands in the lower left corner.
  TSBEGrid grid(12, 5);
  EXPECT_EQ(grid.snap_to_grid(TPoint(std::nanf(""), std::nanf(""))), -9);
}

}  // namespace
