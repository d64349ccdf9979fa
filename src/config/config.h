// The settings record of the coach: every tunable value with its default,
// the command line, the configuration file "coach.conf" with its key table,
// and the log facade that obeys the log settings.
#ifndef KOLVADO_CONFIG_CONFIG_H
#define KOLVADO_CONFIG_CONFIG_H

#include <cstdio>
#include <string>
#include <vector>

#include "geometry/geometry.h"

// Size of every text setting: up to 29 characters and the terminating NUL.
const int kConfigTextSize = 30;

// Which estimator makes the behaviour statistics (key statistics_mode):
// classic reads the ball and the players' positions of client version 8
// views; exact also reads who kicked and tackled from the views of later
// client versions and each player's type.
enum Statistics_Mode { statistics_classic = 0, statistics_exact = 1 };

// How the coach picks its own players' types before the first kick-off (key
// assign_types): not at all; by the worth model and the roles read from the
// players' places; the ten fastest to the field players, the fastest forward;
// distinct types drawn at random. Any value but off also has the opponents'
// types found from the views and, with tell_types on, told to our players.
enum Assign_Types { assign_types_off = 0, assign_types_model = 1, assign_types_naive = 2, assign_types_random = 3 };

// The roles and the features of the type worth model: the weight of feature
// F for role R is the key type_weight_R_F (see docs/player_types.md).
enum Type_Role { role_goalie = 0, role_defender = 1, role_midfielder = 2, role_forward = 3 };
const int kTypeRoles = 4;
enum Type_Feature {
  feature_speed = 0,       // real top speed
  feature_accel = 1,       // speed gained by one full dash from a stand
  feature_stamina = 2,     // stamina left over per cycle at top speed
  feature_kick_area = 3,   // kickable area
  feature_kick_noise = 4,  // kick_rand, lower is better
  feature_turn = 5,        // inertia_moment, lower is better
  feature_catch = 6        // the goalie's catchable area
};
const int kTypeFeatures = 7;
// Names in the keys, by role and by feature.
extern const char* const kTypeRoleNames[kTypeRoles];
extern const char* const kTypeFeatureNames[kTypeFeatures];
// The default weights of the worth model (docs/player_types.md).
void set_default_type_weights(float (&weights)[kTypeRoles][kTypeFeatures]);

class TConfig {
 public:
  // Team and log settings.
  char team_name[kConfigTextSize];
  int flush_freq;
  bool print_on_screen;
  bool error_on_screen;
  bool save_log;
  char rlog_file[kConfigTextSize];
  char rerr_file[kConfigTextSize];

  // Tuning values named after a player's kicking and dashing; stored only.
  float overlap_on_field_scan;
  float power_buffer;
  int ball_stop_power;
  float turnball_worry_dist;
  float kick_min_dir;
  float max_ignore_vel;
  float max_turn_kick_pow;
  float kick_factor;
  float hard_kick_dist_buffer;
  float quick_kick_max_angle;
  float hardest_kick_max_angle;
  float fastest_dash_power;
  float fast_dash_power;
  float moderate_dash_power;
  float slow_dash_power;
  float slowest_dash_power;
  float run_buffer;
  float collision_buffer;
  float go_to_point_ignore_angle;
  int my_intercept_step;
  float no_turn_max_cycle_diff;
  float hard_kick_angle_buffer;
  float hard_kick_ignore_angle;
  float hard_kick_back_buffer;
  float safe_dribble_ball_dist;

  // Fixed pitch measures (no key).
  float pitch_length;
  float pitch_width;
  float goal_area_length;

