// The pictures of the match page drawn as SVG in the page itself (no script needed): heat map, shot map and its legend, shots table, pass direction bars.
#ifndef KOLVADO_PAGE_PAGE_PICTURES_H
#define KOLVADO_PAGE_PAGE_PICTURES_H

#include <string>

#include "page/page.h"

namespace page {

void heat_map(std::string* out, const Match& match, int t);
void shot_map(std::string* out, const Match& match);
void shot_legend(std::string* out, const Match& match);
void shots_table(std::string* out, const Match& match);
void direction_bars(std::string* out, const Match& match);

}  // namespace page

#endif
