// The records of the behaviour statistics: team counters, per-player event
// lists, the pass, shot and dribble records, their linked lists and the grid
// cell under which each event's start and end point are filed.
#ifndef KOLVADO_SBE_SBE_RECORDS_H
#define KOLVADO_SBE_SBE_RECORDS_H

#include <cstdio>
#include <string>
#include <vector>

#include "config/config.h"
#include "geometry/geometry.h"
#include "parser/types.h"

// A run of consecutive cycles, first to last.
struct Cycle_Run {
  int first;
  int last;
  int cycles;  // counted in the run (a cycle seen twice counts twice)
};

// Eight counters of one team; they only grow, except dec_pass() and
// dec_caught_shoot(). Beside
// them, when the cycle is given, the cycles counted in cycles_have_ball as
// runs and the cycles of the team's goals, for the timeline of the match.
class Team_Info {
 public:
  // Room for the runs and goals of a whole match, made once at the start so
  // that the per-cycle work does not grow them (a match has a few hundred
  // runs; more only grow the list, as the event records do).
  static const int kRunsReserved = 4096;
  static const int kGoalsReserved = 64;
  Team_Info() {
    ball_runs_.reserve(kRunsReserved);
    goal_cycles_.reserve(kGoalsReserved);
  }

  int pass_count() const { return pass_count_; }
  int success_pass_count() const { return success_pass_count_; }
  int caught_shoot_count() const { return caught_shoot_count_; }
  int goaled_shoot_count() const { return goaled_shoot_count_; }
  int dribble_count() const { return dribble_count_; }
  int kickabled_w_kick() const { return kickabled_w_kick_; }
  int kickabled() const { return kickabled_; }
  int cycles_have_ball() const { return cycles_have_ball_; }

  void add_pass_count() { ++pass_count_; }
  void add_success_pass_count() { ++success_pass_count_; }
  void add_caught_shoot_count() { ++caught_shoot_count_; }
  void add_goaled_shoot_count() { ++goaled_shoot_count_; }
  void add_dribble_count() { ++dribble_count_; }
  void add_kickabled_w_kick() { ++kickabled_w_kick_; }
  void add_kickabled() { ++kickabled_; }
  void add_cycles_have_ball() { ++cycles_have_ball_; }
  void add_cycles_have_ball(int cycle);
  const std::vector<Cycle_Run>& ball_runs() const { return ball_runs_; }
  // The score the team reached by this cycle; a new goal is noted at it.
  void note_score(int score, int cycle);
  const std::vector<int>& goal_cycles() const { return goal_cycles_; }
  // Takes back a pass that turned out to be a dribble.
  void dec_pass() { --pass_count_; }
  void dec_caught_shoot() { --caught_shoot_count_; }

 private:
  int pass_count_ = 0;
  int success_pass_count_ = 0;
  int caught_shoot_count_ = 0;
  int goaled_shoot_count_ = 0;
  int dribble_count_ = 0;
  int kickabled_w_kick_ = 0;
  int kickabled_ = 0;
  int cycles_have_ball_ = 0;
  std::vector<Cycle_Run> ball_runs_;
  std::vector<int> goal_cycles_;
};

// A cell of the coarse grid laid over the pitch. Cells are numbered row by
// row from the lower left corner (x = -52.5, y = -34), starting at 1: with
// 12 m by 5 m cells the centre spot is cell 59 and the upper right corner 126.
class TSBEGrid {
 public:
  TSBEGrid() = default;  // cell size unset (0): snapping then uses 12 by 5
  TSBEGrid(int cell_width_, int cell_height_) : cell_width(cell_width_), cell_height(cell_height_) {}
  // Cell width and height are the point's coordinates truncated towards zero.
  explicit TSBEGrid(TPoint size);

  void set_grid_coordinates(int cell_width_, int cell_height_);
  void set_grid_coordinates(TPoint size);
  // The cell size as (width, height).
  TPoint get_grid_coordinates() const;
  // The pitch the grid covers (105 by 68 unless set).
  void set_pitch(float length, float width);

  // Records p and returns the index of its cell (also stored). Points off the
  // pitch are clamped to it first; a point less than one metre above the
  // lower side line lies in row 0 and gets an index of 0 or below.
  int snap_to_grid(TPoint p);
  int snap_to_grid(double x, double y);
  int get_grid_index() const { return index; }
  TPoint get_grid_point() const { return point; }

