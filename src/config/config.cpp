// Settings defaults: what each setting holds before coach.conf and the
// command line are read.
#include "config/config.h"

#include <cstring>

#include "physics/player_physics.h"

// Each name's place is its enum value in Type_Role, and a row of kDefaults below uses the same
// order, so a role inserted or moved must change in all three places.
const char* const kTypeRoleNames[kTypeRoles] = {"goalie", "defender", "midfielder", "forward"};
// Indexed by Type_Feature; the columns of the weight table follow the same order.
const char* const kTypeFeatureNames[kTypeFeatures] = {"speed",      "accel", "stamina", "kick_area",
                                                      "kick_noise", "turn",  "catch"};

namespace {
// Cuts a longer value to 29 characters and always ends it with a NUL. Only a pointer arrives here,
// so the caller must pass a buffer of at least kConfigTextSize bytes.
void set_text(char* field, const char* value) {
  std::snprintf(field, kConfigTextSize, "%s", value);
}
}  // namespace

TConfig::TConfig() { init_config(); }

// The worth model's weights by role (rows) and feature (columns: speed,
// accel, stamina, kick_area, kick_noise, turn, catch); each feature is
// scaled from 0 (the worst announced type) to 1 (the best). The goalie's
// catch reach weighs nothing: the server tells it only to clients of version
// 14, and the goalies chosen by it lost about a goal a match against the
// choice without it (docs/player_types.md), so the choice is the same in
// either statistics mode.
void set_default_type_weights(float (&weights)[kTypeRoles][kTypeFeatures]) {
  // The weights of kick_noise and turn are positive because type_features negates those two, so
  // larger is better in every column. A type that is best in everything gets the sum of its row:
  // 0.5 as goalie, 2.0 as defender, 2.4 as midfielder, 2.7 as forward.
  static const float kDefaults[kTypeRoles][kTypeFeatures] = {
      {0.2f, 0.1f, 0.0f, 0.1f, 0.1f, 0.0f, 0.0f},  // goalie
      {1.0f, 0.3f, 0.3f, 0.1f, 0.1f, 0.2f, 0.0f},  // defender
      {1.0f, 0.3f, 0.6f, 0.2f, 0.2f, 0.1f, 0.0f},  // midfielder
      {1.3f, 0.4f, 0.3f, 0.3f, 0.3f, 0.1f, 0.0f},  // forward
  };
  for (int r = 0; r < kTypeRoles; ++r)
    for (int f = 0; f < kTypeFeatures; ++f) weights[r][f] = kDefaults[r][f];
}

// The object owns its two log streams; copying is deleted, so no second object can close them
// again.
TConfig::~TConfig() { close_log_files(); }

