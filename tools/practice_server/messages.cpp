// Building the practice server's outgoing messages.
#include "practice_server/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "practice_server/random.h"
#include "practice_server/wire.h"

namespace practice {

namespace {
// Turns the current state of a match into the text of the server's outgoing messages. Each public
// function either builds a new string or appends to the caller's, and the match is only read, so
// nothing is remembered between calls. see_global and look_reply put different heads on the same
// object list, which append_view_objects writes with one append_player call per player. The two
// parameter messages come from constant name and value tables that param_message sorts and joins.
// The clang and hear messages are formatted into fixed buffers, with precisions in the format
// strings that limit the inserted text.
long round_int(double v) { return std::lround(v); }

// A 64-bit long needs at most 20 characters with its sign, so 24 bytes hold it and the terminator.
// If snprintf reports an error with a negative count, nothing is appended.
void append_int(std::string* out, long v) {
  char text[24];
  const int n = std::snprintf(text, sizeof text, "%ld", v);
  out->append(text, static_cast<size_t>(n > 0 ? n : 0));
}

// Writes one player with a leading space, so the caller needs no separators between objects. The
// numbers have no labels: a client knows them by position, which makes their order part of the
// format. The optional parts therefore come last, first the pointing direction and then the flags.
void append_player(std::string* out, const Match& match, const Player& p, View_Layout layout) {
  out->append(" ((p \"");
  out->append(match.team_name(p.side));
  out->append("\" ");
  append_int(out, p.unum);
  if (p.goalie) out->append(" goalie");
  out->append(") ");
  append_real(out, p.pos.x);
  out->push_back(' ');
  append_real(out, p.pos.y);
  out->push_back(' ');
  append_real(out, p.vel.x);
  out->push_back(' ');
  append_real(out, p.vel.y);
  out->push_back(' ');
  // Angles are rounded to the nearest degree, halves away from zero: 90.5 is sent as 91 and -179.6
  // as -180. Nothing is wrapped here, so the match has to keep its angles in the range the client
  // expects.
  append_int(out, round_int(p.body));
  out->push_back(' ');
  append_int(out, round_int(p.neck));
  // Kept in a variable because it decides two things: whether the extra direction is written, and
  // whether the foul flag further down may appear.
  const bool pointing = p.point_left > 0;
  if (pointing) {
    out->push_back(' ');
    append_int(out, round_int(p.point_dir));
  }
  // One chain, so at most one of the three letters is sent, and its order is the priority: a
  // tackle hides a kick, and a kick hides a foul. With tackle_left at 3 and kicked true, a version
  // 14 client gets only " t". The oldest layout can get " t" but neither of the others.
  if (p.tackle_left > 0) {
    out->append(" t");
  } else if (layout != view_v8 && p.kicked) {
    out->append(" k");
  } else if (layout == view_v14 && !pointing && p.foul_left > 0) {
    out->append(" f");
  }
  // The card stands outside the chain above, so it can follow another flag, as in " t y". The card
  // field holds a single character, so at most one of these two lines appends, and neither does
  // while it is 0.
  if (layout == view_v14 && p.card == 'r') out->append(" r");
  if (layout == view_v14 && p.card == 'y') out->append(" y");
  out->push_back(')');
}

// One server parameter: its name and its value as the server prints it.
struct Param {
  const char* name;
  // Kept as text and sent exactly as written, so "0.94" passes through no number formatting. A
  // value that is a string in the protocol carries its own quotes: "\"./\"" in the table goes out
  // as "./" with the quotes around it.
  const char* value;
};

// The simulator's defaults (names as it sends them).
const Param kServerParams[] = {
    {"audio_cut_dist", "50"}, {"auto_mode", "0"}, {"back_dash_rate", "0.7"}, {"back_passes", "1"},
    {"ball_accel_max", "2.7"}, {"ball_decay", "0.94"}, {"ball_rand", "0.05"}, {"ball_size", "0.085"},
    {"ball_speed_max", "3"}, {"ball_stuck_area", "3"}, {"ball_weight", "0.2"}, {"catch_ban_cycle", "5"},
    {"catch_probability", "1"}, {"catchable_area_l", "1.2"}, {"catchable_area_w", "1"}, {"ckick_margin", "1"},
    {"clang_advice_win", "1"}, {"clang_define_win", "1"}, {"clang_del_win", "1"}, {"clang_info_win", "1"},
    {"clang_mess_delay", "50"}, {"clang_mess_per_cycle", "1"}, {"clang_meta_win", "1"}, {"clang_rule_win", "1"},
    {"clang_win_size", "300"}, {"coach", "0"}, {"coach_msg_file", "\"\""}, {"coach_port", "6001"},
    {"coach_w_referee", "0"}, {"connect_wait", "300"}, {"control_radius", "2"}, {"dash_angle_step", "1"},
    {"dash_power_rate", "0.006"}, {"drop_ball_time", "100"}, {"effort_dec", "0.005"}, {"effort_dec_thr", "0.3"},
    {"effort_inc", "0.01"}, {"effort_inc_thr", "0.6"}, {"effort_init", "1"}, {"effort_min", "0.6"},
    {"extra_half_time", "100"}, {"extra_stamina", "50"}, {"forbid_kick_off_offside", "1"}, {"foul_cycles", "5"},
    {"foul_detect_probability", "0.5"}, {"foul_exponent", "10"}, {"free_kick_faults", "1"},
    {"freeform_send_period", "20"}, {"freeform_wait_period", "600"}, {"fullstate_l", "0"}, {"fullstate_r", "0"},
    {"game_log_compression", "0"}, {"game_log_dated", "1"}, {"game_log_dir", "\"./\""}, {"game_log_fixed", "0"},
    {"game_log_fixed_name", "\"rcssserver\""}, {"game_log_version", "6"}, {"game_logging", "1"},
    {"game_over_wait", "100"}, {"goal_width", "14.02"}, {"goalie_max_moves", "2"}, {"golden_goal", "0"},
    {"half_time", "300"}, {"hear_decay", "1"}, {"hear_inc", "1"}, {"hear_max", "1"}, {"inertia_moment", "5"},
    {"keepaway", "0"}, {"kick_off_wait", "100"}, {"kick_power_rate", "0.027"}, {"kick_rand", "0.1"},
    {"kick_rand_factor_l", "1"}, {"kick_rand_factor_r", "1"}, {"kickable_margin", "0.7"},
    {"landmark_file", "\"~/.rcssserver-landmark.xml\""}, {"log_date_format", "\"%Y%m%d%H%M%S-\""},
    {"log_times", "0"}, {"max_back_tackle_power", "0"}, {"max_dash_angle", "180"}, {"max_dash_power", "100"},
    {"max_goal_kicks", "3"}, {"max_tackle_power", "100"}, {"maxmoment", "180"}, {"maxneckang", "90"},
    {"maxneckmoment", "180"}, {"maxpower", "100"}, {"min_dash_angle", "-180"}, {"min_dash_power", "-100"},
    {"minmoment", "-180"}, {"minneckang", "-90"}, {"minneckmoment", "-180"}, {"minpower", "-100"},
    {"nr_extra_halfs", "2"}, {"nr_normal_halfs", "2"}, {"offside_active_area_size", "2.5"},
    {"offside_kick_margin", "9.15"}, {"olcoach_port", "6002"}, {"old_coach_hear", "0"},
    {"pen_allow_mult_kicks", "1"}, {"pen_before_setup_wait", "10"}, {"pen_coach_moves_players", "1"},
    {"pen_dist_x", "42.5"}, {"pen_max_extra_kicks", "5"}, {"pen_max_goalie_dist_x", "14"},
    {"pen_nr_kicks", "5"}, {"pen_random_winner", "0"}, {"pen_ready_wait", "10"}, {"pen_setup_wait", "70"},
    {"pen_taken_wait", "150"}, {"penalty_shoot_outs", "1"}, {"player_accel_max", "1"}, {"player_decay", "0.4"},
    {"player_rand", "0.1"}, {"player_size", "0.3"}, {"player_speed_max", "1.05"},
    {"player_speed_max_min", "0.75"}, {"player_weight", "60"}, {"point_to_ban", "5"},
    {"point_to_duration", "20"}, {"port", "6000"}, {"prand_factor_l", "1"}, {"prand_factor_r", "1"},
    {"profile", "0"}, {"proper_goal_kicks", "0"}, {"quantize_step", "0.1"}, {"quantize_step_l", "0.01"},
    {"record_messages", "0"}, {"recover_dec", "0.002"}, {"recover_dec_thr", "0.3"}, {"recover_init", "1"},
    {"recover_min", "0.5"}, {"recv_step", "10"}, {"red_card_probability", "0"}, {"say_coach_cnt_max", "128"},
    {"say_coach_msg_size", "128"}, {"say_msg_size", "10"}, {"send_comms", "0"}, {"send_step", "150"},
    {"send_vi_step", "100"}, {"sense_body_step", "100"}, {"side_dash_rate", "0.4"}, {"simulator_step", "100"},
    {"slow_down_factor", "1"}, {"slowness_on_top_for_left_team", "1"}, {"slowness_on_top_for_right_team", "1"},
    {"stamina_capacity", "130600"}, {"stamina_inc_max", "45"}, {"stamina_max", "8000"}, {"start_goal_l", "0"},
    {"start_goal_r", "0"}, {"stopped_ball_vel", "0.01"}, {"synch_micro_sleep", "1"}, {"synch_mode", "0"},
    {"synch_offset", "60"}, {"synch_see_offset", "0"}, {"tackle_back_dist", "0"}, {"tackle_cycles", "10"},
    {"tackle_dist", "2"}, {"tackle_exponent", "6"}, {"tackle_power_rate", "0.027"},
    {"tackle_rand_factor", "2"}, {"tackle_width", "1.25"}, {"team_actuator_noise", "0"},
    {"team_l_start", "\"\""}, {"team_r_start", "\"\""}, {"text_log_compression", "0"}, {"text_log_dated", "1"},
    {"text_log_dir", "\"./\""}, {"text_log_fixed", "0"}, {"text_log_fixed_name", "\"rcssserver\""},
    {"text_logging", "1"}, {"use_offside", "1"}, {"verbose", "0"}, {"visible_angle", "90"},
    {"visible_distance", "3"}, {"wind_ang", "0"}, {"wind_dir", "0"}, {"wind_force", "0"}, {"wind_none", "0"},
    {"wind_rand", "0"}, {"wind_random", "0"},
};

// Rows may stand in any order because param_message sorts them, but a name entered twice would be
// sent twice. The values are fixed text and do not follow the match: the player_types row has to
// agree with the number of types that player_type_messages sends.
const Param kPlayerParams[] = {
    {"allow_mult_default_type", "0"}, {"catchable_area_l_stretch_max", "1.3"},
    {"catchable_area_l_stretch_min", "1"}, {"dash_power_rate_delta_max", "0"},
    {"dash_power_rate_delta_min", "0"}, {"effort_max_delta_factor", "-0.004"},
    {"effort_min_delta_factor", "-0.004"}, {"extra_stamina_delta_max", "50"}, {"extra_stamina_delta_min", "0"},
    {"foul_detect_probability_delta_factor", "0"}, {"inertia_moment_delta_factor", "25"},
    {"kick_power_rate_delta_max", "0"}, {"kick_power_rate_delta_min", "0"}, {"kick_rand_delta_factor", "1"},
    {"kickable_margin_delta_max", "0.1"}, {"kickable_margin_delta_min", "-0.1"},
    {"new_dash_power_rate_delta_max", "0.0008"}, {"new_dash_power_rate_delta_min", "-0.0012"},
    {"new_stamina_inc_max_delta_factor", "-6000"}, {"player_decay_delta_max", "0.1"},
    {"player_decay_delta_min", "-0.1"}, {"player_size_delta_factor", "-100"},
    {"player_speed_max_delta_max", "0"}, {"player_speed_max_delta_min", "0"}, {"player_types", "18"},
    {"pt_max", "1"}, {"random_seed", "-1"}, {"stamina_inc_max_delta_factor", "0"}, {"subs_max", "3"},
};

// Takes the table as an array reference, so the compiler works out N and tables of different
// lengths need no separate count. A pointer parameter would lose the length, and the range loop
// would not compile.
template <size_t N>
std::string param_message(const char* head, const Param (&table)[N]) {
  // The tables are constant, so pointers to their rows are sorted instead of the rows. They stay
  // valid because the tables live as long as the program.
  std::vector<const Param*> sorted;
  for (const Param& p : table) sorted.push_back(&p);
  // The names are compared as std::string because < on two char pointers would compare addresses.
  // The order is by character code, where '_' comes before the small letters: catch_ban_cycle
  // precedes catchable_area_l, and quantize_step precedes quantize_step_l.
  std::sort(sorted.begin(), sorted.end(),
            [](const Param* a, const Param* b) { return std::string(a->name) < std::string(b->name); });
  std::string out = "(";
  out += head;
  out += ' ';
  for (const Param* p : sorted) {
    out += '(';
    out += p->name;
    out += ' ';
    out += p->value;
    out += ')';
  }
  out += ')';
  return out;
}

}  // namespace

View_Layout view_layout_for(double client_version) {
  if (client_version >= 14.0) return view_v14;
  if (client_version >= 13.0) return view_v13;
  return view_v8;
}

// Adds to whatever *out already holds, without clearing it. The goals are literal text that
// repeats kPitchHalfLength, so a change to that constant has to be made here too.
void append_view_objects(std::string* out, const Match& match, View_Layout layout) {
  out->append("((g r) 52.5 0) ((g l) -52.5 0) ((b) ");
  const Ball& b = match.ball();
  append_real(out, b.pos.x);
  out->push_back(' ');
  append_real(out, b.pos.y);
  out->push_back(' ');
  append_real(out, b.vel.x);
  out->push_back(' ');
  append_real(out, b.vel.y);
  out->push_back(')');
  for (int side = 0; side < 2; ++side) {
    // Shirt numbers start at 1 because Match::player subtracts one to index its array. All 22
    // players are written in every view, whatever their cards or state, so a client can rely on
    // the count and the order.
    for (int unum = 1; unum <= kTeamSize; ++unum) append_player(out, match, match.player(side, unum), layout);
  }
}

std::string see_global(const Match& match, View_Layout layout) {
  std::string out;
  // Only a hint that saves reallocations while the string is built; a longer view still grows it
  // as needed.
  out.reserve(1800);
  out.append("(see_global ");
  append_int(&out, match.time());
  out.push_back(' ');
  append_view_objects(&out, match, layout);
  out.push_back(')');
  return out;
}

// For the same match state and layout this carries exactly the objects of see_global, so a change
// to the object format reaches both messages.
std::string look_reply(const Match& match, View_Layout layout) {
  std::string out;
  out.reserve(1800);
  out.append("(ok look ");
  append_int(&out, match.time());
  out.push_back(' ');
  append_view_objects(&out, match, layout);
  out.push_back(')');
  return out;
}

std::string server_param_message() { return param_message("server_param", kServerParams); }

std::string player_param_message() { return param_message("player_param", kPlayerParams); }

// Returns one string per type, in the order the match stores them, rather than one joined text.
// The client version is handed on because player_type_message, not this function, chooses the
// layout.
std::vector<std::string> player_type_messages(const Match& match, double client_version) {
  std::vector<std::string> out;
  for (const Player_Type& t : match.player_types()) out.push_back(player_type_message(t, client_version));
  return out;
}

// The goalie mark follows from shirt number 1, while append_player uses the player's goalie flag,
// so the two messages agree only while number 1 is the goalie. The name is cut at 15 characters,
// the longest that parse_options accepts.
std::string clang_version_message(const Match& match, int side, int unum) {
  char text[96];
  std::snprintf(text, sizeof text, "(clang (ver (p \"%.15s\" %d%s) 7 8))", match.team_name(side).c_str(), unum,
                unum == 1 ? " goalie" : "");
  return text;
}

// The word is cut at 64 characters, which keeps the whole message below the 128 bytes even with
// the longest int. An overlong word thus loses its own tail and not the closing bracket.
std::string referee_hear(int time, const std::string& word) {
  char text[128];
  std::snprintf(text, sizeof text, "(hear %d referee %.64s)", time, word.c_str());
  return text;
}

// With the name cut at 15 characters and the text at 64, the longest message is 119 characters, so
// the buffer never cuts off the closing quote and bracket. The text is inserted without escaping,
// so it must not contain a double quote.
std::string player_hear(int time, const std::string& team, int unum, const std::string& text) {
  char out[160];
  std::snprintf(out, sizeof out, "(hear %d (p \"%.15s\" %d) \"%.64s\")", time, team.c_str(), unum, text.c_str());
  return out;
}

}  // namespace practice