  int cell_width = 0;   // metres along x
  int cell_height = 0;  // metres along y
  int index = 0;        // cell of the point last snapped
  TPoint point;         // the point last snapped, as given
  float pitch_length = 105.0f;
  float pitch_width = 68.0f;
};

class Player_Info;

// How a pass ended. pass_unfinished marks a record that is still pending or
// was replaced by a newer pass before it ended.
enum Pass_Outcome {
  pass_unfinished = -1,
  pass_stopped = 0,
  pass_offside = 1,
  pass_caught = 2,
  pass_to_ours = 3,
  pass_to_theirs = 4
};

// How a shot ended; shoot_unresolved while it is pending (or after a newer
// shot replaced it).
enum Shoot_Outcome {
  shoot_unresolved = -1,
  shoot_missed = 0,
  shoot_goaled = 1,
  shoot_offside = 2,
  shoot_caught = 3,
  // Made by the exact estimator only: a field player (or a goalie who did
  // not catch it) stopped the shot; play stopped for another reason.
  shoot_blocked = 4,
  shoot_stopped = 5
};

// Where a pass, shot or dribble started and ended, with the grid cell of
// each; the point setters also snap the matching grid.
struct Ball_Path {
  void set_start_point(TPoint p);
  TPoint get_start_point() const { return start_point; }
  void set_end_point(TPoint p);
  TPoint get_end_point() const { return end_point; }
  TSBEGrid get_start_grid() const { return start_grid; }
  TSBEGrid get_end_grid() const { return end_grid; }

  TPoint start_point;
  TPoint end_point;
  TSBEGrid start_grid;
  TSBEGrid end_grid;
};

// One pass. The grids take their cell size from the settings at construction
// (the defaults when config is null).
class Pass_Info : public Ball_Path {
 public:
  explicit Pass_Info(const TConfig* config);
  Pass_Info(const Pass_Info&) = delete;
  Pass_Info& operator=(const Pass_Info&) = delete;

  // Every field of other but the list link.
  void copy_fields(const Pass_Info& other);

  void set_sender_uniform(int uniform) { sender_uniform = uniform; }
  int get_sender_uniform() const { return sender_uniform; }
  void set_receiver_uniform(int uniform) { receiver_uniform = uniform; }
  int get_receiver_uniform() const { return receiver_uniform; }
  void set_sender(Player_Info* player) { sender = player; }
  Player_Info* get_sender() const { return sender; }
  int index() const { return list_index; }
  void set_index(int value) { list_index = value; }

  int outcome = pass_unfinished;  // Pass_Outcome
  int cycle = 0;                  // cycle in which the record was made
  int start_cycle = 0;            // cycle of the view with the ball last at the sender's feet
  int start_mode = before_kick_off;  // Play_Mode in that cycle
  int end_cycle = 0;              // cycle in which the pass ended
  int sender_uniform = 0;
  int receiver_uniform = 0;
  Player_Info* sender = nullptr;  // not owning
  int list_index = 0;         // 1-based place in its list when appended; never renumbered
  Pass_Info* next = nullptr;  // owned by the list
};

// One shot.
class Shoot_Info : public Ball_Path {
 public:
  explicit Shoot_Info(const TConfig* config);
  Shoot_Info(const Shoot_Info&) = delete;
  Shoot_Info& operator=(const Shoot_Info&) = delete;

  void set_shooter_uniform(int uniform) { shooter_uniform = uniform; }
  int get_shooter_uniform() const { return shooter_uniform; }
  void set_shooter(Player_Info* player) { shooter = player; }
  Player_Info* get_shooter() const { return shooter; }
  int index() const { return list_index; }
  void set_index(int value) { list_index = value; }

  int outcome = shoot_unresolved;  // Shoot_Outcome
  int cycle = 0;                   // cycle in which the shot was recorded
  int start_cycle = 0;             // cycle of the view with the ball last at the shooter's feet
  int start_mode = before_kick_off;  // Play_Mode in that cycle
  int end_cycle = 0;               // cycle in which the shot was resolved
  int catcher_uniform = 0;         // the goalie who had it, for a caught shot (or who blocked it)
  int catcher_team = our_team;     // Team_Value of that player
  int shooter_uniform = 0;
  Player_Info* shooter = nullptr;  // not owning
  int list_index = 0;
  Shoot_Info* next = nullptr;  // owned by the list
};

