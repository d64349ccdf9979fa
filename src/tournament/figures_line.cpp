// A row's figures as one line of text (what a worker hands the runner), and back.
#include <cstdlib>
#include <string>
#include <vector>

#include "tournament/records.h"
#include "tournament/tournament.h"

namespace tournament {

using detail::kFieldCount;
using detail::kFields;

namespace {

// Turns a Match_Row into one tab-separated line and reads it back by position alone: nothing in
// the line names a field. Five cells for the match come first, then an equally long block per
// team. encode_figures and decode_figures must walk them in the same order, so a field added to
// one has to be added to the other and to the cell count in per_team. Tabs and line ends inside a
// text become spaces first, since a stray tab would shift the cells after it.
std::string one_line(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

// Empty cells are kept, as the positions depend on them: two separators in a row give an empty
// part, and an empty line gives one empty part.
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(separator, start);
    parts.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool to_int(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // A number too large for long comes back as LONG_MAX, which the upper limit below refuses too.
  const long n = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || n < 0 || n > 1000000000L) return false;
  *value = static_cast<int>(n);
  return true;
}

}  // namespace

std::string encode_figures(const Match_Row& row) {
  std::string line = one_line(row.mode) + "\t" + std::to_string(row.cycles) + "\t" + (row.complete ? "1" : "0") +
                     "\t" + one_line(row.incomplete) + "\t" + (row.log.present ? "1" : "0");
  for (int side = 0; side < 2; ++side) {
    const Team_Figures& t = row.teams[side];
    line += "\t" + one_line(t.name) + "\t" + std::to_string(t.goals);
    for (int Team_Figures::*field : kFields) line += "\t" + std::to_string(t.*field);
    for (const int n : t.counts) line += "\t" + std::to_string(n);
    for (int u = 0; u < figures::kCountPlayers; ++u) {
      line += "\t" + std::to_string(row.log.types[side][u]);
      // Counts not marked per_player are left out; decode_figures leaves those cells of log.player
      // as the caller's row had them.
      for (int c = 0; c < figures::kCounts; ++c)
        if (figures::kCountNames[c].per_player) line += "\t" + std::to_string(row.log.player[side][u][c]);
    }
    for (const int n : row.log.zones[side]) line += "\t" + std::to_string(n);
    const Pass_Network& net = row.network[side];
    for (const auto& from : net.links)
      for (const int n : from) line += "\t" + std::to_string(n);
    for (int u = 0; u < figures::kCountPlayers; ++u)
      line += "\t" + std::to_string(net.x_sum[u]) + "\t" + std::to_string(net.y_sum[u]) + "\t" +
              std::to_string(net.touches[u]);
  }
  return line;
}

bool decode_figures(const std::string& line, Match_Row* row) {
  const std::vector<std::string> parts = split(line, '\t');
  // Starts at 1 for the player's types cell, which precedes his counts.
  size_t per_player = 1;
  for (const figures::Count_Name& c : figures::kCountNames) per_player += c.per_player ? 1 : 0;
  const size_t per_team = 2 + kFieldCount + figures::kCounts + figures::kCountPlayers * per_player + figures::kZones +
                          figures::kCountPlayers * figures::kCountPlayers + 3 * figures::kCountPlayers;
  // This exact count is what lets the code below index parts without further bounds checks.
  if (parts.size() != 5 + 2 * per_team) return false;
  // Filled as a copy, so a bad cell further on leaves *row untouched, and what the line does not
  // carry, such as the row's file and folder, stays as the caller set it.
  Match_Row r = *row;
  r.mode = parts[0];
  if (!to_int(parts[1], &r.cycles) || (parts[2] != "0" && parts[2] != "1") || (parts[4] != "0" && parts[4] != "1"))
    return false;
  r.complete = parts[2] == "1";
  r.incomplete = parts[3];
  r.log.present = parts[4] == "1";
  for (int side = 0; side < 2; ++side) {
    size_t i = 5 + side * per_team;
    Team_Figures& t = r.teams[side];
    t.name = parts[i++];
    if (!to_int(parts[i++], &t.goals)) return false;
    for (int Team_Figures::*field : kFields)
      if (!to_int(parts[i++], &(t.*field))) return false;
    for (int c = 0; c < figures::kCounts; ++c) {
      if (!to_int(parts[i++], &t.counts[c])) return false;
      // The line holds the team's counts once; the log's copy is set from them.
      r.log.team[side][c] = t.counts[c];
    }
    for (int u = 0; u < figures::kCountPlayers; ++u) {
      char* end = nullptr;
      // The types are 32 bits of flags and may exceed to_int's limit of 1000000000, so they are
      // read apart.
      const unsigned long types = std::strtoul(parts[i].c_str(), &end, 10);
      if (parts[i].empty() || *end != '\0' || types > 0xffffffffUL) return false;
      r.log.types[side][u] = static_cast<unsigned>(types);
      ++i;
      for (int c = 0; c < figures::kCounts; ++c)
        if (figures::kCountNames[c].per_player && !to_int(parts[i++], &r.log.player[side][u][c])) return false;
    }
    for (int& n : r.log.zones[side])
      if (!to_int(parts[i++], &n)) return false;
    Pass_Network& net = r.network[side];
    for (auto& from : net.links)
      for (int& n : from)
        if (!to_int(parts[i++], &n)) return false;
    for (int u = 0; u < figures::kCountPlayers; ++u)
      if (!to_int(parts[i++], &net.x_sum[u]) || !to_int(parts[i++], &net.y_sum[u]) ||
          !to_int(parts[i++], &net.touches[u]))
        return false;
  }
  *row = r;
  return true;
}

}  // namespace tournament
