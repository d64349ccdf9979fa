// Tests of the sample data in data/: it loads without a stop, describes every
// post kind, and keeps every formation's positions on the pitch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>

#include "formation/formation.h"

using namespace Coach_Formation;

namespace {

// The absolute source folder is built in at compile time, so these paths work from whatever
// directory the tests are started in.
const std::string posts_path = std::string(COACH_SOURCE_DIR) + "/data/posts.conf";
const std::string formation_path = std::string(COACH_SOURCE_DIR) + "/data/formation.rf";
// Half of a 105 by 68 metre pitch with the origin at its centre, so on-pitch checks reduce to
// comparing absolute values.
const float half_length = 52.5f;
const float half_width = 34.0f;

TEST(Sample_Data, LoadsWithoutANoticeAndDescribesEveryKind) {
  testing::internal::CaptureStdout();
  TLQP lqp(posts_path.c_str(), formation_path.c_str());
  // The whole output is compared, so one extra notice from the loader is enough to fail.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "loading post file...\nloading formation file...\n");

  // The text is searched directly because a record can be asked for by kind even when the post
  // file has no line for that kind.
  std::ifstream file(posts_path);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (int kind = 0; kind < post_kind_count; ++kind) {
    Player_Post post_kind = static_cast<Player_Post>(kind);
    SCOPED_TRACE(post_kind_name(post_kind));
    // The newline and the space pin the full name at the start of a line; otherwise left_defense
    // would be found inside left_defense_back.
    EXPECT_NE(text.find("\n" + std::string(post_kind_name(post_kind)) + " "), std::string::npos);
    Post record = lqp.post(post_kind);
    EXPECT_LT(record.min_x, record.max_x);
    // A post behind the ball may stand five metres below its band, so its min_x must be at least
    // -47.5.
    EXPECT_GE(record.min_x - (record.behind_ball ? 5.0f : 0.0f), -half_length);
    EXPECT_LE(record.max_x, half_length);
  }

  ASSERT_GE(lqp.formation_count, 3);
  for (int i = 0; i < lqp.formation_count; ++i) {
    SCOPED_TRACE(lqp.formations[i].name);
    // Formations are selected by name, so a duplicate name would make the choice ambiguous.
    for (int j = 0; j < i; ++j) EXPECT_STRNE(lqp.formations[i].name, lqp.formations[j].name);
    for (int slot = 0; slot < formation_slots; ++slot) EXPECT_NE(lqp.formations[i].post_pointers[slot], nullptr);
  }
}

TEST(Sample_Data, EveryFormationStaysOnThePitchAndApart) {
  TLQP lqp(posts_path.c_str(), formation_path.c_str());
  ASSERT_GE(lqp.formation_count, 3);
  for (int i = 0; i < lqp.formation_count; ++i) {
    const char* name = lqp.formations[i].name;
    ASSERT_TRUE(lqp.set_current_formation(name));
    for (int mode = 0; mode < team_mode_count; ++mode) {
      ASSERT_TRUE(lqp.set_team_mode(static_cast<Integrity>(mode)));
      // Steps of 3.5 and 4 metres reach both edges exactly, giving 31 * 18 = 558 ball positions
      // for each mode, corners included.
      for (float bx = -half_length; bx <= half_length; bx += 3.5f) {
        for (float by = -half_width; by <= half_width; by += 4.0f) {
          for (int n = 2; n <= 11; ++n) {
            TPoint position = lqp.get_position(n, TPoint(bx, by));
            if (std::fabs(position.x) > half_length || std::fabs(position.y) > half_width) {
              ADD_FAILURE() << name << " mode " << team_mode_name(static_cast<Integrity>(mode)) << " ball (" << bx
                            << ", " << by << ") player " << n << " at (" << position.x << ", " << position.y << ")";
            }
          }
        }
      }
      // A sensible shape: with the ball at the centre, nobody stands on a teammate.
      for (int a = 2; a <= 11; ++a) {
        // b stays below a, so each of the 45 pairs is measured once and no player is compared with
        // himself.
        for (int b = 2; b < a; ++b) {
          EXPECT_GT(lqp.get_position(a, TPoint(0, 0)).dist(lqp.get_position(b, TPoint(0, 0))), 3.0f)
              << name << " mode " << mode << " players " << a << " and " << b;
        }
      }
    }
  }
}

TEST(Sample_Data, DefaultPathsAreRelativeToTheWorkingDirectory) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(COACH_SOURCE_DIR), 0);
  TPositioning positioning;
  // The directory is restored before the checks, so a failure there can't leave later tests in the
  // wrong place. The checks also show that the loaded data no longer needs that directory.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_GE(positioning.formation_count, 3);
  EXPECT_TRUE(positioning.set_current_formation("442"));
  EXPECT_EQ(positioning.current_team_mode(), h_expanded);
}

}  // namespace