// One dribble: a pass that came back to its sender.
class Dribble_Info : public Ball_Path {
 public:
  explicit Dribble_Info(const TConfig* config);
  Dribble_Info(const Dribble_Info&) = delete;
  Dribble_Info& operator=(const Dribble_Info&) = delete;

  void set_dribbler_uniform(int uniform) { dribbler_uniform = uniform; }
  int get_dribbler_uniform() const { return dribbler_uniform; }
  void set_dribbler(Player_Info* player) { dribbler = player; }
  Player_Info* get_sender() const { return dribbler; }
  int index() const { return list_index; }
  void set_index(int value) { list_index = value; }

  int cycle = 0;  // cycle in which the dribble was recognised
  int start_cycle = 0;               // cycle of the view with the ball last at his feet
  int start_mode = before_kick_off;  // Play_Mode in that cycle
  int dribbler_uniform = 0;
  Player_Info* dribbler = nullptr;  // not owning
  int list_index = 0;
  Dribble_Info* next = nullptr;  // owned by the list
};

// A singly linked list that owns its records. Positions are 0-based; the
// index a record got when appended (its 1-based place then) is never
// renumbered. Walk it from head along next.
template <class Record>
class Event_List {
 public:
  explicit Event_List(const TConfig* config_ = nullptr) : config(config_) {}
  ~Event_List() { destroy_all(); }
  Event_List(const Event_List&) = delete;
  Event_List& operator=(const Event_List&) = delete;

  // Appends a new record and returns the new count.
  int add();
  // The record at position i, or null.
  Record* get(int i) const;
  // Removes and releases the record at position i (nothing when there is none).
  void destroy(int i);
  // Removes the record itself when it is in this list; true when it was.
  bool destroy_record(const Record* record);
  void destroy_all();

  int count = 0;
  Record* head = nullptr;
  Record* tail = nullptr;
  const TConfig* config;  // cell size of the records' grids
};

class Pass_Collection : public Event_List<Pass_Info> {
 public:
  explicit Pass_Collection(const TConfig* config_ = nullptr) : Event_List(config_) {}
  int add_pass() { return add(); }
  Pass_Info* get_pass(int i) const { return get(i); }
  void destroy_pass(int i) { destroy(i); }
  void destroy_all_passes() { destroy_all(); }
};

class Shoot_Collection : public Event_List<Shoot_Info> {
 public:
  explicit Shoot_Collection(const TConfig* config_ = nullptr) : Event_List(config_) {}
  int add_shoot() { return add(); }
  Shoot_Info* get_shoot(int i) const { return get(i); }
  void destroy_shoot(int i) { destroy(i); }
  void destroy_all_shoots() { destroy_all(); }
};

class Dribble_Collection : public Event_List<Dribble_Info> {
 public:
  explicit Dribble_Collection(const TConfig* config_ = nullptr) : Event_List(config_) {}
  int add_dribble() { return add(); }
  Dribble_Info* get_dribble(int i) const { return get(i); }
  void destroy_dribble(int i) { destroy(i); }
  void destroy_all_dribbles() { destroy_all(); }
};

// One player of one team with every pass, shot and dribble he made. The
// counters are kept in step with the lists.
class Player_Info {
 public:
  Player_Info() = default;
  Player_Info(const Player_Info&) = delete;
  Player_Info& operator=(const Player_Info&) = delete;

  // The settings (grid size), the world state (field side) and the current
  // cycle (stamped on new passes).
  void attach(const TConfig* config, const TInfo* info, const int* cycle);

  void set_side(Team_Value value) { side = value; }
  Team_Value get_side() const { return side; }
  void set_uniform(int value) { uniform = value; }
  int get_uniform() const { return uniform; }
  // The field side this player's team plays on.
  Team_Side get_side2() const;

  // Each appends a new record to its list, counts it and returns it.
  Pass_Info* add_sent_pass();
  Pass_Info* add_success_pass();
  Pass_Info* add_received_pass();
  Shoot_Info* add_shoot();
  Dribble_Info* add_dribble();

