// The coach-language parser: a tokenizer and a recursive-descent reader of
// the subset that coaches send, with the simulator's limits.
#include "practice_server/clang.h"

#include <cstring>
#include <vector>

namespace practice {

// The table is indexed by the enum value, so its order must follow Clang_Type. The word for
// clang_delete is "del" here, whereas the message itself is spelled "delete". Values outside the
// enum give "unknown".
const char* clang_budget_word(Clang_Type type) {
  static const char* const kWords[clang_type_count] = {"define", "rule", "del", "advice",
                                                       "info",   "meta", "freeform"};
  return type >= 0 && type < clang_type_count ? kWords[type] : "unknown";
}

namespace {

// Arithmetic and comparison signs share tk_operator; the reader tells them apart by the first
// character and the size.
enum Token_Kind { tk_open, tk_close, tk_lbrace, tk_rbrace, tk_string, tk_number, tk_word, tk_operator };

// Refers to the text by offset and copies nothing, so a token is of use only together with the
// text it was cut from.
struct Token {
  Token_Kind kind;
  size_t begin;  // offset in the text (a string token includes its quotes)
  size_t size;
  // "3" and "-3" are integers; "3.0", "3." and "3e2" are not, although their values are whole.
  bool integer;  // numbers only: no fraction, no exponent
};

// Bounds that keep a hostile message from costing much.
const size_t kTokenLimit = 4096;
const int kDepthLimit = 64;

// Plain ASCII comparisons, so the result does not depend on the locale, and negative char values
// are simply no match.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Words with a meaning of their own; none of them may be a rule id.
const char* const kKeywords[] = {
    "define", "definec", "defined", "definer", "definea", "definerule", "direc", "model", "rule", "on", "off",
    "all", "delete", "info", "advice", "meta", "ver", "freeform", "clear", "do", "dont", "our", "opp", "pos",
    "home", "bto", "mark", "markl", "oline", "htype", "hold", "pass", "dribble", "shoot", "tackle", "intercept",
    "true", "false", "ppos", "bpos", "bowner", "playm", "and", "or", "not", "pt", "ball", "rec", "tri", "arc",
    "reg", "quad", "null", "time", "opp_goals", "our_goals", "goal_diff"};

// Play modes of playm.
const char* const kPlayModes[] = {"bko",    "time_over", "play_on", "ko_our", "ko_opp", "ki_our",
                                  "ki_opp", "fk_our",    "fk_opp",  "ck_our", "ck_opp", "gk_our",
                                  "gk_opp", "gc_our",    "gc_opp",  "ag_our", "ag_opp"};

// A comparison may name one of these on either side of its number, see condition().
const char* const kComparisonSubjects[] = {"time", "opp_goals", "our_goals", "goal_diff"};
const char* const kBallMoves[] = {"pass", "dribble", "shoot", "clear"};

// The length is compared first because the text is a slice without a terminator: without that test
// "po" would match "pos". Case counts.
template <size_t N>
bool in_table(const char* const (&table)[N], const char* text, size_t size) {
  for (const char* entry : table) {
    if (std::strlen(entry) == size && std::strncmp(entry, text, size) == 0) return true;
  }
  return false;
}

// Splits text into tokens; false for a character no token starts with, an
// unterminated string or too many tokens.
bool tokenize(const char* text, size_t size, std::vector<Token>* out, std::string* error) {
  // i is the start of the unread text. Each pass either skips one blank or appends one token and
  // moves i behind it.
  size_t i = 0;
  while (i < size) {
    const char c = text[i];
    if (is_space(c)) {
      ++i;
      continue;
    }
    // Tested only when another token is about to start: exactly 4096 tokens pass, even with blanks
    // behind them, and the next one fails.
    if (out->size() >= kTokenLimit) {
      *error = "too many tokens";
      return false;
    }
    // Starts as one character long, so the branches for single characters need to set only the
    // kind.
    Token t{tk_word, i, 1, false};
    if (c == '(') {
      t.kind = tk_open;
    } else if (c == ')') {
      t.kind = tk_close;
    } else if (c == '{') {
      t.kind = tk_lbrace;
    } else if (c == '}') {
      t.kind = tk_rbrace;
    } else if (c == '"') {
      // The string ends at the next quote; there is no escape character, so a quoted text cannot
      // contain a quote. Line feeds inside are accepted.
      size_t end = i + 1;
      while (end < size && text[end] != '"') ++end;
      if (end >= size) {
        *error = "unterminated string";
        return false;
      }
      t.kind = tk_string;
      t.size = end + 1 - i;
    } else if (is_digit(c) || ((c == '+' || c == '-' || c == '.') && i + 1 < size &&
                               (is_digit(text[i + 1]) || (text[i + 1] == '.' && c != '.')))) {
      // A sign directly before a digit belongs to the number, so "3-2" becomes the two numbers 3
      // and -2 and no operator. With a blank after the sign, as in "3 - 2", the sign is an
      // operator.
      size_t end = i;
      bool integer = true;
      if (text[end] == '+' || text[end] == '-') ++end;
      while (end < size && is_digit(text[end])) ++end;
      if (end < size && text[end] == '.') {
        integer = false;
        ++end;
        while (end < size && is_digit(text[end])) ++end;
      }
      if (end < size && (text[end] == 'e' || text[end] == 'E')) {
        // The exponent is taken only if a digit follows. For "1e" or "1e+" the end stays at the e,
        // and the letter test below then refuses the number.
        size_t exp = end + 1;
        if (exp < size && (text[exp] == '+' || text[exp] == '-')) ++exp;
        if (exp < size && is_digit(text[exp])) {
          integer = false;
          end = exp;
          while (end < size && is_digit(text[end])) ++end;
        }
      }
      // A number runs into a letter only in garbage such as "12ab".
      if (end < size && (is_letter(text[end]) || text[end] == '_')) {
        *error = "bad number";
        return false;
      }
      t.kind = tk_number;
      t.size = end - i;
      t.integer = integer;
    } else if (is_letter(c) || c == '_') {
      // Only the first character is barred from being a digit. A hyphen ends the word: "a-b" gives
      // a word, an operator and another word.
      size_t end = i + 1;
      while (end < size && (is_letter(text[end]) || is_digit(text[end]) || text[end] == '_')) ++end;
      t.kind = tk_word;
      t.size = end - i;
    } else if (c == '+' || c == '-' || c == '*' || c == '/') {
      // Reached by + and - only when the number branch above did not claim them.
      t.kind = tk_operator;
    } else if (c == '<' || c == '>' || c == '=' || c == '!') {
      t.kind = tk_operator;
      if (i + 1 < size && text[i + 1] == '=') t.size = 2;
      // A lone = or ! is refused, while less-than and greater-than may stand alone. The reader can
      // therefore recognise a comparison by its first character.
      if ((c == '=' || c == '!') && t.size != 2) {
        *error = "bad operator";
        return false;
      }
    } else {
      *error = "unexpected character";
      return false;
    }
    out->push_back(t);
    // The size is at least 1, so the loop moves forward with each token.
    i = t.begin + t.size;
  }
  // An empty or blank text also ends here, with no tokens; the reader then fails on the missing
  // parenthesis.
  return true;
}

// Each grammar method consumes its phrase and returns true, or returns false and leaves the
// position wherever the mismatch was found. Nothing is rewound, so alternatives have to be told
// apart by peeking before a token is taken. The text and the token vector are only referenced and
// must outlive the reader.
class Reader {
 public:
  Reader(const char* text, const std::vector<Token>& tokens) : text_(text), tokens_(tokens) {}

