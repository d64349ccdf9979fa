// The team colours: a fixed palette, chosen by a hash of the team's name.
#include "figures/team_colour.h"

#include <cstdint>

namespace figures {

namespace {

// No greens (the pitch is green) and no greys; neighbours differ in hue.
const Team_Colour kPalette[] = {
    {0, "#c98a00", "#f2b300", "#f7dc85"},  // gold
    {1, "#c92a2a", "#e8434b", "#f3a3a7"},  // red
    {2, "#1f5fbf", "#4b8df0", "#a9c8f7"},  // blue
    {3, "#d0601a", "#f5883a", "#f9c39b"},  // orange
    {4, "#7b3fb5", "#a66ee0", "#d4b8f0"},  // purple
    {5, "#137c8c", "#2bbfd4", "#9fe3ec"},  // teal
    {6, "#b0287a", "#e251a6", "#f1a9d3"},  // magenta
    {7, "#8a5a2b", "#c08a50", "#dcc1a2"},  // brown
    {8, "#2c3e70", "#6f86c9", "#bcc8ea"},  // navy
};
constexpr std::size_t kEntries = sizeof kPalette / sizeof kPalette[0];

std::uint32_t fnv1a(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

}  // namespace

std::size_t team_palette_size() { return kEntries; }

Team_Colour team_palette(std::size_t index) { return kPalette[index % kEntries]; }

Team_Colour team_colour(const std::string& name) { return team_palette(fnv1a(name) % kEntries); }

std::pair<Team_Colour, Team_Colour> team_colours(const std::string& left, const std::string& right) {
  Team_Colour l = team_colour(left);
  Team_Colour r = team_colour(right);
  if (r.index == l.index) r = team_palette(l.index + 1);
  return {l, r};
}

}  // namespace figures
