// The records of the behaviour statistics: grid snapping, the event records'
// set-up and the per-player lists.
#include "sbe/sbe_records.h"

#include <cerrno>
#include <cstring>

namespace {
// Cell size used when the settings give none, or one that is not positive.
const int kDefaultCellWidth = 12;
const int kDefaultCellHeight = 5;

// Truncates towards zero; anything that is not a number becomes 0.
int truncate_metres(float v) {
  // NaN, infinities and values beyond an int have no whole-metre value.
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
  return static_cast<int>(v);
}

// a / b rounded up, for a >= 0 and b > 0.
int divide_up(int a, int b) { return a / b + (a % b != 0 ? 1 : 0); }

// Gives a new record's grids the cell size and the pitch of the settings.
void set_up_grids(const TConfig* config, TSBEGrid* start, TSBEGrid* end) {
  const int width = config != nullptr ? config->SBE_grid_X : kDefaultCellWidth;
  const int height = config != nullptr ? config->SBE_grid_Y : kDefaultCellHeight;
  TSBEGrid* grids[2] = {start, end};
  for (TSBEGrid* grid : grids) {
    grid->set_grid_coordinates(width, height);
    if (config != nullptr) grid->set_pitch(config->pitch_length, config->pitch_width);
  }
}
}  // namespace

// ---- Team_Info ----

void Team_Info::add_cycles_have_ball(int cycle) {
  ++cycles_have_ball_;
  // The step after the run's last one, written so that no cycle (the
  // server's time is any integer it sends) overflows.
  if (!ball_runs_.empty() && (ball_runs_.back().last == cycle || (cycle > ball_runs_.back().last &&
                                                                  cycle - 1 == ball_runs_.back().last))) {
    ball_runs_.back().last = cycle;
    ++ball_runs_.back().cycles;
  } else {
    ball_runs_.push_back({cycle, cycle, 1});
  }
}

void Team_Info::note_score(int score, int cycle) {
  while (static_cast<int>(goal_cycles_.size()) < score) goal_cycles_.push_back(cycle);
}

// ---- TSBEGrid ----

TSBEGrid::TSBEGrid(TPoint size) { set_grid_coordinates(size); }

void TSBEGrid::set_grid_coordinates(int cell_width_, int cell_height_) {
  cell_width = cell_width_;
  cell_height = cell_height_;
}

void TSBEGrid::set_grid_coordinates(TPoint size) {
  set_grid_coordinates(truncate_metres(size.x), truncate_metres(size.y));
}

TPoint TSBEGrid::get_grid_coordinates() const {
  return TPoint(static_cast<float>(cell_width), static_cast<float>(cell_height));
}

void TSBEGrid::set_pitch(float length, float width) {
  pitch_length = length;
  pitch_width = width;
}

// The point is moved to pitch coordinates with the origin at the lower left
// corner, clamped to the pitch and truncated to whole metres; columns and
// rows are counted from 1, a partly covered cell counting whole.
int TSBEGrid::snap_to_grid(TPoint p) {
  point = p;
  float qx = p.x + pitch_length / 2.0f;
  float qy = p.y + pitch_width / 2.0f;
  if (!(qx >= 0.0f)) qx = 0.0f;  // also a point that is not a number
  if (!(qy >= 0.0f)) qy = 0.0f;
  if (qx > pitch_length) qx = pitch_length;
  if (qy > pitch_width) qy = pitch_width;
  const int tx = truncate_metres(qx);
  const int ty = truncate_metres(qy);
  // A cell size that is not positive (the settings refuse one) falls back to
  // the default rather than dividing by it.
  const int width = cell_width > 0 ? cell_width : kDefaultCellWidth;
  const int height = cell_height > 0 ? cell_height : kDefaultCellHeight;
  const int column = divide_up(tx, width);
  const int row = divide_up(ty, height);
  const int columns = divide_up(truncate_metres(pitch_length > 0.0f ? pitch_length : 0.0f), width);
  index = (row - 1) * columns + column;
  return index;
}

int TSBEGrid::snap_to_grid(double x, double y) {
  return snap_to_grid(TPoint(static_cast<float>(x), static_cast<float>(y)));
}

// ---- event records ----

Pass_Info::Pass_Info(const TConfig* config) { set_up_grids(config, &start_grid, &end_grid); }

void Pass_Info::copy_fields(const Pass_Info& other) {
  outcome = other.outcome;
  cycle = other.cycle;
  start_cycle = other.start_cycle;
  start_mode = other.start_mode;
  end_cycle = other.end_cycle;
  sender_uniform = other.sender_uniform;
  receiver_uniform = other.receiver_uniform;
  sender = other.sender;
  start_point = other.start_point;
  end_point = other.end_point;
  start_grid = other.start_grid;
  end_grid = other.end_grid;
  list_index = other.list_index;
}

void Ball_Path::set_start_point(TPoint p) {
  start_point = p;
  start_grid.snap_to_grid(p);
}

