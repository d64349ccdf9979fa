#include "stamina/stamina_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "stamina/say_codec.h"

namespace {

// Allocations made anywhere in this test program, counted.
long g_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using stamina::Player_View;
using stamina::Stamina_Estimator;
using stamina::Stamina_Mode;
using stamina::Stamina_Type;

const double kPi = 3.14159265358979323846;

// A player who dashes along exact physics (no noise): the views of a dash
// of the given power at the given direction from his body (a negative power
// dashes backwards).
struct Runner {
  Stamina_Type type;
  double effort = 1.0;
  Player_View view;
  Runner() {
    view.seen = true;
    view.x = -10;
    view.y = 5;
    view.body = 30;
  }
  void dash(double power, double dir) {
    const double side = 0.4, back = 0.7, turn = std::fabs(dir);
    const double rate = turn > 90 ? back - (back - side) * (1 - (turn - 90) / 90.0) : side + (1 - side) * (1 - turn / 90.0);
    double a = std::fabs(power) * type.dash_power_rate * effort * rate;
    double angle = (view.body + dir) * kPi / 180.0;
    if (power < 0) angle += kPi;
    const double mx = view.vx + a * std::cos(angle), my = view.vy + a * std::sin(angle);
    view.x += mx;
    view.y += my;
    view.vx = mx * type.player_decay;
    view.vy = my * type.player_decay;
  }
};

void step_one(Stamina_Estimator& e, int cycle, Stamina_Mode mode, const Player_View& player, int unum = 7) {
  Player_View views[Stamina_Estimator::kPlayers];
  views[unum - 1] = player;
  e.step(cycle, mode, views);
}

void hear(Stamina_Estimator& e, int cycle, int unum, const std::string& text) {
  e.hear(cycle, unum, text.data(), text.size());
}

TEST(StaminaModel, DashCostReadFromTheViews) {
  // power, direction from the body, what one step costs, whether backward
  // accelerations are taken as negative powers
  struct Case {
    double power, dir, cost;
    bool negative;
  };
  const Case cases[] = {
      {100, 0, 100, false},  {50, 0, 50, false},   {30, 0, 30, false},    {80, 90, 80, false},
      {70, -45, 70, false},  {100, 180, 100, false}, {60, -135, 60, false}, {90, 100, 90, false},
      {-60, 0, 120, true},   {-40, 30, 80, true},  {100, 0, 100, true},   // a negative power costs double
  };
  for (const Case& c : cases) {
    stamina::Stamina_Params params;
    params.backward_by_negative_power = c.negative;
    Stamina_Estimator e(params);
    Runner r;
    step_one(e, 1, Stamina_Mode::kick_off, r.view);
    r.dash(100, 0);  // already moving: the velocity is taken into account
    step_one(e, 2, Stamina_Mode::play_on, r.view);
    const double before = e.stamina(7);
    r.dash(c.power, c.dir);
    step_one(e, 3, Stamina_Mode::play_on, r.view);
    EXPECT_NEAR(e.last_dash_power(7), c.cost, 1e-6) << c.power << " at " << c.dir;
    // The server's order: the dash first, then the recovery of the step.
    EXPECT_NEAR(e.stamina(7), std::min(8000.0, before - c.cost + 45), 1e-6) << c.power;
  }
}

TEST(StaminaModel, TiredPlayerLosesRecoveryEffortAndCapacityAsTheServer) {
  Stamina_Estimator e;
  Runner r;
  step_one(e, 1, Stamina_Mode::kick_off, r.view);
  double capacity = e.capacity(7);
  double stamina = e.stamina(7);
  for (int c = 2; c < 200; ++c) {
    r.effort = e.effort(7);
    r.dash(100, 0);
    step_one(e, c, Stamina_Mode::play_on, r.view);
    // The capacity falls only by what was recovered.
    const double gained = e.stamina(7) - std::max(0.0, stamina - 100);
    EXPECT_NEAR(capacity - e.capacity(7), gained, 1e-6) << c;
    capacity = e.capacity(7);
    stamina = e.stamina(7);
  }
  // 55 a step lost from 8000: below 2400 after about 100 steps, then
  // recovery and effort fall each step.
  EXPECT_LT(e.stamina(7), 2400);
  EXPECT_LT(e.recovery(7), 1.0);
  EXPECT_LT(e.effort(7), 1.0);
  EXPECT_GE(e.recovery(7), 0.5);
  EXPECT_GE(e.effort(7), 0.6);
  // Standing still: back to full at most by the capacity left, not beyond.
  for (int c = 200; c < 600; ++c) step_one(e, c, Stamina_Mode::play_on, r.view);
  EXPECT_DOUBLE_EQ(e.stamina(7), 8000);
  const double left = e.capacity(7);
  for (int c = 600; c < 700; ++c) step_one(e, c, Stamina_Mode::play_on, r.view);
  EXPECT_DOUBLE_EQ(e.capacity(7), left);
}

TEST(StaminaModel, NoCapacityNoRecovery) {
  stamina::Stamina_Params p;
  p.stamina_capacity = 200;
  Stamina_Estimator e(p);
  Runner r;
  step_one(e, 1, Stamina_Mode::kick_off, r.view);
  for (int c = 2; c < 12; ++c) {
    r.dash(100, 0);
    step_one(e, c, Stamina_Mode::play_on, r.view);
  }
  EXPECT_DOUBLE_EQ(e.capacity(7), 0);
  EXPECT_NEAR(e.stamina(7), 8000 - 1000 + 200, 1e-6);
}

TEST(StaminaModel, MessagesCorrectToTheirStepAndHalvesRestore) {
  Stamina_Estimator e;
  Runner r;
  step_one(e, 1, Stamina_Mode::kick_off, r.view);
  hear(e, 1, 7, "PajQsA");  // 26 of 73
  const stamina::Said_Range told = stamina::said_range(26, 0, 8000);
  EXPECT_DOUBLE_EQ(e.stamina(7), told.upper);
  EXPECT_EQ(e.stamina_messages(7), 1);
  // A message within the model's own value leaves it.
  hear(e, 1, 7, "sA");
  EXPECT_DOUBLE_EQ(e.stamina(7), told.upper);
  // Told ahead of its view: it counts after that step.
  hear(e, 3, 7, "sa");
  step_one(e, 2, Stamina_Mode::play_on, r.view);
  EXPECT_GT(e.stamina(7), 2000);
  step_one(e, 3, Stamina_Mode::play_on, r.view);
  EXPECT_LE(e.stamina(7), 8000.0 / 146);
  hear(e, 3, 7, "r0sa");  // recovery 64 of 73 of 0.5..1
  EXPECT_NEAR(e.recovery(7), stamina::said_range(64, 0.5, 1).upper, 1e-12);
  // Other players untouched.
  EXPECT_DOUBLE_EQ(e.stamina(6), 8000);

  // A kick-off after a goal restores nothing.
  step_one(e, 4, Stamina_Mode::other, r.view);
  step_one(e, 4, Stamina_Mode::kick_off, r.view);
  EXPECT_LT(e.stamina(7), 1000);
  // The next half's kick-off does, whether or not its before-kick-off was seen.
  step_one(e, 2999, Stamina_Mode::play_on, r.view);
  step_one(e, 3001, Stamina_Mode::kick_off, r.view);
  EXPECT_DOUBLE_EQ(e.stamina(7), 8000);
  EXPECT_DOUBLE_EQ(e.recovery(7), 1);
  EXPECT_DOUBLE_EQ(e.capacity(7), 130600);
  hear(e, 3001, 7, "sa");
  step_one(e, 3001, Stamina_Mode::before_kick_off, r.view);
  step_one(e, 3001, Stamina_Mode::kick_off, r.view);
  EXPECT_DOUBLE_EQ(e.stamina(7), 8000);

  // Extra time restores only the capacity.
  hear(e, 3001, 7, "sa");
  for (int c = 3002; c < 3400; ++c) {
    r.dash(100, 0);
    step_one(e, c, Stamina_Mode::play_on, r.view);
  }
  step_one(e, 6000, Stamina_Mode::before_kick_off, r.view);
  const double stamina = e.stamina(7);
  EXPECT_LT(e.capacity(7), 130000);
  step_one(e, 6001, Stamina_Mode::kick_off, r.view);
  // Restored, then the step's recovery taken from it as the server does.
  EXPECT_GT(e.capacity(7), 130600 - 46);
  EXPECT_LT(e.stamina(7), stamina + 50);
}

// What a player told in the cycle of a restore, or before it, and was heard
// after it (the break before the second half, a stoppage with a
// substitution) tells of him before the restore: it is not taken. What he
// tells of the next cycle is.
TEST(StaminaModel, MessagesFromBeforeARestoreHeardAfterItCountForNothing) {
  Stamina_Estimator e;
  Runner r;
  step_one(e, 0, Stamina_Mode::before_kick_off, r.view);
  step_one(e, 0, Stamina_Mode::kick_off, r.view);
  hear(e, 2990, 7, "sara");  // told ahead: waits for its step
  step_one(e, 2990, Stamina_Mode::play_on, r.view);
  EXPECT_LT(e.stamina(7), 100);
  EXPECT_LT(e.recovery(7), 0.51);
  step_one(e, 3000, Stamina_Mode::other, r.view);
  step_one(e, 3000, Stamina_Mode::before_kick_off, r.view);
  hear(e, 3000, 7, "sar5");  // out of play the recovery too
  step_one(e, 3000, Stamina_Mode::kick_off, r.view);
  hear(e, 3000, 7, "sar5");
  hear(e, 2999, 7, "sa");
  EXPECT_DOUBLE_EQ(e.stamina(7), 8000);
  EXPECT_DOUBLE_EQ(e.recovery(7), 1);
  hear(e, 3001, 7, "sZ");
  step_one(e, 3001, Stamina_Mode::play_on, r.view);
  EXPECT_LT(e.stamina(7), 6000);

  // A substitution in a stoppage of cycle 5400.
  step_one(e, 5400, Stamina_Mode::other, r.view);
  hear(e, 5400, 9, "sa");
  e.substitute(9, Stamina_Type());
  hear(e, 5400, 9, "sa");
  hear(e, 5401, 9, "sa");  // waits for its step, then counts
  EXPECT_DOUBLE_EQ(e.stamina(9), 8000);
  step_one(e, 5401, Stamina_Mode::play_on, r.view);
  EXPECT_LT(e.stamina(9), 100);
}

// A goal just before the half's end: the kick-off mode goes on past it
// (the game log names no mode in between), and the next half's kick-off
// still restores everyone, once.
TEST(StaminaModel, AKickOffGoingOnPastTheHalfsEndRestores) {
  Stamina_Estimator e;
  Runner r;
  step_one(e, 0, Stamina_Mode::kick_off, r.view);
  step_one(e, 2990, Stamina_Mode::play_on, r.view);
  hear(e, 2990, 7, "sa");
  step_one(e, 2992, Stamina_Mode::kick_off, r.view);
  step_one(e, 2999, Stamina_Mode::kick_off, r.view);
  EXPECT_LT(e.stamina(7), 1000);
  step_one(e, 3001, Stamina_Mode::kick_off, r.view);
  EXPECT_DOUBLE_EQ(e.stamina(7), 8000);
  hear(e, 3002, 7, "sa");
  step_one(e, 3002, Stamina_Mode::kick_off, r.view);
  step_one(e, 3003, Stamina_Mode::kick_off, r.view);
  EXPECT_LT(e.stamina(7), 1000);
}

TEST(StaminaModel, SubstitutionRestoresInFull) {
  Stamina_Estimator e;
  Runner r;
  step_one(e, 1, Stamina_Mode::kick_off, r.view);
  hear(e, 1, 9, "sa");
  EXPECT_LT(e.stamina(9), 100);
  Stamina_Type fresh;
  fresh.effort_max = 0.9;
  e.substitute(9, fresh);
  EXPECT_DOUBLE_EQ(e.stamina(9), 8000);
  EXPECT_DOUBLE_EQ(e.effort(9), 0.9);
  EXPECT_DOUBLE_EQ(e.capacity(9), 130600);
}

// A real match's shows of one player: the model follows the game log's
// stamina and capacity, closer still with what he said.
struct Fixture_Row {
  int cycle;
  Stamina_Mode mode;
  Player_View view;
  double stamina, capacity;
  std::string said;
};

std::vector<Fixture_Row> read_fixture(Stamina_Type* type) {
  std::ifstream in(std::string(COACH_TEST_DATA) + "/stamina/data/player7_shows.txt");
  std::vector<Fixture_Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# type:", 0) == 0) {
      std::istringstream t(line.substr(7));
      std::string key;
      double v;
      while (t >> key >> v) {
        if (key == "dash_power_rate") type->dash_power_rate = v;
        if (key == "stamina_inc_max") type->stamina_inc_max = v;
        if (key == "extra_stamina") type->extra_stamina = v;
        if (key == "effort_max") type->effort_max = v;
        if (key == "effort_min") type->effort_min = v;
        if (key == "player_decay") type->player_decay = v;
      }
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Fixture_Row row;
    std::string mode, bar, effort, recovery;
    s >> row.cycle >> mode >> row.view.x >> row.view.y >> row.view.vx >> row.view.vy >> row.view.body >> bar >>
        row.stamina >> effort >> recovery >> row.capacity;
    // The message may hold blanks: all after the last bar but its first blank.
    row.said = line.substr(line.rfind(" | ") + 3);
    row.view.seen = true;
    row.mode = mode.rfind("kick_off", 0) == 0 ? Stamina_Mode::kick_off
               : mode == "play_on"             ? Stamina_Mode::play_on
                                               : Stamina_Mode::other;
    rows.push_back(row);
  }
  return rows;
}