  // *type is written as soon as the leading word is known, so it may be set although the rest of
  // the message fails.
  bool message(Clang_Type* type);
  bool at_end() const { return pos_ >= tokens_.size(); }
  const std::string& error() const { return error_; }

 private:
  const char* text_;
  const std::vector<Token>& tokens_;
  // Index of the next unread token; it only grows.
  size_t pos_ = 0;
  int depth_ = 0;
  std::string error_;

  // Counts nesting for the parts that recurse.
  struct Depth {
    explicit Depth(Reader* r) : reader(r) { ++reader->depth_; }
    ~Depth() { --reader->depth_; }
    Reader* reader;
  };

  // Keeps the first reason, so an outer method that fails in turn does not replace what an inner
  // one reported. It returns false so that callers can report and leave in one statement.
  bool fail(const char* why) {
    if (error_.empty()) error_ = why;
    return false;
  }
  // Past the last token this is a null pointer, which the callers must test; it is what stops the
  // list loops on a message that breaks off.
  const Token* peek(size_t ahead = 0) const {
    return pos_ + ahead < tokens_.size() ? &tokens_[pos_ + ahead] : nullptr;
  }
  bool peek_kind(Token_Kind kind, size_t ahead = 0) const {
    const Token* t = peek(ahead);
    return t != nullptr && t->kind == kind;
  }
  // A quoted string never matches, even if its contents equal the word, since the kind must be
  // tk_word.
  bool word_is(const Token* t, const char* word) const {
    return t != nullptr && t->kind == tk_word && t->size == std::strlen(word) &&
           std::strncmp(text_ + t->begin, word, t->size) == 0;
  }
  bool peek_word(const char* word, size_t ahead = 0) const { return word_is(peek(ahead), word); }
  // Moves on only after a match; on a mismatch the token stays unread.
  bool take(Token_Kind kind, const char* why) {
    if (!peek_kind(kind)) return fail(why);
    ++pos_;
    return true;
  }
  bool open() { return take(tk_open, "expected ("); }
  bool close() { return take(tk_close, "expected )"); }
  // Unlike take(), a mismatch records no error, so callers can try one word after another and
  // report only when none fits.
  bool take_word(const char* word) {
    if (!peek_word(word)) return false;
    ++pos_;
    return true;
  }
  bool too_deep() { return depth_ > kDepthLimit ? fail("nested too deeply") : false; }

