// UTF-8 and the escapes of HTML, JSON and CSV.
#include "text/escape.h"

#include "text/append.h"

namespace text {

// Decodes UTF-8 one character at a time and writes text in the escaped forms of HTML, JSON and
// CSV. escape_html and append_json_string both loop over next_utf8, which moves the index on by at
// least one byte per call, so the loops end on any input and broken bytes come out as U+FFFD. The
// CSV side keeps UTF-8 instead: csv_field repairs it with valid_utf8, puts in the mark against
// formulas, and lets csv_quoted do the quoting last. next_utf8 reads text[*at] at once, so callers
// check *at < size first.
unsigned next_utf8(const char* text, size_t size, size_t* at) {
  const size_t i = *at;
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  *at = i + 1;
  if (lead < 0x80) return lead;
  // The continuation bytes a lead byte takes, and the range of the first
  // of them (the others are 0x80 to 0xbf): no overlong form, no surrogate,
  // nothing above U+10FFFF.
  int more = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  unsigned code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    more = 1;
    code = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    more = 2;
    code = lead & 0x0fu;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    more = 3;
    code = lead & 0x07u;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0xfffd;
  }
  for (int k = 0; k < more; ++k) {
    if (*at >= size) return 0xfffd;
    const unsigned char c = static_cast<unsigned char>(text[*at]);
    if (c < low || c > high) return 0xfffd;  // the bytes so far are one U+FFFD; c starts afresh
    low = 0x80;
    high = 0xbf;
    // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
    code = code << 6 | (c & 0x3fu);
    ++*at;
  }
  return code;
}

// Goes on by a single byte after a failure, unlike next_utf8: E2 82 at the end of the text gives
// two U+FFFD here and one there. A replacement takes three bytes, so the result can outgrow the
// reserve.
std::string valid_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (c < 0x80) {
      length = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;   // no overlong forms
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    // The length is checked against the end first, so the loop below does not read past the text.
    bool whole = length > 0 && i + length <= n;
    for (size_t k = 1; whole && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      whole = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
    }
    if (whole) {
      out.append(text, i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD for the one byte
      ++i;
    }
  }
  return out;
}

std::string escape_html(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned c = next_utf8(text.data(), text.size(), &i);
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append("&quot;"); break;
      case '\'': out.append("&#39;"); break;
      default:
        if (c < 0x20 || c >= 0x7f)
          append(&out, "&#x%x;", c < 0x20 || (c >= 0x7f && c < 0xa0) ? 0xfffdu : c);
        else
          out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

void append_json_escape(std::string* out, unsigned c) {
  if (c > 0xffff) {
    const unsigned v = c - 0x10000;
    append(out, "\\u%04x\\u%04x", 0xd800 + (v >> 10), 0xdc00 + (v & 0x3ffu));
  } else {
    append(out, "\\u%04x", c);
  }
}

void append_json_string(std::string* out, const char* text, size_t size, Json_Place place) {
  out->push_back('"');
  for (size_t i = 0; i < size;) {
    const unsigned c = next_utf8(text, size, &i);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x7f || (place == json_in_script && (c == '<' || c == '>' || c == '&'))) {
      append_json_escape(out, c);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  out->push_back('"');
}

std::string csv_quoted(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string csv_field(const std::string& raw) {
  std::string text = valid_utf8(raw);
  // A spreadsheet would take such a cell for a formula.
  if (!text.empty() && std::string("=+-@\t\r").find(text[0]) != std::string::npos) text.insert(0, 1, '\'');
  // Quoting comes after the inserted mark, so =a,b ends as "'=a,b" with the mark inside the
  // quotes.
  return csv_quoted(text);
}

}  // namespace text