TEST(StaminaModel, FollowsARealMatchsShows) {
  Stamina_Type type;
  const std::vector<Fixture_Row> rows = read_fixture(&type);
  ASSERT_GT(rows.size(), 150u);
  for (bool with_messages : {false, true}) {
    Stamina_Estimator e;
    e.set_type(7, type);
    double stamina_error = 0, capacity_error = 0, worst = 0;
    for (const Fixture_Row& row : rows) {
      step_one(e, row.cycle, row.mode, row.view);
      if (with_messages && row.said != "-") hear(e, row.cycle, 7, row.said);
      stamina_error += std::fabs(e.stamina(7) - row.stamina);
      capacity_error += std::fabs(e.capacity(7) - row.capacity);
      worst = std::max(worst, std::fabs(e.stamina(7) - row.stamina));
    }
    const double n = static_cast<double>(rows.size());
    SCOPED_TRACE(with_messages ? "with messages" : "views only");
    // Stamina fell from 8000 to about 6200 and back in these shows.
    EXPECT_LT(stamina_error / n, with_messages ? 40 : 120);
    EXPECT_LT(worst, with_messages ? 120 : 300);
    EXPECT_LT(capacity_error / n, 100);
  }
}

TEST(StaminaModel, HostileInputKeepsEveryValueSound) {
  Stamina_Estimator e;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Player_View views[Stamina_Estimator::kPlayers];
  for (int i = 0; i < Stamina_Estimator::kPlayers; ++i) {
    views[i].seen = true;
    views[i].x = i % 2 ? nan : 1e300;
    views[i].vx = i % 3 ? inf : -1e300;
    views[i].body = i % 4 ? nan : 1e308;
  }
  e.step(1, Stamina_Mode::kick_off, views);
  e.step(2, Stamina_Mode::play_on, views);
  e.step(-5, Stamina_Mode::play_on, nullptr);
  e.step(std::numeric_limits<int>::max(), Stamina_Mode::kick_off, views);
  for (int unum : {-1, 0, 12, 1000}) {
    hear(e, 2, unum, "sa");
    e.substitute(unum, Stamina_Type());
    e.set_type(unum, Stamina_Type());
    EXPECT_DOUBLE_EQ(e.stamina(unum), 8000);
  }
  e.hear(2, 3, nullptr, 10);
  Stamina_Type odd;
  odd.player_decay = 0;
  odd.dash_power_rate = 0;
  e.set_type(4, odd);
  e.step(3, Stamina_Mode::play_on, views);
  for (int unum = 1; unum <= Stamina_Estimator::kPlayers; ++unum) {
    const stamina::Player_Condition& c = e.condition(unum);
    for (double v : {c.stamina, c.recovery, c.effort, c.capacity}) EXPECT_TRUE(std::isfinite(v)) << unum;
    EXPECT_GE(c.stamina, 0);
    EXPECT_LE(c.stamina, 8000);
  }
}

TEST(StaminaModel, NothingAllocatedPerStep) {
  Stamina_Estimator e;
  Runner r;
  step_one(e, 1, Stamina_Mode::kick_off, r.view);
  const std::string said = "PajQs9";
  const long before = g_allocations;
  for (int c = 2; c < 500; ++c) {
    r.dash(c % 7 == 0 ? -50 : 80, (c % 5) * 10.0);
    step_one(e, c, c % 50 == 0 ? Stamina_Mode::other : Stamina_Mode::play_on, r.view);
    e.hear(c, 7, said.data(), said.size());
  }
  EXPECT_EQ(g_allocations, before);
}

}  // namespace
