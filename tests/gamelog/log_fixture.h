// A small game log in the server's text version 6, built line by line, and
// files written from it (plain or gzip) in a test's temporary folder.
#ifndef TESTS_GAMELOG_LOG_FIXTURE_H
#define TESTS_GAMELOG_LOG_FIXTURE_H

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace log_fixture {

// One player of a show: side 'l'/'r', position and velocity, state bits and
// the kick, catch and tackle counters.
struct Player {
  char side;
  int unum;
  double x, y;
  unsigned state = 0x1;
  int kicks = 0;
  int catches = 0;
  int tackles = 0;
  int type = 0;
};

inline std::string show_line(int cycle, double bx, double by, double bvx, double bvy, const std::vector<Player>& players) {
  std::ostringstream s;
  s << "(show " << cycle << " ((b) " << bx << ' ' << by << ' ' << bvx << ' ' << bvy << ')';
  for (const Player& p : players) {
    s << " ((" << p.side << ' ' << p.unum << ") " << p.type << " 0x" << std::hex << p.state << std::dec << ' ' << p.x
      << ' ' << p.y << " 0 0 12.5 -3.2 (v h 180) (fp 0 0) (s 8000 1 1 130600) (c " << p.kicks << " 0 5 " << p.catches
      << " 1 5 1 0 " << p.tackles << " 0 1 0))";
  }
  s << ')';
  return s.str();
}

inline std::string header() {
  return "ULG6\n"
         "(server_param (ball_size 0.085)(goal_width 14.02)(half_time 30)(kickable_margin 0.7)(nr_normal_halfs 2)"
         "(player_size 0.3)(simulator_step 100))\n"
         "(player_param (player_types 18)(pt_max 1))\n"
         "(player_type (id 0)(player_speed_max 1.05)(player_size 0.3)(kickable_margin 0.7))\n"
         "(player_type (id 1)(player_speed_max 1.05)(player_size 0.3)(kickable_margin 0.8))\n";
}

inline std::string temp_dir() {
  char name[] = "/tmp/gamelog-test-XXXXXX";
  const char* made = mkdtemp(name);
  return made != nullptr ? made : "/tmp";
}

// Removes a folder made by temp_dir with everything in it.
inline void remove_dir(const std::string& dir) {
  if (dir.compare(0, 18, "/tmp/gamelog-test-") != 0) return;
  const std::string command = "rm -rf '" + dir + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
}

inline std::string write_plain(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// gzip members, one per text.
inline std::string write_gzip(const std::string& dir, const std::string& name, const std::vector<std::string>& parts) {
  const std::string path = dir + "/" + name;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  for (const std::string& part : parts) {
    const std::string member = path + ".part";
    gzFile gz = gzopen(member.c_str(), "wb6");
    gzwrite(gz, part.data(), static_cast<unsigned>(part.size()));
    gzclose(gz);
    std::ifstream in(member, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::remove(member.c_str());
  }
  std::fclose(out);
  return path;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace log_fixture

#endif
