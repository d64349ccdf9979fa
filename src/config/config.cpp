// Settings defaults, the command line and the configuration file reader with
// its key table.
#include "config/config.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "physics/player_physics.h"

const char* const kTypeRoleNames[kTypeRoles] = {"goalie", "defender", "midfielder", "forward"};
const char* const kTypeFeatureNames[kTypeFeatures] = {"speed",      "accel", "stamina", "kick_area",
                                                      "kick_noise", "turn",  "catch"};

namespace {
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
  static const float kDefaults[kTypeRoles][kTypeFeatures] = {
      {0.2f, 0.1f, 0.0f, 0.1f, 0.1f, 0.0f, 0.0f},  // goalie
      {1.0f, 0.3f, 0.3f, 0.1f, 0.1f, 0.2f, 0.0f},  // defender
      {1.0f, 0.3f, 0.6f, 0.2f, 0.2f, 0.1f, 0.0f},  // midfielder
      {1.3f, 0.4f, 0.3f, 0.3f, 0.3f, 0.1f, 0.0f},  // forward
  };
  for (int r = 0; r < kTypeRoles; ++r)
    for (int f = 0; f < kTypeFeatures; ++f) weights[r][f] = kDefaults[r][f];
}

TConfig::~TConfig() { close_log_files(); }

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

  std::memset(player_type_params, 0, sizeof player_type_params);

  set_text(server, "localhost");
  port = 6002;
  port_configured = false;
  kolvado_config_file = false;
  offline = false;
  export_stats = false;
  world_dump = false;
  statistics_mode = statistics_exact;
  statistics_mode_configured = false;
  command_line_problem = nullptr;
  assign_types = assign_types_off;
  set_default_type_weights(type_weights);
  for (int& role : role_settings) role = kNoRoleSetting;
  type_seed = 0;
  substitutions = false;
  substitution_from = 5300;
  substitution_halves = 2;
  allow_mult_default_type = 0;
  tell_types = true;
  identify_types = false;
  config_problems.clear();
  config_problem_count = 0;

  compute_kickable_area();
}

void TConfig::compute_kickable_area() { kickable_area = ::kickable_area(player_size, kickable_margin, ball_size); }

