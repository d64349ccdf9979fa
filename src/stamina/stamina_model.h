// Each of our players' stamina, recovery, effort and stamina capacity,
// followed cycle by cycle with the server's stamina model: the dash power of
// every step read from the global views (the acceleration a dash gives is its
// power x the type's dash_power_rate x effort, along the dash's direction
// from the body; a dash by a negative power costs twice), and corrected by
// what each player tells of himself in his say messages (his stamina, and
// his recovery when he tells it).
//
// Plain inputs: one call of step() per view (each view is one step of the
// server, also while the cycle stands still), hear() for every message of one
// of our players, substitute() when one of them changes type during the
// match. Nothing is allocated after construction.
#ifndef KOLVADO_STAMINA_STAMINA_MODEL_H
#define KOLVADO_STAMINA_STAMINA_MODEL_H

#include <cstddef>

namespace stamina {

// The server parameters of the stamina model (the server's defaults).
struct Stamina_Params {
  double stamina_max = 8000;
  double stamina_capacity = 130600;  // negative: no capacity
  double recover_dec_thr = 0.3;
  double recover_dec = 0.002;
  double recover_min = 0.5;
  double recover_init = 1.0;
  double effort_dec_thr = 0.3;
  double effort_dec = 0.005;
  double effort_inc_thr = 0.6;
  double effort_inc = 0.01;
  double max_dash_power = 100;
  double min_dash_power = -100;
  double back_dash_rate = 0.7;
  double side_dash_rate = 0.4;
  double dash_angle_step = 1;
  // How a backward acceleration was dashed: false, a positive power in a
  // direction behind the body (the sample players never send a negative
  // power); true, a negative power (costing twice).
  bool backward_by_negative_power = false;
  double player_rand = 0.1;  // the noise of a player's movement
  int half_cycles = 3000;  // cycles of a normal half
  int normal_halves = 2;
  int extra_half_cycles = 1000;
};

// What the model needs of a player type.
struct Stamina_Type {
  double dash_power_rate = 0.006;
  double stamina_inc_max = 45;
  double extra_stamina = 50;
  double effort_max = 1.0;
  double effort_min = 0.6;
  double player_decay = 0.4;
};

// The play mode as the model tells modes apart.
enum class Stamina_Mode { before_kick_off, kick_off, play_on, other };

// One of our players in a view (angles in degrees).
struct Player_View {
  bool seen = false;
  double x = 0, y = 0, vx = 0, vy = 0;
  double body = 0;
};

struct Player_Condition {
  double stamina = 8000;
  double recovery = 1.0;
  double effort = 1.0;
  double capacity = 130600;
};

class Stamina_Estimator {
 public:
  static const int kPlayers = 11;

  explicit Stamina_Estimator(const Stamina_Params& params = Stamina_Params());

  const Stamina_Params& params() const { return params_; }
  // The player's type as known before the first kick-off (or whenever it is
  // told); his condition stays.
  void set_type(int unum, const Stamina_Type& type);
  // A change of type during the match: the server restores the player in full.
  void substitute(int unum, const Stamina_Type& type);

  // One step of the server: the cycle and play mode of the view, our
  // players [unum - 1] in it.
  void step(int cycle, Stamina_Mode mode, const Player_View views[kPlayers]);
  // A message of our player unum heard in the cycle given (its text without
  // quotes): what he tells of himself counts from the step of that cycle on.
  // A message of the cycle he was restored in (a kick-off, a substitution)
  // or before, heard after the restore, tells of him before it: not taken.
  void hear(int cycle, int unum, const char* text, std::size_t length);

  // unum 1..11; any other number gives a full player.
  const Player_Condition& condition(int unum) const;
  double stamina(int unum) const { return condition(unum).stamina; }
  double recovery(int unum) const { return condition(unum).recovery; }
  double effort(int unum) const { return condition(unum).effort; }
  double capacity(int unum) const { return condition(unum).capacity; }
  // The power of the player's last dash as read from the views (0: none).
  double last_dash_power(int unum) const;
  // Messages that told this player's stamina so far.
  int stamina_messages(int unum) const;

 private:
  struct Said {
    int cycle = -1;  // -1: none waiting
    int stamina = -1, recovery = -1, capacity = -1;
  };
  struct Follow {
    Stamina_Type type;
    Player_Condition now;
    Player_View last;
    double dash_power = 0;
    int told = 0;
    Said waiting;
    // Restored in the step of this cycle: what he told in it or before
    // comes from before the restore (-1: none yet).
    int restored_cycle = -1;
  };

  void restore(Follow& f) const;
  double dash_cost(const Follow& f, const Player_View& view) const;
  void update(Follow& f) const;
  void apply(Follow& f, const Said& said) const;
  bool half_kick_off(int cycle, Stamina_Mode mode, bool* capacity_only) const;

  Stamina_Params params_;
  Follow players_[kPlayers];
  Player_Condition full_;
  int cycle_ = -1;
  bool stepped_ = false;
  Stamina_Mode mode_ = Stamina_Mode::before_kick_off;
};

}  // namespace stamina

#endif
