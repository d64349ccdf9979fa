// Test helper: a strict reader of JSON text (RFC 8259) into a small value
// tree, so that the tests can parse summary.json as any consumer would.
#ifndef COACH_TEST_JSON_VALUE_H
#define COACH_TEST_JSON_VALUE_H

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Turns JSON text into a tree of Json values by recursive descent. Json_Reader::parse sets a
// reader on the text, and read_value picks a read method by the next character; objects and arrays
// call read_value again for what they hold. The methods share pos_, which only moves forward, and
// a false is passed straight up, so pos_ still tells parse where reading stopped. The tree is
// filled in place, so parse needs a fresh Json and may leave it half filled on failure.
struct Json {
  enum Kind { null_value, boolean, number, string, array, object };
  Kind kind = null_value;
  bool flag = false;
  double value = 0.0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  // Tells a member that is present but null from a missing one, which operator[] cannot do.
  bool has(const std::string& key) const { return kind == object && members.count(key) != 0; }
  // A member or an item; a null value when there is none.
  const Json& operator[](const std::string& key) const {
    // One shared null outlives the call, so the returned reference stays valid and chained lookups
    // such as a["x"]["y"] end in a null value when "x" is missing.
    static const Json none;
    auto it = members.find(key);
    return it == members.end() ? none : it->second;
  }
  const Json& operator[](size_t i) const {
    static const Json none;
    return i < items.size() ? items[i] : none;
  }
  // Drops the fraction, so 2.9 gives 2; a value that is not a number gives 0.
  int integer() const { return static_cast<int>(value); }
};

class Json_Reader {
 public:
  // Parses the whole text; false (with where it stopped in *error) when it
  // is not one valid JSON value.
  static bool parse(const std::string& text, Json* out, std::string* error) {
    Json_Reader r(text);
    r.skip_space();
    if (!r.read_value(out, 0)) {
      *error = "invalid JSON at offset " + std::to_string(r.pos_);
      return false;
    }
    // Only white space may follow the value: "01" is read as 0 and then refused here, because the
    // 1 is left over.
    r.skip_space();
    if (r.pos_ != text.size()) {
      *error = "text after the value at offset " + std::to_string(r.pos_);
      return false;
    }
    return true;
  }

 private:
  explicit Json_Reader(const std::string& text) : s_(text) {}

  bool at_end() const { return pos_ >= s_.size(); }
  // The zero returned at the end matches no character the grammar looks for, so callers need no
  // end check of their own.
  char peek() const { return at_end() ? '\0' : s_[pos_]; }
  void skip_space() {
    while (!at_end() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t')) ++pos_;
  }
  bool word(const char* w) {
    const std::string text(w);
    if (s_.compare(pos_, text.size(), text) != 0) return false;
    pos_ += text.size();
    return true;
  }

  bool read_value(Json* out, int depth) {
    // The outermost value has depth 0, so a value inside 64 containers is still read and one
    // inside 65 is refused. This bounds the recursion and thus the stack.
    if (depth > 64) return false;
    switch (peek()) {
      case '{': return read_object(out, depth);
      case '[': return read_array(out, depth);
      case '"': out->kind = Json::string; return read_string(&out->text);
      case 't': out->kind = Json::boolean; out->flag = true; return word("true");
      case 'f': out->kind = Json::boolean; return word("false");
      case 'n': out->kind = Json::null_value; return word("null");
      // Anything else is tried as a number, so a stray character or the end of the text fails in
      // read_number.
      default: out->kind = Json::number; return read_number(&out->value);
    }
  }

  bool read_object(Json* out, int depth) {
    out->kind = Json::object;
    ++pos_;
    skip_space();
    if (peek() == '}') return ++pos_, true;
    for (;;) {
      skip_space();
      std::string key;
      // After a comma this demands another key, so {"a":1,} is refused.
      if (peek() != '"' || !read_string(&key)) return false;
      skip_space();
      if (peek() != ':') return false;
      ++pos_;
      skip_space();
      Json member;
      if (!read_value(&member, depth + 1)) return false;
      if (out->members.count(key) != 0) return false;  // duplicate keys are refused
      out->members[key] = member;
      skip_space();
      if (peek() == ',') { ++pos_; continue; }
      if (peek() == '}') return ++pos_, true;
      return false;
    }
  }

  bool read_array(Json* out, int depth) {
    out->kind = Json::array;
    ++pos_;
    skip_space();
    if (peek() == ']') return ++pos_, true;
    for (;;) {
      skip_space();
      Json item;
      // An item must follow each comma: in [1,] the bracket reaches read_number and fails.
      if (!read_value(&item, depth + 1)) return false;
      out->items.push_back(item);
      skip_space();
      if (peek() == ',') { ++pos_; continue; }
      if (peek() == ']') return ++pos_, true;
      return false;
    }
  }

  bool read_string(std::string* out) {
    ++pos_;  // the opening quote
    while (!at_end()) {
      // Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and fail the
      // control character test below.
      const unsigned char c = static_cast<unsigned char>(s_[pos_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') { out->push_back(static_cast<char>(c)); continue; }
      if (at_end()) return false;
      const char e = s_[pos_++];
      // The two strings run in parallel: the letter at index i of simple stands for the character
      // at index i of meant.
      const char* const simple = "\"\\/bfnrt";
      const char* const meant = "\"\\/\b\f\n\r\t";
      bool found = false;
      for (int i = 0; simple[i] != '\0'; ++i)
        if (e == simple[i]) { out->push_back(meant[i]); found = true; }
      if (found) continue;
      // Checking for four more characters here keeps the digit loop inside the text.
      if (e != 'u' || pos_ + 4 > s_.size()) return false;
      unsigned code = 0;
      for (int i = 0; i < 4; ++i) {
        const char h = s_[pos_++];
        code <<= 4;
        if (h >= '0' && h <= '9') code |= static_cast<unsigned>(h - '0');
        else if (h >= 'a' && h <= 'f') code |= static_cast<unsigned>(h - 'a' + 10);
        else if (h >= 'A' && h <= 'F') code |= static_cast<unsigned>(h - 'A' + 10);
        else return false;
      }
      if (code < 0x80) {
        out->push_back(static_cast<char>(code));
      } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xc0 | (code >> 6)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
      } else {
        out->push_back(static_cast<char>(0xe0 | (code >> 12)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
      }
    }
    return false;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool read_number(double* out) {
    const size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (peek() == '0') {
      ++pos_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++pos_;
    } else {
      return false;
    }
    if (peek() == '.') {
      ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) return false;
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) return false;
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    *out = std::strtod(s_.substr(start, pos_ - start).c_str(), nullptr);
    // strtod turns an overflowing number such as 1e999 into infinity, which is refused.
    return std::isfinite(*out);
  }

  // A reference, not a copy: the text must outlive the reader, as it does within parse.
  const std::string& s_;
  size_t pos_ = 0;
};

#endif