namespace {

// ---------------------------------------------------------------------------
// The key table: one entry per configuration key, walked in order.

enum class Value_Kind { kInteger, kReal, kText, kPresence, kOnOff, kChoice };

// Value checks. A value that a check refuses makes the line illegal and the
// field keeps what it had.
bool positive(int value) { return value > 0; }
bool port_number(int value) { return value > 0 && value <= 65535; }
// The silence watch ticks every simulator_step / 10 ms: a tick of 0 ms would
// switch the timer off and the coach would never notice a dead server.
bool timer_step_positive(int value) { return value >= 10; }
bool not_negative(int value) { return value >= 0; }
// The halves substitutions are made in: 2 (the second) or 12 (both).
bool halves_word(int value) { return value == 2 || value == 12; }

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
// The team name goes into "(init NAME (version 8.05))" as it stands; the
// server takes at most 15 letters, digits, '-' and '_'.
bool team_name_text(const char* text) {
  size_t length = 0;
  for (; text[length] != '\0'; ++length)
    if (length >= 15 || !is_name_char(text[length])) return false;
  return length > 0;
}
// A host name or a dotted-decimal address.
bool host_text(const char* text) {
  for (const char* c = text; *c != '\0'; ++c)
    if (!is_name_char(*c) && *c != '.') return false;
  return text[0] != '\0';
}

// The words of a choice key, each with the value it stores; null ends it.
struct Choice_Word {
  const char* word;
  int value;
};
const Choice_Word kStatisticsModes[] = {{"classic", statistics_classic}, {"exact", statistics_exact}, {nullptr, 0}};
const Choice_Word kAssignTypes[] = {{"off", assign_types_off},       {"model", assign_types_model},
                                    {"on", assign_types_model},      {"naive", assign_types_naive},
                                    {"random", assign_types_random}, {nullptr, 0}};

struct Key_Entry {
  const char* key;
  Value_Kind kind;
  int TConfig::*integer;
  float TConfig::*real;
  bool TConfig::*flag;
  char (TConfig::*text)[kConfigTextSize];
  bool (*accept_integer)(int);
  bool (*accept_text)(const char*);
  bool TConfig::*also_set;  // becomes true whenever the key sets its field
  const Choice_Word* choices = nullptr;  // a choice key's words
};

constexpr Key_Entry integer_key(const char* key, int TConfig::*field, bool (*accept)(int) = nullptr,
                                bool TConfig::*also_set = nullptr) {
  return {key, Value_Kind::kInteger, field, nullptr, nullptr, nullptr, accept, nullptr, also_set};
}
constexpr Key_Entry real_key(const char* key, float TConfig::*field) {
  return {key, Value_Kind::kReal, nullptr, field, nullptr, nullptr, nullptr, nullptr, nullptr};
}
constexpr Key_Entry text_key(const char* key, char (TConfig::*field)[kConfigTextSize],
                             bool (*accept)(const char*) = nullptr) {
  return {key, Value_Kind::kText, nullptr, nullptr, nullptr, field, nullptr, accept, nullptr};
}
constexpr Key_Entry presence_key(const char* key, bool TConfig::*field) {
  return {key, Value_Kind::kPresence, nullptr, nullptr, field, nullptr, nullptr, nullptr, nullptr};
}
constexpr Key_Entry on_off_key(const char* key, bool TConfig::*field) {
  return {key, Value_Kind::kOnOff, nullptr, nullptr, field, nullptr, nullptr, nullptr, nullptr};
}
// One of a fixed list of words (whole word, letter case counts).
constexpr Key_Entry choice_key(const char* key, int TConfig::*field, const Choice_Word* words,
                               bool TConfig::*also_set = nullptr) {
  return {key, Value_Kind::kChoice, field, nullptr, nullptr, nullptr, nullptr, nullptr, also_set, words};
}

// Each key is the name of the field it sets.
#define INTEGER_KEY(name) integer_key(#name, &TConfig::name)
#define CHECKED_INTEGER_KEY(name, check) integer_key(#name, &TConfig::name, check)
#define REAL_KEY(name) real_key(#name, &TConfig::name)
#define TEXT_KEY(name) text_key(#name, &TConfig::name)
#define CHECKED_TEXT_KEY(name, check) text_key(#name, &TConfig::name, check)
#define PRESENCE_KEY(name) presence_key(#name, &TConfig::name)
#define ON_OFF_KEY(name) on_off_key(#name, &TConfig::name)

const Key_Entry kKeys[] = {
    // Integers.
    integer_key("port", &TConfig::port, port_number, &TConfig::port_configured),
    CHECKED_INTEGER_KEY(SBE_grid_X, positive),
    CHECKED_INTEGER_KEY(SBE_grid_Y, positive),
    INTEGER_KEY(half_time),
    INTEGER_KEY(coach_port),
    CHECKED_INTEGER_KEY(simulator_step, timer_step_positive),
    INTEGER_KEY(send_step),
    INTEGER_KEY(recv_step),
    INTEGER_KEY(say_msg_size),
    INTEGER_KEY(hear_max),
    INTEGER_KEY(hear_inc),
    INTEGER_KEY(hear_decay),
    INTEGER_KEY(catch_ban_cycle),
    INTEGER_KEY(record_version),
    INTEGER_KEY(goalie_max_moves),
    INTEGER_KEY(say_coach_cnt_max),
    INTEGER_KEY(say_coach_msg_size),
    INTEGER_KEY(send_vi_step),
    INTEGER_KEY(sense_body_step),
    INTEGER_KEY(clang_win_size),
    INTEGER_KEY(clang_define_win),
    INTEGER_KEY(clang_meta_win),
    INTEGER_KEY(clang_advice_win),
    INTEGER_KEY(clang_info_win),
    INTEGER_KEY(clang_mess_delay),
    INTEGER_KEY(clang_mess_per_cycle),
    INTEGER_KEY(player_types),
    INTEGER_KEY(subs_max),
    INTEGER_KEY(start_goal_l),
    INTEGER_KEY(start_goal_r),
    INTEGER_KEY(flush_freq),
    INTEGER_KEY(ball_stop_power),
    INTEGER_KEY(my_intercept_step),
    // The world as read from each view, for checks against a game log.
    ON_OFF_KEY(world_dump),
    // Texts.
    CHECKED_TEXT_KEY(server, host_text),
    TEXT_KEY(log_file),
    TEXT_KEY(record),
    TEXT_KEY(replay),
    CHECKED_TEXT_KEY(team_name, team_name_text),
    TEXT_KEY(rlog_file),
    TEXT_KEY(rerr_file),
    // Flags set by their mere presence.
    PRESENCE_KEY(wind_none),
    PRESENCE_KEY(wind_random),
    PRESENCE_KEY(coach),
    PRESENCE_KEY(coach_w_referee),
    PRESENCE_KEY(record_log),
    PRESENCE_KEY(send_log),
    PRESENCE_KEY(print_on_screen),
    PRESENCE_KEY(error_on_screen),
    PRESENCE_KEY(save_log),
    PRESENCE_KEY(kolvado_config_file),
    // Flags set by "on", cleared by any other word.
    ON_OFF_KEY(use_offside),
    ON_OFF_KEY(forbid_kick_off_offside),
    ON_OFF_KEY(verbose),
    ON_OFF_KEY(record_messages),
    ON_OFF_KEY(log_times),
    ON_OFF_KEY(fullstate_l),
    ON_OFF_KEY(fullstate_r),
    // Reals: simulator parameters.
    REAL_KEY(goal_width),
    REAL_KEY(player_size),
    REAL_KEY(player_decay),
    REAL_KEY(player_rand),
    REAL_KEY(player_weight),
    REAL_KEY(player_speed_max),
    REAL_KEY(stamina_max),
    REAL_KEY(stamina_inc_max),
    REAL_KEY(recover_dec_thr),
    REAL_KEY(recover_min),
    REAL_KEY(recover_dec),
    REAL_KEY(effort_dec_thr),
    REAL_KEY(effort_min),
    REAL_KEY(effort_dec),
    REAL_KEY(effort_inc_thr),
    REAL_KEY(effort_inc),
    REAL_KEY(ball_size),
    REAL_KEY(ball_decay),
    REAL_KEY(ball_rand),
    REAL_KEY(ball_weight),
    REAL_KEY(ball_speed_max),
    REAL_KEY(ball_accel_max),
    REAL_KEY(dash_power_rate),
    REAL_KEY(kick_power_rate),
    REAL_KEY(kickable_margin),
    REAL_KEY(catch_probability),
    REAL_KEY(catchable_area_l),
    REAL_KEY(catchable_area_w),
    REAL_KEY(maxpower),
    REAL_KEY(minpower),
    REAL_KEY(maxmoment),
    REAL_KEY(minmoment),
    REAL_KEY(visible_angle),
    REAL_KEY(visible_distance),
    REAL_KEY(audio_cut_dist),
    REAL_KEY(quantize_step),
    REAL_KEY(quantize_step_l),
    REAL_KEY(ckick_margin),
    REAL_KEY(wind_dir),
    REAL_KEY(wind_force),
    REAL_KEY(wind_rand),
    REAL_KEY(offside_active_area_size),
    REAL_KEY(inertia_moment),
    REAL_KEY(maxneckmoment),
    REAL_KEY(minneckmoment),
    REAL_KEY(maxneckang),
    REAL_KEY(minneckang),
    REAL_KEY(offside_kick_margin),
    REAL_KEY(player_accel_max),
    REAL_KEY(kick_rand),
    // Reals: heterogeneous player parameters.
    REAL_KEY(player_speed_max_delta_min),
    REAL_KEY(player_speed_max_delta_max),
    REAL_KEY(stamina_inc_max_delta_factor),
    REAL_KEY(player_decay_delta_min),
    REAL_KEY(player_decay_delta_max),
    REAL_KEY(inertia_moment_delta_factor),
    REAL_KEY(dash_power_rate_delta_min),
    REAL_KEY(dash_power_rate_delta_max),
    REAL_KEY(player_size_delta_factor),
    REAL_KEY(kickable_margin_delta_min),
    REAL_KEY(kickable_margin_delta_max),
    REAL_KEY(kick_rand_delta_factor),
    REAL_KEY(extra_stamina_delta_min),
    REAL_KEY(extra_stamina_delta_max),
    REAL_KEY(effort_min_delta_factor),
    REAL_KEY(effort_max_delta_factor),
    // Reals: tuning values.
    REAL_KEY(overlap_on_field_scan),
    REAL_KEY(power_buffer),
    REAL_KEY(turnball_worry_dist),
    REAL_KEY(kick_min_dir),
    REAL_KEY(max_ignore_vel),
    REAL_KEY(max_turn_kick_pow),
    REAL_KEY(hard_kick_dist_buffer),
    REAL_KEY(quick_kick_max_angle),
    REAL_KEY(hardest_kick_max_angle),
    REAL_KEY(fastest_dash_power),
    REAL_KEY(fast_dash_power),
    REAL_KEY(moderate_dash_power),
    REAL_KEY(slow_dash_power),
    REAL_KEY(slowest_dash_power),
    REAL_KEY(kick_factor),
    REAL_KEY(run_buffer),
    REAL_KEY(collision_buffer),
    REAL_KEY(go_to_point_ignore_angle),
    REAL_KEY(no_turn_max_cycle_diff),
    REAL_KEY(hard_kick_angle_buffer),
    REAL_KEY(hard_kick_ignore_angle),
    REAL_KEY(hard_kick_back_buffer),
    REAL_KEY(safe_dribble_ball_dist),
    // Export of the event table and the match summary.
    ON_OFF_KEY(export_stats),
    // The estimator of the behaviour statistics.
    choice_key("statistics_mode", &TConfig::statistics_mode, kStatisticsModes, &TConfig::statistics_mode_configured),
    // Our players' types (the weights type_weight_ROLE_FEATURE are read
    // apart, see apply_type_weight).
    choice_key("assign_types", &TConfig::assign_types, kAssignTypes),
    INTEGER_KEY(type_seed),
    ON_OFF_KEY(substitutions),
    CHECKED_INTEGER_KEY(substitution_from, not_negative),
    CHECKED_INTEGER_KEY(substitution_halves, halves_word),
    // The opponents' types: told to our players, or only found.
    ON_OFF_KEY(tell_types),
    ON_OFF_KEY(identify_types),
};

#undef INTEGER_KEY
#undef CHECKED_INTEGER_KEY
#undef CHECKED_TEXT_KEY
#undef REAL_KEY
#undef TEXT_KEY
#undef PRESENCE_KEY
#undef ON_OFF_KEY

static_assert(sizeof kKeys / sizeof kKeys[0] == 156,
              "146 keys of the settings, export_stats, world_dump, statistics_mode, assign_types, type_seed, "
              "substitutions, substitution_from, substitution_halves, tell_types and identify_types");

// ---------------------------------------------------------------------------
// Word helpers: every scan stops at the terminating NUL.

// The blanks that separate words: those of "%s" in the C locale.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* skip_blanks(const char* text) {
  while (*text != '\0' && is_blank(*text)) ++text;
  return text;
}