  // Whole numbers pass too: "5" and "5.0" are both real.
  bool real() { return take(tk_number, "expected a number"); }
  bool integer(long* value = nullptr);
  bool name();
  bool rule_id();
  bool id_list();
  bool team();
  bool unum_set();
  bool ball_move_set();
  bool point();
  bool region();
  bool condition();
  bool action();
  bool directive();
  bool rule();
  bool definition();
  bool activation();
  bool advice_token();
  bool meta_token();
};

// Callers that need only the syntax pass no pointer; those with a range to check get the number
// through value.
bool Reader::integer(long* value) {
  const Token* t = peek();
  if (t == nullptr || t->kind != tk_number || !t->integer) return fail("expected an integer");
  long v = 0;
  size_t i = t->begin;
  const size_t end = t->begin + t->size;
  bool negative = false;
  // A sign is stepped over and only a minus is remembered. The tokenizer guarantees that an
  // integer token holds nothing but digits after it.
  if (text_[i] == '+' || text_[i] == '-') negative = text_[i++] == '-';
  for (; i < end && v < 1000000000L; ++i) v = v * 10 + (text_[i] - '0');
  if (value != nullptr) *value = negative ? -v : v;
  ++pos_;
  return true;
}

// A quoted name: "DefHalf". At most 8 characters, not empty.
bool Reader::name() {
  const Token* t = peek();
  if (t == nullptr || t->kind != tk_string) return fail("expected a quoted name");
  // The token size counts both quotes: "DefHalf" is 9 characters long there and 7 here. The
  // tokenizer refuses unterminated strings, so the size is at least 2.
  const size_t length = t->size - 2;
  if (length == 0) return fail("empty name");
  if (length > kClangNameMax) return fail("name longer than 8 characters");
  ++pos_;
  return true;
}

// A rule id: KDefB1. At most 8 characters, starting with a letter other
// than lower-case c, d, p or s, and no keyword.
bool Reader::rule_id() {
  const Token* t = peek();
  if (t == nullptr || t->kind != tk_word) return fail("expected a rule id");
  const char first = text_[t->begin];
  // A word token may also begin with an underscore, which is not allowed for an id.
  if (!is_letter(first)) return fail("rule id must start with a letter");
  // Only the lower-case letters are barred: "press1" fails, "Press1" passes.
  if (first == 'c' || first == 'd' || first == 'p' || first == 's') return fail("rule id starts with c, d, p or s");
  if (t->size > kClangNameMax) return fail("rule id longer than 8 characters");
  // Catches ids such as "mark" or "home", which pass the tests above.
  if (in_table(kKeywords, text_ + t->begin, t->size)) return fail("rule id is a keyword");
  ++pos_;
  return true;
}

// ID | all | (ID ID ...), never empty.
bool Reader::id_list() {
  // Must come before rule_id(), which would refuse "all" as a keyword. For the same reason "all"
  // is not accepted inside a parenthesised list.
  if (take_word("all")) return true;
  if (peek_kind(tk_word)) return rule_id();
  if (!open()) return fail("expected a rule id list");
  if (peek_kind(tk_close)) return fail("empty rule list");
  // At the end of the tokens rule_id() fails, so a list without its parenthesis does not loop.
  while (!peek_kind(tk_close)) {
    if (!rule_id()) return false;
  }
  return close();
}

bool Reader::team() {
  if (take_word("our") || take_word("opp")) return true;
  return fail("expected our or opp");
}

// {2 3 11}: uniform numbers 0 to 11 (0 stands for every player).
bool Reader::unum_set() {
  if (!take(tk_lbrace, "expected {")) return false;
  if (peek_kind(tk_rbrace)) return fail("empty player set");
  while (!peek_kind(tk_rbrace)) {
    long unum = 0;
    if (!integer(&unum)) return false;
    // Checked per number; repeated numbers in a set are accepted.
    if (unum < 0 || unum > 11) return fail("uniform number out of range");
  }
  return take(tk_rbrace, "expected }");
}

bool Reader::ball_move_set() {
  if (!take(tk_lbrace, "expected {")) return false;
  if (peek_kind(tk_rbrace)) return fail("empty ball move set");
  // The words are separated by blanks alone, and a word may occur twice.
  while (!peek_kind(tk_rbrace)) {
    const Token* t = peek();
    if (t == nullptr || t->kind != tk_word || !in_table(kBallMoves, text_ + t->begin, t->size))
      return fail("expected pass, dribble, shoot or clear");
    ++pos_;
  }
  return take(tk_rbrace, "expected }");
}

// (pt X Y) | (pt ball) | (pt our|opp N) | (POINT OP POINT) | (POINT)
bool Reader::point() {
  Depth d(this);
  if (too_deep()) return false;
  if (!open()) return fail("expected a point");
  // After the parenthesis, the word pt marks a simple point; otherwise another point must follow,
  // either wrapped or as the left side of an operation.
  if (take_word("pt")) {
    if (take_word("ball")) return close();
    if (peek_word("our") || peek_word("opp")) {
      ++pos_;
      long unum = 0;
      if (!integer(&unum)) return false;
      if (unum < 0 || unum > 11) return fail("uniform number out of range");
      return close();
    }
    // Any two numbers will do: no test is made against the size of the pitch.
    if (!real() || !real()) return false;
    return close();
  }
  if (!point()) return false;
  // A point in extra parentheses, such as ((pt ball)), ends here.
  if (peek_kind(tk_close)) return close();
  const Token* op = peek();
  // The size test drops two-character comparisons, and the character search drops a single
  // less-than or greater-than sign.
  if (op == nullptr || op->kind != tk_operator || op->size != 1 || std::strchr("+-*/", text_[op->begin]) == nullptr)
    return fail("expected + - * / between points");
  ++pos_;
  // One operator per pair of parentheses: ((pt ball) + (pt 5 0)) is read, but a third operand
  // needs its own nesting.
  if (!point()) return false;
  return close();
}

bool Reader::region() {
  Depth d(this);
  if (too_deep()) return false;
  // Only the form of the name is checked, not whether a region of that name was defined.
  if (peek_kind(tk_string)) return name();
  if (!peek_kind(tk_open)) return fail("expected a region");
  // The word is looked up one token ahead and the parenthesis left unread, because the fallback at
  // the end hands over to point(), which takes the parenthesis itself. Once a word matches, both
  // tokens are skipped together.
  if (peek_word("null", 1)) {
    pos_ += 2;
    return close();
  }
  if (peek_word("arc", 1)) {
    pos_ += 2;
    if (!point()) return false;
    // The centre point is followed by four plain numbers, whose ranges are not checked.
    for (int i = 0; i < 4; ++i) {
      if (!real()) return false;
    }
    return close();
  }
  if (peek_word("reg", 1)) {
    pos_ += 2;
    if (peek_kind(tk_close)) return fail("empty reg");
    // Regions nest here: each element may be a name, a shape, a point or another reg.
    while (!peek_kind(tk_close)) {
      if (!region()) return false;
    }
    return close();
  }
  struct Shape {
    const char* word;
    int points;
  };
  // Shapes that differ only in their number of corner points.
  static const Shape kShapes[] = {{"rec", 2}, {"tri", 3}, {"quad", 4}};
  for (const Shape& s : kShapes) {
    if (peek_word(s.word, 1)) {
      pos_ += 2;
      for (int i = 0; i < s.points; ++i) {
        if (!point()) return false;
      }
      return close();
    }
  }
  // No region word followed the parenthesis, so a single point such as (pt ball) stands as a
  // region.
  return point();
}

bool Reader::condition() {
  Depth d(this);
  if (too_deep()) return false;
  if (peek_kind(tk_string)) return name();
  if (!open()) return fail("expected a condition");
  if (take_word("true") || take_word("false")) return close();
  if (take_word("ppos")) {
    // Order: team, players, two integers, region. The short-circuit keeps this reading order; the
    // two integers are not compared with each other.
    if (!team() || !unum_set() || !integer() || !integer() || !region()) return false;
    return close();
  }
  // The chained && reads from left to right and stops at the first part that fails, so close()
  // runs only after a complete phrase. The other one-line returns rely on this too.
  if (take_word("bpos")) return region() && close();
  if (take_word("bowner")) return team() && unum_set() && close();
  if (take_word("playm")) {
    const Token* t = peek();
    if (t == nullptr || t->kind != tk_word || !in_table(kPlayModes, text_ + t->begin, t->size))
      return fail("unknown play mode");
    ++pos_;
    return close();
  }
  if (take_word("and") || take_word("or")) {
    if (peek_kind(tk_close)) return fail("empty and/or");
    // One condition is enough for and/or, and there is no upper count here; not, below, takes
    // exactly one.
    while (!peek_kind(tk_close)) {
      if (!condition()) return false;
    }
    return close();
  }
  if (take_word("not")) return condition() && close();
  // Comparisons put the operator first, and the subject may come before or after the number: (>=
  // time 3000) and (>= 3000 time) are both read.
  const Token* op = peek();
  // The first character decides; arithmetic signs are not in the list and end up as an unknown
  // condition.
  if (op != nullptr && op->kind == tk_operator && std::strchr("<>=!", text_[op->begin]) != nullptr) {
    ++pos_;
    const Token* t = peek();
    if (t != nullptr && t->kind == tk_word && in_table(kComparisonSubjects, text_ + t->begin, t->size)) {
      ++pos_;
      return integer() && close();
    }
    if (!integer()) return false;
    t = peek();
    if (t == nullptr || t->kind != tk_word || !in_table(kComparisonSubjects, text_ + t->begin, t->size))
      return fail("expected time, opp_goals, our_goals or goal_diff");
    ++pos_;
    return close();
  }
  return fail("unknown condition");
}

bool Reader::action() {
  Depth d(this);
  if (too_deep()) return false;
  if (peek_kind(tk_string)) return name();
  if (!open()) return fail("expected an action");
  // Actions whose only argument is one region.
  static const char* const kRegionActions[] = {"pos", "home", "oline", "dribble", "clear"};
  for (const char* word : kRegionActions) {
    if (take_word(word)) return region() && close();
  }
  if (take_word("bto")) {
    // A brace cannot begin a region, so it settles which form follows: players alone, or a region
    // with a set of ball moves. markl and pass below choose in the same way.
    if (peek_kind(tk_lbrace)) return unum_set() && close();
    return region() && ball_move_set() && close();
  }
  if (take_word("mark") || take_word("tackle")) return unum_set() && close();
  if (take_word("markl") || take_word("pass")) {
    if (peek_kind(tk_lbrace)) return unum_set() && close();
    return region() && close();
  }
  if (take_word("htype")) return integer() && close();
  // These take no argument, so the parenthesis must close at once.
  if (take_word("hold") || take_word("shoot") || take_word("intercept")) return close();
  return fail("unknown action");
}

// (do|dont our|opp {N..} ACTION+) | "NAME"
bool Reader::directive() {
  Depth d(this);
  if (too_deep()) return false;
  if (peek_kind(tk_string)) return name();
  if (!open()) return fail("expected a directive");
  if (!take_word("do") && !take_word("dont")) return fail("expected do or dont");
  // The team and the players are given once and hold for each action that follows.
  if (!team() || !unum_set()) return false;
  if (peek_kind(tk_close)) return fail("directive without action");
  while (!peek_kind(tk_close)) {
    if (!action()) return false;
  }
  return close();
}

// (CONDITION DIRECTIVE+) | (CONDITION RULE+) | ID | all | (ID+)
bool Reader::rule() {
  Depth d(this);
  if (too_deep()) return false;
  // A bare word is an id or "all"; id_list() sorts out which.
  if (peek_kind(tk_word)) return id_list();
  if (!peek_kind(tk_open)) return fail("expected a rule");
  // A condition begins with a parenthesis or a quoted name, so a word right after the parenthesis
  // means a list of ids. An empty pair goes the same way and is reported as an empty rule list.
  if (peek_kind(tk_word, 1) || peek_kind(tk_close, 1)) return id_list();
  ++pos_;
  if (!condition()) return false;
  if (peek_kind(tk_close)) return fail("rule without directive");
  // The first element decides: directives, or nested rules.
  const bool directives = peek_kind(tk_string) || (peek_kind(tk_open) && (peek_word("do", 1) || peek_word("dont", 1)));
  // The kind is fixed before the loop, so directives and nested rules cannot be mixed: after a
  // first do, a nested rule fails in directive().
  while (!peek_kind(tk_close)) {
    if (directives ? !directive() : !rule()) return false;
  }
  return close();
}

bool Reader::definition() {
  if (!open()) return fail("expected a definition");
  if (take_word("definec")) return name() && condition() && close();
  if (take_word("defined")) return name() && directive() && close();
  if (take_word("definer")) return name() && region() && close();
  if (take_word("definea")) return name() && action() && close();
  if (take_word("definerule")) {
    if (!rule_id()) return false;
    // Both words are followed by the same rule syntax; which of them was given is not recorded.
    if (!take_word("model") && !take_word("direc")) return fail("expected model or direc");
    return rule() && close();
  }
  return fail("unknown definition");
}

bool Reader::activation() {
  if (!open()) return fail("expected (on ...) or (off ...)");
  if (!take_word("on") && !take_word("off")) return fail("expected on or off");
  // One on or off covers the whole list: (on KDefB1), (off all) or (on (KDefB1 KMid2)).
  return id_list() && close();
}

// (TIME CONDITION DIRECTIVE+) | (clear)
bool Reader::advice_token() {
  if (!open()) return fail("expected a token");
  if (take_word("clear")) return close();
  // A token such as (600 (true) (do our {0} (hold))) gives its integer first, then the condition
  // and at least one directive.
  if (!integer() || !condition()) return false;
  if (peek_kind(tk_close)) return fail("token without directive");
  while (!peek_kind(tk_close)) {
    if (!directive()) return false;
  }
  return close();
}

bool Reader::meta_token() {
  if (!open()) return fail("expected (ver N)");
  if (!take_word("ver")) return fail("expected ver");
  return integer() && close();
}

bool Reader::message(Clang_Type* type) {
  if (!open()) return fail("a message starts with (");
  struct Kind {
    const char* word;
    Clang_Type type;
  };
  static const Kind kKinds[] = {{"define", clang_define}, {"rule", clang_rule},     {"delete", clang_delete},
                                {"advice", clang_advice}, {"info", clang_info},     {"meta", clang_meta},
                                {"freeform", clang_freeform}};
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds) {
    // take_word() consumes the word on a match, so the loop must stop there.
    if (take_word(k.word)) {
      kind = &k;
      break;
    }
  }
  if (kind == nullptr) return fail("unknown message type");
  *type = kind->type;
  bool ok = true;
  switch (kind->type) {
    case clang_define:
      if (peek_kind(tk_close)) return fail("empty define");
      while (ok && !peek_kind(tk_close)) ok = definition();
      break;
    case clang_rule:
      if (peek_kind(tk_close)) return fail("empty rule");
      while (ok && !peek_kind(tk_close)) ok = activation();
      break;
    case clang_delete:
      // Exactly one list: several ids need their own parentheses, as in (delete (KDefB1 KMid2)).
      ok = id_list();
      break;
    case clang_advice:
    case clang_info:
      if (peek_kind(tk_close)) return fail("empty advice or info");
      while (ok && !peek_kind(tk_close)) ok = advice_token();
      break;
    case clang_meta:
      if (peek_kind(tk_close)) return fail("empty meta");
      while (ok && !peek_kind(tk_close)) ok = meta_token();
      break;
    case clang_freeform:
      // The limit of 8 characters from name() does not apply, and an empty text is accepted.
      ok = take(tk_string, "expected a quoted text");
      break;
    // Not a message type; kKinds has no entry for it, so this case only completes the switch.
    case clang_type_count:
      ok = false;
      break;
  }
  // Takes the parenthesis that matches the opening one. Tokens behind it are left to the caller,
  // who asks at_end().
  return ok && close();
}

// Tokens joined on one line: no blank after ( or {, none before ) or }.
std::string one_line(const char* text, const std::vector<Token>& tokens) {
  std::string out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (i > 0) {
      const Token_Kind before = tokens[i - 1].kind;
      // Spacing depends on the neighbouring tokens, not on the source: "( pt  1 2 )" becomes "(pt
      // 1 2)", and two adjacent phrases get one blank between them.
      const bool glue = before == tk_open || before == tk_lbrace || t.kind == tk_close || t.kind == tk_rbrace;
      if (!glue) out.push_back(' ');
    }
    // A quoted text may hold line feeds and tabs; on one line they are blanks.
    for (size_t i_char = 0; i_char < t.size; ++i_char) {
      // Replaced one for one, so a quoted text keeps its length and its runs of blanks.
      const char c = text[t.begin + i_char];
      out.push_back(is_space(c) ? ' ' : c);
    }
  }
  return out;
}

}  // namespace

