// The practice server's options table and its reader.
#include "practice_server/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace practice {

namespace {
// Reads the command line into an Options struct and prints the usage text, both driven by the one
// table kOptions. Each row holds an option's name, its help and a pointer to the Options member
// that receives the value; small builder functions fill the rows by kind. parse_options looks up
// each argument, converts and stores its value, and checks the rules that concern finished
// settings only after the last argument. It stops at the first error with a message in *error, and
// fields stored before that keep their new values.
enum Option_Kind { opt_int, opt_real, opt_text, opt_flag };

// Exactly one of the four member pointers is set, the one that matches kind, and the others are
// null. parse_options chooses by kind without testing the pointer, so rows should be made with the
// builders below, which keep the two in step.
struct Option_Entry {
  const char* name;
  const char* argument;
  const char* help;
  Option_Kind kind;
  int Options::*int_field;
  double Options::*real_field;
  std::string Options::*text_field;
  bool Options::*flag_field;
  // Both limits are inclusive and are read only for opt_int and opt_real; text and flag rows leave
  // them at 0.
  double low;
  double high;
};

// The limits must themselves fit in an int, because parse_options narrows the value to int once it
// has passed them.
Option_Entry int_option(const char* name, const char* argument, const char* help, int Options::*field, double low,
                        double high) {
  return Option_Entry{name, argument, help, opt_int, field, nullptr, nullptr, nullptr, low, high};
}
Option_Entry real_option(const char* name, const char* argument, const char* help, double Options::*field, double low,
                         double high) {
  return Option_Entry{name, argument, help, opt_real, nullptr, field, nullptr, nullptr, low, high};
}
// The table sets no limits on a text; options that need a check, such as --side, get it at the end
// of parse_options.
Option_Entry text_option(const char* name, const char* argument, const char* help, std::string Options::*field) {
  return Option_Entry{name, argument, help, opt_text, nullptr, nullptr, field, nullptr, 0, 0};
}
// The empty argument prints as a blank column in the usage text. A flag can only be switched on,
// since parse_options stores true and accepts no value.
Option_Entry flag_option(const char* name, const char* help, bool Options::*field) {
  return Option_Entry{name, "", help, opt_flag, nullptr, nullptr, nullptr, field, 0, 0};
}

// The defaults named in the help are only words; no row sets them, so they must be kept equal to
// the starting values in Options. --seed is a text so that an empty value can mean "not given" and
// so that all 64 bits can be read, where a double is exact only up to 2^53.
const Option_Entry kOptions[] = {
    text_option("--host", "ADDR", "address to bind (default 127.0.0.1)", &Options::host),
    int_option("--coach-port", "N", "online coaches' port (default 6002; 0 picks a free one)", &Options::coach_port, 0,
               65535),
    int_option("--trainer-port", "N", "trainer's port (default 6001; 0 picks a free one)", &Options::trainer_port, 0,
               65535),
    text_option("--team", "NAME", "our team (default Kolvado)", &Options::team),
    text_option("--opponent", "NAME", "the other team (default Opponent)", &Options::opponent),
    text_option("--side", "l|r", "our team's side (default l)", &Options::side),
    text_option("--seed", "N", "seed of the match (default: from the clock, printed)", &Options::seed),
    flag_option("--fast", "synchronous mode: (think) after each view, next step at (done)", &Options::fast),
    int_option("--step", "MS", "real-time step (default 100)", &Options::step_ms, 1, 10000),
    int_option("--pause", "US", "fast mode: wait for a client that never answers (default 100)", &Options::pause_us,
               0, 1000000),
    int_option("--think-timeout", "MS", "fast mode: longest wait for (done) (default 1250)",
               &Options::think_timeout_ms, 1, 60000),
    int_option("--cycles", "N", "length of the match (default 6000, half time at N/2)", &Options::cycles, 1,
               1000000),
    int_option("--wait-views", "N", "stopped views before the kick-off (default 200)", &Options::wait_views, 0,
               100000),
    real_option("--chatter", "X", "players' say messages per step (default 4)", &Options::chatter, 0, 50),
    text_option("--truth", "FILE", "ground truth CSV (default truth.csv)", &Options::truth),
    text_option("--players-log", "FILE", "the coach messages the players hear (default players.log)",
                &Options::players_log),
    text_option("--record", "FILE", "record every datagram sent to our coach (replay format)", &Options::record),
    text_option("--record-incoming", "FILE", "record every datagram our coach sends (same format)",
                &Options::record_incoming),
    text_option("--replay", "FILE", "send a recorded session instead of a match", &Options::replay),
    real_option("--connect-timeout", "S", "give up when no client starts the match in S seconds (default 0: never)",
                &Options::connect_timeout, 0, 1e6),
    flag_option("--no-coach-mode", "refuse the trainer, as a server not in coach mode", &Options::no_coach_mode),
    flag_option("--progress", "print the cycle and score every 100 cycles", &Options::progress),
    flag_option("--help", "this text", &Options::help),
};

// The length limit equals the %.15s in messages.cpp, so an accepted name is never cut there.
// Quotes, spaces and brackets are refused because the name is sent inside a quoted string.
bool valid_team(const std::string& name) {
  if (name.empty() || name.size() > 15) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  }
  return true;
}
}  // namespace