size_t word_length(const char* text) {
  size_t length = 0;
  while (text[length] != '\0' && !is_blank(text[length])) ++length;
  return length;
}

// "classic or exact": the words a choice key takes, for its message.
std::string choice_words(const Choice_Word* words) {
  std::string text;
  for (const Choice_Word* c = words; c->word != nullptr; ++c) {
    if (c != words) text += c[1].word != nullptr ? ", " : " or ";
    text += c->word;
  }
  return text;
}

// A line as it goes into config_problems: without its line end, every other
// control character a blank, so that it stays on one line wherever it is
// repeated.
std::string one_line(const char* text, size_t length) {
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
  std::string line(text, length);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return line;
}

const Key_Entry* find_key(const char* word, size_t length) {
  for (const Key_Entry& entry : kKeys)
    if (std::strlen(entry.key) == length && std::memcmp(entry.key, word, length) == 0) return &entry;
  return nullptr;
}

// "%d": an optional sign and decimal digits; refused when it does not fit a
// 32-bit integer.
bool read_integer(const char* word, int* value) {
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(word, &end, 10);
  if (end == word || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
  *value = static_cast<int>(number);
  return true;
}

// "%f": the longest prefix that reads as a real.
bool read_real(const char* word, float* value) {
  char* end = nullptr;
  const float number = std::strtof(word, &end);
  if (end == word) return false;
  *value = number;
  return true;
}

// "type_weight_ROLE_FEATURE": the weight of that role and feature, a real.
// False when key is no such key or value no real.
bool apply_type_weight(const char* key, size_t key_length, const char* value,
                       float (&weights)[kTypeRoles][kTypeFeatures]) {
  static const char kPrefix[] = "type_weight_";
  const size_t prefix = sizeof kPrefix - 1;
  if (key_length <= prefix || std::memcmp(key, kPrefix, prefix) != 0) return false;
  for (int r = 0; r < kTypeRoles; ++r) {
    const size_t role = std::strlen(kTypeRoleNames[r]);
    if (key_length <= prefix + role + 1 || std::memcmp(key + prefix, kTypeRoleNames[r], role) != 0 ||
        key[prefix + role] != '_')
      continue;
    const char* const feature_name = key + prefix + role + 1;
    const size_t feature_length = key_length - prefix - role - 1;
    for (int f = 0; f < kTypeFeatures; ++f) {
      if (std::strlen(kTypeFeatureNames[f]) != feature_length ||
          std::memcmp(kTypeFeatureNames[f], feature_name, feature_length) != 0)
        continue;
      float number = 0.0f;
      if (word_length(value) == 0 || !read_real(value, &number)) return false;
      weights[r][f] = number;
      return true;
    }
  }
  return false;
}

// "role_N": the role of uniform number N (1 to 11), one of the roles'
// names. False when key is no such key or value no role.
bool apply_role_setting(const char* key, size_t key_length, const char* value, int (&roles)[12]) {
  static const char kPrefix[] = "role_";
  const size_t prefix = sizeof kPrefix - 1;
  if (key_length <= prefix || key_length > prefix + 2 || std::memcmp(key, kPrefix, prefix) != 0) return false;
  int unum = 0;
  for (size_t i = prefix; i < key_length; ++i) {
    if (key[i] < '0' || key[i] > '9') return false;
    unum = unum * 10 + (key[i] - '0');
  }
  if (key[prefix] == '0' || unum < 1 || unum > 11) return false;
  const size_t length = word_length(value);
  for (int r = 0; r < kTypeRoles; ++r) {
    if (std::strlen(kTypeRoleNames[r]) != length || std::memcmp(kTypeRoleNames[r], value, length) != 0) continue;
    roles[unum] = r;
    return true;
  }
  return false;
}

}  // namespace