// Most fields have no initialiser in the class, so a new one must get its value here or it starts
// indeterminate. A repeated call discards the settings read so far but leaves the log streams and
// the noted output failures alone.
void TConfig::init_config() {
  set_text(team_name, "Kolvado");
  flush_freq = 10;
  print_on_screen = false;
  error_on_screen = false;
  save_log = false;
  set_text(rlog_file, "log");
  set_text(rerr_file, "err");

  overlap_on_field_scan = 5.0f;
  power_buffer = 10.0f;
  ball_stop_power = 17;
  turnball_worry_dist = 5.0f;
  kick_min_dir = 3.0f;
  max_ignore_vel = 0.005f;
  max_turn_kick_pow = 15.0f;
  kick_factor = 1.0f;
  hard_kick_dist_buffer = 0.1f;
  quick_kick_max_angle = 5.0f;
  hardest_kick_max_angle = 3.0f;
  fastest_dash_power = 100.0f;
  fast_dash_power = 85.0f;
  moderate_dash_power = 60.0f;
  slow_dash_power = 40.0f;
  slowest_dash_power = 20.0f;
  run_buffer = 1.0f;
  collision_buffer = 0.1f;
  go_to_point_ignore_angle = 5.0f;
  my_intercept_step = 1;
  no_turn_max_cycle_diff = -1.0f;
  hard_kick_angle_buffer = 10.0f;
  hard_kick_ignore_angle = 5.0f;
  hard_kick_back_buffer = 0.75f;
  safe_dribble_ball_dist = 0.65f;

  pitch_length = 105.0f;
  pitch_width = 68.0f;
  goal_area_length = 5.5f;

  goal_width = 14.02f;
  player_size = 0.3f;
  player_decay = 0.4f;
  player_rand = 0.1f;
  player_weight = 60.0f;
  // Agrees with the dash model of real_top_speed: with effort_max 1, 100 * 0.006 / (1 - 0.4) =
  // 1.0, exactly this cap.
  player_speed_max = 1.0f;
  stamina_max = 4000.0f;
  stamina_inc_max = 45.0f;
  recover_dec_thr = 0.3f;
  recover_min = 0.5f;
  recover_dec = 0.002f;
  effort_dec_thr = 0.3f;
  effort_min = 0.6f;
  effort_dec = 0.005f;
  effort_inc_thr = 0.6f;
  effort_inc = 0.01f;
  ball_size = 0.085f;
  ball_decay = 0.94f;
  ball_rand = 0.05f;
  ball_weight = 0.2f;
  ball_speed_max = 2.7f;
  ball_accel_max = 1.6f;
  dash_power_rate = 0.006f;
  kick_power_rate = 0.027f;
  kickable_margin = 0.7f;
  catch_probability = 1.0f;
  catchable_area_l = 2.0f;
  catchable_area_w = 1.0f;
  maxpower = 100.0f;
  minpower = -100.0f;
  maxmoment = 180.0f;
  minmoment = -180.0f;
  visible_angle = 90.0f;
  visible_distance = 3.0f;
  audio_cut_dist = 50.0f;
  quantize_step = 0.1f;
  quantize_step_l = 0.01f;
  ckick_margin = 1.0f;
  wind_dir = 0.0f;
  wind_force = 0.0f;
  wind_rand = 0.0f;
  wind_none = false;
  wind_random = false;
  half_time = 300;
  SBE_grid_X = 12;
  SBE_grid_Y = 5;
  // default_port() does not read this field; it returns its own 6001 for an offline run.
  coach_port = 6001;
  simulator_step = 100;
  send_step = 150;
  recv_step = 10;
  say_msg_size = 8192;
  hear_max = 2;
  hear_inc = 1;
  hear_decay = 2;
  catch_ban_cycle = 5;
  coach = false;
  coach_w_referee = false;
  use_offside = true;
  forbid_kick_off_offside = true;
  log_file[0] = '\0';
  record[0] = '\0';
  record_log = false;
  record_version = 0;
  replay[0] = '\0';
  verbose = false;
  send_log = false;
  offside_active_area_size = 5.0f;
  inertia_moment = 5.0f;
  goalie_max_moves = 2;
  maxneckmoment = 180.0f;
  minneckmoment = -180.0f;
  maxneckang = 90.0f;
  minneckang = -90.0f;
  say_coach_cnt_max = 128;
  say_coach_msg_size = 128;
  send_vi_step = 100;
  sense_body_step = 100;
  offside_kick_margin = 0.0f;
  record_messages = false;
  player_accel_max = 1.0f;
  kick_rand = 0.0f;
  clang_win_size = 300;
  clang_define_win = 1;
  clang_meta_win = 1;
  clang_advice_win = 1;
  clang_info_win = 1;
  clang_mess_delay = 50;
  clang_mess_per_cycle = 1;
  log_times = false;
  start_goal_l = 0;
  start_goal_r = 0;
  fullstate_l = false;
  fullstate_r = false;

  // A larger count does not enlarge player_type_params, which has a fixed seven rows.
  player_types = 7;
  subs_max = 3;
  pt_max = 3;
  player_speed_max_delta_min = 0.0f;
  player_speed_max_delta_max = 0.2f;
  stamina_inc_max_delta_factor = -100.0f;
  player_decay_delta_min = 0.0f;
  player_decay_delta_max = 0.2f;
  inertia_moment_delta_factor = 25.0f;
  dash_power_rate_delta_min = 0.0f;
  dash_power_rate_delta_max = 0.2f;
  player_size_delta_factor = -100.0f;
  kickable_margin_delta_min = 0.0f;
  kickable_margin_delta_max = 0.2f;
  kick_rand_delta_factor = 0.5f;
  extra_stamina_delta_min = 0.0f;
  extra_stamina_delta_max = 100.0f;
  effort_min_delta_factor = -0.002f;
  effort_max_delta_factor = -0.002f;

  // sizeof covers the whole table only because the member is a true array; with a pointer it would
  // clear just a few bytes.
  std::memset(player_type_params, 0, sizeof player_type_params);

  set_text(server, "localhost");
  port = 6002;
  port_configured = false;
  kolvado_config_file = false;
  offline = false;
  export_stats = false;
  world_dump = false;
  statistics_mode = statistics_exact;
  // Separates a default from a choice: get_config sets it for a valid --statistics-mode even when
  // the mode stays the same.
  statistics_mode_configured = false;
  // get_config records an unknown option only while this is null, so the first one is kept; a bad
  // --statistics-mode value replaces whatever is there.
  command_line_problem = nullptr;
  assign_types = assign_types_off;
  set_default_type_weights(type_weights);
  // The marker is -1 because 0 is role_goalie: zeroed entries would make every player a goalie.
  for (int& role : role_settings) role = kNoRoleSetting;
  type_seed = 0;
  substitutions = false;
  // Counted from the start of the match: halves of 300 seconds at 100 ms a cycle last 3000 cycles,
  // so this is 2300 cycles into the second half.
  substitution_from = 5300;
  substitution_halves = 2;
  allow_mult_default_type = 0;
  // Has no effect while assign_types is off, since tells_types() needs both.
  tell_types = true;
  identify_types = false;
  // Reset together with the count, which goes on past the 64 messages kept here.
  config_problems.clear();
  config_problem_count = 0;

  // Must follow the three sizes it is derived from; the defaults give 0.7 + 0.085 + 0.3 = 1.085.
  compute_kickable_area();
}

// The leading :: is needed because the field of the same name hides the free function inside the
// class. Call this again after any change to the sizes, as get_config does once the files are
// read.
void TConfig::compute_kickable_area() { kickable_area = ::kickable_area(player_size, kickable_margin, ball_size); }