void print_usage(FILE* out) {
  std::fprintf(out, "usage: practice_server [options]\n"
                    "A stand-in for the soccer simulator: plays a scripted match (or replays a\n"
                    "recorded session) for an online coach on 127.0.0.1.\n\n");
  for (const Option_Entry& o : kOptions)
    std::fprintf(out, "  %-18s %-6s %s\n", o.name, o.argument, o.help);
}

// Accepts both "--cycles 100" and "--cycles=100". An option given twice keeps its last value, and
// one not given leaves its field in *out untouched.
bool parse_options(int argc, char** argv, Options* out, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool has_value = false;
    // Splits at the first '=' only, so a value may contain more of them: "--truth=a=b.csv" names
    // the file a=b.csv.
    const size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      has_value = true;
    }
    const Option_Entry* entry = nullptr;
    for (const Option_Entry& o : kOptions) {
      if (arg == o.name) entry = &o;
    }
    if (entry == nullptr) {
      *error = "unknown option " + arg + " (see --help)";
      return false;
    }
    if (entry->kind == opt_flag) {
      // Only the "--fast=1" form is caught here. In "--fast 1" the 1 is read as the next option
      // and reported as unknown.
      if (has_value) {
        *error = arg + " takes no value";
        return false;
      }
      out->*(entry->flag_field) = true;
      continue;
    }
    if (!has_value) {
      if (i + 1 >= argc) {
        *error = arg + " needs " + entry->argument;
        return false;
      }
      // The next argument is taken as it is, even with a leading dash, so "--step -5" reaches the
      // range check and gets its message.
      value = argv[++i];
    }
    if (entry->kind == opt_text) {
      out->*(entry->text_field) = value;
      continue;
    }
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    const double v = std::strtod(value.c_str(), &end);
    // An empty value needs its own test, since strtod would return 0 with end at the terminator.
    // The limits come before the whole-number test so that 1e30 is refused before it is cast to
    // long. For --cycles, "6e3" is accepted as 6000, while "2.5" fails because the cast gives 2.
    if (value.empty() || *end != '\0' || errno != 0 || v < entry->low || v > entry->high ||
        (entry->kind == opt_int && v != static_cast<double>(static_cast<long>(v)))) {
      char range[96];
      // %g shortens large limits, so the message for --pause reads "0 to 1e+06".
      std::snprintf(range, sizeof range, "%g to %g", entry->low, entry->high);
      *error = arg + " wants " + (entry->kind == opt_int ? "a whole number" : "a number") + " from " + range +
               ", not \"" + value + "\"";
      return false;
    }
    if (entry->kind == opt_int)
      out->*(entry->int_field) = static_cast<int>(v);
    else
      out->*(entry->real_field) = v;
  }
  // Help skips the checks below, so it works beside an unsuitable team name; an unknown option has
  // already failed in the loop.
  if (out->help) return true;
  // Checked after the loop so that the order of the options does not matter and the defaults are
  // checked too.
  if (!valid_team(out->team) || !valid_team(out->opponent)) {
    *error = "team names have 1 to 15 letters, digits, '-' or '_'";
    return false;
  }
  // Match::side_of finds a side by its team name, which equal names would make ambiguous. The
  // comparison is case-sensitive.
  if (out->team == out->opponent) {
    *error = "the two teams need different names";
    return false;
  }
  if (out->side != "l" && out->side != "r") {
    *error = "--side is l or r";
    return false;
  }
  // Two zeros are allowed, because 0 asks for a free port and does not name one.
  if (out->coach_port != 0 && out->coach_port == out->trainer_port) {
    *error = "the coach and trainer ports must differ";
    return false;
  }
  if (out->seed.empty()) {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    // The microseconds stay below the factor 1000003, so two different clock readings cannot give
    // the same sum before the remainder is taken: 2 s and 5 us give 2000011. The remainder then
    // leaves at most nine digits.
    out->seed_value = static_cast<uint64_t>(t.tv_sec) * 1000003ULL + static_cast<uint64_t>(t.tv_nsec / 1000);
    out->seed_value %= 1000000000ULL;
  } else {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(out->seed.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the result, turning "-1" into the largest 64-bit
    // value without an error, so the sign is tested separately.
    if (*end != '\0' || errno != 0 || out->seed[0] == '-') {
      *error = "--seed wants a whole number, not \"" + out->seed + "\"";
      return false;
    }
    out->seed_value = v;
  }
  return true;
}

}  // namespace practice