// A line of the configuration file: a key, blanks or a colon, a value; later
// words are ignored. Comments start with '#' in the first column.
//   team_name : Kolvado
//   goal_width 14.02
//   use_offside on
//   save_log
bool TConfig::apply_config_line(char* line) {
  if (line[0] == '#' || line[0] == '\n') return true;
  for (char* c = line; *c != '\0'; ++c)
    if (*c == ':') *c = ' ';

  const char* key = skip_blanks(line);
  const Key_Entry* entry = find_key(key, word_length(key));
  bool accepted = false;
  if (entry != nullptr) {
    const char* value = skip_blanks(key + word_length(key));
    const size_t value_length = word_length(value);
    switch (entry->kind) {
      case Value_Kind::kPresence:
        this->*entry->flag = true;
        accepted = true;
        break;
      case Value_Kind::kOnOff:
        if (value_length > 0) {
          this->*entry->flag = value_length == 2 && value[0] == 'o' && value[1] == 'n';
          accepted = true;
        }
        break;
      case Value_Kind::kInteger: {
        int number = 0;
        if (value_length > 0 && read_integer(value, &number) &&
            (entry->accept_integer == nullptr || entry->accept_integer(number))) {
          this->*entry->integer = number;
          accepted = true;
        }
        break;
      }
      case Value_Kind::kReal: {
        float number = 0.0f;
        if (value_length > 0 && read_real(value, &number)) {
          this->*entry->real = number;
          accepted = true;
        }
        break;
      }
      case Value_Kind::kChoice:
        for (const Choice_Word* c = entry->choices; c->word != nullptr; ++c) {
          if (std::strlen(c->word) == value_length && std::memcmp(c->word, value, value_length) == 0) {
            this->*entry->integer = c->value;
            accepted = true;
            break;
          }
        }
        break;
      case Value_Kind::kText: {
        char text[kConfigTextSize];
        if (value_length > 0 && value_length < sizeof text) {
          std::memcpy(text, value, value_length);
          text[value_length] = '\0';
          if (entry->accept_text == nullptr || entry->accept_text(text)) {
            std::memcpy(this->*entry->text, text, value_length + 1);
            accepted = true;
          }
        }
        break;
      }
    }
    if (accepted && entry->also_set != nullptr) this->*entry->also_set = true;
  } else {
    const char* const value = skip_blanks(key + word_length(key));
    accepted = apply_type_weight(key, word_length(key), value, type_weights) ||
               apply_role_setting(key, word_length(key), value, role_settings);
  }
  if (!accepted) {
    // One message a line, also for a piece of a long line, a line cut at a
    // zero byte and a last line without its line end.
    const size_t length = std::strlen(line);
    std::string note;
    if (entry != nullptr && entry->kind == Value_Kind::kChoice)
      note = std::string(" (") + entry->key + " takes " + choice_words(entry->choices) + ")";
    if (entry == nullptr && std::strncmp(key, "role_", 5) == 0)
      note = " (role_N takes goalie, defender, midfielder or forward, for N from 1 to 11)";
    if (note.empty()) {
      std::printf("   illegal line : %s%s", line, length > 0 && line[length - 1] == '\n' ? "" : "\n");
    } else {
      // The words follow the line, before its line end.
      size_t shown = length;
      while (shown > 0 && (line[shown - 1] == '\n' || line[shown - 1] == '\r')) --shown;
      std::printf("   illegal line : %.*s%s\n", static_cast<int>(shown), line, note.c_str());
    }
    add_config_problem("illegal line : " + one_line(line, length) + note);
  }
  return accepted;
}