// Splits, reads, then checks that nothing is left over. type and one_line are filled only after
// all three succeed; on failure one_line is empty and type keeps its earlier value.
bool parse_clang_message(const char* text, size_t size, Clang_Result* out) {
  out->error.clear();
  out->one_line.clear();
  std::vector<Token> tokens;
  if (!tokenize(text, size, &tokens, &out->error)) return false;
  Reader reader(text, tokens);
  // A starting value only: message() overwrites it before it can return true.
  Clang_Type type = clang_freeform;
  if (!reader.message(&type)) {
    out->error = reader.error();
    return false;
  }
  // The reader stops at the closing parenthesis, so "(meta (ver 7)) x" gets this far and is
  // refused here.
  if (!reader.at_end()) {
    out->error = "text after the message";
    return false;
  }
  out->type = type;
  out->one_line = one_line(text, tokens);
  return true;
}

bool parse_say_command(const char* text, size_t size, Clang_Result* out) {
  out->error.clear();
  // The size test comes first because text[4] is read. A blank or a parenthesis must follow the
  // word: "(say(" passes, "(sayx" does not.
  if (size < 5 || std::strncmp(text, "(say", 4) != 0 || !(is_space(text[4]) || text[4] == '(')) {
    out->error = "not a say command";
    return false;
  }
  // Trailing blanks are dropped so that the last character can be tested as the parenthesis of say
  // itself.
  size_t end = size;
  while (end > 4 && is_space(text[end - 1])) --end;
  if (end <= 4 || text[end - 1] != ')') {
    out->error = "say without its closing parenthesis";
    return false;
  }
  // Cuts the 4 characters of "(say" and the final parenthesis. "(say (meta (ver 7)))" has 20
  // characters, so 20 - 1 - 4 = 15 are passed on: the message of 14 and the blank before it, which
  // the tokenizer skips.
  return parse_clang_message(text + 4, end - 1 - 4, out);
}

}  // namespace practice