void Ball_Path::set_end_point(TPoint p) {
  end_point = p;
  end_grid.snap_to_grid(p);
}

Shoot_Info::Shoot_Info(const TConfig* config) { set_up_grids(config, &start_grid, &end_grid); }

Dribble_Info::Dribble_Info(const TConfig* config) { set_up_grids(config, &start_grid, &end_grid); }

// ---- Player_Info ----

void Player_Info::attach(const TConfig* config, const TInfo* info, const int* cycle) {
  info_ = info;
  cycle_ = cycle;
  sent_passes.config = config;
  success_passes.config = config;
  received_passes.config = config;
  shoots.config = config;
  dribbles.config = config;
}

Team_Side Player_Info::get_side2() const {
  const Team_Side ours = info_ != nullptr ? info_->side : side_left;
  if (side == our_team) return ours;
  return ours == side_left ? side_right : side_left;
}

Pass_Info* Player_Info::add_sent_pass() {
  ++sent_passes_count;
  Pass_Info* pass = sent_passes.get_pass(sent_passes.add_pass() - 1);
  pass->cycle = cycle_ != nullptr ? *cycle_ : 0;
  return pass;
}

Pass_Info* Player_Info::add_success_pass() {
  ++success_passes_count;
  Pass_Info* pass = success_passes.get_pass(success_passes.add_pass() - 1);
  pass->cycle = cycle_ != nullptr ? *cycle_ : 0;
  return pass;
}

Pass_Info* Player_Info::add_received_pass() {
  ++received_passes_count;
  return received_passes.get_pass(received_passes.add_pass() - 1);
}

Shoot_Info* Player_Info::add_shoot() {
  ++shoot_count;
  return shoots.get_shoot(shoots.add_shoot() - 1);
}

Dribble_Info* Player_Info::add_dribble() {
  ++dribble_count;
  return dribbles.get_dribble(dribbles.add_dribble() - 1);
}

// The delete-last operations lower the counter only when there was a record,
// so counters and lists never drift apart.
void Player_Info::delete_last_sent_pass() {
  if (sent_passes.count == 0) return;
  sent_passes.destroy_pass(sent_passes.count - 1);
  --sent_passes_count;
}

void Player_Info::delete_last_success_pass() {
  if (success_passes.count == 0) return;
  success_passes.destroy_pass(success_passes.count - 1);
  --success_passes_count;
}

void Player_Info::delete_last_received_pass() {
  if (received_passes.count == 0) return;
  received_passes.destroy_pass(received_passes.count - 1);
  --received_passes_count;
}

void Player_Info::delete_last_shoot() {
  if (shoots.count == 0) return;
  shoots.destroy_shoot(shoots.count - 1);
  --shoot_count;
}

void Player_Info::delete_last_dribble() {
  if (dribbles.count == 0) return;
  dribbles.destroy_dribble(dribbles.count - 1);
  --dribble_count;
}

void Player_Info::delete_sent_pass(const Pass_Info* pass) {
  if (sent_passes.destroy_record(pass)) --sent_passes_count;
}

void Player_Info::delete_shoot(const Shoot_Info* shot) {
  if (shoots.destroy_record(shot)) --shoot_count;
}

void attach_team_records(Player_Info* ours, Player_Info* theirs, int entries, const TConfig* config,
                         const TInfo* info, const int* cycle) {
  for (int i = 0; i < entries; ++i) {
    ours[i].attach(config, info, cycle);
    ours[i].set_uniform(i);
    ours[i].set_side(our_team);
    theirs[i].attach(config, info, cycle);
    theirs[i].set_uniform(i);
    theirs[i].set_side(their_team);
  }
}

std::FILE* open_pass_log(TConfig* config, const char* path) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    char text[512];
    std::snprintf(text, sizeof text, "pass log disabled: cannot open %s: %s", path, std::strerror(errno));
    config->rlog(text, true);
  }
  return file;
}

namespace {
void pass_log_failed(TConfig* config, const std::string& path, int error) {
  std::fprintf(stderr, "coach: cannot write the pass log %s: %s; the later passes are not logged\n", path.c_str(),
               std::strerror(error));
  config->note_output_failure(path, std::strerror(error));
}
}  // namespace

void write_pass_log_line(TConfig* config, std::FILE** file, const std::string& path, int cycle, bool success) {
  if (*file == nullptr) return;
  const bool written = std::fprintf(*file, success ? "%d 1\n" : "%d 0\n", cycle) > 0;
  if (written && std::fflush(*file) == 0) return;
  const int error = errno;
  pass_log_failed(config, path, error);
  std::fclose(*file);
  *file = nullptr;
}

void close_pass_log(TConfig* config, std::FILE** file, const std::string& path) {
  if (*file == nullptr) return;
  const bool failed = std::ferror(*file) != 0;
  const int closed = std::fclose(*file);
  const int error = errno;
  *file = nullptr;
  if (failed || closed != 0) pass_log_failed(config, path, closed != 0 ? error : EIO);
}
