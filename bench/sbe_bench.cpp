// Cost of the behaviour statistics per cycle: update_behavior_model on a
// match-like sequence of views (22 players moving, the ball passed, dribbled
// and shot around), with and without the pass log. The world state is filled
// as the parser fills it; BM_FillOnly gives that share to subtract.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "sbe/sbe.h"
#include "parser/types.h"

namespace {

const int kMatchCycles = 6000;

struct Frame {
  TPoint ball, ball_vel;
  TPoint players[22];  // 0..10 ours (uniforms 1..11), 11..21 theirs
  bool kick_in;        // play stopped in this cycle
};

// A deterministic match: the holder keeps the ball a few cycles, then kicks
// it to a teammate (sometimes a bad pass, sometimes a shot); the ball rolls
// with the server's decay until a player is near it, who takes it.
std::vector<Frame> make_match() {
  std::vector<Frame> frames(kMatchCycles);
  unsigned seed = 12345;
  auto rnd = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) & 0xffff) / 65535.0f;
  };
  TPoint home[22];
  for (int i = 0; i < 22; ++i) {
    const float side = i < 11 ? -1.0f : 1.0f;
    home[i] = TPoint(side * (5.0f + 4.5f * static_cast<float>(i % 11)), -30.0f + 6.0f * static_cast<float>(i % 11));
  }
  TPoint ball(0, 0), vel(0, 0);
  int holder = 9;  // index into players
  int hold = 0;
  int target = -1;
  for (int c = 0; c < kMatchCycles; ++c) {
    Frame& f = frames[c];
    const float t = static_cast<float>(c) * 0.05f;
    for (int i = 0; i < 22; ++i)
      f.players[i] = home[i] + TPoint(3.0f * std::sin(t + static_cast<float>(i)), 2.0f * std::cos(t * 0.7f + i));
    f.kick_in = false;
    if (holder >= 0) {
      ball = f.players[holder] + TPoint(0.4f, 0.3f);
      vel = TPoint(0, 0);
      if (++hold > 3) {  // kick
        const float r = rnd();
        const int team = holder < 11 ? 0 : 11;
        if (r < 0.1f) {  // shot at the goal the team attacks
          const float gx = team == 0 ? 52.5f : -52.5f;
          vel = TPoint(gx - ball.x, -ball.y);
          vel.normalize(2.7f);
          target = -1;
        } else {
          target = team + static_cast<int>(rnd() * 10.99f);
          if (r > 0.85f) target = (team + 11) % 22 + static_cast<int>(rnd() * 10.99f);  // to an opponent
          vel = f.players[target] - ball;
          vel.normalize(1.6f + rnd());
        }
        ball = ball + vel;
        holder = -1;
        hold = 0;
      }
    } else {
      ball = ball + vel;
      vel = vel * 0.94f;
      if (target >= 0) f.players[target] = ball + TPoint(0.5f, -0.4f) * (vel.abs() > 0.6f ? 4.0f : 1.0f);
      if (std::fabs(ball.x) > 52.5f || std::fabs(ball.y) > 34.0f || vel.abs() < 0.2f) {
        // Out or stopped: a kick-in for the nearest player.
        if (std::fabs(ball.x) > 52.5f || std::fabs(ball.y) > 34.0f) f.kick_in = true;
        ball = TPoint(0, 0);
        holder = static_cast<int>(rnd() * 21.99f);
      } else {
        for (int i = 0; i < 22; ++i)
          if (f.players[i].dist(ball) < 1.0f) holder = i;
      }
    }
    f.ball = ball;
    f.ball_vel = vel;
  }
  return frames;
}

// What the parser does with a global view: clear every entry, then fill.
void fill(const Frame& f, int cycle, TInfo* info, int* core_cycle) {
  for (int i = 1; i <= 11; ++i) {
    info->teammates[i].clear();
    info->opponents[i].clear();
  }
  *core_cycle = cycle;
  info->play_mode = f.kick_in ? kick_in_l : play_on;
  info->ball.pos = f.ball;
  info->ball.vel = f.ball_vel;
  for (int i = 0; i < 22; ++i) {
    World_Player_Info& p = i < 11 ? info->teammates[i + 1] : info->opponents[i - 10];
    p.unum = i % 11 + 1;
    p.pos = f.players[i];
    p.seen = true;
  }
}

void run(benchmark::State& state, bool with_log, bool update) {
  static const std::vector<Frame> frames = make_match();
  TConfig config;
  std::unique_ptr<TInfo> info(new TInfo);
  int cycle = 0;
  char path[] = "/tmp/sbe_bench_coachlog_XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  const char* log_path = with_log ? path : nullptr;
  std::unique_ptr<TSBE> sbe(new TSBE(&config, info.get(), &cycle, log_path));
  int c = 0;
  long passes = 0;
  for (auto _ : state) {
    if (c == kMatchCycles) {  // a new match: a fresh estimator, not timed
      state.PauseTiming();
      passes += sbe->our_stats.pass_count() + sbe->their_stats.pass_count();
      sbe.reset(new TSBE(&config, info.get(), &cycle, log_path));
      c = 0;
      state.ResumeTiming();
    }
    fill(frames[c], c + 1, info.get(), &cycle);
    if (update) sbe->update_behavior_model();
    benchmark::ClobberMemory();
    ++c;
  }
  passes += sbe->our_stats.pass_count() + sbe->their_stats.pass_count();
  state.counters["passes_per_match"] =
      benchmark::Counter(static_cast<double>(passes) * kMatchCycles / static_cast<double>(state.iterations()));
  sbe.reset();
  std::remove(path);
}

void BM_UpdateWithPassLog(benchmark::State& state) { run(state, true, true); }
void BM_UpdateWithoutPassLog(benchmark::State& state) { run(state, false, true); }
void BM_FillOnly(benchmark::State& state) { run(state, false, false); }

BENCHMARK(BM_UpdateWithPassLog);
BENCHMARK(BM_UpdateWithoutPassLog);
BENCHMARK(BM_FillOnly);

}  // namespace

BENCHMARK_MAIN();
