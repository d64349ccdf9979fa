// The small pieces of text that the page's tables and its pictures both write.
#ifndef KOLVADO_PAGE_PAGE_TEXT_H
#define KOLVADO_PAGE_PAGE_TEXT_H

#include <cstdio>
#include <string>

#include "sbe/sbe_records.h"

namespace page {

inline char side_letter(Team_Side side) { return side == side_left ? 'l' : 'r'; }

inline std::string percent_text(int part, int whole) {
  if (whole <= 0) return "–";
  char text[32];
  std::snprintf(text, sizeof text, "%.0f %%", 100.0 * part / whole);
  return text;
}

}  // namespace page

#endif
