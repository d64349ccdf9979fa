// Replays a real match for the stamina estimator: the game log (.rcg) gives
// the views of our team (positions, velocities, bodies, types) and the truth
// of every player's stamina, recovery and capacity in every show; the text
// log (.rcl) gives every say of our players, heard by the coach in the step
// it was sent in. Prints the mean absolute errors of the estimates against
// the truth over every player and show.
//
//   stamina_accuracy MATCH.rcg MATCH.rcl [--team NAME] [--no-say] [--csv FILE]
//   stamina_accuracy MATCH.rcg --coach STAMINA.CSV [--team NAME]
//
// With --coach the estimates are the live coach's own (its datacomp/
// stamina.csv: cycle,unum,stamina,recovery,capacity, a row per player seen
// and cycle), measured against the last show of each cycle; the line ends
// with the players and cycles the coach gave no row for (missing N).
//
// Exit status 0, 1 for a log that cannot be read, 2 for bad arguments.
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "stamina/say_codec.h"
#include "stamina/stamina_model.h"

namespace {

using stamina::Player_View;
using stamina::Stamina_Estimator;
using stamina::Stamina_Mode;
using stamina::Stamina_Params;
using stamina::Stamina_Type;

// Shirt numbers run from 1 to kPlayers; the arrays in this tool hold number unum at index unum -
// 1.
const int kPlayers = Stamina_Estimator::kPlayers;

// The value of "(KEY VALUE)" in a line; false where the key is missing.
bool param(const std::string& line, const char* key, double* value) {
  // The opening parenthesis and the closing space make the whole key match: "(effort_dec " is not
  // found in "(effort_dec_thr 0.3)".
  const std::string pattern = std::string("(") + key + " ";
  const std::size_t at = line.find(pattern);
  if (at == std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(line.c_str() + at + pattern.size(), &end);
  // Text that is no number, or not a finite one, leaves *value as it was. The readers below rely
  // on this to keep their defaults, and so they ignore the result.
  if (end == line.c_str() + at + pattern.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// Fills the estimator's parameters from one server_param line. A key the line lacks keeps the
// value already in *p.
void read_params(const std::string& line, Stamina_Params* p) {
  param(line, "stamina_max", &p->stamina_max);
  param(line, "stamina_capacity", &p->stamina_capacity);
  param(line, "recover_dec_thr", &p->recover_dec_thr);
  param(line, "recover_dec", &p->recover_dec);
  param(line, "recover_min", &p->recover_min);
  param(line, "recover_init", &p->recover_init);
  param(line, "effort_dec_thr", &p->effort_dec_thr);
  param(line, "effort_dec", &p->effort_dec);
  param(line, "effort_inc_thr", &p->effort_inc_thr);
  param(line, "effort_inc", &p->effort_inc);
  param(line, "max_dash_power", &p->max_dash_power);
  param(line, "min_dash_power", &p->min_dash_power);
  param(line, "back_dash_rate", &p->back_dash_rate);
  param(line, "side_dash_rate", &p->side_dash_rate);
  param(line, "dash_angle_step", &p->dash_angle_step);
  param(line, "player_rand", &p->player_rand);
  // These stand in for keys missing from the line, because the cycle counts below are computed
  // from them rather than read directly.
  double half = 300, step = 100, halves = 2, extra = 100;
  param(line, "half_time", &half);
  param(line, "simulator_step", &step);
  param(line, "nr_normal_halfs", &halves);
  param(line, "extra_half_time", &extra);
  // Half times are in seconds and the step is in milliseconds: 300 s with a step of 100 ms gives
  // 300 * 1000 / 100 = 3000 cycles. A step of zero or less would make the division meaningless, so
  // the counts then keep their earlier values.
  if (step > 0) {
    p->half_cycles = static_cast<int>(std::lround(half * 1000.0 / step));
    p->extra_half_cycles = static_cast<int>(std::lround(extra * 1000.0 / step));
  }
  p->normal_halves = static_cast<int>(halves);
}

// Reads the stamina values of one player_type line. Missing keys keep the defaults of
// Stamina_Type.
Stamina_Type read_type(const std::string& line) {
  Stamina_Type t;
  param(line, "dash_power_rate", &t.dash_power_rate);
  param(line, "stamina_inc_max", &t.stamina_inc_max);
  param(line, "extra_stamina", &t.extra_stamina);
  param(line, "effort_max", &t.effort_max);
  param(line, "effort_min", &t.effort_min);
  param(line, "player_decay", &t.player_decay);
  return t;
}

// Compares prefixes because word points into the log line, where a closing parenthesis follows the
// mode. The kick_off_ prefix covers the kick-offs of both sides. Modes not listed here become
// other.
Stamina_Mode mode_of(const char* word) {
  if (std::strncmp(word, "before_kick_off", 15) == 0) return Stamina_Mode::before_kick_off;
  if (std::strncmp(word, "kick_off_", 9) == 0) return Stamina_Mode::kick_off;
  if (std::strncmp(word, "play_on", 7) == 0) return Stamina_Mode::play_on;
  return Stamina_Mode::other;
}

// One player's true state in one show. A type of -1 means that no complete entry for the player
// was read; an entry with enabled false still carries its type.
struct Truth {
  bool enabled = false;
  int type = -1;
  double stamina = 0, effort = 0, recovery = 0, capacity = 0;
};

// Our players in a show: their views and their truth. False for a line
// that is not a whole show.
bool read_show(const std::string& line, char side, Player_View views[kPlayers], Truth truth[kPlayers]) {
  // Clears the results of the previous show, so a player missing from this line does not keep old
  // values.
  for (int i = 0; i < kPlayers; ++i) {
    views[i] = Player_View();
    truth[i] = Truth();
  }
  // A player's entry opens with two parentheses, the side letter and a space, as in "((l 7) ...".
  // The side letter keeps the other team's entries out.
  const char pattern[5] = {'(', '(', side, ' ', '\0'};
  const char* at = line.c_str();
  while ((at = std::strstr(at, pattern)) != nullptr) {
    // Moves past the match before parsing, so each continue below resumes the search after this
    // entry instead of finding it again.
    at += 4;
    char* end = nullptr;
    const long unum = std::strtol(at, &end, 10);
    if (end == at || *end != ')' || unum < 1 || unum > kPlayers) continue;
    const char* p = end + 1;
    double v[6];
    const long type = std::strtol(p, &end, 10);
    if (end == p) continue;
    p = end;
    // The state is a hexadecimal flag word; base 16 accepts it with or without the 0x prefix.
    const unsigned long state = std::strtoul(p, &end, 16);
    if (end == p) continue;
    p = end;
    bool ok = true;
    // Six numbers must follow the state. The first five are position, velocity and body; the sixth
    // is read but not passed on to the view.
    for (double& x : v) {
      x = std::strtod(p, &end);
      if (end == p) ok = false;
      p = end;
      if (!ok) break;
    }
    if (!ok) continue;
    const char* s = std::strstr(p, "(s ");
    const char* next = std::strstr(p, "((");
    // The stamina group must come before the next "((", which opens another object. Without this
    // test a player lacking the group would be given the stamina of a later one.
    if (s == nullptr || (next != nullptr && s > next)) continue;
    s += 3;
    double t[4];
    // The log's order is stamina, effort, recovery, capacity, which differs from the order of the
    // CSV columns.
    for (double& x : t) {
      x = std::strtod(s, &end);
      if (end == s) ok = false;
      s = end;
      if (!ok) break;
    }
    if (!ok) continue;
    // Nothing is stored until all fields have been parsed, so a broken entry leaves the player at
    // the cleared defaults.
    Player_View& view = views[unum - 1];
    Truth& tr = truth[unum - 1];
    tr.enabled = (state & 0x1) != 0;
    tr.type = static_cast<int>(type);
    tr.stamina = t[0];
    tr.effort = t[1];
    tr.recovery = t[2];
    tr.capacity = t[3];
    // A player whose lowest state bit is clear stays unseen for the estimator, and the error sums
    // skip him too.
    if (tr.enabled) {
      view.seen = true;
      view.x = v[0];
      view.y = v[1];
      view.vx = v[2];
      view.vy = v[3];
      view.body = v[4];
    }
  }
  return true;
}

// One say as sent: the sender's shirt number and the text between the quotes.
struct Heard {
  int unum;
  std::string text;
};
using Step_Key = std::pair<int, int>;  // cycle, step within the cycle

// Every say of our team's players in the text log, by the step it was sent in.
bool read_says(const char* path, const std::string& team, std::map<Step_Key, std::vector<Heard>>* says) {
  gzFile in = gzopen(path, "rb");
  if (in == nullptr) return false;
  // A wanted line looks like 120,0, a tab, then Recv NAME_7: (say "abc"). It is stored under the
  // key (120, 0) as player 7 with the text abc.
  const std::string prefix = "Recv " + team + "_";
  std::vector<char> buffer(1 << 16);
  while (gzgets(in, buffer.data(), static_cast<int>(buffer.size())) != nullptr) {
    const char* line = buffer.data();
    char* end = nullptr;
    const long cycle = std::strtol(line, &end, 10);
    if (end == line || *end != ',') continue;
    const char* q = end + 1;
    const long sub = std::strtol(q, &end, 10);
    if (end == q || *end != '\t') continue;
    const char* r = end + 1;
    if (std::strncmp(r, prefix.c_str(), prefix.size()) != 0) continue;
    r += prefix.size();
    const long unum = std::strtol(r, &end, 10);
    // A sender with no number after the underscore fails here, as does a number outside the team,
    // so only players' lines get through.
    if (end == r || *end != ':' || unum < 1 || unum > kPlayers) continue;
    const char* say = std::strstr(end, "(say \"");
    if (say == nullptr) continue;
    say += 6;
    // The text ends at the first quote after the opening one, and only the first say in a line is
    // taken.
    const char* close = std::strchr(say, '"');
    if (close == nullptr) continue;
    (*says)[Step_Key(static_cast<int>(cycle), static_cast<int>(sub))].push_back(
        Heard{static_cast<int>(unum), std::string(say, close)});
  }
  gzclose(in);
  return true;
}

// Reads one line of any length by joining buffer-sized pieces until a line feed, which is dropped.
// A last line without a line feed still counts. An empty line returns true with empty text; false
// means the end of the data or a read error, which callers tell apart with gzeof.
bool read_line(gzFile in, std::vector<char>& buffer, std::string* line) {
  line->clear();
  while (gzgets(in, buffer.data(), static_cast<int>(buffer.size())) != nullptr) {
    line->append(buffer.data());
    if (!line->empty() && line->back() == '\n') {
      line->pop_back();
      return true;
    }
  }
  return !line->empty();
}

int usage() {
  std::fprintf(stderr,
               "usage: stamina_accuracy MATCH.rcg MATCH.rcl [--team NAME] [--no-say] [--csv FILE]\n"
               "       stamina_accuracy MATCH.rcg --coach STAMINA.CSV [--team NAME]\n");
  return 2;
}

struct Estimate {
  double stamina = 0, recovery = 0, capacity = 0;
};

// The coach's rows by cycle and player (unum 1..11 at [cycle * 11 + unum - 1]);
// false when the file cannot be read or its header is not the coach's.
bool read_coach_rows(const char* path, std::map<long, Estimate>* rows) {
  std::FILE* in = std::fopen(path, "r");
  if (in == nullptr) return false;
  char line[256];
  // The 36 characters compared are the whole expected header, so a file with further columns after
  // these five still passes.
  bool ok = std::fgets(line, sizeof line, in) != nullptr &&
            std::strncmp(line, "cycle,unum,stamina,recovery,capacity", 36) == 0;
  while (ok && std::fgets(line, sizeof line, in) != nullptr) {
    long cycle = 0;
    int unum = 0;
    Estimate e;
    // Rows with fewer than five readable fields or with numbers out of range are skipped without
    // failing the file. Of two rows for the same cycle and player the later one wins. Cycle 3,
    // player 5 lands at 3 * 11 + 4 = 37.
    if (std::sscanf(line, "%ld,%d,%lf,%lf,%lf", &cycle, &unum, &e.stamina, &e.recovery, &e.capacity) != 5 ||
        unum < 1 || unum > kPlayers || cycle < 0)
      continue;
    (*rows)[cycle * kPlayers + unum - 1] = e;
  }
  std::fclose(in);
  return ok;
}

// The coach's estimates against the last show of each cycle.
int measure_coach(const char* rcg, const char* coach_csv, std::string team) {
  std::map<long, Estimate> rows;
  if (!read_coach_rows(coach_csv, &rows)) {
    std::fprintf(stderr, "stamina_accuracy: cannot read %s as the coach's stamina.csv\n", coach_csv);
    return 1;
  }
  gzFile in = gzopen(rcg, "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "stamina_accuracy: cannot read %s\n", rcg);
    return 1;
  }
  std::vector<char> buffer(1 << 16);
  std::string line;
  Stamina_Params params;
  char side = 'l';
  bool team_read = false;
  long shows = 0, samples = 0, missing = 0;
  double err_stamina = 0, err_capacity = 0, err_recovery = 0;
  int pending = -1;  // the cycle of the last show read
  Player_View views[kPlayers];
  Truth truth[kPlayers], last[kPlayers];
  // Scores the show held in last against the coach's rows. It does nothing while pending is -1,
  // before the first show. An enabled player without a row counts as missing and stays out of the
  // means.
  const auto measure = [&]() {
    if (pending < 0) return;
    ++shows;
    for (int i = 0; i < kPlayers; ++i) {
      if (!last[i].enabled) continue;
      const auto found = rows.find(static_cast<long>(pending) * kPlayers + i);
      if (found == rows.end()) {
        ++missing;
        continue;
      }
      ++samples;
      err_stamina += std::fabs(found->second.stamina - last[i].stamina);
      err_capacity += std::fabs(found->second.capacity - last[i].capacity);
      err_recovery += std::fabs(found->second.recovery - last[i].recovery);
    }
  };
  while (read_line(in, buffer, &line)) {
    if (line.compare(0, 14, "(server_param ") == 0) {
      read_params(line, &params);
    } else if (line.compare(0, 6, "(team ") == 0 && !team_read) {
      char left[64] = {}, right[64] = {};
      int c = 0;
      if (std::sscanf(line.c_str(), "(team %d %63s %63s", &c, left, right) == 3) {
        // Without --team the left team is measured. The name is also filled in for the error
        // message at the end.
        if (team.empty()) team = left;
        side = team == right ? 'r' : 'l';
        team_read = true;
      }
    } else if (line.compare(0, 6, "(show ") == 0) {
      const int cycle = std::atoi(line.c_str() + 6);
      if (!read_show(line, side, views, truth)) continue;
      // A cycle is scored only once a different one appears, and before last is overwritten. With
      // shows of cycles 100, 100 and 101, the third triggers the scoring of the second.
      if (cycle != pending) measure();
      pending = cycle;
      for (int i = 0; i < kPlayers; ++i) last[i] = truth[i];
    }
  }
  // No later show follows the final cycle, so it has to be scored here.
  measure();
  // The loop also ends on a read error; only gzeof tells that from the true end, and it must be
  // asked before the file is closed.
  const bool failed = gzeof(in) == 0;
  gzclose(in);
  // Having no samples is an error of its own, and stopping here also keeps the means below from
  // dividing by zero.
  if (failed || samples == 0) {
    std::fprintf(stderr, "stamina_accuracy: no estimate of %s matches a show of team %s in %s\n", coach_csv,
                 team.c_str(), rcg);
    return 1;
  }
  const double n = static_cast<double>(samples);
  // The percentage is taken of the full capacity: a mean error of 1306 with a capacity of 130600
  // prints 1.00. The fallback of 1 avoids a division by zero.
  const double capacity_max = params.stamina_capacity > 0 ? params.stamina_capacity : 1;
  // Prints the same keys in the same order as the replay in main, plus missing. A dash marks what
  // the coach's file gives no value for.
  std::printf(
      "shows %ld samples %ld heard - told_stamina - stamina_mae %.1f capacity_mae %.1f capacity_mae_pct %.2f "
      "recovery_mae %.4f effort_mae - missing %ld\n",
      shows, samples, err_stamina / n, err_capacity / n, 100.0 * err_capacity / n / capacity_max, err_recovery / n,
      missing);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* rcg = nullptr;
  const char* rcl = nullptr;
  std::string team;
  bool use_say = true;
  const char* csv_path = nullptr;
  const char* coach_csv = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but stands last fails this test and falls through to the dash
    // branch, which prints the usage.
    if (a == "--coach" && i + 1 < argc) {
      coach_csv = argv[++i];
    } else if (a == "--team" && i + 1 < argc) {
      team = argv[++i];
    } else if (a == "--no-say") {
      use_say = false;
    } else if (a == "--csv" && i + 1 < argc) {
      csv_path = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else if (rcg == nullptr) {
      rcg = argv[i];
    } else if (rcl == nullptr) {
      rcl = argv[i];
    } else {
      return usage();
    }
  }
  if (coach_csv != nullptr) {
    // The coach's rows replace the replay, so the text log and the options that only affect the
    // replay are refused rather than ignored.
    if (rcg == nullptr || rcl != nullptr || csv_path != nullptr || !use_say) return usage();
    return measure_coach(rcg, coach_csv, team);
  }
  if (rcg == nullptr || rcl == nullptr) return usage();

  gzFile in = gzopen(rcg, "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "stamina_accuracy: cannot read %s\n", rcg);
    return 1;
  }
  std::FILE* csv = nullptr;
  if (csv_path != nullptr) {
    // Opened before the replay, so an unwritable path fails early. An existing file is emptied at
    // this point, even if the replay later fails.
    csv = std::fopen(csv_path, "w");
    if (csv == nullptr) {
      std::fprintf(stderr, "stamina_accuracy: cannot write %s\n", csv_path);
      gzclose(in);
      return 1;
    }
    std::fprintf(csv, "cycle,unum,stamina,recovery,capacity,true_stamina,true_recovery,true_capacity\n");
  }

  std::vector<char> buffer(1 << 16);
  std::string line;
  Stamina_Params params;
  std::vector<Stamina_Type> types;
  std::map<Step_Key, std::vector<Heard>> says;
  // Set once the first complete team line has been handled. The text log can only be read then,
  // since its lines are picked by team name, and later team lines are ignored.
  bool says_read = false;
  // Created at the first show rather than here, because its constructor takes the parameters read
  // from the log's earlier lines.
  Stamina_Estimator* estimator = nullptr;
  Stamina_Mode mode = Stamina_Mode::before_kick_off;
  char side = 'l';
  // The type last given to the estimator for each player, -1 before the first, so it is told only
  // about changes.
  int known_type[kPlayers];
  for (int& t : known_type) t = -1;
  int last_cycle = -1, sub = 0;
  long shows = 0, samples = 0, heard = 0, told = 0;
  double err_stamina = 0, err_capacity = 0, err_recovery = 0, err_effort = 0;
  Player_View views[kPlayers];
  Truth truth[kPlayers];

  while (read_line(in, buffer, &line)) {
    if (line.compare(0, 14, "(server_param ") == 0) {
      read_params(line, &params);
    } else if (line.compare(0, 13, "(player_type ") == 0) {
      double id = -1;
      // The id becomes an index into types, so its range is checked before the vector grows. Ids
      // skipped over hold default types.
      if (param(line, "id", &id) && id >= 0 && id < 256) {
        const std::size_t n = static_cast<std::size_t>(id);
        if (types.size() <= n) types.resize(n + 1);
        types[n] = read_type(line);
      }
    } else if (line.compare(0, 10, "(playmode ") == 0) {
      // The search starts at the cycle number, so the space found is the one before the mode:
      // "(playmode 0 play_on)" gives the word play_on. The mode stays in force for the shows that
      // follow until another playmode line.
      const char* word = std::strchr(line.c_str() + 10, ' ');
      if (word != nullptr) mode = mode_of(word + 1);
    } else if (line.compare(0, 6, "(team ") == 0 && !says_read) {
      char left[64] = {}, right[64] = {};
      int c = 0;
      if (std::sscanf(line.c_str(), "(team %d %63s %63s", &c, left, right) == 3) {
        if (team.empty()) team = left;
        side = team == right ? 'r' : 'l';
        if (use_say && !read_says(rcl, team, &says)) {
          std::fprintf(stderr, "stamina_accuracy: cannot read %s\n", rcl);
          gzclose(in);
          if (csv != nullptr) std::fclose(csv);
          return 1;
        }
        says_read = true;
      }
    } else if (line.compare(0, 6, "(show ") == 0) {
      const int cycle = std::atoi(line.c_str() + 6);
      // Several shows can share a cycle while the clock stands still. Cycles 3000, 3000, 3000,
      // 3001 get the steps 0, 1, 2, 0, which is how the text log's second number is matched to a
      // show.
      sub = cycle == last_cycle ? sub + 1 : 0;
      last_cycle = cycle;
      if (!read_show(line, side, views, truth)) continue;
      if (estimator == nullptr) estimator = new Stamina_Estimator(params);
      // Types are passed on before the step, so the estimator advances each player with the type
      // he has in this show.
      for (int i = 0; i < kPlayers; ++i) {
        const int t = truth[i].type;
        // A type of -1 means the player had no complete entry in this show; the type known so far
        // is kept.
        if (t < 0 || t == known_type[i]) continue;
        // A type id without a player_type line falls back to the default type instead of reading
        // past the vector.
        const Stamina_Type type = static_cast<std::size_t>(t) < types.size() ? types[static_cast<std::size_t>(t)]
                                                                               : Stamina_Type();
        // A first type, or a change up to cycle 1, is set as the player's type; any later change
        // is treated as a substitution. Going from -1 to 0 at cycle 0 calls set_type, and from 0
        // to 5 at cycle 2500 calls substitute.
        if (known_type[i] < 0 || cycle <= 1)
          estimator->set_type(i + 1, type);
        else
          estimator->substitute(i + 1, type);
        known_type[i] = t;
      }
      // The step comes before the says, so what the players said in this step is applied to an
      // estimate already moved to the same show. The errors are measured after both.
      estimator->step(cycle, mode, views);
      const auto found = says.find(Step_Key(cycle, sub));
      if (found != says.end()) {
        for (const Heard& h : found->second) {
          ++heard;
          // Counts the says whose decoded text carries a stamina; a negative value means that it
          // carries none. This only feeds the printed count, as hear below gets every say's raw
          // text.
          if (stamina::decode_say(h.text.data(), h.text.size()).stamina >= 0) ++told;
          estimator->hear(cycle, h.unum, h.text.data(), h.text.size());
        }
      }
      ++shows;
      for (int i = 0; i < kPlayers; ++i) {
        // Only enabled players are sampled, so samples can be less than shows times eleven.
        if (!truth[i].enabled) continue;
        const stamina::Player_Condition& c = estimator->condition(i + 1);
        ++samples;
        err_stamina += std::fabs(c.stamina - truth[i].stamina);
        err_capacity += std::fabs(c.capacity - truth[i].capacity);
        err_recovery += std::fabs(c.recovery - truth[i].recovery);
        err_effort += std::fabs(c.effort - truth[i].effort);
        if (csv != nullptr)
          std::fprintf(csv, "%d,%d,%.1f,%.4f,%.1f,%.1f,%.4f,%.1f\n", cycle, i + 1, c.stamina, c.recovery,
                       c.capacity, truth[i].stamina, truth[i].recovery, truth[i].capacity);
      }
    }
  }
  const bool failed = gzeof(in) == 0;
  gzclose(in);
  if (csv != nullptr) std::fclose(csv);
  // The pointer is still null if the log held no show, and deleting null does nothing.
  delete estimator;
  if (failed || samples == 0) {
    std::fprintf(stderr, "stamina_accuracy: %s holds no show of team %s\n", rcg, team.c_str());
    return 1;
  }
  // One count serves all four means, because each sample adds to every error sum.
  const double n = static_cast<double>(samples);
  const double capacity_max = params.stamina_capacity > 0 ? params.stamina_capacity : 1;
  std::printf(
      "shows %ld samples %ld heard %ld told_stamina %ld stamina_mae %.1f capacity_mae %.1f capacity_mae_pct %.2f "
      "recovery_mae %.4f effort_mae %.4f\n",
      shows, samples, heard, told, err_stamina / n, err_capacity / n, 100.0 * err_capacity / n / capacity_max,
      err_recovery / n, err_effort / n);
  return 0;
}
