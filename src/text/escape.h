// Text made safe for where it goes: UTF-8 read or made valid, HTML, JSON
// strings and CSV fields.
#ifndef KOLVADO_TEXT_ESCAPE_H
#define KOLVADO_TEXT_ESCAPE_H

#include <cstddef>
#include <string>

namespace text {

// The next character of UTF-8 text at *at (of size bytes), *at moved past
// it: its code point, or U+FFFD for bytes that begin no well-formed sequence
// (one U+FFFD for the longest start of a sequence that breaks off, else for
// the one byte), as a browser decodes them.
unsigned next_utf8(const char* text, size_t size, size_t* at);

// The text with each byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD, so that any reader of UTF-8 takes it.
std::string valid_utf8(const std::string& text);

// Text for HTML (element content and quoted attribute values): & < > " '
// as references, and every character outside printable ASCII as its
// numeric reference (control characters and bytes that are no UTF-8 as
// U+FFFD), so that the page is valid ASCII whatever the text holds.
std::string escape_html(const std::string& text);

// JSON's escape of code point c: \uXXXX, a surrogate pair above U+FFFF.
void append_json_escape(std::string* out, unsigned c);

// Where a JSON string goes: a file of its own, or inside a script element
// of a page, where < > & are escaped too so that "</script>" and "<!--"
// cannot occur in it.
enum Json_Place { json_file, json_in_script };

// The size bytes of UTF-8 text as one quoted JSON string: quote and
// backslash escaped, characters outside printable ASCII as \uXXXX and
// bytes that are no UTF-8 as \ufffd, so that it is valid (and ASCII)
// whatever the text holds.
void append_json_string(std::string* out, const char* text, size_t size, Json_Place place = json_file);

// text as one CSV field: as it stands, or between double quotes (a quote
// doubled) when it holds a comma, a quote or a line end.
std::string csv_quoted(const std::string& text);

// A field of a table a spreadsheet may open: valid UTF-8 (valid_utf8), a
// single quote put before a text a spreadsheet would read as a formula (one
// starting with =, +, -, @, a tab or a carriage return), then csv_quoted.
std::string csv_field(const std::string& text);

}  // namespace text

#endif
