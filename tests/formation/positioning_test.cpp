// Tests of positioning: base points by team mode, attraction towards the ball,
// the band limit, both behind-the-ball rules, and the player-number layer.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "fixture.h"
#include "formation/formation.h"

using namespace Coach_Formation;

namespace {

// h_expanded (-10, 5), rear attraction (0.2, 0.1), forward (0.5, 0.3), band
// -30 to 10; the striker does not keep behind the ball, the sweeper does.
const char* const example_posts =
    "# one post, once without and once with the behind-the-ball rule\n"
    "striker 0 0  0 0  -10 5  0 0  0 0  0 0  0 0  0.2 0.1  0.5 0.3  0 -30 10\n"
    "sweeper 0 0  0 0  -10 5  0 0  0 0  0 0  0 0  0.2 0.1  0.5 0.3  1 -30 10\n"
    "left_wing 0 0  0 0  0 0  0 0  0 0  0 0  0 0  0 0  0 0  0 10 -10\n";

// Slot 0 is the striker and slot 1 the sweeper, so a test picks the behind-the-ball rule by slot
// number. Slots 2 to 9 share left_wing, whose band is reversed on purpose for the band test.
const char* const example_kinds[10] = {"striker",   "sweeper",   "left_wing", "left_wing", "left_wing",
                                       "left_wing", "left_wing", "left_wing", "left_wing", "left_wing"};

// dir_ has to stay declared before positioning_: members are built in order of declaration, and
// the initializer of positioning_ writes both of its files through dir_.
class Example : public testing::Test {
 protected:
  Fixture_Dir dir_;
  TPositioning positioning_{dir_.write("posts.conf", example_posts).c_str(),
                            dir_.write("formation.rf", formation_block("example", example_kinds)).c_str()};
};

// The tolerance absorbs float rounding from factors such as 0.1 and 0.3, which have no exact
// binary form.
void expect_point(TPoint actual, TPoint expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// Worked example for the ball at (20, -10): its x is above -20, so the forward factors apply,
// giving x = -10 + 20 * 0.5 = 0 and y = 5 - 10 * 0.3 = 2. With the ball at (-30, 10) the rear
// factors give -10 - 30 * 0.2 = -16 and 5 + 10 * 0.1 = 6.
TEST_F(Example, OnePostWithAndWithoutBehindTheBall) {
  ASSERT_EQ(positioning_.formation_count, 1);
  // No test step sets the mode, so this is the mode after loading. The expected points below rest
  // on it, because only the third pair of each example post is non-zero.
  EXPECT_EQ(positioning_.current_team_mode(), h_expanded);
  const struct {
    const char* name;
    int slot;
    TPoint ball;
    TPoint attracted;
    TPoint position;
  } cases[] = {
      {"ball ahead", 0, TPoint(20, -10), TPoint(0, 2), TPoint(0, 2)},
      {"ball ahead, behind the ball", 1, TPoint(20, -10), TPoint(0, 2), TPoint(-5, 2)},
      {"ball behind", 0, TPoint(-30, 10), TPoint(-16, 6), TPoint(-16, 6)},
      {"ball behind, behind the ball", 1, TPoint(-30, 10), TPoint(-16, 6), TPoint(-30, 6)},
      {"rear attraction at exactly -20", 0, TPoint(-20, 10), TPoint(-14, 6), TPoint(-14, 6)},
      {"forward attraction just above -20", 0, TPoint(-19.5f, 10), TPoint(-19.75f, 8), TPoint(-19.75f, 8)},
      {"x above the band", 0, TPoint(50, 0), TPoint(15, 5), TPoint(10, 5)},
      {"x above the band, behind the ball", 1, TPoint(50, 0), TPoint(15, 5), TPoint(5, 5)},
      {"x below the band, y never limited", 0, TPoint(-150, 300), TPoint(-40, 35), TPoint(-30, 35)},
      {"far behind", 1, TPoint(-100, 0), TPoint(-30, 5), TPoint(-100, 5)},
  };
  // For the sweeper the order is band first, then five metres back, then the ball's x if the post
  // would still be ahead of it. Ball x 50 gives 15, cut to 10, then 5. Ball x -100 gives -30, then
  // -35, then -100, so the last step may leave the band.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_point(positioning_.calc_position_by_attraction(c.slot, c.ball), c.attracted);
    expect_point(positioning_.get_position(c.slot, c.ball), c.position);
  }
}

// With a base passed in, the sweeper is still held to the ball's x but not moved five metres back.
// Base (4, 0) and ball (-10, 0) give 4 - 5 = -1, which is ahead of the ball, so x becomes -10.
TEST_F(Example, GivenBaseReplacesTheModeBaseAndDropsTheFiveMetres) {
  const struct {
    const char* name;
    int slot;
    TPoint ball;
    TPoint given;
    TPoint attracted;
    TPoint position;
  } cases[] = {
      {"same base, ball ahead", 1, TPoint(20, -10), TPoint(-10, 5), TPoint(0, 2), TPoint(0, 2)},
      {"same base, ball behind", 1, TPoint(-30, 10), TPoint(-10, 5), TPoint(-16, 6), TPoint(-30, 6)},
      {"same base, no rule", 0, TPoint(-30, 10), TPoint(-10, 5), TPoint(-16, 6), TPoint(-16, 6)},
      {"origin base, limited to the band", 0, TPoint(20, -10), TPoint(0, 0), TPoint(10, -3), TPoint(10, -3)},
      {"origin base, behind a ball further on", 1, TPoint(30, 0), TPoint(0, 0), TPoint(15, 0), TPoint(10, 0)},
      {"ball behind the post: the ball's x", 1, TPoint(-10, 0), TPoint(4, 0), TPoint(-1, 0), TPoint(-10, 0)},
      {"rear attraction at exactly -20", 0, TPoint(-20, 0), TPoint(1, 1), TPoint(-3, 1), TPoint(-3, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_point(positioning_.calc_position_by_attraction(c.slot, c.ball, c.given), c.attracted);
    expect_point(positioning_.get_position(c.slot, c.ball, c.given), c.position);
  }
}

// The maximum has the last word. In the reversed band of slot 2, x = -20 must end at -10; if the
// minimum were applied last, the result would be 10.
TEST_F(Example, BandLimit) {
  const struct {
    int slot;
    float x;
    float limited;
  } cases[] = {
      {0, -40, -30}, {0, -30, -30}, {0, 0, 0}, {0, 10, 10}, {0, 20, 10},
      // min_x 10 above max_x -10: always max_x.
      {2, -20, -10}, {2, 0, -10}, {2, 20, -10},
      // Outside 0 to 9: x unchanged.
      {-1, 7.5f, 7.5f}, {10, -70, -70}, {INT_MAX, 3, 3},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(positioning_.limit_min_max(c.slot, c.x), c.limited) << c.slot << " " << c.x;
}

// Each method has its own fallback for a bad slot: (0, 52) from the attraction step, (-50, 0) from
// get_position and (0, 0) from get_current_base. Callers can't test for one common value.
TEST_F(Example, SlotsOutsideTheFormation) {
  for (int slot : {-1, 10, INT_MIN}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(positioning_.calc_position_by_attraction(slot, TPoint(20, -10)), TPoint(0, 52));
    EXPECT_EQ(positioning_.calc_position_by_attraction(slot, TPoint(20, -10), TPoint(1, 1)), TPoint(0, 52));
    EXPECT_EQ(positioning_.get_position(slot, TPoint(20, -10)), TPoint(-50, 0));
    EXPECT_EQ(positioning_.get_position(slot, TPoint(20, -10), TPoint(1, 1)), TPoint(-50, 0));
    EXPECT_EQ(positioning_.get_current_base(slot), TPoint(0, 0));
  }
}

TEST_F(Example, IsPostLooksAtTheCurrentFormationOnly) {
  EXPECT_TRUE(positioning_.is_post(striker));
  EXPECT_TRUE(positioning_.is_post(sweeper));
  EXPECT_TRUE(positioning_.is_post(left_wing));
  // Walking through all kinds also catches a kind wrongly reported as present, which the three
  // checks above can't show.
  for (int kind = 0; kind < post_kind_count; ++kind) {
    Player_Post post_kind = static_cast<Player_Post>(kind);
    if (post_kind == striker || post_kind == sweeper || post_kind == left_wing) continue;
    EXPECT_FALSE(positioning_.is_post(post_kind)) << kind;
  }
}

// The post line counts up from 1, so each mode's base point tells which pair of the file it was
// read from.
TEST(Positioning, TeamModeChoosesTheBasePoint) {
  Fixture_Dir dir;
  const char* const kinds[10] = {"center_midfield", "left_wing", "left_wing", "left_wing", "left_wing",
                                 "left_wing",       "left_wing", "left_wing", "left_wing", "left_wing"};
  // The pairs in the file don't follow the mode numbers: integrated is mode 1 but takes the fifth
  // pair, (9, 10), while h_expanded is mode 6 and takes the third, (5, 6).
  TPositioning positioning(dir.write("posts.conf", post_line("center_midfield", 1, "0", "-50", "50")).c_str(),
                           dir.write("formation.rf", formation_block("modes", kinds)).c_str());
  const struct {
    Integrity mode;
    TPoint base_point;
  } cases[] = {
      {base, TPoint(1, 2)},          {integrated, TPoint(9, 10)}, {v_integrated, TPoint(13, 14)},
      {h_integrated, TPoint(11, 12)}, {expanded, TPoint(3, 4)},    {v_expanded, TPoint(7, 8)},
      {h_expanded, TPoint(5, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(team_mode_name(c.mode));
    ASSERT_TRUE(positioning.set_team_mode(c.mode));
    EXPECT_EQ(positioning.current_team_mode(), c.mode);
    EXPECT_EQ(positioning.get_current_base(0), c.base_point);
    // Ball at the origin: no attraction, the position is the base point.
    EXPECT_EQ(positioning.get_position(0, TPoint(0, 0)), c.base_point);
  }
  // A value outside 0 to 6 is refused and the mode stays.
  EXPECT_FALSE(positioning.set_team_mode(static_cast<Integrity>(7)));
  EXPECT_FALSE(positioning.set_team_mode(static_cast<Integrity>(-1)));
  // h_expanded is what the last row of the table left behind, so reordering that table changes
  // what is expected here.
  EXPECT_EQ(positioning.current_team_mode(), h_expanded);
  EXPECT_EQ(positioning.get_current_base(0), TPoint(5, 6));
}

// ---------------------------------------------------------------- TLQP

const char* const lqp_kinds[10] = {"right_defense_back", "left_defense_back", "right_defense", "left_defense",
                                   "right_midfield",     "right_wing",        "left_midfield", "right_attack",
                                   "left_attack",        "left_wing"};

// Base points start 20 apart from slot to slot, so a player mapped to the wrong slot gets a
// different base point.
class Players : public testing::Test {
 protected:
  // Static, because it runs while lqp_ is still being built and must not depend on the state of
  // the object.
  static std::string posts() {
    std::string text;
    for (int slot = 0; slot < 10; ++slot) text += post_line(lqp_kinds[slot], 20 * slot, "0", "-50", "50");
    return text;
  }
  Fixture_Dir dir_;
  TLQP lqp_{dir_.write("posts.conf", posts()).c_str(),
            dir_.write("formation.rf", formation_block("442", lqp_kinds)).c_str()};
  // Away from the origin on both axes, so that attraction can contribute to the compared
  // positions.
  const TPoint ball_{12, -6};
};

TEST_F(Players, PlayerNTakesSlotNMinusTwo) {
  EXPECT_EQ(lqp_.task[1], -1);
  for (int n = 2; n <= 11; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(lqp_.task[n], n - 2);
    EXPECT_EQ(lqp_.get_position(n, ball_), lqp_.get_post_position(n - 2, ball_));
    // The qualified call goes past the player-number form to the slot form of the same name;
    // without it n - 2 would be mapped a second time.
    EXPECT_EQ(lqp_.get_position(n, ball_, TPoint(1, 2)), lqp_.TPositioning::get_position(n - 2, ball_, TPoint(1, 2)));
    EXPECT_EQ(lqp_.calc_position_by_attraction(n, ball_), lqp_.TPositioning::calc_position_by_attraction(n - 2, ball_));
    EXPECT_EQ(lqp_.get_current_base(n), lqp_.TPositioning::get_current_base(n - 2));
    EXPECT_EQ(lqp_.post(n).post, lqp_.TForm_Config::post(n - 2).post);
  }
  // The slots really differ, so the comparisons above say something.
  EXPECT_NE(lqp_.get_post_position(0, ball_), lqp_.get_post_position(9, ball_));
  // Players 2, 6 and 9 hold slots 0, 4 and 7, that is right_defense_back, right_midfield and
  // right_attack, one for each of the values 0, 1 and 2.
  EXPECT_EQ(lqp_.general_task(2), 0);
  EXPECT_EQ(lqp_.general_task(6), 1);
  EXPECT_EQ(lqp_.general_task(9), 2);
}

// Positions, posts and general tasks must all follow the task table after a swap, so none of them
// may rely on a mapping worked out earlier.
TEST_F(Players, ChangeTaskSwapsTwoPlayers) {
  ASSERT_TRUE(lqp_.change_task(2, 11));
  EXPECT_EQ(lqp_.get_position(2, ball_), lqp_.get_post_position(9, ball_));
  EXPECT_EQ(lqp_.get_position(11, ball_), lqp_.get_post_position(0, ball_));
  EXPECT_EQ(lqp_.post(2).post, left_wing);
  EXPECT_EQ(lqp_.general_task(2), 1);
  EXPECT_EQ(lqp_.general_task(11), 0);

  // Number 1 is accepted here, though it holds no slot. The swap hands its -1 to player 5 and puts
  // slot 3 into task[1].
  ASSERT_TRUE(lqp_.change_task(1, 5));
  EXPECT_EQ(lqp_.task[5], -1);
  EXPECT_EQ(lqp_.task[1], 3);
  EXPECT_EQ(lqp_.get_position(5, ball_), TPoint(-50, 0));
  EXPECT_EQ(lqp_.post(5).post, right_defense_back);  // slot -1 reads the record of slot 0
  EXPECT_EQ(lqp_.get_position(1, ball_), TPoint(-50, 0));  // player 1 is never mapped
  // 70 lies above the upper limit of 50 shared by these posts, so getting it back shows that no
  // band was applied to slot -1.
  EXPECT_FLOAT_EQ(lqp_.limit_min_max(5, 70), 70);
}

// A refused call must leave the whole table alone, including entry 0 and the entry of a valid
// partner.
TEST_F(Players, ChangeTaskRefusesNumbersOutside1To11) {
  const int before[12] = {lqp_.task[0], lqp_.task[1], lqp_.task[2], lqp_.task[3], lqp_.task[4],  lqp_.task[5],
                          lqp_.task[6], lqp_.task[7], lqp_.task[8], lqp_.task[9], lqp_.task[10], lqp_.task[11]};
  // The first three pairs join one valid number with a bad one, on either side, so both arguments
  // have to be checked before anything is written.
  const int pairs[][2] = {{0, 3}, {3, 12}, {-1, 2}, {12, 12}, {INT_MIN, INT_MAX}};
  for (const auto& pair : pairs) EXPECT_FALSE(lqp_.change_task(pair[0], pair[1])) << pair[0] << " " << pair[1];
  for (int n = 0; n < 12; ++n) EXPECT_EQ(lqp_.task[n], before[n]) << n;
}

// This layer answers (-50, 0) for attraction and base point too, unlike the slot layer with its
// (0, 52) and (0, 0).
TEST_F(Players, NumbersOutside2To11) {
  for (int n : {1, 0, -1, 12, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(lqp_.calc_position_by_attraction(n, ball_), TPoint(-50, 0));
    EXPECT_EQ(lqp_.get_position(n, ball_), TPoint(-50, 0));
    EXPECT_EQ(lqp_.get_position(n, ball_, TPoint(1, 1)), TPoint(-50, 0));
    EXPECT_EQ(lqp_.get_current_base(n), TPoint(-50, 0));
    EXPECT_FLOAT_EQ(lqp_.limit_min_max(n, 7.5f), 7.5f);
    EXPECT_EQ(lqp_.post(n).post, right_defense_back);  // the record of slot 0
  }
}

TEST_F(Players, KindAccessStaysReachable) {
  // post and general_task by kind are not hidden by the player-number forms.
  EXPECT_EQ(lqp_.post(striker).post, striker);
  // An enumerator selects the form by kind, a plain int the form by player number. left_wing is
  // slot 9, whose line starts at 20 * 9 = 180, hence (180, 181).
  EXPECT_EQ(lqp_.post(left_wing).base_pos, TPoint(180, 181));
  EXPECT_EQ(lqp_.general_task(left_wing), 1);
  EXPECT_EQ(lqp_.general_task(sweeper_back), 0);
  EXPECT_EQ(lqp_.general_task(striker), 2);
}

}  // namespace