void TConfig::read_config_stream(FILE* file, const char* name) {
  std::printf("file %s opened :\n", name);
  // Reads of at most 99 characters: a longer line comes in several pieces.
  char line[100];
  const size_t first = config_problems.size();
  while (std::fgets(line, sizeof line, file) != nullptr) apply_config_line(line);
  for (size_t i = first; i < config_problems.size(); ++i) config_problems[i] = name + (": " + config_problems[i]);
  compute_kickable_area();
}

void TConfig::add_config_problem(const std::string& text) {
  ++config_problem_count;
  if (config_problems.size() < 64) config_problems.push_back(text);
}

std::string TConfig::config_problems_text() const {
  const size_t kShown = 5;
  std::string text;
  for (size_t i = 0; i < config_problems.size() && i < kShown; ++i) {
    if (i > 0) text += "; ";
    text += config_problems[i];
  }
  if (config_problem_count > kShown) text += "; and " + std::to_string(config_problem_count - kShown) + " more";
  return text;
}

bool TConfig::read_config_file(const char* name) {
  std::printf("trying to open default configuration file. . .\n");
  FILE* file = std::fopen(name, "r");
  if (file == nullptr) {
    std::printf("\ncan't open default configuration file : %s\n", name);
    std::printf("using default configuration. . .\n");
    return false;
  }
  read_config_stream(file, name);
  std::fclose(file);
  return true;
}

