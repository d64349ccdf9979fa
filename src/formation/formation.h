// Formation library: the 22 post kinds, the posts file "./data/posts.conf"
// and the formation file "./data/formation.rf", and positioning built on them.
#ifndef KOLVADO_FORMATION_FORMATION_H
#define KOLVADO_FORMATION_FORMATION_H

#include <string>

#include "geometry/geometry.h"

namespace Coach_Formation {

// The kinds of post; each kind's keyword in both files is its enumerator name.
enum Player_Post {
  center_defense = 0,
  right_defense = 1,
  left_defense = 2,
  right_defense_back = 3,
  left_defense_back = 4,
  right_wing_defense = 5,
  left_wing_defense = 6,
  sweeper = 7,
  sweeper_back = 8,
  center_midfield = 9,
  right_midfield = 10,
  left_midfield = 11,
  defensive_midfield = 12,
  attacking_midfield = 13,
  right_wing = 14,
  left_wing = 15,
  striker = 16,
  center_attack = 17,
  right_attack = 18,
  left_attack = 19,
  right_wing_attack = 20,
  left_wing_attack = 21
};

const int post_kind_count = 22;    // kinds, and records in the post table
const int formation_capacity = 7;  // formations the table can hold
const int formation_slots = 10;    // field players of a formation
const int name_size = 20;          // post and formation names, with their zero byte
const int line_size = 500;         // file lines are read up to 499 characters

// Keyword of a kind ("striker"), or "" for a value outside 0 to 21.
const char* post_kind_name(Player_Post kind);

// One post description: base points by team mode, attraction factors towards
// the ball, the behind-the-ball rule and the band of x the post may use.
// A kind with no line in the posts file keeps these defaults: every point at
// the origin, no behind-the-ball rule, the band -52.5 to 52.5.
struct Post {
  char name[name_size];
  Player_Post post;
  TPoint base_pos;
  TPoint expanded_base_pos;
  TPoint h_expanded_base_pos;
  TPoint v_expanded_base_pos;
  TPoint integrated_base_pos;
  TPoint h_integrated_base_pos;
  TPoint v_integrated_base_pos;
  TPoint rear_attraction;     // per-axis factors on the ball while its x <= -20
  TPoint forward_attraction;  // per-axis factors on the ball while its x > -20
  bool behind_ball;
  float min_x;
  float max_x;

  Post();
};

// One named formation: a post kind and a mode (0 free, 1 restricted) for each
// of the ten slots. post_pointers refer into the owning TForm_Config's post
// table; a slot that its block never filled holds a null pointer.
struct TFormation {
  char name[name_size];
  Player_Post player_posts[formation_slots];
  Post* post_pointers[formation_slots];
  int player_modes[formation_slots];

  TFormation();
  // Both answer 0 for a slot outside 0 to 9.
  Player_Post player_post(int slot) const;
  int player_mode(int slot) const;
};

// The post table and the formations, both read from their files at
// construction. Neither file being there is reported and is not a stop; a
// malformed file prints its message and ends the process (status 1).
class TForm_Config {
 public:
  Post posts[post_kind_count];
  int formation_count;
  TFormation formations[formation_capacity];
  int current_formation_index;

  // Loads posts_path, then formation_path (the formation loader resolves its
  // kinds into the post table, so the order matters).
  explicit TForm_Config(const char* posts_path = "./data/posts.conf",
                        const char* formation_path = "./data/formation.rf");
  // The formations point into this object's own table; a copy would not.
  TForm_Config(const TForm_Config&) = delete;
  TForm_Config& operator=(const TForm_Config&) = delete;

  void load_posts_config_file();
  void load_formation_file();

  // A copy of the current formation; a blank record while none is loaded.
  TFormation get_current_formation() const;
  // Makes the first loaded formation named exactly name current.
  bool set_current_formation(const char* name);
  // Whether a formation has been loaded at all.
  bool has_formation() const { return formation_count > 0; }
  // The table's record for kind, or the first slot (striker) if none has it.
  Post* post_pointer(Player_Post kind);

  // By post kind: the table record (the first slot's if no slot has kind).
  Post post(Player_Post kind) const;
  TPoint base_pos(Player_Post kind) const;
  TPoint expanded_base_pos(Player_Post kind) const;
  TPoint v_expanded_base_pos(Player_Post kind) const;
  TPoint h_expanded_base_pos(Player_Post kind) const;
  TPoint integrated_base_pos(Player_Post kind) const;
  TPoint h_integrated_base_pos(Player_Post kind) const;
  TPoint v_integrated_base_pos(Player_Post kind) const;
  bool behind_ball(Player_Post kind) const;
  float min_x(Player_Post kind) const;
  float max_x(Player_Post kind) const;
  // 0 defending (kinds 0 to 8), 1 midfield (9 to 15), 2 attacking (16 to 21),
  // -1 for a value outside 0 to 21.
  int general_task(Player_Post kind) const;