  Pass_Info* get_sent_pass(int i) const { return sent_passes.get_pass(i); }
  Pass_Info* get_success_pass(int i) const { return success_passes.get_pass(i); }
  Pass_Info* get_received_pass(int i) const { return received_passes.get_pass(i); }
  Shoot_Info* get_shoot(int i) const { return shoots.get_shoot(i); }
  Dribble_Info* get_dribble(int i) const { return dribbles.get_dribble(i); }

  int get_sent_passes_count() const { return sent_passes_count; }
  int get_success_passes_count() const { return success_passes_count; }
  int get_received_passes_count() const { return received_passes_count; }
  int get_shoot_count() const { return shoot_count; }
  int get_dribble_count() const { return dribble_count; }

  // Each removes the last record of its list (if any) and lowers the count.
  void delete_last_sent_pass();
  void delete_last_success_pass();
  void delete_last_received_pass();
  void delete_last_shoot();
  void delete_last_dribble();
  // Remove that very record (normally the last one) and lower the count;
  // nothing when it is not in the list.
  void delete_sent_pass(const Pass_Info* pass);
  void delete_shoot(const Shoot_Info* shot);

  Team_Value side = our_team;
  int uniform = 0;
  int received_passes_count = 0;
  int shoot_count = 0;
  int sent_passes_count = 0;
  int success_passes_count = 0;
  int dribble_count = 0;
  Pass_Collection sent_passes;
  Pass_Collection success_passes;
  Pass_Collection received_passes;  // not filled by the estimator
  Shoot_Collection shoots;
  Dribble_Collection dribbles;

 private:
  const TInfo* info_ = nullptr;
  const int* cycle_ = nullptr;
};

// ---- Event_List ----

template <class Record>
int Event_List<Record>::add() {
  Record* record = new Record(config);
  if (head == nullptr) {
    head = record;
  } else {
    tail->next = record;
  }
  tail = record;
  ++count;
  record->set_index(count);
  return count;
}

template <class Record>
Record* Event_List<Record>::get(int i) const {
  if (i < 0 || i > count - 1) return nullptr;
  Record* record = head;
  for (int k = 0; k < i && record != nullptr; ++k) record = record->next;
  return record;
}

template <class Record>
void Event_List<Record>::destroy(int i) {
  if (i < 0 || i > count - 1 || head == nullptr) return;
  Record* gone = nullptr;
  if (i == 0) {
    gone = head;
    head = head->next;
    if (head == nullptr) tail = nullptr;
  } else {
    Record* before = get(i - 1);
    gone = before->next;
    before->next = gone->next;
    if (gone == tail) tail = before;
  }
  delete gone;
  --count;
}

template <class Record>
bool Event_List<Record>::destroy_record(const Record* record) {
  if (record == nullptr) return false;
  if (tail == record) {  // the usual case
    destroy(count - 1);
    return true;
  }
  int position = 0;
  for (Record* r = head; r != nullptr; r = r->next, ++position) {
    if (r == record) {
      destroy(position);
      return true;
    }
  }
  return false;
}

template <class Record>
void Event_List<Record>::destroy_all() {
  Record* record = head;
  while (record != nullptr) {
    Record* next = record->next;
    delete record;
    record = next;
  }
  head = nullptr;
  tail = nullptr;
  count = 0;
}

// Both estimators' player records and pass log.

// Entry 0 of each array stands for no player: uniform 0, on its array's team.
void attach_team_records(Player_Info* ours, Player_Info* theirs, int entries, const TConfig* config,
                         const TInfo* info, const int* cycle);

// The pass log, created empty; null when it cannot be, which is said once
// through the log facade.
std::FILE* open_pass_log(TConfig* config, const char* path);

// One pass-log line "CYCLE 1" or "CYCLE 0", flushed at once so that a killed
// run loses no line. A failed write (a full disk or the like) is said once on
// standard error, noted among the config's output failures, and the log is
// closed (*file becomes null); the lines written so far stay.
void write_pass_log_line(TConfig* config, std::FILE** file, const std::string& path, int cycle, bool success);

// Closes the pass log at the end of the run (*file becomes null); a failed
// close is said and noted as a failed write is.
void close_pass_log(TConfig* config, std::FILE** file, const std::string& path);

#endif