  // Simulator parameters under the simulator's own names.
  float goal_width;
  float player_size;
  float player_decay;
  float player_rand;
  float player_weight;
  float player_speed_max;
  float stamina_max;
  float stamina_inc_max;
  float recover_dec_thr;
  float recover_min;
  float recover_dec;
  float effort_dec_thr;
  float effort_min;
  float effort_dec;
  float effort_inc_thr;
  float effort_inc;
  float ball_size;
  float ball_decay;
  float ball_rand;
  float ball_weight;
  float ball_speed_max;
  float ball_accel_max;
  float dash_power_rate;
  float kick_power_rate;
  float kickable_margin;
  float kickable_area;  // derived: kickable_margin + ball_size + player_size
  float catch_probability;
  float catchable_area_l;
  float catchable_area_w;
  float maxpower;
  float minpower;
  float maxmoment;
  float minmoment;
  float visible_angle;
  float visible_distance;
  float audio_cut_dist;
  float quantize_step;
  float quantize_step_l;
  float ckick_margin;
  float wind_dir;
  float wind_force;
  float wind_rand;
  bool wind_none;
  bool wind_random;
  int half_time;
  int SBE_grid_X;
  int SBE_grid_Y;
  int coach_port;
  int simulator_step;
  int send_step;
  int recv_step;
  int say_msg_size;
  int hear_max;
  int hear_inc;
  int hear_decay;
  int catch_ban_cycle;
  bool coach;
  bool coach_w_referee;
  bool use_offside;
  bool forbid_kick_off_offside;
  char log_file[kConfigTextSize];
  char record[kConfigTextSize];
  bool record_log;
  int record_version;
  char replay[kConfigTextSize];
  bool verbose;
  bool send_log;
  float offside_active_area_size;
  float inertia_moment;
  int goalie_max_moves;
  float maxneckmoment;
  float minneckmoment;
  float maxneckang;
  float minneckang;
  int say_coach_cnt_max;
  int say_coach_msg_size;
  int send_vi_step;
  int sense_body_step;
  float offside_kick_margin;
  bool record_messages;
  float player_accel_max;
  float kick_rand;
  int clang_win_size;
  int clang_define_win;
  int clang_meta_win;
  int clang_advice_win;
  int clang_info_win;
  int clang_mess_delay;
  int clang_mess_per_cycle;
  bool log_times;
  int start_goal_l;
  int start_goal_r;
  bool fullstate_l;
  bool fullstate_r;

  // Heterogeneous player parameters; stored only.
  int player_types;
  int subs_max;
  int pt_max;  // no key; written only by the player_param reader
  float player_speed_max_delta_min;
  float player_speed_max_delta_max;
  float stamina_inc_max_delta_factor;
  float player_decay_delta_min;
  float player_decay_delta_max;
  float inertia_moment_delta_factor;
  float dash_power_rate_delta_min;
  float dash_power_rate_delta_max;
  float player_size_delta_factor;
  float kickable_margin_delta_min;
  float kickable_margin_delta_max;
  float kick_rand_delta_factor;
  float extra_stamina_delta_min;
  float extra_stamina_delta_max;
  float effort_min_delta_factor;
  float effort_max_delta_factor;

  // Heterogeneous player types, 11 numbers each, indexed by type id 0..6
  // (filled by the player_type reader of the parser, which nothing routes).
  float player_type_params[7][11];

  // The server link's host and port as configured (keys "server", "port").
  // The link copies them when it is set up.
  char server[kConfigTextSize];
  int port;
  bool port_configured;  // a "port" line was read: it wins over the defaults
  bool kolvado_config_file;

  // Set by the command-line word "-offline": connect as the trainer.
  bool offline;

  // Write the event table and the match summary at the end of the run.
  bool export_stats;

  // Write the ball and every player as read from each view to
  // ./datacomp/world.txt (a check of the view reader against a game log).
  bool world_dump;

  // The estimator of the behaviour statistics (Statistics_Mode).
  int statistics_mode;
  // A settings line or the command line's "--statistics-mode" chose it
  // (a replay takes the exact mode otherwise).
  bool statistics_mode_configured;
  // A word of the command line with a value it does not take, or (in a live
  // run) an unknown option of two dashes, as a message; null when there is
  // none. A live run ends on it with exit status 2 before anything is sent.
  const char* command_line_problem;

  // Our players' types (Assign_Types), the weights of the worth model by
  // role and feature (keys type_weight_ROLE_FEATURE), the seed of the random
  // choice (0: from the clock), substitutions of tired players late in a
  // half, and the last read of the heterogeneous rules: whether type 0 may be
  // used by any number of players (player_param allow_mult_default_type).
  int assign_types;
  float type_weights[kTypeRoles][kTypeFeatures];
  // The role of each uniform number 1..11 as the settings give it (keys
  // role_N, a Type_Role), kNoRoleSetting where none is given: the choice
  // then reads it from where the player stands before the kick-off.
  static constexpr int kNoRoleSetting = -1;
  int role_settings[12];
  int type_seed;
  bool substitutions;
  // Substitutions from this cycle on (of the second half; in both halves
  // the first half's from this cycle less a half), and in which halves: 2
  // the second only, 12 both (one of the subs in the first half).
  int substitution_from;
  int substitution_halves;
  int allow_mult_default_type;
  // Tell our players the opponents' types, as found from the views, in the
  // freeform message "(pt ...)"; only with assign_types other than off.
  bool tell_types;
  // Find the opponents' types from the views even with assign_types off
  // (report and export only; nothing is sent).
  bool identify_types;
  // The opponents' types are followed: identify_types on or assign_types
  // other than off. The parser then also reads the server's parameters, its
  // player types and the type changes.
  bool follows_types() const { return identify_types || assign_types != assign_types_off; }
  // The "(pt ...)" message goes to our players.
  bool tells_types() const { return tell_types && assign_types != assign_types_off; }