bool TConfig::read_named_config_file(const char* name) {
  FILE* file = name[0] != '\0' ? std::fopen(name, "r") : nullptr;
  if (file == nullptr) {
    std::printf("\ncan't open configuration file : %s\n", name);
    add_config_problem("can't open configuration file : " + one_line(name, std::strlen(name)));
    return false;
  }
  read_config_stream(file, name);
  std::fclose(file);
  return true;
}

namespace {
// The live run's words, as the usage names them, and the hint after a
// command-line problem.
const char kLiveUsage[] =
    "usage: coach [-offline] [-file CONF]... [--statistics-mode classic|exact] (coach --help lists every word)";

// A word of two dashes and more that a live run does not take.
bool is_unknown_option(const char* word) {
  if (std::strncmp(word, "--", 2) != 0 || word[2] == '\0') return false;
  return std::strcmp(word, "--statistics-mode") != 0 && std::strcmp(word, "--help") != 0;
}
}  // namespace

// coach [-file NAME] [-offline] [--statistics-mode classic|exact]
// Each word is examined by itself: the name after "-file" also takes its own
// turn, so "-file -offline" tries a file named "-offline" and sets offline.
// Every named file that opens is read, in order, in place of "coach.conf".
void TConfig::get_config(int argc, char** argv) {
  bool named_file_read = false;
  // The words of coach --log are its own (it reads the settings through here).
  bool log_run = false;
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
    log_run = log_run || std::strcmp(argv[i], "--log") == 0;
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    if (std::strcmp(argv[i], "-file") == 0) {
      const char* name = i + 1 < argc && argv[i + 1] != nullptr ? argv[i + 1] : "";
      if (read_named_config_file(name)) named_file_read = true;
    } else if (std::strcmp(argv[i], "-offline") == 0) {
      offline = true;
    }
  }
  if (!named_file_read) read_config_file("coach.conf");
  // The command line's estimator wins over the files'.
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    if (std::strcmp(argv[i], "-file") == 0) {
      ++i;
    } else if (std::strcmp(argv[i], "--statistics-mode") == 0) {
      const char* value = i + 1 < argc && argv[i + 1] != nullptr ? argv[++i] : "";
      if (std::strcmp(value, "classic") == 0 || std::strcmp(value, "exact") == 0) {
        statistics_mode = value[0] == 'e' ? statistics_exact : statistics_classic;
        statistics_mode_configured = true;
      } else {
        command_line_problem = "--statistics-mode takes classic or exact";
      }
    } else if (!log_run && command_line_problem == nullptr && is_unknown_option(argv[i])) {
      // A mistyped option ("--lgo" for "--log") must not start a live coach.
      std::snprintf(command_line_problem_text_, sizeof command_line_problem_text_, "unknown option %.200s\n%s",
                    argv[i], kLiveUsage);
      command_line_problem = command_line_problem_text_;
    }
  }
  compute_kickable_area();
  std::fflush(stdout);
}

