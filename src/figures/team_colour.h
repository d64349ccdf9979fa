// One colour per team name, the same on every page of a tournament: a
// fixed palette, the entry chosen by a hash of the name, so a team keeps
// its colour whichever side it played on and whichever page shows it.
#ifndef KOLVADO_FIGURES_TEAM_COLOUR_H
#define KOLVADO_FIGURES_TEAM_COLOUR_H

#include <cstddef>
#include <string>
#include <utility>

namespace figures {

// Three shades of one palette colour, CSS hex strings ("#rrggbb"): deep for
// marks and fills on white, bright for marks on the green pitch, pale for
// backgrounds and the fainter of two kinds of marks.
struct Team_Colour {
  std::size_t index = 0;  // the palette entry
  const char* deep = "";
  const char* bright = "";
  const char* pale = "";
};

// The number of palette entries.
std::size_t team_palette_size();

// The palette entry at index % team_palette_size().
Team_Colour team_palette(std::size_t index);

// The colour of the team with this name: the palette entry at a 32-bit
// FNV-1a hash of the name's bytes, so the same on every machine and run.
Team_Colour team_colour(const std::string& name);

// Both teams' colours for one match: each its team_colour, except that
// when the two names fall on the same entry (or are equal) the right
// team's moves on to the next entry, so the two stay apart on that page.
std::pair<Team_Colour, Team_Colour> team_colours(const std::string& left, const std::string& right);

}  // namespace figures

#endif