  // What went wrong while the settings were read, one entry per message as
  // printed (without its line end), e.g. "coach.conf: illegal line :
  // statistics_mode bogus (statistics_mode takes classic or exact)": the
  // illegal lines and the named files that could not be opened. Kept for
  // runs whose start-up output is out of sight (coach --log repeats them for
  // each match).
  // At most the first 64 are kept; config_problem_count counts them all.
  std::vector<std::string> config_problems;
  size_t config_problem_count = 0;
  // config_problems on one line: the first few joined by "; ", then how many
  // more there are; empty when there are none.
  std::string config_problems_text() const;

  TConfig();
  ~TConfig();
  TConfig(const TConfig&) = delete;
  TConfig& operator=(const TConfig&) = delete;

  // Stores every default and computes kickable_area.
  void init_config();
  // Command line, then the configuration file, then kickable_area.
  void get_config(int argc, char** argv);
  // Reads one configuration file with the messages of the default file.
  // Returns false (after printing the can't-open lines) when it cannot be
  // opened.
  bool read_config_file(const char* name);
  // Reads the file named after "-file": "file NAME opened :" and its lines,
  // or the can't-open line. Returns false when it cannot be opened.
  bool read_named_config_file(const char* name);
  // Prints "file NAME opened :", applies every line of an open file (reads
  // of at most 99 characters) and recomputes kickable_area. The illegal
  // lines go into config_problems under NAME.
  void read_config_stream(FILE* file, const char* name);
  // Applies one line as read from the file (at most 99 characters); reports
  // it as illegal when it is (for a choice key the message also names the
  // key's words) and adds the message to config_problems. Returns true when
  // the line set a field or was skipped as a comment or empty line. Colons
  // in the line become blanks.
  bool apply_config_line(char* line);
  void compute_kickable_area();
  // The port to use when none was configured: online coach or trainer.
  int default_port() const { return offline ? 6001 : 6002; }

  // Log facade. Texts logged with flag true are meant for the user and
  // always reach standard output; every other text follows print_on_screen /
  // save_log (log texts) and error_on_screen / save_log (error texts).
  void rlog(const char* text, bool flag);
  void rlog(const char* text);
  void rlog(const char* text, int value);
  void rlog(const char* text, int value, bool flag);
  void rlog(const char* text, float value);
  void rlog(const char* text, float value, bool flag);
  void rlog(const char* text, double value);
  void rlog(const char* text, const char* text2);
  void rlog(const char* text, const char* text2, bool flag);
  void rlog(const char* text, TPoint point, bool flag);
  void rlog(const char* text, int value, TPoint point, bool flag);
  void rlog(const char* text, int value, float value2);
  void rlog(const char* text, int value, int value2);
  void rerror(const char* text, bool flag);
  void rerror(const char* text);
  void rerror(const char* text, int value);
  void rerror(const char* text, int value, bool flag);
  void rerror(const char* text, float value);
  void rerror(const char* text, float value, bool flag);
  void rerror(const char* text, const char* text2);
  void rerror(const char* text, const char* text2, bool flag);
  // Flushes and closes the log files (at the end of the run).
  void close_log_files();

  // Output files that could not be written in full. Each writer says so on
  // standard error where it happens and notes it here as "FILE: REASON"; a
  // run with one ends with a failure status.
  void note_output_failure(const std::string& file, const std::string& reason);
  const std::vector<std::string>& output_failures() const { return output_failures_; }

 private:
  void add_config_problem(const std::string& text);
  bool log_wanted(bool flag) const { return flag || print_on_screen || save_log; }
  bool error_wanted(bool flag) const { return flag || error_on_screen || save_log; }
  void write_line(FILE** file, const char* name, int* lines, bool* failed, const char* text, bool to_stdout);

  FILE* rlog_stream_ = nullptr;
  FILE* rerr_stream_ = nullptr;
  int rlog_lines_ = 0;
  int rerr_lines_ = 0;
  // A log file that could not be opened or written: said once, not tried again.
  bool rlog_failed_ = false;
  bool rerr_failed_ = false;
  std::vector<std::string> output_failures_;
  // The text command_line_problem points to when it names a word.
  char command_line_problem_text_[512] = {};
};

// The command line's words beside the settings.
//
// The usage: every mode of the coach with its words and options.
extern const char kCoachUsage[];
// Whether the command line asks for the usage: "--help" or "-h" as a word of
// its own, not as the name after "-file" nor, with "--log", as the value of
// one of its options.
bool asks_for_help(int argc, char** argv);
// For a live run (online coach or trainer): one line on standard error for
// each word the coach does not take; the word is ignored all the same. An
// unknown word of two dashes ("--lgo") is no such word: it is a mistyped
// option, and TConfig::get_config makes it a command-line problem.
void report_unknown_words(int argc, char** argv);

#endif