const char kCoachUsage[] =
    "usage: coach [-offline] [-file CONF]... [--statistics-mode classic|exact]\n"
    "       coach --log FILE|FOLDER... [--team NAME | --side l|r] [-o DIR] [--truth] [--no-page] [--jobs N]\n"
    "             [-file CONF] [--statistics-mode classic|exact]\n"
    "       coach --result FILE\n"
    "       coach --help | -h\n"
    "\n"
    "Without --log: the online coach of the team team_name, a client of the simulator's server at\n"
    "server:port (the settings of coach.conf in the working folder; port 6002 by default). It follows\n"
    "the match, advises its players and prints its report at the end, about a second after the server\n"
    "falls silent (or on Ctrl-C or SIGTERM).\n"
    "  -offline          connect as the trainer (offline coach) instead; port 6001 by default, and the\n"
    "                    server must run with server::coach=true\n"
    "  -file CONF        read the settings from CONF instead of coach.conf; several are read in order\n"
    "  --statistics-mode classic|exact\n"
    "                    the estimator of the statistics, over the statistics_mode setting (default\n"
    "                    classic in a live run)\n"
    "\n"
    "With --log: the server's game logs (.rcg or .rcg.gz, or every one of a folder) run offline through\n"
    "the coach, one result folder per match; nothing is sent to any server.\n"
    "  --team NAME       the coach's team (default: the team_name setting)\n"
    "  --side l|r        the coach's team by its field side instead\n"
    "  -o DIR            where the result folders go (default: the current folder)\n"
    "  --truth           also write truth.csv, the exact truth of the match\n"
    "  --no-page         leave out the match page (match_report.html)\n"
    "  --jobs N          matches at once (default: the cores the process may use)\n"
    "  -file CONF        the settings, as in a live run\n"
    "  --statistics-mode classic|exact\n"
    "                    the estimator; default exact for a game log (it holds the exact record of each\n"
    "                    kick), unless the settings name one\n"
    "  Without --team or --side, a log whose teams do not include team_name is read as the left team's.\n"
    "\n"
    "With --result: one line for scripts from a game log (plain or gzip), read whole:\n"
    "  LEFT RIGHT SCORE_L SCORE_R LAST_CYCLE TIME_OVER\n"
    "                    the last team line's names and score (\"- - - -\" without one), the last\n"
    "                    show's cycle, and 1 when the match reached time_over, else 0\n"
    "\n"
    "  --help, -h        print this and exit\n"
    "\n"
    "A live run stops on an unknown option of two dashes (exit status 2, nothing sent); it ignores\n"
    "every other word and names it on standard error. The settings:\n"
    "docs/configuration.md; the replay of game logs: docs/gamelog.md.\n";

namespace {
bool same(const char* word, const char* known) { return std::strcmp(word, known) == 0; }
}  // namespace

bool asks_for_help(int argc, char** argv) {
  bool log_run = false;
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) log_run = log_run || same(argv[i], "--log");
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    const char* word = argv[i];
    // The words that take the next one as their value.
    if (same(word, "-file") || same(word, "--statistics-mode") ||
        (log_run && (same(word, "-o") || same(word, "--team") || same(word, "--side") || same(word, "--jobs")))) {
      ++i;
      continue;
    }
    if (same(word, "--help") || same(word, "-h")) return true;
  }
  return false;
}

void report_unknown_words(int argc, char** argv) {
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    if (same(argv[i], "-file") || same(argv[i], "--statistics-mode")) {
      ++i;  // the name of a settings file, the estimator (checked as the settings are read)
    } else if (is_unknown_option(argv[i])) {
      // Not ignored: the settings reader makes it the run's command-line problem.
    } else if (!same(argv[i], "-offline")) {
      std::fprintf(stderr, "coach: unknown word \"%s\" ignored (coach --help lists the words)\n", argv[i]);
    }
  }
}