  // By slot of the current formation. Outside 0 to 9 (and for every slot
  // while no formation is loaded or the slot was never filled): post() gives
  // the record of slot 0 (the table's first record if that has none either),
  // points (0, 0), behind_ball false, min_x -50, max_x 50.
  Post post(int slot) const;
  TPoint base_pos(int slot) const;
  TPoint expanded_base_pos(int slot) const;
  TPoint v_expanded_base_pos(int slot) const;
  TPoint h_expanded_base_pos(int slot) const;
  TPoint integrated_base_pos(int slot) const;
  TPoint h_integrated_base_pos(int slot) const;
  TPoint v_integrated_base_pos(int slot) const;
  bool behind_ball(int slot) const;
  float min_x(int slot) const;
  float max_x(int slot) const;

  // Scanning helpers of both loaders, on a cursor into one line. Blanks are
  // space characters; a line end is "\n", "\r" or the zero byte.
  static void pass_spaces(char** cursor);
  // Skips blanks, then copies up to a blank, ")" or the line end (not
  // consumed) into out, cut to out_size - 1 characters. Returns the length of
  // the whole word, so a result of out_size or more means it was cut.
  static int get_string(char** cursor, char* out, int out_size);
  // Reads one number up to a blank, "," ")" or the line end; with skip, steps
  // over that delimiter (never past the line end); then skips blanks. A cursor
  // at the line end stops the process with "Illegal getfloat...Aborting....".
  static float get_float(char** cursor, bool skip);
  // Reads one decimal integer up to a blank, ")" "}" or the end of the text;
  // with skip, steps over that delimiter and skips blanks.
  static int get_integer(char** cursor, bool skip);

 protected:
  // The record that slot of the current formation refers to, or null.
  const Post* slot_post(int slot) const;

 private:
  std::string posts_path_;
  std::string formation_path_;

  void store_post_line(char* line);
  void read_post_line(char* line, TFormation* formation, int slot);
};

// Team mode: which of a post's seven base points is used.
enum Integrity {
  base = 0,
  integrated = 1,
  v_integrated = 2,
  h_integrated = 3,
  expanded = 4,
  v_expanded = 5,
  h_expanded = 6
};

const int team_mode_count = 7;
// Name of a team mode ("h_expanded"), or "" outside 0 to 6.
const char* team_mode_name(Integrity mode);

// Target positions of the current formation's slots: base point by team mode,
// plus attraction towards the ball, limited to the post's band of x.
class TPositioning : public TForm_Config {
 public:
  Integrity team_mode;

  explicit TPositioning(const char* posts_path = "./data/posts.conf",
                        const char* formation_path = "./data/formation.rf");

  Integrity current_team_mode() const { return team_mode; }
  // A mode outside 0 to 6 is refused: false, and the mode is unchanged.
  bool set_team_mode(Integrity mode);

  // The post's base point for the team mode; (0, 0) for a slot with no post.
  TPoint get_current_base(int slot) const;
  // (0, 52) for a slot outside 0 to 9.
  TPoint calc_position_by_attraction(int slot, TPoint ball_pos) const;
  TPoint calc_position_by_attraction(int slot, TPoint ball_pos, TPoint given_base) const;
  // x clamped into the post's band; x unchanged for a slot outside 0 to 9.
  float limit_min_max(int slot, float x) const;
  // (-50, 0) for a slot outside 0 to 9. Behind the ball: x - 5 and the
  // ball's x, the smaller; with a given base, x and the ball's x.
  TPoint get_position(int slot, TPoint ball_pos) const;
  TPoint get_position(int slot, TPoint ball_pos, TPoint given_base) const;
  bool is_post(Player_Post kind) const;
};

// Player numbers on top of the slots: player n takes slot task[n] (n - 2 at
// first, so the goalie, player 1, holds no slot), and two players can swap.
class TLQP : public TPositioning {
 public:
  int task[12];  // indexed by player number 1 to 11; task[0] is not used

  explicit TLQP(const char* posts_path = "./data/posts.conf",
                const char* formation_path = "./data/formation.rf");

  // Swaps the tasks of players a and b, both 1 to 11; false otherwise.
  bool change_task(int a, int b);

  // These take a player number; for n outside 2 to 11 they answer (-50, 0).
  TPoint calc_position_by_attraction(int n, TPoint ball_pos) const;
  TPoint get_position(int n, TPoint ball_pos) const;
  TPoint get_position(int n, TPoint ball_pos, TPoint given_base) const;
  TPoint get_current_base(int n) const;
  // x unchanged for n outside 2 to 11.
  float limit_min_max(int n, float x) const;
  // The record of player n's slot; for n outside 1 to 11 (or a player with
  // no slot) the record of slot 0.
  using TForm_Config::post;
  Post post(int n) const;
  using TForm_Config::general_task;
  int general_task(int n) const;
  // Takes a slot, not a player number.
  TPoint get_post_position(int slot, TPoint ball_pos) const;

 private:
  int slot_of(int n) const;
};

}  // namespace Coach_Formation

#endif
